#pragma once

#include "desktop/Desktop.h"
#include "palette/Main.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <memory>

// A palette with its surface after one desktop copy of a flat white screen,
// by default without the copy's one-second wait.
class PlayFixture {
public:
    explicit PlayFixture(std::chrono::milliseconds settleTime = std::chrono::milliseconds(0))
    {
        TFrmDeskTop::setSettleTime(settleTime);
        TFrmDeskTop::setScreenReader([](const QRect& area) {
            QImage white(area.size(), QImage::Format_RGB32);
            white.fill(Qt::white);
            return ScreenRead { white, {} };
        });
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
