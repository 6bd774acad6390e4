#pragma once

#include "palette/Main.h"
#include "palette/ToolButtons.h"

#include <QBitmap>
#include <QCursor>
#include <QString>

// The palette's tool buttons as the tests name them: "crayon", "bomb",
// "gas", "knife", "hammer" and "gun".
inline const ToolButton& toolNamed(const QString& name)
{
    for (const ToolButton& tool : ToolButtons)
        if (name == QLatin1String(tool.tool))
            return tool;
    qFatal("no tool is called %s", qPrintable(name));
}

inline TSpeedButton* buttonOf(TMenuForm& palette, const QString& name)
{
    return palette.*toolNamed(name).button;
}

// Whether two cursors look and point the same.
inline bool sameCursor(const QCursor& a, const QCursor& b)
{
    return a.shape() == b.shape() && a.hotSpot() == b.hotSpot() && a.bitmap().toImage() == b.bitmap().toImage()
        && a.mask().toImage() == b.mask().toImage();
}
