#pragma once

#include "Bomb.h"
#include "Gun.h"
#include "ToolContext.h"
#include "components/TImage.h"
#include "palette/ToolButtons.h"
#include "platform/Screen.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class TFrmDeskTop;

// The surface over the primary monitor, or null before the first desktop
// copy and after the end.
extern TFrmDeskTop* FrmDeskTop;
// True while an explosion or a poison run holds a surface: every surface
// ignores the pointer then.
extern bool Busy;

// The borderless window over one monitor's work area that stands in for the
// desktop there.
class TFrmDeskTop : public QWidget {
    Q_OBJECT

public:
    explicit TFrmDeskTop(QScreen* monitor);

    TImage* ImageDeskTop;
    // The explosion with its frames and timer, and the gun with its rate limit.
    Bomb bomb;
    Gun gun;
    // Where the last press on the picture was, or where the crayon has got to.
    int LastX = 0;
    int LastY = 0;

    // The monitor the surface covers; null once it has been taken away, by
    // when the surface has been let go.
    QScreen* monitor() const { return m_monitor; }
    // Hides the surface for a copy, over the monitor's work area as it is
    // now (with several monitors a panel that comes or goes sends no word).
    void hideForCopy();
    // Where the picture lies on the desktop, in logical pixels; made first,
    // and made anew, white, once the monitor's size or scale has changed.
    QRect pictureArea();
    // Fills the picture with what was read under it, or says why not.
    void takeCopy(const ScreenRead& screen);

    // The desktop picture that the tools draw on.
    Canvas& picture() { return ImageDeskTop->canvas(); }
    // What the tools reach the surface through, with the sound of the tool
    // at work; the only way they hold it busy.
    ToolContext tools(const QString& sound = {});

    // Shows the named tool cursor over the surface; a name that does not
    // load shows the arrow.
    void SelectToolCursor(const QString& name);

    // The pointer on the picture, routed to whichever tool button is down.
    void ImageDeskTopMouseDown(Qt::MouseButton button, Qt::MouseButtons held, int x, int y);
    void ImageDeskTopMouseMove(Qt::MouseButtons held, int x, int y);
    void ImageDeskTopMouseUp(Qt::MouseButton button, Qt::MouseButtons held, int x, int y);

    // Hides the surface and deletes it, but not before every operation that
    // is letting events run on it has come back out. An explosion or a gas
    // run on it no longer holds every surface busy.
    void release();
    bool released() const { return m_released; }

    // Keeps the surface while an operation lets events run on it: the last
    // hold to end deletes a surface released meanwhile.
    class Hold {
    public:
        explicit Hold(TFrmDeskTop& surface);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TFrmDeskTop& m_surface;
    };

    // Lets pending events run in the middle of an operation on the surface.
    // False when the surface was released meanwhile: the caller must then
    // return at once without touching it again.
    [[nodiscard]] bool letEventsRun();
    // Runs an operation that lets events run, with the same promise.
    [[nodiscard]] bool whileEventsRun(const std::function<void()>& operation);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    // Hands a pointer event with the left button to each tool that is down
    // and does something with it, in the tool table's order, until one says
    // that the surface went away.
    void routeToTools(ToolHandler ToolButton::*handler, bool leftButton, QPoint at);
    void fitWorkArea();
    void tellIfPlacedElsewhere();

    QPointer<QScreen> m_monitor;
    // The monitor's size and scale when the picture was made for it.
    struct MonitorShape {
        QSize size;
        qreal ratio = 1;
        bool operator==(const MonitorShape&) const = default;
    };
    std::optional<MonitorShape> m_pictureMadeFor;
    bool m_released = false;
    // Whether an explosion or a gas run on this surface set Busy.
    bool m_holdsBusy = false;
    // Where the surface was asked to be, and whether the user has been told
    // that the window manager put it elsewhere.
    QRect m_askedPlace;
    bool m_placeTold = false;
    QTimer m_placeSettles;
    int m_operationsLettingEventsRun = 0;
};
