#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class QSoundEffect;

// Where the tools send their sounds.
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void PlayOnce(const QString& name) = 0;
    virtual void PlayRepeating(const QString& name) = 0;
    virtual void Stop() = 0;
};

// The program's sound effects, found by bare file name in its data folders
// and loaded once, so that a shot sounds at once. One plays at a time:
// starting a sound stops the one playing. A sound that is missing or cannot
// be read stays silent, with one line on standard error.
class SoundPlayer : public QObject, public Sounds {
    Q_OBJECT

public:
    static const QStringList Names;

    explicit SoundPlayer(const QStringList& folders, QObject* parent = nullptr);

    void PlayOnce(const QString& name) override;
    void PlayRepeating(const QString& name) override;
    void Stop() override;

    // The effect loaded for `name`, or null when there is none.
    QSoundEffect* effect(const QString& name) const;

private:
    void play(const QString& name, int loops);

    std::map<QString, QSoundEffect*> m_effects;
    QSoundEffect* m_playing = nullptr;
};

// The folders the program looks for its sounds in: beside the program when
// it runs from its build tree, and in its data folder once installed.
QStringList programSoundFolders();

// The program's sounds: its one player, made on first use, unless tests have
// put something else in its place.
Sounds& programSounds();
void replaceProgramSounds(Sounds* replacement);
