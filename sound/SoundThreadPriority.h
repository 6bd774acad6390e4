#pragma once

#include <QString>

#include <memory>

// Asks the system to run the calling thread, the one that feeds its audio,
// before ordinary threads, as it runs its own audio, so that a machine kept
// busy by other programs does not leave the server or the engine without
// samples. On Linux that is real-time scheduling: set directly where the
// process may (RLIMIT_RTPRIO, or the right to set any priority), else asked
// of RealtimeKit on the system bus, as PipeWire's own clients ask. On
// Windows it is the Multimedia Class Scheduler's "Pro Audio" task. Given
// back when this ends, which it must on the thread that asked.
class SoundThreadPriority {
public:
    SoundThreadPriority();
    ~SoundThreadPriority();
    SoundThreadPriority(const SoundThreadPriority&) = delete;
    SoundThreadPriority& operator=(const SoundThreadPriority&) = delete;

    // Who granted it ("the kernel", "RealtimeKit", "the Multimedia Class
    // Scheduler"), or an empty string when no one did and the thread runs
    // as any other.
    QString grantedBy() const;

private:
    struct Grant;
    std::unique_ptr<Grant> m_grant;
};
