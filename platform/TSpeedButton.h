#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QToolButton>

// A small flat-topped button showing a glyph and always its own hint.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr QSize Size { 23, 22 };

    TSpeedButton(QWidget* parent, QPoint position, const QString& hint, const QIcon& glyph);
};
