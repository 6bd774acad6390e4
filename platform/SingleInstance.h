#pragma once

#include "platform/WindowManager.h"

#include <QObject>
#include <QString>

#include <memory>

// The program runs once on a display in a user's session: a later start
// there hands what the desktop gave it to the program that already runs,
// which then comes forward, and ends. On Linux the first holds a name on the
// session bus, or a lock and a socket in the runtime folder where there is
// no bus, keyed by the display the windows are on, so that programs on
// other displays never meet; on Windows named objects of the session. Only
// the user's own processes reach the first. Where there is no way to tell,
// every start runs.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Start {
        // This start runs: the first, or one where there is no way to tell.
        First,
        // The program that already runs was asked to come forward.
        HandedOn,
        // A program already runs here but did not answer.
        Unanswered,
    };

    // Claims the program's place for this start once the application object
    // exists, or hands `start` to the program that holds it. `name` names
    // the program, in reverse domain order.
    SingleInstance(const QString& name, const WindowManager::UserStart& start);
    ~SingleInstance() override;

    Start start() const { return m_start; }

    // The system's own way of holding the place, for as long as this start
    // runs.
    class Place {
    public:
        virtual ~Place() = default;
    };

signals:
    // A later start asked this one to come forward; sent on the GUI thread.
    void forwardAsked(const WindowManager::UserStart& start);

private:
    Start m_start = Start::First;
    std::unique_ptr<Place> m_place;
};
