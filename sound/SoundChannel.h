#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

// The one sound channel as an endless stream for the sound output to read:
// the samples of the sound that plays, from where it has got to, and silence
// when none does. Starting a sound only moves the read position.
//
// The output reads on a thread of its own while the program starts and stops
// sounds from the main one, so every access takes the lock.
class SoundChannel {
public:
    // Plays `samples`, in the output's format, from their start: once, or
    // over and over until stopped. `name` is what playing() tells meanwhile.
    void play(const QString& name, const QByteArray& samples, bool repeat);
    void stop();

    // The sound being played, or an empty string in silence.
    QString playing() const;

    // Rests the channel once it has served `bytes` of silence in a row;
    // returns whether it has just done so. It stays resting until the next
    // sound.
    bool restAfterSilence(qint64 bytes);
    // Rests the channel at once: its output has gone, and the next sound
    // must bring it back.
    void rest();
    bool isResting() const;

    // Fills `size` bytes, whole frames, with what comes next.
    void read(char* data, qint64 size);

private:
    mutable std::mutex m_lock;
    QString m_name;
    QByteArray m_samples;
    qsizetype m_position = 0;
    bool m_repeat = false;
    qint64 m_silence = 0;
    bool m_resting = false;
};
