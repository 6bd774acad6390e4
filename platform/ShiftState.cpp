/*
 * Packs a mouse event's modifier keys, held buttons and double-click type into one set of flags.
 */
#include "ShiftState.h"

TShiftState shiftStateOf(const QMouseEvent& event)
{
    TShiftState state;
    const Qt::KeyboardModifiers keys = event.modifiers();
    // These are the buttons still down after the event: a press includes its own button, a release
    // does not.
    const Qt::MouseButtons buttons = event.buttons();
    state.setFlag(ssShift, keys & Qt::ShiftModifier);
    state.setFlag(ssAlt, keys & Qt::AltModifier);
    state.setFlag(ssCtrl, keys & Qt::ControlModifier);
    state.setFlag(ssLeft, buttons & Qt::LeftButton);
    state.setFlag(ssRight, buttons & Qt::RightButton);
    state.setFlag(ssMiddle, buttons & Qt::MiddleButton);
    state.setFlag(ssDouble, event.type() == QEvent::MouseButtonDblClick);
    return state;
}
