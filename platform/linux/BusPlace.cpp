/*
 * Claims a name on the session bus or, where another start owns it, calls that owner's object with
 * this start's tokens. The winner keeps its BusPlace registered and answers such calls from its
 * event loop: it first asks the bus which user the caller runs as, then passes the tokens to the
 * callback and replies. The later start blocks until that reply, which is what tells it that its
 * request was handed on.
 */
#include "InstancePlaces.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVirtualObject>

#include <unistd.h>

namespace {

const QString Method = QStringLiteral("ComeForward");
const QString StartupIdKey = QStringLiteral("desktop-startup-id");
const QString ActivationTokenKey = QStringLiteral("activation-token");
// A first start answers from its event loop, which nothing holds up for long.
constexpr int AnswerTime = 5000;

// The first start's object on the bus, which its name leads to: a later start
// calls its one method with what its desktop gave it.
class BusPlace : public QDBusVirtualObject, public SingleInstance::Place {
public:
    // A name such as org.example.App gives the path /org/example/App and the interface
    // org.example.App.Instance. Both sides build them here, so they agree as long as the name
    // does.
    BusPlace(QDBusConnection bus, const QString& name, ForwardAsked forwardAsked)
        : m_bus(std::move(bus))
        , m_path(QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('/')))
        , m_interface(name + QStringLiteral(".Instance"))
        , m_forwardAsked(std::move(forwardAsked))
    {
    }

    // The connection holds a plain pointer to this object, so it must be taken off the bus before
    // it goes, also in a later start that only registered it for the attempt.
    ~BusPlace() override { m_bus.unregisterObject(m_path); }

    const QString& path() const { return m_path; }
    const QString& interface() const { return m_interface; }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"%2\">"
                              "<arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/>"
                              "</method></interface>")
            .arg(m_interface, Method);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message to Qt as not handled. The signature check lets answer
        // rely on one argument that is a map.
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != m_interface
            || message.member() != Method || message.signature() != QLatin1String("a{sv}"))
            return false;
        // The session bus may let other users' processes in: the bus says
        // whose the caller is.
        const QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("GetConnectionUnixUser"))
            << message.service();
        // Asked without blocking, so the event loop keeps running. The watcher and the
        // connection's context are this object: once it is destroyed, no answer reaches it.
        auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(owner), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message, connection, watcher] {
            watcher->deleteLater();
            answer(message, connection, *watcher);
        });
        // Claims the message now; the reply itself is sent later by answer.
        return true;
    }

private:
    void answer(const QDBusMessage& call, QDBusConnection connection, const QDBusPendingReply<uint>& caller)
    {
        // A failed lookup is refused just like another user's id.
        if (caller.isError() || caller.value() != ::getuid()) {
            connection.send(call.createErrorReply(QDBusError::AccessDenied,
                QStringLiteral("only the user's own programs may bring this one forward")));
            return;
        }
        const QVariantMap data = qdbus_cast<QVariantMap>(call.arguments().value(0));
        const auto token = [&data](const QString& key) {
            const QVariant value = data.value(key);
            // A missing key or a value that is not a string becomes an empty token, which matches
            // platformData leaving empty ones out.
            return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : QByteArray();
        };
        // The callback runs before the reply goes out, so a caller that gets its reply knows that
        // the request has been passed on.
        m_forwardAsked(handedOn(token(StartupIdKey), token(ActivationTokenKey)));
        connection.send(call.createReply());
    }

    QDBusConnection m_bus;
    const QString m_path;
    const QString m_interface;
    const ForwardAsked m_forwardAsked;
};

QVariantMap platformData(const WindowManager::UserStart& start)
{
    QVariantMap data;
    if (!start.startupId.isEmpty())
        data.insert(StartupIdKey, QString::fromUtf8(start.startupId));
    if (!start.activationToken.isEmpty())
        data.insert(ActivationTokenKey, QString::fromUtf8(start.activationToken));
    return data;
}

} // namespace

std::optional<Claim> claimOnSessionBus(const QString& name, const QString& key,
    const WindowManager::UserStart& start, ForwardAsked forwardAsked)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString service = name + QStringLiteral(".Display_") + key;
    // Put on the bus before the name is asked for, so that a later start
    // that finds the name finds the object too.
    auto place = std::make_unique<BusPlace>(bus, name, std::move(forwardAsked));
    if (!bus.registerVirtualObject(place->path(), place.get()))
        return std::nullopt;
    // Asked again when the owner has ended while it was called: a later
    // start may own the name by then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Without queueing, a start that loses is told so at once and cannot inherit the name
        // later, after it has reported another outcome.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = bus.interface()->registerService(
            service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!owned.isValid())
            return std::nullopt;
        if (owned.value() == QDBusConnectionInterface::ServiceRegistered)
            return Claim { SingleInstance::Start::First, std::move(place) };
        // The call goes to the owner's unique connection name, not to the service, so that the
        // check after a failed call can tell the same process from a successor. An empty owner
        // means that it has just ended, and the name is tried again.
        const QString owner = bus.interface()->serviceOwner(service);
        if (owner.isEmpty())
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(owner, place->path(), place->interface(), Method);
        call << platformData(start);
        if (bus.call(call, QDBus::Block, AnswerTime).type() == QDBusMessage::ReplyMessage)
            return Claim { SingleInstance::Start::HandedOn, nullptr };
        // The same owner still holds the name, so it runs but gave no good reply within 5000 ms,
        // and asking again is pointless. A changed or vanished owner leads to another attempt,
        // three in all.
        if (bus.interface()->serviceOwner(service) == owner)
            break;
    }
    return Claim { SingleInstance::Start::Unanswered, nullptr };
}
