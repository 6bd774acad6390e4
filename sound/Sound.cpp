/*
 * Finds, converts and plays the program's sounds by name. The constructor starts the loading on
 * another thread; the first call that needs the output or the sounds waits for it and keeps the
 * result, while hasLoaded() asks without waiting. The rest of the program shares one player
 * through programSounds(), unless another has been put in its place.
 */
#include "Sound.h"

#include "ConvertSamples.h"
#include "SoundFile.h"
#include "SoundOutput.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>

const QStringList SoundPlayer::Names = {
    QStringLiteral("bomb.wav"),
    QStringLiteral("knife.wav"),
    QStringLiteral("crash.wav"),
    QStringLiteral("poison.wav"),
    QStringLiteral("gun.wav"),
};

namespace {

// The path of the first entry called `name` in `folders`, or an empty
// string when there is none.
QString findSound(const QString& name, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QFileInfo found(QDir(folder), name);
        if (found.exists())
            return found.filePath();
    }
    return {};
}

// Every sound that is found and can be played, converted to `format`; a line
// for the user for each of the others.
std::map<QString, QByteArray> loadSounds(const QStringList& folders, const SampleFormat& format)
{
    std::map<QString, QByteArray> sounds;
    for (const QString& name : SoundPlayer::Names) {
        const QString path = findSound(name, folders);
        if (path.isEmpty()) {
            Messages::say(QStringLiteral("the sound %1 is in none of %2; it stays silent.")
                              .arg(name, folders.join(QStringLiteral(", "))));
            continue;
        }
        WaveSamples wave;
        if (const QString problem = readSoundFile(path, wave); !problem.isEmpty()) {
            Messages::say(QStringLiteral("the sound %1 %2; it stays silent.").arg(path, problem));
            continue;
        }
        // A sound that was skipped above has no entry here, which is how play() later knows it as
        // silent.
        sounds.emplace(name, convertSamples(wave, format));
    }
    return sounds;
}

// The output and the sounds. Without an output there is nothing to play
// on: said once, not for every sound.
SoundPlayer::Loaded load(const QStringList& folders)
{
    QString problem;
    std::unique_ptr<SoundOutput> output = SoundOutput::open(problem);
    if (!output) {
        Messages::say(problem + QStringLiteral("; the sounds stay silent."));
        return {};
    }
    // The output is opened first because its format decides what the sounds are converted to.
    std::map<QString, QByteArray> sounds = loadSounds(folders, output->format());
    return { std::move(output), std::move(sounds) };
}

} // namespace

SoundPlayer::SoundPlayer(const QStringList& folders, QObject* parent)
    : QObject(parent)
    , m_loading(std::async(std::launch::async, load, folders))
{
}

// A future from std::async waits in its destructor, so a player destroyed while it loads holds on
// until load() has returned.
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
    if (const auto& output = loaded().output)
        output->stop();
}

bool SoundPlayer::hasLoaded() const
{
    using namespace std::chrono_literals;
    // The future is no longer valid once loaded() has taken its result, which also counts as
    // loaded.
    return !m_loading.valid() || m_loading.wait_for(0s) == std::future_status::ready;
}

bool SoundPlayer::isLoaded(const QString& name)
{
    return loaded().sounds.contains(name);
}

QString SoundPlayer::playing() const
{
    const auto& output = loaded().output;
    return output ? output->channel().playing() : QString();
}

bool SoundPlayer::isResting() const
{
    const auto& output = loaded().output;
    return output && output->channel().isResting();
}

const SoundPlayer::Loaded& SoundPlayer::loaded() const
{
    // get() moves the result out and may be called only once; it leaves the future invalid, so
    // later calls go straight to m_loaded. No lock guards this.
    if (m_loading.valid())
        m_loaded = m_loading.get();
    return m_loaded;
}

void SoundPlayer::play(const QString& name, bool repeat)
{
    const Loaded& sounds = loaded();
    const auto found = sounds.sounds.find(name);
    // An unknown or silent name still ends what was playing. A name that is found implies an
    // output, since load() returns no sounds without one.
    if (found == sounds.sounds.end())
        Stop();
    else
        sounds.output->play(name, found->second, repeat);
}

// For a program in /usr/bin these are /usr/bin/sounds, then /usr/share/gusharin/sounds; the first
// folder that has a sound wins.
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
    // Made at the first call, which needs the application object to exist already; as its parent,
    // that object deletes the player.
    static SoundPlayer* sounds = new SoundPlayer(programSoundFolders(), QCoreApplication::instance());
    return *sounds;
}

// The replacement stays the caller's and must outlive its use here; null brings the program's own
// player back. Set before the first programSounds(), it keeps that player from being made at all.
void replaceProgramSounds(Sounds* replacement)
{
    replacedSounds = replacement;
}
