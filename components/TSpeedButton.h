#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QToolButton>

class QMenu;

// A small button showing a glyph and always its own hint. Buttons that share
// a group number with their siblings stay down when clicked, at most one of
// the group at a time; with AllowAllUp a click on the down one releases it.
// `clicked` runs the button's handler after the group has been updated, in
// both cases; a button released because another went down runs nothing.
//
// It looks the same on every system and at every scale: raised with a bevel
// when up; sunken, with its glyph a pixel down and to the right, while the
// mouse holds it down; and sunken on a fine checkerboard while it stays down.
//
// The keyboard reaches it with Tab, never the mouse: a click does not take
// the focus. The focused button shows a dotted frame while its window says
// that the keyboard moves the focus (Qt::WA_KeyboardFocusChange). Space and
// Enter press it, Shift+F10 and the context-menu key open its menu. Assistive
// technology knows it by its hint, as a button that toggles where it is one
// of a group, with its pressed state.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr QSize Size { 23, 22 };

    TSpeedButton(QWidget* parent, QPoint position, const QString& hint, const QIcon& glyph);

    void setGroup(int groupIndex, bool allowAllUp);
    bool Down() const { return isChecked(); }

    // The menu that the release of the right button over the button opens at
    // the pointer, and the keyboard under the button; none at first. It
    // changes nothing of the button itself.
    void setRightClickMenu(QMenu* menu);
    QMenu* rightClickMenu() const { return m_menu; }

    // A click, or the menu, as the mouse would give it, and only where the
    // mouse could: the button is shown and enabled, and no mouse button is
    // held, since the pointer then belongs to whatever it was pressed on.
    // False when nothing was done.
    bool clickAsTheMouseCould();
    bool openMenuAsTheMouseCould();

protected:
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool mouseCouldClick() const;

    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    QMenu* m_menu = nullptr;
};
