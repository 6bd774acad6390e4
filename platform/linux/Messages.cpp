#include "platform/Messages.h"

#include <cstdio>

// Standard error, whether the line ends the program or not.
void Messages::show(const QString& line, bool)
{
    std::fprintf(stderr, "gusharin: %s\n", qUtf8Printable(line));
}
