#include "platform/PictureMemory.h"

// Any header of the C library says whether it is glibc; without one the
// check below would never hold.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool keepPicturesOutOfTheHeap()
{
#if defined(__GLIBC__)
    return mallopt(M_MMAP_THRESHOLD, 1024 * 1024) == 1;
#else
    return true;
#endif
}
