/*
 * Fixes glibc's mapping threshold at 1 MiB; without glibc it only reports success.
 */
#include "PictureMemory.h"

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
