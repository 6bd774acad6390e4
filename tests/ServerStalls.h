#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

// How many of its cycles the test's sound server missed, read from the log
// that tests/pipewire-session.sh names in GUSHARIN_TEST_SERVER_LOG.
//
// PipeWire plays each stream one cycle at a time, and a stream is silent for
// a cycle its server missed, however much it had queued. On a busy virtual
// machine, whose host takes its processors away for a while, even a
// real-time server misses cycles; plain pacat breaks up there too. What is
// heard meanwhile says nothing about the program. PulseAudio's null sink
// plays far ahead instead; without a log nothing is counted.
class ServerStalls {
public:
    ServerStalls()
        : m_log(qEnvironmentVariable("GUSHARIN_TEST_SERVER_LOG"))
    {
        if (!m_log.fileName().isEmpty() && m_log.open(QIODevice::ReadOnly))
            m_log.readAll();
    }

    // The cycles missed since the last call, or since this was made.
    int missed()
    {
        static const QRegularExpression line(QStringLiteral("client missed (\\d+) wakeups"));
        int cycles = 0;
        if (!m_log.isOpen())
            return cycles;
        // Whole lines only: the server may be in the middle of one.
        m_unfinished += m_log.readAll();
        const qsizetype end = m_unfinished.lastIndexOf('\n') + 1;
        const QString lines = QString::fromUtf8(m_unfinished.first(end));
        m_unfinished.remove(0, end);
        for (auto found = line.globalMatch(lines); found.hasNext();)
            cycles += found.next().captured(1).toInt();
        return cycles;
    }

private:
    QFile m_log;
    QByteArray m_unfinished;
};
