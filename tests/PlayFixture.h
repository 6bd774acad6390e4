#pragma once

#include "Pixels.h"

#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "palette/Main.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>

// A screen reader that reads each monitor's part on its own.
inline Surfaces::ScreenReader eachPart(std::function<ScreenRead(const ScreenPart& part)> read)
{
    return [read = std::move(read)](const std::vector<ScreenPart>& parts) {
        std::vector<ScreenRead> reads;
        for (const ScreenPart& part : parts)
            reads.push_back(read(part));
        return reads;
    };
}

// A screen of one colour, read as the surfaces read the screen.
inline Surfaces::ScreenReader flatScreen(QRgb colour)
{
    return eachPart([colour](const ScreenPart& part) { return ScreenRead { Pixels::flat(part.area.size(), colour), {} }; });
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
        Surfaces::setSettleTime(settleTime);
        Surfaces::setScreenReader(flatScreen(Pixels::White));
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
