#include "platform/linux/PortalScreenshot.h"

#include "components/EventWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

QString noPortal()
{
    return QStringLiteral("no desktop portal is running");
}

// One screenshot request: follows its request object and keeps the
// desktop's answer.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    explicit PortalRequest(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
        static int count = 0;
        m_token = QStringLiteral("gusharin%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        // The answer may come before the call returns, on the handle the
        // portal derives from our name and token, or on the one the call
        // returns: every request's answer is heard and the handle's kept.
        QString sender = m_bus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        m_handle = PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + m_token;
        m_bus.connect(PortalService, QString(), RequestInterface, QStringLiteral("Response"), this,
            SLOT(answered(QDBusMessage)));
    }

    ~PortalRequest() override
    {
        m_bus.disconnect(PortalService, QString(), RequestInterface, QStringLiteral("Response"), this,
            SLOT(answered(QDBusMessage)));
    }

    void send()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath,
            QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
        call << QString() << QVariantMap { { QStringLiteral("handle_token"), m_token }, { QStringLiteral("interactive"), false } };
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalRequest::called);
    }

    // Why there is no picture, once the desktop has said so; the file's
    // address once it has answered with one.
    std::optional<QString> failure;
    std::optional<QString> file;

    bool settled() const { return failure || file; }

    // The program has stopped waiting. The request is not closed: the
    // desktop may have taken the picture already and would then write its
    // file without telling anyone. Its answer is heard whenever it comes,
    // and the file it names, the screen's picture, is removed unread.
    void abandon()
    {
        setParent(QCoreApplication::instance());
        m_abandoned = true;
    }

private slots:
    void answered(const QDBusMessage& message)
    {
        if (message.path() != m_handle || settled())
            return;
        const QList<QVariant> arguments = message.arguments();
        const uint response = arguments.value(0).toUInt();
        if (response == 1) {
            failure = QStringLiteral("the desktop refused or cancelled the screenshot");
        } else if (response != 0) {
            failure = QStringLiteral("the desktop's screenshot service failed");
        } else {
            const QUrl uri(qdbus_cast<QVariantMap>(arguments.value(1)).value(QStringLiteral("uri")).toString());
            file = uri.isLocalFile() ? uri.toLocalFile() : QString();
        }
        if (m_abandoned)
            dropLateAnswer();
    }

private:
    void called(QDBusPendingCallWatcher* watcher)
    {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isValid()) {
            m_handle = reply.value().path();
            return;
        }
        switch (reply.error().type()) {
        case QDBusError::UnknownMethod:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownObject:
            failure = QStringLiteral("this desktop offers no screenshot portal "
                                     "(xdg-desktop-portal-gnome, -kde, or -wlr with -gtk provide one)");
            break;
        default:
            failure = noPortal();
        }
        if (m_abandoned)
            dropLateAnswer();
    }

    void dropLateAnswer()
    {
        if (file && !file->isEmpty())
            QFile::remove(*file);
        deleteLater();
    }

    QDBusConnection m_bus;
    QString m_token;
    QString m_handle;
    bool m_abandoned = false;
};

// The file's bytes; the file itself is gone as soon as they are read.
QByteArray takeFile(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    QFile::remove(path);
    return bytes;
}

QString seconds(std::chrono::milliseconds time)
{
    return QString::number(static_cast<double>(time.count()) / 1000.0);
}

std::vector<ScreenRead> failedParts(const std::vector<ScreenPart>& parts, const QString& failure)
{
    return std::vector<ScreenRead>(parts.size(), ScreenRead { {}, failure });
}

} // namespace

QImage cropToArea(const QImage& picture, const QRect& desktop, const QRect& area)
{
    const qreal scale = static_cast<qreal>(picture.width()) / desktop.width();
    const QPoint offset = area.topLeft() - desktop.topLeft();
    const QRect part(qRound(offset.x() * scale), qRound(offset.y() * scale), qRound(area.width() * scale),
        qRound(area.height() * scale));
    QImage cropped = picture.copy(part);
    cropped.setDevicePixelRatio(scale);
    return cropped;
}

std::vector<ScreenRead> readScreenThroughPortal(const std::vector<ScreenPart>& parts, std::chrono::milliseconds patience)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return failedParts(parts, noPortal());
    auto request = std::make_unique<PortalRequest>(bus);
    request->send();
    runEventsUntil([&] { return request->settled(); }, QDeadlineTimer(patience));
    if (!request->settled()) {
        request.release()->abandon();
        return failedParts(parts, QStringLiteral("the desktop portal did not answer within %1 s").arg(seconds(patience)));
    }
    if (request->failure)
        return failedParts(parts, *request->failure);
    const QImage desktop = QImage::fromData(request->file->isEmpty() ? QByteArray() : takeFile(*request->file), "PNG");
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (desktop.isNull() || !primary)
        return failedParts(parts, QStringLiteral("the screenshot file could not be read"));
    // The desktop's picture covers every monitor, in the logical pixels the
    // desktop gives them all, at one scale.
    std::vector<ScreenRead> reads;
    for (const ScreenPart& part : parts) {
        if (part.screen)
            reads.push_back({ cropToArea(desktop, primary->virtualGeometry(), part.area), {} });
        else
            reads.push_back({ {}, QStringLiteral("the monitor was taken away") });
    }
    return reads;
}

#include "PortalScreenshot.moc"
