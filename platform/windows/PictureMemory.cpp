#include "platform/PictureMemory.h"

// Blocks of a megabyte or so and more get memory of their own from the
// Windows heap (VirtualAlloc), given back to the system when they are freed,
// whatever went before: there is no threshold to fix.
bool keepPicturesOutOfTheHeap()
{
    return true;
}
