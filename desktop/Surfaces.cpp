#include "Surfaces.h"

#include "components/EventWait.h"
#include "palette/Main.h"
#include "platform/Session.h"
#include "platform/WindowManager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <list>

Surfaces::ScreenReader Surfaces::s_readScreen = readScreen;
std::chrono::milliseconds Surfaces::s_settleTime { 1000 };

void Surfaces::setScreenReader(ScreenReader reader)
{
    s_readScreen = std::move(reader);
}

void Surfaces::setSettleTime(std::chrono::milliseconds time)
{
    s_settleTime = time;
}

Surfaces::Surfaces()
{
    connect(qApp, &QGuiApplication::screenRemoved, this, &Surfaces::monitorGone);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &Surfaces::putPrimaryFirst);
}

Surfaces::~Surfaces()
{
    for (const QPointer<TFrmDeskTop>& surface : m_made)
        delete surface;
    FrmDeskTop = nullptr;
}

TFrmDeskTop* Surfaces::surfaceOf(const QScreen* monitor) const
{
    const auto found = std::ranges::find(m_surfaces, monitor, &TFrmDeskTop::monitor);
    return found == m_surfaces.end() ? nullptr : *found;
}

std::vector<TFrmDeskTop*> Surfaces::coverEveryMonitor()
{
    std::vector<TFrmDeskTop*> made;
    for (QScreen* monitor : QGuiApplication::screens()) {
        if (surfaceOf(monitor))
            continue;
        // Not a child of the palette: the window manager would then keep the
        // surface in the palette's stacking layer, above the palette.
        auto* surface = new TFrmDeskTop(monitor);
        m_surfaces.push_back(surface);
        m_made.emplace_back(surface);
        made.push_back(surface);
    }
    std::erase_if(m_made, [](const QPointer<TFrmDeskTop>& surface) { return surface.isNull(); });
    putPrimaryFirst();
    return made;
}

void Surfaces::putPrimaryFirst()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::ranges::stable_partition(m_surfaces, [primary](const TFrmDeskTop* surface) { return surface->monitor() == primary; });
    FrmDeskTop = m_surfaces.empty() ? nullptr : m_surfaces.front();
}

// At once, whatever is under way: the surface hides now and is deleted once
// every operation letting events run on it has come back out, and nothing
// draws on its picture after this.
void Surfaces::monitorGone(QScreen* monitor)
{
    TFrmDeskTop* surface = surfaceOf(monitor);
    if (!surface)
        return;
    std::erase(m_surfaces, surface);
    surface->release();
    putPrimaryFirst();
}

void Surfaces::release()
{
    ++m_releases;
    m_copying = false;
    for (TFrmDeskTop* surface : std::exchange(m_surfaces, {}))
        surface->release();
    FrmDeskTop = nullptr;
}

void Surfaces::copyDesktop()
{
    // Events run while the desktop settles and while it is read, and a copy
    // pressed meanwhile would only read the same screen again.
    if (m_copying)
        return;
    m_copying = true;
    const unsigned releases = m_releases;
    const std::vector<TFrmDeskTop*> made = coverEveryMonitor();
    // Whatever goes while events run stays until the copy is over.
    std::list<TFrmDeskTop::Hold> held;
    for (TFrmDeskTop* surface : m_surfaces) {
        held.emplace_back(*surface);
        surface->hideForCopy();
    }
    const bool paletteAway = WindowManager::putAway(MenuForm);
    if (!paletteAway)
        MenuForm->hide();
    // Hiding sends the unmap requests to the server at once, so whatever lies
    // below has the whole wait to repaint.
    runEventsUntil([] { return false; }, QDeadlineTimer(s_settleTime));
    if (m_releases != releases)
        return;

    const std::vector<TFrmDeskTop*> copied = m_surfaces;
    std::vector<ScreenPart> parts;
    for (TFrmDeskTop* surface : copied)
        parts.push_back({ surface->monitor(), surface->pictureArea() });
    // A surface for a new monitor takes the pen and the cursor that the
    // others have.
    const auto old = std::ranges::find_if(copied, [&](TFrmDeskTop* s) { return std::ranges::find(made, s) == made.end(); });
    if (old != copied.end()) {
        for (TFrmDeskTop* surface : made) {
            surface->picture().Pen = (*old)->picture().Pen;
            surface->setCursor((*old)->cursor());
        }
    }
    const std::vector<ScreenRead> reads = s_readScreen(parts);
    if (m_releases != releases)
        return;
    m_copying = false;
    for (std::size_t i = 0; i < copied.size() && i < reads.size(); ++i) {
        if (std::ranges::find(m_surfaces, copied[i]) != m_surfaces.end())
            copied[i]->takeCopy(reads[i]);
    }

    // Back before the surfaces fill the screen: sway would end a full
    // screen to show a window from its scratchpad.
    if (paletteAway)
        WindowManager::bringBack(MenuForm);
    for (TFrmDeskTop* surface : m_surfaces) {
        surface->show();
        if (onXWayland())
            surface->activateWindow();
    }
    MenuForm->show();
    for (TFrmDeskTop* surface : m_surfaces)
        WindowManager::fillMonitor(surface, surface->monitor()->geometry().topLeft());
    // Above the surface of the monitor that it is on.
    TFrmDeskTop* below = surfaceOf(MenuForm->screen());
    if (TFrmDeskTop* surface = below ? below : FrmDeskTop)
        WindowManager::keepAbove(MenuForm, surface);
    // Over the surfaces even where no window manager keeps it on top.
    MenuForm->raise();
}

// Qt maps a point beyond a window's edge to the desktop through the monitor
// that the point is on, at that monitor's scale, and back the same way.
Surfaces::Spot Surfaces::under(TFrmDeskTop& from, QPoint at) const
{
    const QPoint global = from.ImageDeskTop->mapToGlobal(at);
    for (TFrmDeskTop* surface : m_surfaces) {
        const QPoint local = surface->ImageDeskTop->mapFromGlobal(global);
        if (surface->ImageDeskTop->rect().contains(local))
            return { surface, local };
    }
    return {};
}
