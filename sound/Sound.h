#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <future>
#include <map>
#include <memory>

class SoundOutput;

// Where the tools send their sounds.
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void PlayOnce(const QString& name) = 0;
    virtual void PlayRepeating(const QString& name) = 0;
    virtual void Stop() = 0;
};

// The program's sound effects, found by bare file name in its data folders
// and decoded once, so that a shot sounds at once. The sound server is
// reached and the files are read and decoded on a thread of their own, so
// that a window shown meanwhile goes on painting; the first sound played
// waits for them if it comes before they are ready. They play on one
// channel: starting a sound stops the one playing. A sound that is missing or
// cannot be read stays silent, with one line for the user.
// The channel is our own because Qt's QSoundEffect (measured on 6.4) lost the
// first 0.2 s of a start, fell silent in a gun drag, cut the last 115 ms of a
// sound and hung on a broken file.
class SoundPlayer : public QObject, public Sounds {
    Q_OBJECT

public:
    static const QStringList Names;

    explicit SoundPlayer(const QStringList& folders, QObject* parent = nullptr);
    ~SoundPlayer() override;

    void PlayOnce(const QString& name) override;
    void PlayRepeating(const QString& name) override;
    void Stop() override;

    // Whether the files have been read and decoded.
    bool hasLoaded() const;
    // Whether `name` was found and can be played, once the files are read.
    bool isLoaded(const QString& name);
    // The sound the channel is playing, or an empty string in silence.
    QString playing() const;
    // Whether the output has let go of the device after a while of silence.
    bool isResting() const;

    // What is read and made on the loading thread: the output, and every
    // sound in its format.
    struct Loaded {
        std::unique_ptr<SoundOutput> output;
        std::map<QString, QByteArray> sounds;
    };

private:
    void play(const QString& name, bool repeat);
    // What has been loaded, once it has.
    const Loaded& loaded() const;

    mutable std::future<Loaded> m_loading;
    mutable Loaded m_loaded;
};

// The folders the program looks for its sounds in: beside the program when
// it runs from its build tree, and in its data folder once installed.
QStringList programSoundFolders();

// The program's sounds: its one player, made on first use, unless tests have
// put something else in its place.
Sounds& programSounds();
void replaceProgramSounds(Sounds* replacement);
