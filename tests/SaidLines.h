#pragma once

#include "platform/Messages.h"

#include <QStringList>

// What the program says to its user while this lives, line by line, kept
// here instead of said.
class SaidLines {
public:
    SaidLines()
    {
        Messages::listenInstead([this](const QString& line) { lines << line; });
    }
    ~SaidLines() { Messages::listenInstead(nullptr); }
    SaidLines(const SaidLines&) = delete;
    SaidLines& operator=(const SaidLines&) = delete;

    QStringList lines;
};
