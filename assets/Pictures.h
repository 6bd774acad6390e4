#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

// The pictures the program carries inside itself, found by name.
namespace Pictures {

// A tool's two-colour cursor with its mask and hot spot, for a screen of the
// given device pixel ratio; nothing for a name that is no tool's cursor.
std::optional<QCursor> loadCursor(const QString& name, qreal devicePixelRatio = 1);

// A bitmap such as "BM0"; a null image when no bitmap has that name.
QImage loadBitmap(const QString& name);

// A button glyph: one or more square images side by side (normal, then
// disabled), the colour of the bottom-left pixel shown as transparent.
QIcon loadGlyph(const QString& name);

// The program's explosion icon.
QIcon mainIcon();

} // namespace Pictures
