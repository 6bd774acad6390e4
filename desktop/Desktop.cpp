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
    // Make sure the server has taken both windows off the screen before the
    // wait starts, so that whatever lies below has a full second to repaint.
    QGuiApplication::sync();
    QThread::msleep(static_cast<unsigned long>(m_settleTime.count()));
    QCoreApplication::processEvents();
    if (m_released)
        return;

    Canvas& picture = ImageDeskTop->canvas();
    picture.CopyMode = SRCCOPY;
    // The screen under the surface, not the screen's corner: with a panel at
    // the top or left the copy then still lines up with the real desktop.
    const QRect area(ImageDeskTop->mapToGlobal(QPoint(0, 0)), picture.size());
    const ScreenRead screen = m_readScreen(area);
    if (screen.image.isNull())
        qWarning("gusharin: the desktop could not be copied: %s.", qUtf8Printable(screen.failure));
    else
        picture.CopyRect(QRect(QPoint(0, 0), picture.size()), screen.image, screen.image.rect());

    show();
    MenuForm->show();
}

void TFrmDeskTop::release()
{
    if (m_released)
        return;
    m_released = true;
    hide();
    deleteLater();
}
