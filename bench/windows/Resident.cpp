#include "bench/Resident.h"

#include <windows.h>

#include <psapi.h>

// The working set is what Windows keeps resident of the process.
long Resident::kilobytes(const QByteArray& field)
{
    PROCESS_MEMORY_COUNTERS counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return long((field == "VmHWM" ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / 1024);
}

// The peak stays the process's so far.
bool Resident::resetPeak()
{
    return true;
}
