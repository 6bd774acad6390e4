#pragma once

#include <QString>

// Where the program's own lines go as it starts, each with the program's
// name before it. A Linux program writes them to standard error. A Windows
// program with windows has no console: a line that leaves it running goes
// where Qt's messages go there (the debugger's output), and the line that
// ends it is shown in a message box, the one thing of it its user would see.
namespace Messages {

void say(const QString& line);
void sayBeforeEnding(const QString& line);

} // namespace Messages
