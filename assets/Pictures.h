#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

// The pictures the program carries inside itself, found by name.
namespace Pictures {

struct ToolCursor {
    const char* name;
    QPoint hotSpot;
};

// The tool cursors with the pixel that the tools receive as the pointer position.
inline constexpr ToolCursor ToolCursors[] = {
    { "PENCIL", { 3, 3 } },
    { "BOMB", { 16, 20 } },
    { "KNIFE", { 0, 0 } },
    { "HAMMER", { 20, 12 } },
    { "POISON", { 0, 0 } },
    { "GUN", { 31, 13 } },
};

// A two-colour cursor with its mask and hot spot; nothing for an unknown name.
std::optional<QCursor> loadCursor(const QString& name);

// A bitmap such as "BM0"; a null image when no bitmap has that name.
QImage loadBitmap(const QString& name);

// A button glyph: one or more square images side by side (normal, then
// disabled), the colour of the bottom-left pixel shown as transparent.
QIcon loadGlyph(const QString& name);

// The program's explosion icon.
QIcon mainIcon();

} // namespace Pictures
