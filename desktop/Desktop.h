#pragma once

#include "platform/Screen.h"
#include "platform/TImage.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QScreen;
class TFrmDeskTop;

// The one surface, or null before the first desktop copy and after the end.
extern TFrmDeskTop* FrmDeskTop;
// True while an explosion or a poison run holds the surface.
extern bool Busy;

// The borderless window over the work area that stands in for the desktop.
class TFrmDeskTop : public QWidget {
    Q_OBJECT

public:
    using ScreenReader = std::function<ScreenRead(const QRect& area)>;

    TFrmDeskTop();

    TImage* ImageDeskTop;

    // Hides both windows, waits for the desktop under them to settle, copies
    // the screen under the surface into the picture and shows both again.
    void CopyDesktop();

    // Hides the surface and deletes it once control is back in the main
    // event loop, so that a tool or copy interrupted midway never touches a
    // deleted window. Everything that lets events run checks isReleased().
    void release();
    bool isReleased() const { return m_released; }

    void setScreenReader(ScreenReader reader) { m_readScreen = std::move(reader); }
    void setSettleTime(std::chrono::milliseconds time) { m_settleTime = time; }

private:
    void followScreen(QScreen* screen);
    void fitWorkArea();

    ScreenReader m_readScreen = readScreen;
    std::chrono::milliseconds m_settleTime { 1000 };
    QMetaObject::Connection m_workAreaWatch;
    bool m_released = false;
};
