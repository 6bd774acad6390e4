/*
 * Reads the process's own memory figures from Linux's /proc and asks the kernel to restart the
 * peak.
 */
#include "bench/Resident.h"

#include <QFile>

long Resident::kilobytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps longer field names from matching; "VmHWM:   1234 kB" gives 1234.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool Resident::resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
