#pragma once

#include "Bomb.h"
#include "Gun.h"
#include "ToolContext.h"
#include "components/TImage.h"
#include "palette/ToolButtons.h"
#include "platform/Screen.h"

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
    // The explosion with its frames and timer, and the gun with its rate limit.
    Bomb bomb;
    Gun gun;
    // Where the last press on the picture was, or where the crayon has got to.
    int LastX = 0;
    int LastY = 0;

    // Hides both windows, waits for the desktop under them to settle, copies
    // the screen under the surface into the picture and shows both again.
    // Events run meanwhile; a copy asked for then is ignored.
    void CopyDesktop();
    // Whether a copy is under way, with both windows hidden.
    bool copying() const { return m_copying; }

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
    // is letting events run on it has come back out.
    void release();

    // Lets pending events run in the middle of an operation on the surface.
    // False when the surface was released meanwhile: the caller must then
    // return at once without touching it again.
    [[nodiscard]] bool letEventsRun();
    // Runs an operation that lets events run, with the same promise.
    [[nodiscard]] bool whileEventsRun(const std::function<void()>& operation);

    // Where every surface reads the screen from, and how long a copy lets the
    // desktop settle; tests and benchmarks replace them.
    static void setScreenReader(ScreenReader reader);
    static void setSettleTime(std::chrono::milliseconds time);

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
    void followScreen(QScreen* screen);
    void fitWorkArea();
    void tellIfPlacedElsewhere();

    static ScreenReader s_readScreen;
    static std::chrono::milliseconds s_settleTime;
    QMetaObject::Connection m_workAreaWatch;
    bool m_released = false;
    bool m_copying = false;
    // Where the surface was asked to be, and whether the user has been told
    // that the window manager put it elsewhere.
    QRect m_askedPlace;
    bool m_placeTold = false;
    int m_operationsLettingEventsRun = 0;
};
