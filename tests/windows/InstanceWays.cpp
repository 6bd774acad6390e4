#include "tests/InstanceWays.h"

#include <QTest>

// The named objects of the session need no place made for them.
struct InstanceWays::Places { };

InstanceWays::InstanceWays()
    : m_places(std::make_unique<Places>())
{
}

InstanceWays::~InstanceWays() = default;

void InstanceWays::addRows() const
{
    QTest::addColumn<QProcessEnvironment>("environment");
    QTest::newRow("named objects of the session") << QProcessEnvironment::systemEnvironment();
}

QString InstanceWays::heard(const QString& asked, const QString&, const QString&)
{
    return asked;
}

// Wine hands no QT_ variable on.
QStringList InstanceWays::platformArguments()
{
    return { QStringLiteral("-platform"), QStringLiteral("offscreen") };
}
