#pragma once

#include <QMetaType>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

Q_DECLARE_METATYPE(QProcessEnvironment)

// This system's ways of holding the program's place on a display, as the
// environments that a suite's starts of the program run in, for as long as
// this lives, and what the starts are told.
class InstanceWays {
public:
    InstanceWays();
    ~InstanceWays();
    InstanceWays(const InstanceWays&) = delete;
    InstanceWays& operator=(const InstanceWays&) = delete;

    // One row, "environment", for each way.
    void addRows() const;

    // What a first start hears of a later one whose desktop gave it
    // `startupId` and `activationToken`, after `asked`: Linux hands both on,
    // Windows nothing.
    static QString heard(const QString& asked, const QString& startupId, const QString& activationToken);

    // What a suite gives the programs it starts besides their own arguments.
    static QStringList platformArguments();

private:
    struct Places;
    std::unique_ptr<Places> m_places;
};
