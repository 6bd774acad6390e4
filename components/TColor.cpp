#include "TColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

constexpr TColor SystemColorFlag = 0x80000000;
constexpr TColor SystemButtonFaceIndex = 0x0F;

QColor systemColor(TColor index)
{
    const QPalette palette = QGuiApplication::palette();
    if (index == SystemButtonFaceIndex)
        return palette.color(QPalette::Button);
    // Indexes this program never uses fall back to the window colour rather
    // than to an arbitrary value.
    return palette.color(QPalette::Window);
}

} // namespace

QColor toQColor(TColor color)
{
    if (color & SystemColorFlag)
        return systemColor(color & 0xFF);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return TColor(rgb.red()) | TColor(rgb.green()) << 8 | TColor(rgb.blue()) << 16;
}
