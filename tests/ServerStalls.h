#pragma once

#include "SinkRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstdlib>

// How many of its cycles the test's sound server missed while a recording
// was made, as tests/pipewire-session.sh lets the server tell.
//
// PipeWire plays each stream one cycle at a time, and a stream is silent for
// a cycle its server missed, however much it had queued. On a busy virtual
// machine, whose host takes its processors away for a while, even a
// real-time server misses cycles; plain pacat breaks up there too. What is
// heard meanwhile says nothing about the program.
//
// The server's log (GUSHARIN_TEST_SERVER_LOG) says when it woke too late for
// a cycle. A cycle it woke for but finished too late goes unsaid, and is
// heard as a hole of digital silence a whole number of cycles long
// (GUSHARIN_TEST_SERVER_CYCLE_US each). PulseAudio's null sink plays far
// ahead instead; without either variable nothing is counted.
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

    // The holes in `recorded` as long as whole cycles. The resampling to
    // the recording's rate rounds off the edges of a hole by about a
    // millisecond in all, which `ms` gives back.
    static int holesIn(const QByteArray& recorded)
    {
        const double cycleMs = qEnvironmentVariableIntValue("GUSHARIN_TEST_SERVER_CYCLE_US") / 1000.0;
        if (cycleMs <= 0)
            return 0;
        const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
        const qsizetype count = recorded.size() / 2;
        const auto silent = [samples](qsizetype at) { return std::abs(samples[at]) <= 2; };
        qsizetype first = 0;
        while (first < count && silent(first))
            ++first;
        int holes = 0;
        for (qsizetype at = first; at < count;) {
            qsizetype end = at;
            while (end < count && silent(end))
                ++end;
            const double ms = 1000.0 * double(end - at) / RecordRate + 1;
            const double cycles = std::round(ms / cycleMs);
            if (end < count && cycles >= 1 && std::abs(ms - cycles * cycleMs) <= 1.5)
                ++holes;
            at = end + 1;
        }
        return holes;
    }

private:
    QFile m_log;
    QByteArray m_unfinished;
};
