#pragma once

#include "Desktop.h"
#include "platform/Screen.h"

#include <QObject>
#include <QPointer>
#include <QPoint>

#include <chrono>
#include <functional>
#include <vector>

class QScreen;

// A surface over each monitor, made by the copy for every monitor that has
// none, and let go at once with its picture when its monitor is taken away.
// The surface over the primary monitor is `FrmDeskTop`.
class Surfaces : public QObject {
    Q_OBJECT

public:
    using ScreenReader = std::function<std::vector<ScreenRead>(const std::vector<ScreenPart>& parts)>;

    Surfaces();
    ~Surfaces() override;

    // Hides every surface and the palette, waits once for the desktop under
    // them to settle, reads every monitor under its surface and shows them
    // all again. Events run meanwhile; a copy asked for then is ignored.
    void copyDesktop();
    // Whether a copy is under way, with every window hidden.
    bool copying() const { return m_copying; }

    // The surfaces, the primary monitor's first; none before the first copy
    // and after the end.
    const std::vector<TFrmDeskTop*>& all() const { return m_surfaces; }
    // Where a point of one surface's picture (in its logical pixels, perhaps
    // beyond its edge) lies: on the surface whose picture is under it, with
    // the point in that picture, or on none.
    struct Spot {
        TFrmDeskTop* surface = nullptr;
        QPoint at;
    };
    Spot under(TFrmDeskTop& from, QPoint at) const;

    // Lets every surface go (`TFrmDeskTop::release`), and with them any copy
    // that is under way.
    void release();

    // Where the surfaces read the screen from, and how long a copy lets the
    // desktop settle; tests and benchmarks replace them.
    static void setScreenReader(ScreenReader reader);
    static void setSettleTime(std::chrono::milliseconds time);

private:
    // The surfaces made for monitors that had none.
    std::vector<TFrmDeskTop*> coverEveryMonitor();
    void monitorGone(QScreen* monitor);
    void putPrimaryFirst();
    TFrmDeskTop* surfaceOf(const QScreen* monitor) const;

    static ScreenReader s_readScreen;
    static std::chrono::milliseconds s_settleTime;
    std::vector<TFrmDeskTop*> m_surfaces;
    // Every surface made, until it is deleted: the last are deleted with the
    // palette.
    std::vector<QPointer<TFrmDeskTop>> m_made;
    bool m_copying = false;
    // Counts the releases, so that a copy knows when it was let go.
    unsigned m_releases = 0;
};
