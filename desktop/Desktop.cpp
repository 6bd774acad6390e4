#include "Desktop.h"

#include "palette/Main.h"
#include "platform/TColor.h"
#include "platform/UiFont.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

TFrmDeskTop* FrmDeskTop = nullptr;
bool Busy = false;

TFrmDeskTop::ScreenReader TFrmDeskTop::s_readScreen = readScreen;
std::chrono::milliseconds TFrmDeskTop::s_settleTime { 1000 };

void TFrmDeskTop::setScreenReader(ScreenReader reader)
{
    s_readScreen = std::move(reader);
}

void TFrmDeskTop::setSettleTime(std::chrono::milliseconds time)
{
    s_settleTime = time;
}

TFrmDeskTop::TFrmDeskTop()
    : ImageDeskTop(new TImage(this))
{
#ifndef GUSHARIN_FRAMED_SURFACE
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
#endif
    setWindowTitle(QStringLiteral("FrmDeskTop"));
    setFont(uiFont());
    QPalette black = palette();
    black.setColor(QPalette::Window, toQColor(clBlack));
    setPalette(black);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImageDeskTop);

    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TFrmDeskTop::followScreen);
    followScreen(QGuiApplication::primaryScreen());
}

void TFrmDeskTop::followScreen(QScreen* screen)
{
    disconnect(m_workAreaWatch);
    if (!screen)
        return;
    m_workAreaWatch = connect(screen, &QScreen::availableGeometryChanged, this, &TFrmDeskTop::fitWorkArea);
    fitWorkArea();
}

void TFrmDeskTop::fitWorkArea()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

void TFrmDeskTop::CopyDesktop()
{
    hide();
    MenuForm->hide();
    // Hiding sends the unmap requests to the server at once, so whatever lies
    // below has the whole wait to repaint.
    QThread::msleep(static_cast<unsigned long>(s_settleTime.count()));
    if (!letEventsRun())
        return;

    Canvas& picture = ImageDeskTop->canvas();
    picture.CopyMode = SRCCOPY;
    // The screen under the surface, not the screen's corner: with a panel at
    // the top or left the copy then still lines up with the real desktop.
    const QRect area(ImageDeskTop->mapToGlobal(QPoint(0, 0)), picture.size());
    const ScreenRead screen = s_readScreen(area);
    if (screen.image.isNull())
        qWarning("gusharin: the desktop could not be copied: %s.", qUtf8Printable(screen.failure));
    else
        picture.CopyRect(QRect(QPoint(0, 0), screen.image.deviceIndependentSize().toSize()), screen.image, screen.image.rect());

    show();
    MenuForm->show();
}

void TFrmDeskTop::release()
{
    if (m_released)
        return;
    m_released = true;
    hide();
    if (m_operationsLettingEventsRun == 0)
        deleteLater();
}

bool TFrmDeskTop::letEventsRun()
{
    // A deletion posted from inside processEvents() can run inside that very
    // call, so the surface only deletes itself once the outermost operation
    // that let events run has come back out.
    ++m_operationsLettingEventsRun;
    QCoreApplication::processEvents();
    --m_operationsLettingEventsRun;
    if (!m_released)
        return true;
    if (m_operationsLettingEventsRun == 0)
        deleteLater();
    return false;
}
