#include "Main.h"

#include "AssistiveWindows.h"
#include "PenDialog.h"
#include "ToolButtons.h"
#include "assets/Pictures.h"
#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "platform/Session.h"
#include "platform/UiFont.h"
#include "platform/WindowManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPixmapCache>
#include <QWindow>

#include <iterator>
#include <utility>

TMenuForm* MenuForm = nullptr;

namespace {

const QString FirstCaption = QStringLiteral("ぐしゃりん！Ver1.21");
const QString PlayCaption = QStringLiteral("めにゅー (あそべます)");
const QString CopyFirstHint = QStringLiteral("ですくとっぷこぴーぼたんをおしてください");
constexpr int ToolGroup = 1;

} // namespace

TMenuForm::TMenuForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , PanelTools(new QFrame(this))
    , BTNEND(new TSpeedButton(this, { 144, 32 }, QStringLiteral("おわり"), Pictures::loadGlyph(QStringLiteral("end"))))
    , BTNLoad(new TSpeedButton(this, { 144, 8 }, QStringLiteral("ですくとっぷこぴー"), Pictures::loadGlyph(QStringLiteral("load"))))
    , PopmenuPen(new QMenu(this))
    , N1(PopmenuPen->addAction(QStringLiteral("いろ")))
    , N2(PopmenuPen->addAction(QStringLiteral("ふとさ")))
    , PopMenuPoison(new QMenu(this))
    , N3(PopMenuPoison->addAction(QStringLiteral("いろ")))
    , m_confirmedColor(toQColor(clRed))
    , m_surfaces(std::make_unique<Surfaces>())
{
    MenuForm = this;
    tellPaletteAndSurfaceAsWindows();
    // Qt's pixmap cache wakes the program half a minute after anything was
    // put in it, and again while it finds something to throw out, so a
    // program left alone would still wake. What the style would keep there
    // costs next to nothing to draw again for the few controls we have.
    QPixmapCache::setCacheLimit(0);
    for (const ToolButton& tool : ToolButtons) {
        auto* button = new TSpeedButton(PanelTools, tool.position, QString::fromUtf8(tool.hint),
            Pictures::loadGlyph(QLatin1String(tool.glyph)));
        button->setObjectName(QLatin1String(tool.objectName));
        button->setGroup(ToolGroup, true);
        connect(button, &QToolButton::clicked, this, tool.click);
        this->*tool.button = button;
    }
    setWindowTitle(FirstCaption);
    setFixedSize(ClientSize);
    setFont(uiFont());
    setWindowIcon(Pictures::mainIcon());
    setToolTip(CopyFirstHint);
    // The end button ends the program, and so does the window manager's own
    // close (such as Alt+F4) where it still offers one without the box.
    WindowManager::titleBarOnly(this, false);
    WindowManager::keepFromMinimising(this);

    QPalette silver = palette();
    silver.setColor(QPalette::Window, toQColor(clSilver));
    setPalette(silver);
    setAutoFillBackground(true);

    PanelTools->setGeometry(0, 0, 105, ClientSize.height());
    PanelTools->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelTools->setLineWidth(1);
    QPalette buttonFace = PanelTools->palette();
    buttonFace.setColor(QPalette::Window, toQColor(clBtnFace));
    PanelTools->setPalette(buttonFace);
    PanelTools->setAutoFillBackground(true);
    PanelTools->hide();

    const std::pair<QWidget*, const char*> named[] = {
        { PanelTools, "PanelTools" }, { BTNEND, "BTNEND" }, { BTNLoad, "BTNLoad" },
        { PopmenuPen, "PopmenuPen" }, { PopMenuPoison, "PopMenuPoison" },
    };
    for (const auto& [control, name] : named)
        control->setObjectName(QLatin1String(name));

    connect(BTNLoad, &QToolButton::clicked, this, &TMenuForm::BTNLoadClick);
    connect(BTNEND, &QToolButton::clicked, this, &TMenuForm::BTNEndClick);

    BTNPEN->setRightClickMenu(PopmenuPen);
    Btnpoison->setRightClickMenu(PopMenuPoison);
    connect(N1, &QAction::triggered, this, &TMenuForm::PenColorChange);
    connect(N2, &QAction::triggered, this, &TMenuForm::PenWidthChange);
    connect(N3, &QAction::triggered, this, &TMenuForm::PoisonColorChange);

    // Tab goes through the tools in the panel's order, then the copy and the
    // end; hidden buttons are passed over.
    QWidget* previous = nullptr;
    for (const ToolButton* tool : toolsInPanelOrder()) {
        if (previous)
            setTabOrder(previous, this->*tool->button);
        previous = this->*tool->button;
    }
    setTabOrder(previous, BTNLoad);
    setTabOrder(BTNLoad, BTNEND);
    // The first copy is the first thing to do, and the end the last.
    BTNLoad->setFocus();
    // The focus frame shows only while the keyboard is used: any press of
    // the mouse in the program hides it.
    qApp->installEventFilter(this);
    FormCreate();
}

TMenuForm::~TMenuForm()
{
    m_surfaces.reset();
    if (MenuForm == this)
        MenuForm = nullptr;
}

void TMenuForm::FormCreate()
{
    FrmDeskTop = nullptr;
    PenWidth = 2;
    PenColor = clRed;
    PoisonColor = clWhite;
    Busy = false;
}

void TMenuForm::BTNLoadClick()
{
    if (Busy)
        return;
    // The focus comes back where it was: hiding the palette may move it.
    const QPointer<QWidget> focused = focusWidget();
    m_surfaces->copyDesktop();
    // The end command may have come while the copy let events run.
    if (!FrmDeskTop)
        return;
    setToolTip(QString());
    setWindowTitle(PlayCaption);
    PanelTools->show();
    if (focused && focused->isVisible())
        focused->setFocus();
    // Active after the copy, so that the keys work at once. On XWayland the
    // surface is the active one: there it stays above the Wayland windows
    // only so.
    if (isVisible() && !m_surfaces->copying() && !onXWayland())
        WindowManager::activate(this, {});
    // A copy asked for during another returns at once, while the other
    // still runs.
    if (m_forwardAfterCopy && !m_surfaces->copying())
        WindowManager::bringForward(this, *std::exchange(m_forwardAfterCopy, std::nullopt));
}

void TMenuForm::BTNEndClick()
{
    close();
}

void TMenuForm::BTNPENClick()
{
    selectToolCursor(&TMenuForm::BTNPEN);
}

void TMenuForm::BTNBombClick()
{
    selectToolCursor(&TMenuForm::BTNBomb);
}

void TMenuForm::BTNKnifeClick()
{
    selectToolCursor(&TMenuForm::BTNKnife);
}

void TMenuForm::BTNHammerClick()
{
    selectToolCursor(&TMenuForm::BTNHammer);
}

void TMenuForm::BtnpoisonClick()
{
    selectToolCursor(&TMenuForm::Btnpoison);
}

void TMenuForm::BtnGunClick()
{
    selectToolCursor(&TMenuForm::BtnGun);
}

void TMenuForm::selectToolCursor(TSpeedButton* TMenuForm::*button)
{
    for (const ToolButton& tool : ToolButtons) {
        if (tool.button != button)
            continue;
        for (TFrmDeskTop* surface : m_surfaces->all())
            surface->SelectToolCursor(QLatin1String(tool.cursor));
    }
}

QColorDialog& TMenuForm::colorDialog()
{
    if (!PenColorDialog) {
        PenColorDialog = new QColorDialog(this);
        PenColorDialog->setObjectName(QStringLiteral("PenColorDialog"));
        // Qt's own dialog everywhere, so that it looks and behaves the same
        // on every desktop; colours are solid, without an alpha channel.
        PenColorDialog->setOptions(QColorDialog::DontUseNativeDialog);
    }
    return *PenColorDialog;
}

QColor TMenuForm::chooseColor()
{
    QColorDialog& dialog = colorDialog();
    dialog.setCurrentColor(m_confirmedColor);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    m_confirmedColor = dialog.selectedColor();
    return m_confirmedColor;
}

void TMenuForm::PenColorChange()
{
    changeColor(PenColor);
}

void TMenuForm::PoisonColorChange()
{
    changeColor(PoisonColor);
}

void TMenuForm::changeColor(TColor& setting)
{
    if (!FrmDeskTop)
        return;
    const QColor chosen = chooseColor();
    // The surface may have gone while the dialog was open.
    if (!chosen.isValid() || !FrmDeskTop)
        return;
    for (TFrmDeskTop* surface : m_surfaces->all())
        surface->picture().Pen.Color = fromQColor(chosen);
    setting = fromQColor(chosen);
}

void TMenuForm::PenWidthChange()
{
    if (!FrmDeskTop)
        return;
    TOKRightDlg dialog(this);
    dialog.exec();
}

void TMenuForm::keyPressEvent(QKeyEvent* event)
{
    // 1 to 6 choose the tools in the panel's order, as a click on the
    // button does. Shift is let through: some layouts need it for digits.
    const int tool = event->key() - Qt::Key_1;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (tool >= 0 && tool < int(std::size(ToolButtons)) && modifiers == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            (this->*toolsInPanelOrder()[tool]->button)->clickAsTheMouseCould();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TMenuForm::focusNextPrevChild(bool next)
{
    showKeyboardFocus(true);
    return QWidget::focusNextPrevChild(next);
}

bool TMenuForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        showKeyboardFocus(false);
    return QWidget::eventFilter(watched, event);
}

void TMenuForm::showKeyboardFocus(bool shown)
{
    if (testAttribute(Qt::WA_KeyboardFocusChange) == shown)
        return;
    setAttribute(Qt::WA_KeyboardFocusChange, shown);
    if (QWidget* focused = focusWidget())
        focused->update();
}

void TMenuForm::closeEvent(QCloseEvent* event)
{
    releaseSurface();
    event->accept();
    emit closed();
}

void TMenuForm::setVisible(bool visible)
{
    // A window shown again is placed anew by the window manager unless it
    // asks for a place: keep the palette where it was before the copy. The
    // place of the client area, read from the X server while the palette is
    // still on the screen, and asked for once the window manager has let
    // the hidden window go, as the client area's, which every window manager
    // honours exactly.
    QWindow* window = windowHandle();
    if (!visible && window && isVisible())
        m_placeWhenHidden = WindowManager::clientPosition(this);
    if (visible && window && !isVisible() && m_placeWhenHidden)
        window->setPosition(*std::exchange(m_placeWhenHidden, std::nullopt));
    QWidget::setVisible(visible);
}

void TMenuForm::comeForward(const WindowManager::UserStart& start)
{
    if (m_surfaces->copying()) {
        m_forwardAfterCopy = start;
        return;
    }
    WindowManager::bringForward(this, start);
}

void TMenuForm::releaseSurface()
{
    m_surfaces->release();
}
