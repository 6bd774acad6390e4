#pragma once

#include "Pixels.h"

#include "desktop/Desktop.h"
#include "palette/Main.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <limits>
#include <memory>

// A screen of one colour, read as the surface reads the screen.
inline TFrmDeskTop::ScreenReader flatScreen(QRgb colour)
{
    return [colour](const QRect& area) { return ScreenRead { Pixels::flat(area.size(), colour), {} }; };
}

// A tool's timer that never fires by itself, for a test that steps the tool
// through its periods.
inline void freeze(QTimer& timer)
{
    timer.setInterval(std::numeric_limits<int>::max());
}

// A palette with its surface after one desktop copy of a flat white screen,
// by default without the copy's one-second wait.
class PlayFixture {
public:
    explicit PlayFixture(std::chrono::milliseconds settleTime = std::chrono::milliseconds(0))
    {
        TFrmDeskTop::setSettleTime(settleTime);
        TFrmDeskTop::setScreenReader(flatScreen(Pixels::White));
        palette = std::make_unique<TMenuForm>();
        palette->show();
        palette->BTNLoadClick();
    }

    ~PlayFixture()
    {
        palette.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Canvas& picture() const { return FrmDeskTop->ImageDeskTop->canvas(); }

    std::unique_ptr<TMenuForm> palette;
};
