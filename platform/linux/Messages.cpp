/*
 * Writes both kinds of line to standard error alike; sayBeforeEnding leaves the ending to its
 * caller.
 */
#include "platform/Messages.h"

#include <cstdio>

namespace {

void writeLine(const QString& line)
{
    std::fprintf(stderr, "gusharin: %s\n", qUtf8Printable(line));
}

} // namespace

void Messages::say(const QString& line)
{
    writeLine(line);
}

void Messages::sayBeforeEnding(const QString& line)
{
    writeLine(line);
}
