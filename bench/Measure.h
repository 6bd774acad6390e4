#pragma once

#include <QFile>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <psapi.h>
#endif

// What every benchmark here needs.
namespace Measure {

inline void waitUntilShown(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "benchmark: a window never appeared\n");
        std::exit(1);
    }
}

// The process's resident memory in kilobytes, now or (with "VmHWM") at its
// peak, or -1 where it cannot be read.
inline long residentKb(const QByteArray& field = "VmRSS")
{
#if defined(Q_OS_WIN)
    // The working set is what Windows keeps resident of the process.
    PROCESS_MEMORY_COUNTERS counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return long((field == "VmHWM" ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / 1024);
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
#endif
}

// Starts the peak of resident memory afresh from what is resident now;
// false where the system keeps one peak for the process's whole life, as
// Windows does.
inline bool resetPeakResident()
{
#if defined(Q_OS_WIN)
    return false;
#else
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
#endif
}

// The value that `share` of the values (0 to 1) lie below.
inline double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(values.size() * share))];
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

} // namespace Measure
