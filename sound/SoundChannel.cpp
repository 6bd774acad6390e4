/*
 * Sounds pass from play() to read() through m_name, m_samples and m_position, all under m_lock. An
 * empty m_name means silence, whether stop() or the end of a sound played once cleared it. read()
 * counts the silence it serves in m_silence, restAfterSilence() turns a long enough run into
 * m_resting, and play() resets both.
 */
#include "SoundChannel.h"

#include <algorithm>
#include <cstring>

void SoundChannel::play(const QString& name, const QByteArray& samples, bool repeat)
{
    const std::lock_guard lock(m_lock);
    m_name = name;
    m_samples = samples;
    m_position = 0;
    m_repeat = repeat;
    m_silence = 0;
    m_resting = false;
}

void SoundChannel::stop()
{
    const std::lock_guard lock(m_lock);
    m_name.clear();
    m_samples.clear();
}

QString SoundChannel::playing() const
{
    const std::lock_guard lock(m_lock);
    return m_name;
}

bool SoundChannel::restAfterSilence(qint64 bytes)
{
    const std::lock_guard lock(m_lock);
    if (m_resting || !m_name.isEmpty() || m_silence < bytes)
        return false;
    m_resting = true;
    return true;
}

void SoundChannel::rest()
{
    const std::lock_guard lock(m_lock);
    m_resting = true;
}

bool SoundChannel::isResting() const
{
    const std::lock_guard lock(m_lock);
    return m_resting;
}

void SoundChannel::read(char* data, qint64 size)
{
    const std::lock_guard lock(m_lock);
    qint64 filled = 0;
    while (filled < size && !m_name.isEmpty()) {
        const qint64 part = std::min<qint64>(size - filled, m_samples.size() - m_position);
        std::memcpy(data + filled, m_samples.constData() + m_position, size_t(part));
        filled += part;
        m_position += part;
        // Samples are left over only when the buffer is full, so the position stays for the next
        // read.
        if (m_position < m_samples.size())
            break;
        m_position = 0;
        if (!m_repeat) {
            m_name.clear();
            m_samples.clear();
        }
    }
    const qint64 silent = size - filled;
    if (silent > 0)
        std::memset(data + filled, 0, size_t(silent));
    // A read that held sound counts only its silent tail: 300 bytes of sound in 1000 leave 700.
    m_silence = (filled > 0 ? 0 : m_silence) + silent;
}
