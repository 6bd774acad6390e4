#include "Sound.h"

#include "WaveCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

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
    // Without a sound server every effect would complain on its own.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        qWarning("gusharin: there is no sound output; the sounds stay silent.");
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
        const QString problem = file.open(QIODevice::ReadOnly) ? waveProblem(file.readAll()) : file.errorString();
        if (!problem.isEmpty()) {
            qWarning("gusharin: the sound %s cannot be played (%s); it stays silent.", qUtf8Printable(path),
                qUtf8Printable(problem));
            continue;
        }
        auto* sound = new QSoundEffect(this);
        connect(sound, &QSoundEffect::statusChanged, this, [sound, path] {
            if (sound->status() == QSoundEffect::Error)
                qWarning("gusharin: the sound %s cannot be played; it stays silent.", qUtf8Printable(path));
        });
        sound->setSource(QUrl::fromLocalFile(path));
        m_effects.emplace(name, sound);
    }
}

void SoundPlayer::PlayOnce(const QString& name)
{
    play(name, 1);
}

void SoundPlayer::PlayRepeating(const QString& name)
{
    play(name, QSoundEffect::Infinite);
}

void SoundPlayer::Stop()
{
    // Without a sound server a one-shot effect never reports that it has
    // ended, so the player remembers what it started instead of asking.
    if (m_playing)
        m_playing->stop();
    m_playing = nullptr;
}

QSoundEffect* SoundPlayer::effect(const QString& name) const
{
    const auto found = m_effects.find(name);
    return found == m_effects.end() ? nullptr : found->second;
}

void SoundPlayer::play(const QString& name, int loops)
{
    Stop();
    QSoundEffect* sound = effect(name);
    if (!sound)
        return;
    sound->setLoopCount(loops);
    sound->play();
    m_playing = sound;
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
