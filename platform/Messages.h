#pragma once

#include <QString>

#include <functional>

// Where the program's every line for its user goes, each with the program's
// name before it. A Linux program writes them to standard error. A Windows
// program with windows has no console: a line that leaves it running goes
// where Qt's messages go there (the debugger's output), and the line that
// ends it is shown in a message box, the one thing of it its user would see.
namespace Messages {

void say(const QString& line);
void sayBeforeEnding(const QString& line);

// Hands each line to `listener` instead of the user, until called again with
// null: how the tests hear what the program says.
void listenInstead(std::function<void(const QString& line)> listener);

// How this system shows the user a line; `ending` for the one that ends the
// program. Each system's file has its own.
void show(const QString& line, bool ending);

} // namespace Messages
