/*
 * Checks the file's first 12 bytes, then its size, and only then reads the rest for readWave() to
 * parse; the first failure ends it.
 */
#include "SoundFile.h"

#include "OpenedFile.h"

QString readSoundFile(const QString& path, WaveSamples& samples)
{
    QFile file;
    const OpenedFile opened = openRegularFile(path, file);
    if (!opened.problem.isEmpty())
        return opened.problem;

    QByteArray contents = file.read(WaveHeaderBytes);
    if (file.error() != QFileDevice::NoError)
        return cannotBeRead(file.errorString());
    if (!startsLikeWave(contents))
        return QStringLiteral("is not a WAV file");
    if (opened.size > LargestSoundFile)
        return QStringLiteral("is larger than %1 MB").arg(LargestSoundFile / (1024 * 1024));
    // Asks for no more than the size found at opening, so a file that grows meanwhile stays within
    // the limit.
    contents += file.read(qMax<qint64>(0, opened.size - contents.size()));
    if (file.error() != QFileDevice::NoError)
        return cannotBeRead(file.errorString());
    return readWave(contents, samples);
}
