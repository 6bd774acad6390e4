#include "SwayCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Every message on the socket: this magic, the payload's length and its type,
// both in the machine's own byte order, then the payload.
constexpr char Magic[] = { 'i', '3', '-', 'i', 'p', 'c' };
constexpr std::uint32_t RunCommand = 0;
constexpr std::size_t HeaderSize = sizeof(Magic) + 2 * sizeof(std::uint32_t);
// Longer than any answer to one command, which is a few words.
constexpr std::uint32_t LongestAnswer = 65536;
// sway answers at once; one that is stuck must not hold the program up.
constexpr int AnswerWait = 2000;

class Socket {
public:
    Socket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Connected to the path, and only when the other end is this user's.
    bool connectToOwn(const char* path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (m_fd < 0 || std::strlen(path) >= sizeof(address.sun_path))
            return false;
        std::strcpy(address.sun_path, path);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return false;
        ucred peer {};
        socklen_t size = sizeof(peer);
        return ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
    }

    bool write(const QByteArray& bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written = ::send(m_fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            sent += written;
        }
        return true;
    }

    // Exactly `size` bytes, each within the wait; empty when they do not come.
    QByteArray read(std::size_t size)
    {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        for (std::size_t got = 0; got < size;) {
            pollfd readable { m_fd, POLLIN, 0 };
            const int ready = ::poll(&readable, 1, AnswerWait);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return {};
            const ssize_t received = ::recv(m_fd, bytes.data() + got, size - got, 0);
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0)
                return {};
            got += std::size_t(received);
        }
        return bytes;
    }

private:
    int m_fd;
};

QByteArray header(std::uint32_t length, std::uint32_t type)
{
    QByteArray bytes(Magic, sizeof(Magic));
    bytes.append(reinterpret_cast<const char*>(&length), sizeof(length));
    bytes.append(reinterpret_cast<const char*>(&type), sizeof(type));
    return bytes;
}

} // namespace

bool SwayCommands::run(const QByteArray& command)
{
    const char* path = std::getenv("SWAYSOCK");
    if (!path || !*path)
        return false;
    Socket socket;
    if (!socket.connectToOwn(path) || !socket.write(header(std::uint32_t(command.size()), RunCommand) + command))
        return false;
    const QByteArray answerHeader = socket.read(HeaderSize);
    if (answerHeader.size() != qsizetype(HeaderSize) || !answerHeader.startsWith(QByteArray(Magic, sizeof(Magic))))
        return false;
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::memcpy(&length, answerHeader.constData() + sizeof(Magic), sizeof(length));
    std::memcpy(&type, answerHeader.constData() + sizeof(Magic) + sizeof(length), sizeof(type));
    if (type != RunCommand || length > LongestAnswer)
        return false;
    // One result for each command of the line, each saying whether it
    // succeeded.
    const QJsonArray results = QJsonDocument::fromJson(socket.read(length)).array();
    if (results.isEmpty())
        return false;
    for (const QJsonValue result : results)
        if (!result.toObject().value(QLatin1String("success")).toBool())
            return false;
    return true;
}
