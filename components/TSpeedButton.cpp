#include "TSpeedButton.h"

#include "ButtonFace.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// What assistive technology is told of a speed button: Qt's own tells a
// button of a group as a check box, named by no text and described by its
// hint. Here the hint is the name, and a grouped button is a button that
// toggles (a button with the toggle pattern to UI Automation), pressed and
// checked while it stays down.
class SpeedButtonInterface : public QAccessibleWidget {
public:
    explicit SpeedButtonInterface(TSpeedButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown() || button()->isChecked();
        state.hasPopup = button()->rightClickMenu() != nullptr;
        return state;
    }

    // The hint is already the name: it is not said twice.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names { button()->isCheckable() ? toggleAction() : pressAction() };
        if (button()->rightClickMenu())
            names << showMenuAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() || action == toggleAction())
            button()->clickAsTheMouseCould();
        else if (action == showMenuAction())
            button()->openMenuAsTheMouseCould();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TSpeedButton* button() const { return static_cast<TSpeedButton*>(widget()); }
};

QAccessibleInterface* speedButtonInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String("TSpeedButton"))
        return nullptr;
    return new SpeedButtonInterface(static_cast<TSpeedButton*>(object));
}

// The classic dotted focus frame, one line inside the bevel: squares of a
// line's width, a square apart, in black.
void paintFocusFrame(QPainter& painter, const QRect& bounds, int line)
{
    const QRect ring = bounds.adjusted(2 * line, 2 * line, -2 * line, -2 * line);
    for (int x = ring.left(); x + line <= ring.right() + 1; x += 2 * line) {
        painter.fillRect(x, ring.top(), line, line, Qt::black);
        painter.fillRect(x, ring.bottom() - line + 1, line, line, Qt::black);
    }
    for (int y = ring.top(); y + line <= ring.bottom() + 1; y += 2 * line) {
        painter.fillRect(ring.left(), y, line, line, Qt::black);
        painter.fillRect(ring.right() - line + 1, y, line, line, Qt::black);
    }
}

} // namespace

TSpeedButton::TSpeedButton(QWidget* parent, QPoint position, const QString& hint, const QIcon& glyph)
    : QToolButton(parent)
{
    [[maybe_unused]] static const bool told = [] {
        QAccessible::installFactory(speedButtonInterface);
        return true;
    }();
    setGeometry(QRect(position, Size));
    setToolTip(hint);
    setAccessibleName(hint);
    setIcon(glyph);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::TabFocus);
    // Qt tells that the checked state changed; a toggle button's pressed
    // state changes with it.
    connect(this, &QAbstractButton::toggled, this, [this] {
        QAccessible::State changed;
        changed.pressed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    });
}

void TSpeedButton::setRightClickMenu(QMenu* menu)
{
    m_menu = menu;
}

bool TSpeedButton::mouseCouldClick() const
{
    return isVisible() && isEnabled() && QGuiApplication::mouseButtons() == Qt::NoButton;
}

bool TSpeedButton::clickAsTheMouseCould()
{
    if (!mouseCouldClick())
        return false;
    click();
    return true;
}

bool TSpeedButton::openMenuAsTheMouseCould()
{
    if (!m_menu || !mouseCouldClick())
        return false;
    // Under the button, where the keyboard's menus open.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    return true;
}

void TSpeedButton::setGroup(int groupIndex, bool allowAllUp)
{
    m_groupIndex = groupIndex;
    m_allowAllUp = allowAllUp;
    setCheckable(groupIndex != 0);
}

void TSpeedButton::nextCheckState()
{
    if (isChecked()) {
        if (m_allowAllUp)
            setChecked(false);
        return;
    }
    const auto siblings = parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly);
    for (TSpeedButton* sibling : siblings) {
        if (sibling != this && sibling->m_groupIndex == m_groupIndex)
            sibling->setChecked(false);
    }
    setChecked(true);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Taking the right press makes the release come here too.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (rect().contains(event->position().toPoint()))
            if (m_menu)
                m_menu->popup(event->globalPosition().toPoint());
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void TSpeedButton::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (!event->isAutoRepeat())
            clickAsTheMouseCould();
        return;
    }
    // Space puts the button down and its release clicks, as Qt's buttons
    // do; not while the pointer belongs to a press.
    if (key == Qt::Key_Space && !mouseCouldClick())
        return;
    const bool menuKey = (key == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (menuKey && m_menu) {
        if (!event->isAutoRepeat())
            openMenuAsTheMouseCould();
        return;
    }
    QToolButton::keyPressEvent(event);
}

// Where the system turns the keyboard's menu keys into a request for the
// menu itself (Windows), after or instead of the key.
void TSpeedButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Keyboard || !m_menu) {
        event->ignore();
        return;
    }
    if (!m_menu->isVisible())
        openMenuAsTheMouseCould();
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painted in the device's own pixels, from the ratio the painter scales
    // by (the screen's, or that of a picture the button is drawn into): an
    // edge of a logical pixel would fall between device pixels at 150 % and
    // be smeared. A line of the bevel, and the glyph's step when pressed, is
    // as many whole device pixels as fit in a logical one.
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = toDevice.m11();
    const int line = qMax(1, int(std::floor(ratio + 1e-6)));
    const QRectF mapped = toDevice.mapRect(QRectF(rect()));
    const QRect bounds(QPoint(qRound(mapped.left()), qRound(mapped.top())),
        QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
    painter.setWorldTransform(toDevice.inverted());

    const bool down = isDown() || isChecked();
    const ButtonState state = isChecked() ? ButtonState::Latched : down ? ButtonState::Held : ButtonState::Up;
    paintButtonFace(painter, bounds, line, state, palette().color(QPalette::Button));

    // The glyph comes at the device's size from the copies made for each
    // common scale, so it is drawn pixel for pixel.
    QPixmap glyph = icon().pixmap(iconSize(), ratio, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    glyph.setDevicePixelRatio(1);
    QPoint at = bounds.topLeft()
        + QPoint((bounds.width() - glyph.width()) / 2, (bounds.height() - glyph.height()) / 2);
    if (down)
        at += QPoint(line, line);
    painter.drawPixmap(at, glyph);

    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        paintFocusFrame(painter, bounds, line);
}
