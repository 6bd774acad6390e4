#pragma once

#include <QByteArray>

// Whether the window system shows a top-level window of a given title, as
// it says itself, not as the program that made it believes.
class ShownWindows {
public:
    ShownWindows();
    ~ShownWindows();
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;

    // False when the window system cannot be asked.
    bool isOpen() const;
    bool shows(const QByteArray& title);

private:
    void* m_connection = nullptr;
};
