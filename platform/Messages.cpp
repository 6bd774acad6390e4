#include "platform/Messages.h"

#include <utility>

namespace {

std::function<void(const QString&)> listener;

} // namespace

void Messages::say(const QString& line)
{
    if (listener)
        listener(line);
    else
        show(line, false);
}

void Messages::sayBeforeEnding(const QString& line)
{
    if (listener)
        listener(line);
    else
        show(line, true);
}

void Messages::listenInstead(std::function<void(const QString& line)> replacement)
{
    listener = std::move(replacement);
}
