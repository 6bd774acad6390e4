#pragma once

#include <QByteArray>

// What the system says of the process's resident memory.
namespace Resident {

// In kilobytes, now or (with "VmHWM") at its peak, or -1 where it cannot be
// read.
long kilobytes(const QByteArray& field = "VmRSS");

// Starts the peak afresh from what is resident now, where the system lets
// it: Windows keeps one peak for the process's whole life, which bounds
// what comes after all the same. False when it failed.
bool resetPeak();

} // namespace Resident
