#include "platform/SingleInstance.h"

#include "InstancePlaces.h"

#include <QCryptographicHash>
#include <QGuiApplication>

namespace {

// The display the windows are on, as its clients name it: the X display
// without its screen, or the Wayland display's socket. Nothing on a platform
// without a display that a user sees (offscreen).
QByteArray displayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const QByteArray display = qgetenv("DISPLAY");
        const qsizetype screen = display.indexOf('.', display.lastIndexOf(':'));
        return "x11 " + (screen < 0 ? display : display.left(screen));
    }
    if (platform == QLatin1String("wayland")) {
        QByteArray socket = qgetenv("WAYLAND_DISPLAY");
        if (socket.isEmpty())
            socket = "wayland-0";
        if (!socket.startsWith('/'))
            socket = qgetenv("XDG_RUNTIME_DIR") + '/' + socket;
        return "wayland " + socket;
    }
    return {};
}

constexpr qsizetype TokenLimit = 1024;

} // namespace

WindowManager::UserStart handedOn(const QByteArray& startupId, const QByteArray& activationToken)
{
    const auto taken = [](const QByteArray& token) { return token.size() <= TokenLimit ? token : QByteArray(); };
    return { taken(startupId), taken(activationToken) };
}

SingleInstance::SingleInstance(const QString& name, const WindowManager::UserStart& start)
{
    const QByteArray display = displayName();
    if (display.isEmpty())
        return;
    // The display's name comes from outside: it names the bus name and the
    // files only through its hash.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(display, QCryptographicHash::Sha256).toHex().left(16));
    const ForwardAsked forwardAsked = [this](const WindowManager::UserStart& later) { emit this->forwardAsked(later); };
    std::optional<Claim> claim = claimOnSessionBus(name, key, start, forwardAsked);
    if (!claim)
        claim = claimInRuntimeFolder(name.section(QLatin1Char('.'), -1), key, start, forwardAsked);
    if (!claim)
        return;
    m_start = claim->start;
    m_place = std::move(claim->place);
}

SingleInstance::~SingleInstance() = default;
