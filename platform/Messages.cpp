#include "platform/Messages.h"

#include <mutex>
#include <utility>

namespace {

// Lines come from the sound's threads too.
std::mutex listenerLock;
std::function<void(const QString&)> listener;

// Hands the line to the listener; false where there is none.
bool heard(const QString& line)
{
    const std::lock_guard lock(listenerLock);
    if (!listener)
        return false;
    listener(line);
    return true;
}

} // namespace

void Messages::say(const QString& line)
{
    if (!heard(line))
        show(line, false);
}

void Messages::sayBeforeEnding(const QString& line)
{
    if (!heard(line))
        show(line, true);
}

void Messages::listenInstead(std::function<void(const QString& line)> replacement)
{
    const std::lock_guard lock(listenerLock);
    listener = std::move(replacement);
}
