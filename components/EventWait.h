#pragma once

#include <QDeadlineTimer>

#include <functional>

// Runs pending events at once, then waits for more until `done` holds or the
// deadline passes, sleeping meanwhile rather than spinning.
void runEventsUntil(const std::function<bool()>& done, QDeadlineTimer deadline);
