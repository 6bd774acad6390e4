#include "Sound.h"

#include "ConvertSamples.h"
#include "SoundOutput.h"
#include "WaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>

const QStringList SoundPlayer::Names = {
    QStringLiteral("bomb.wav"),
    QStringLiteral("knife.wav"),
    QStringLiteral("crash.wav"),
    QStringLiteral("poison.wav"),
    QStringLiteral("gun.wav"),
};

SoundPlayer::SoundPlayer(const QStringList& folders, QObject* parent)
    : QObject(parent)
{
    // Without a sound server there is nothing to play on: said once, not
    // for every sound.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qWarning("gusharin: there is no sound output; the sounds stay silent.");
        return;
    }
    m_output = std::make_unique<SoundOutput>(device);
    if (const QString problem = m_output->problem(); !problem.isEmpty()) {
        qWarning("gusharin: the sound output \"%s\" cannot be used (%s); the sounds stay silent.",
            qUtf8Printable(device.description()), qUtf8Printable(problem));
        m_output.reset();
        return;
    }
    for (const QString& name : Names) {
        QString path;
        for (const QString& folder : folders) {
            if (QFileInfo(QDir(folder), name).isFile()) {
                path = QDir(folder).filePath(name);
                break;
            }
        }
        if (path.isEmpty()) {
            qWarning("gusharin: the sound %s is in none of %s; it stays silent.", qUtf8Printable(name),
                qUtf8Printable(folders.join(QStringLiteral(", "))));
            continue;
        }
        QFile file(path);
        WaveSamples wave;
        const QString problem = file.open(QIODevice::ReadOnly) ? readWave(file.readAll(), wave)
                                                               : "cannot be read: " + file.errorString();
        if (!problem.isEmpty()) {
            qWarning("gusharin: the sound %s %s; it stays silent.", qUtf8Printable(path),
                qUtf8Printable(problem));
            continue;
        }
        m_sounds.emplace(name, convertSamples(wave, m_output->format()));
    }
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::PlayOnce(const QString& name)
{
    play(name, false);
}

void SoundPlayer::PlayRepeating(const QString& name)
{
    play(name, true);
}

void SoundPlayer::Stop()
{
    if (m_output)
        m_output->stop();
}

bool SoundPlayer::isLoaded(const QString& name) const
{
    return m_sounds.contains(name);
}

QString SoundPlayer::playing() const
{
    return m_output ? m_output->channel().playing() : QString();
}

bool SoundPlayer::isResting() const
{
    return m_output && m_output->channel().isResting();
}

void SoundPlayer::play(const QString& name, bool repeat)
{
    const auto found = m_sounds.find(name);
    if (found == m_sounds.end())
        Stop();
    else
        m_output->play(name, found->second, repeat);
}

QStringList programSoundFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {
        programFolder + QStringLiteral("/sounds"),
        QDir::cleanPath(programFolder + QStringLiteral("/../share/gusharin/sounds")),
    };
}

namespace {

Sounds* replacedSounds = nullptr;

} // namespace

Sounds& programSounds()
{
    if (replacedSounds)
        return *replacedSounds;
    static SoundPlayer* sounds = new SoundPlayer(programSoundFolders(), QCoreApplication::instance());
    return *sounds;
}

void replaceProgramSounds(Sounds* replacement)
{
    replacedSounds = replacement;
}
