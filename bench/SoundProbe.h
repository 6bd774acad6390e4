#pragma once

#include <QByteArray>
#include <QElapsedTimer>

#include <memory>

// What the sound benchmark hears and its floor, in the system's own terms.
namespace SoundProbe {

// Hears what reaches the speakers (the null sink of the benchmark's sound
// server) and tells when, on `clock`, the first loud sample was played.
class Listener {
public:
    // Returns once what was played before has died away.
    explicit Listener(const QElapsedTimer& clock);
    ~Listener();

    // Milliseconds on the clock at which sound was first heard, or -1.
    double waitForSound(int timeoutMs);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The floor: a WAV file played the plainest way the system offers, ready
// before it is timed, so that only the playing counts.
class PlainPlayer {
public:
    explicit PlainPlayer(const QByteArray& wave);
    ~PlainPlayer();

    static const char* const Name;
    // How much later than it a tool's sound may come.
    static const int AllowedBeyondMs;
    // Readies a new playing of the file.
    void prepare();
    // Plays it.
    void start();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace SoundProbe
