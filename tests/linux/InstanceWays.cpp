/*
 * Fills a test table with environments for child processes: one that reaches a private session
 * bus, then one whose bus address leads nowhere, leaving just the private runtime folder.
 */
#include "tests/InstanceWays.h"

#include "tests/PrivateBus.h"

#include <QTemporaryDir>
#include <QTest>

// A session bus and a runtime folder of the suite's own.
struct InstanceWays::Places {
    const PrivateBus bus { QStringLiteral(GUSHARIN_BUS_CONFIGURATION) };
    const QTemporaryDir runtime;
};

InstanceWays::InstanceWays()
    : m_places(std::make_unique<Places>())
{
}

// Defaulted here, where Places is complete, because the unique_ptr must be able to delete it.
InstanceWays::~InstanceWays() = default;

void InstanceWays::addRows() const
{
    QTest::addColumn<QProcessEnvironment>("environment");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_places->runtime.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_places->bus.address);
    QTest::newRow("session bus") << environment;
    // The first row holds its own copy of the environment, so this change reaches the second row
    // alone; the runtime folder stays the same in both.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    QTest::newRow("runtime folder") << environment;
}

QString InstanceWays::heard(const QString& asked, const QString& startupId, const QString& activationToken)
{
    return QStringLiteral("%1 %2 %3").arg(asked, startupId, activationToken);
}

QStringList InstanceWays::platformArguments()
{
    return {};
}
