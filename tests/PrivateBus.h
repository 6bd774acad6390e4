#pragma once

#include <QProcess>
#include <QString>

// A session bus of the suite's own, from a configuration file, for as long
// as the object lives. Its address is empty when it did not start.
class PrivateBus {
public:
    explicit PrivateBus(const QString& configuration)
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), { "--config-file=" + configuration, "--nofork", "--print-address=1" });
        while (m_daemon.waitForStarted() && !m_daemon.canReadLine() && m_daemon.waitForReadyRead(20000)) { }
        address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    QString address;

private:
    QProcess m_daemon;
};
