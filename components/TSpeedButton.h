#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QToolButton>

// A small button showing a glyph and always its own hint. Buttons that share
// a group number with their siblings stay down when clicked, at most one of
// the group at a time; with AllowAllUp a click on the down one releases it.
// `clicked` runs the button's handler after the group has been updated, in
// both cases; a button released because another went down runs nothing.
//
// It looks the same on every system and at every scale: raised with a bevel
// when up; sunken, with its glyph a pixel down and to the right, while the
// mouse holds it down; and sunken on a fine checkerboard while it stays down.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr QSize Size { 23, 22 };

    TSpeedButton(QWidget* parent, QPoint position, const QString& hint, const QIcon& glyph);

    void setGroup(int groupIndex, bool allowAllUp);
    bool Down() const { return isChecked(); }

signals:
    // The right button went up over the button; it changes nothing of the
    // button itself.
    void rightReleased(QPoint globalPosition);

protected:
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
};
