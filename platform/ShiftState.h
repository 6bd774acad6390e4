#pragma once

#include <QFlags>
#include <QMouseEvent>

// Which keys and mouse buttons are held during a pointer event, and whether a
// press is the second of a double click.
enum ShiftFlag {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, ShiftFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

TShiftState shiftStateOf(const QMouseEvent& event);
