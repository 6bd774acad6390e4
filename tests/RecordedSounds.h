#pragma once

#include "sound/Sound.h"

#include <QStringList>

// Stands in for the program's sounds and remembers what it was asked,
// as "once NAME", "repeat NAME" and "stop".
class RecordedSounds : public Sounds {
public:
    RecordedSounds() { replaceProgramSounds(this); }
    ~RecordedSounds() override { replaceProgramSounds(nullptr); }

    void PlayOnce(const QString& name) override { calls << "once " + name; }
    void PlayRepeating(const QString& name) override { calls << "repeat " + name; }
    void Stop() override { calls << QStringLiteral("stop"); }

    QStringList calls;
};
