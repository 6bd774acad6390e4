#pragma once

#include <QPoint>

#include <span>
#include <vector>

class TFrmDeskTop;
class TMenuForm;
class TSpeedButton;
struct ToolContext;

// What the surface does with a pointer event on the picture while a tool is
// down: at the pointer, on the surface's picture through `context`, which
// carries the tool's sound. False when the surface went away meanwhile:
// nothing more is done with the event.
using ToolHandler = bool (*)(TFrmDeskTop& surface, const ToolContext& context, QPoint at);

// Every tool of the program, one row each: its button on the palette's tool
// panel (where it sits, its hint in UTF-8, glyph, object name, member and
// click handler), the cursor it shows over the surface with the cursor's hot
// spot, the pixel that tools receive as the pointer position, the sound it
// plays, and what the surface does with the left button on the picture while
// the tool is down. `tool` is what the tests and scripts call it.
//
// The rows stand in the order in which the surface asks the buttons on each
// pointer event: the hammer and the gas let events run, and a tool chosen
// meanwhile is seen by the rows after them.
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
    // A file name, as the sound player finds it; null for a silent tool.
    const char* sound;
    // A press of the left button, a move while it is held, and its release;
    // null where the tool does nothing with it.
    ToolHandler down;
    ToolHandler move;
    ToolHandler up;
};

extern const std::span<const ToolButton> ToolButtons;

// The rows in the order the panel shows them, line by line from the left:
// the order of the keys 1 to 6 and of Tab.
std::vector<const ToolButton*> toolsInPanelOrder();
