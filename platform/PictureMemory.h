#pragma once

// Screen-sized pictures come and go with every desktop copy. glibc maps a
// big block on its own and gives it back to the system when it is freed,
// but each such block freed raises the size from which it does so, up to
// 32 MB: after the first copy a 4K picture would come from the heap, and
// freed pictures would stay there, one more after some copies. A fixed
// threshold keeps every block of a megabyte or more mapped on its own.
// The Windows heap needs no such setting. Set first thing in main(), before
// anything big is allocated; returns whether the allocator took it.
bool keepPicturesOutOfTheHeap();
