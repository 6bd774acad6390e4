#pragma once

#include <QTimer>

#include <cstdint>

// A timer that carries one integer for its owner's use.
class TTimer : public QTimer {
public:
    explicit TTimer(int intervalMs, QObject* parent = nullptr)
        : QTimer(parent)
    {
        setInterval(intervalMs);
        // Animation frames and the gun's rate are felt: a coarse timer may
        // fire 5 % late.
        setTimerType(Qt::PreciseTimer);
    }

    bool Enabled() const { return isActive(); }
    void setEnabled(bool enabled) { enabled ? start() : stop(); }

    std::int32_t Tag = 0;
};
