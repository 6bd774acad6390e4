#pragma once

#include <QPoint>

class TMenuForm;
class TSpeedButton;

// The palette's six tool buttons, in the order of the tool group: where
// each sits on the tool panel, its hint (UTF-8), glyph and object name, its
// handler, and the cursor it shows over the surface with the cursor's hot
// spot, the pixel that tools receive as the pointer position. `tool` is what
// the tests call it.
struct ToolButton {
    const char* tool;
    const char* objectName;
    TSpeedButton* TMenuForm::*button;
    void (TMenuForm::*click)();
    QPoint position;
    const char* hint;
    const char* glyph;
    const char* cursor;
    QPoint hotSpot;
};

extern const ToolButton ToolButtons[6];
