#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

// The request object of one screenshot request, which the caller may close.
class FakePortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    explicit FakePortalRequest(bool& closed)
        : m_closed(closed)
    {
    }

public slots:
    void Close() { m_closed = true; }

private:
    bool& m_closed;
};

// A desktop portal of our own on the session bus, answering screenshot
// requests as it is told; what it writes goes into `folder`.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    // How it answers: with a response code (-1: never), after `delay` ms, on
    // the handle the caller predicts or on another, with this file.
    struct Answer {
        int response = 0;
        int delay = 0;
        bool otherHandle = false;
        QByteArray file;
        bool offersScreenshots = true;
    };

    FakePortal(Answer answer, QString folder)
        : m_answer(std::move(answer))
        , m_folder(std::move(folder))
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake portal")))
    {
        m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        // Without the interface, the portal's object is there with another.
        m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
            m_answer.offersScreenshots ? static_cast<QObject*>(this) : &m_otherInterface, QDBusConnection::ExportAllSlots);
    }

    ~FakePortal() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake portal"));
    }

    int calls = 0;
    bool closed = false;
    bool answered = false;

    // The picture the portal's file holds, the whole screen at `scale`.
    static QImage desktop(QSize logical, int scale)
    {
        QImage image(logical * scale, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, colourAt(x / scale, y / scale));
        return image;
    }

    static QRgb colourAt(int x, int y) { return qRgb(x % 251, y % 241, (x * 7 + y * 3) % 256); }

signals:
    void asked();

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& message)
    {
        ++calls;
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = m_answer.otherHandle
            ? QStringLiteral("/org/freedesktop/portal/desktop/request/elsewhere/%1").arg(calls)
            : QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, options.value("handle_token").toString());
        m_request = std::make_unique<FakePortalRequest>(closed);
        m_bus.registerObject(handle, m_request.get(), QDBusConnection::ExportAllSlots);
        if (m_answer.response >= 0)
            QTimer::singleShot(m_answer.delay, this, [this, handle] { answer(handle); });
        emit asked();
        return QDBusObjectPath(handle);
    }

private:
    // The picture is taken and written whatever became of the request,
    // as a desktop that has begun does; a closed request is not answered.
    void answer(const QString& handle)
    {
        answered = true;
        QVariantMap results;
        if (!m_answer.file.isNull()) {
            const QString path = QDir(m_folder).filePath(QStringLiteral("Screenshot.png"));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(m_answer.file);
            results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(path).toString());
        }
        if (closed)
            return;
        QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << static_cast<uint>(m_answer.response) << results;
        m_bus.send(response);
    }

    Answer m_answer;
    QString m_folder;
    QDBusConnection m_bus;
    QObject m_otherInterface;
    std::unique_ptr<FakePortalRequest> m_request;
};
