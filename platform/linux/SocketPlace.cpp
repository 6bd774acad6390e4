#include "InstancePlaces.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A first start answers from its event loop, which nothing holds up for long.
constexpr int AnswerTime = 5000;
// More than two tokens of the longest kept with the byte between them.
constexpr std::size_t RequestLimit = 4096;

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    Descriptor(Descriptor&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    int get() const { return m_descriptor; }
    explicit operator bool() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

sockaddr_un addressOf(const QByteArray& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    return address;
}

bool isOwnUsers(int socket)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

// What a later start sends in one message: its startup id and activation
// token, which hold no NUL, with one between them.
QByteArray requestOf(const WindowManager::UserStart& start)
{
    return start.startupId + '\0' + start.activationToken;
}

// One later start that has connected: it is heard once, answered with one
// byte, and let go.
class Caller : public QObject {
public:
    Caller(Descriptor socket, const ForwardAsked& forwardAsked, QObject* parent)
        : QObject(parent)
        , m_socket(std::move(socket))
        , m_notifier(m_socket.get(), QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, &forwardAsked] { hear(forwardAsked); });
    }

private:
    void hear(const ForwardAsked& forwardAsked)
    {
        char request[RequestLimit];
        const ssize_t size = ::recv(m_socket.get(), request, sizeof request, MSG_DONTWAIT | MSG_TRUNC);
        if (size < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        const QByteArray heard(request, size > 0 && std::size_t(size) <= sizeof request ? size : 0);
        if (const qsizetype between = heard.indexOf('\0'); between >= 0) {
            forwardAsked(handedOn(heard.left(between), heard.mid(between + 1)));
            const char answered = 1;
            ::send(m_socket.get(), &answered, 1, MSG_NOSIGNAL);
        }
        m_notifier.setEnabled(false);
        deleteLater();
    }

    Descriptor m_socket;
    QSocketNotifier m_notifier;
};

// The first start's lock, held for as long as it runs, and the socket it
// listens on beside it.
class SocketPlace : public QObject, public SingleInstance::Place {
public:
    SocketPlace(Descriptor lock, Descriptor listening, QByteArray path, ForwardAsked forwardAsked)
        : m_lock(std::move(lock))
        , m_listening(std::move(listening))
        , m_path(std::move(path))
        , m_forwardAsked(std::move(forwardAsked))
        , m_notifier(m_listening.get(), QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &SocketPlace::acceptCallers);
    }

    // Removed while the lock is still held, so that no later start has made
    // it anew.
    ~SocketPlace() override { ::unlink(m_path.constData()); }

private:
    void acceptCallers()
    {
        while (true) {
            Descriptor caller(::accept4(m_listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!caller)
                return;
            // The folder is the user's alone, and its callers are checked
            // all the same.
            if (isOwnUsers(caller.get()))
                new Caller(std::move(caller), m_forwardAsked, this);
        }
    }

    Descriptor m_lock;
    Descriptor m_listening;
    const QByteArray m_path;
    const ForwardAsked m_forwardAsked;
    QSocketNotifier m_notifier;
};

// The program's folder in the runtime folder, the user's alone: false when
// it is someone else's, or no folder.
bool makeOwnFolder(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const Descriptor opened(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!opened || ::fstat(opened.get(), &status) != 0 || status.st_uid != ::getuid())
        return false;
    return (status.st_mode & 077) == 0 || ::fchmod(opened.get(), 0700) == 0;
}

Descriptor listenAt(const QByteArray& path)
{
    // A socket left by a first start that was killed: only the holder of the
    // lock removes it.
    ::unlink(path.constData());
    Descriptor listening(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const sockaddr_un address = addressOf(path);
    if (!listening || ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(path.constData(), 0600) != 0 || ::listen(listening.get(), 16) != 0)
        return Descriptor();
    return listening;
}

// Sends the request to the first start and waits for its answer; false when
// there is no one listening, or the first ended before it answered.
bool handOn(const QByteArray& path, const QByteArray& request, const QDeadlineTimer& deadline)
{
    const Descriptor first(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    const sockaddr_un address = addressOf(path);
    if (!first || ::connect(first.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || !isOwnUsers(first.get()) || ::send(first.get(), request.constData(), request.size(), MSG_NOSIGNAL) != request.size())
        return false;
    pollfd answer { first.get(), POLLIN, 0 };
    int ready = 0;
    do
        ready = ::poll(&answer, 1, int(deadline.remainingTime()));
    while (ready < 0 && errno == EINTR);
    char answered = 0;
    return ready == 1 && ::recv(first.get(), &answered, 1, 0) == 1;
}

} // namespace

std::optional<Claim> claimInRuntimeFolder(const QString& folderName, const QString& key,
    const WindowManager::UserStart& start, ForwardAsked forwardAsked)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray folder = runtime + '/' + QFile::encodeName(folderName);
    const QByteArray path = folder + '/' + key.toLatin1() + ".socket";
    if (!runtime.startsWith('/') || path.size() >= qsizetype(sizeof(sockaddr_un::sun_path)) || !makeOwnFolder(folder))
        return std::nullopt;
    Descriptor lock(::open(folder + '/' + key.toLatin1() + ".lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock)
        return std::nullopt;
    const QByteArray request = requestOf(handedOn(start.startupId, start.activationToken));
    const QDeadlineTimer deadline(AnswerTime);
    while (true) {
        // The lock goes with the process that holds it, however it ends.
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            Descriptor listening = listenAt(path);
            if (!listening)
                return std::nullopt;
            return Claim { SingleInstance::Start::First,
                std::make_unique<SocketPlace>(std::move(lock), std::move(listening), path, std::move(forwardAsked)) };
        }
        if (handOn(path, request, deadline))
            return Claim { SingleInstance::Start::HandedOn, nullptr };
        if (deadline.hasExpired())
            return Claim { SingleInstance::Start::Unanswered, nullptr };
        // The first is between taking the lock and listening, or ending.
        ::poll(nullptr, 0, 10);
    }
}
