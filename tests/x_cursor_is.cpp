#include <QImage>
#include <QTextStream>

#include <cstdlib>

// Last: Xlib's macros would clash with the Qt headers above.
#include "ServerCursor.h"

// Exits with 0 when the X server shows the cursor drawn in the picture file
// with the given hot spot, and says what it shows otherwise.
//
//   x_cursor_is PICTURE HOT_X HOT_Y
int main(int argc, char** argv)
{
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: x_cursor_is PICTURE HOT_X HOT_Y\n";
        return 2;
    }
    const QImage drawn = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (drawn.isNull()) {
        err << "x_cursor_is: cannot read " << argv[1] << "\n";
        return 2;
    }
    const ServerCursor::Shown shown = ServerCursor::now();
    if (ServerCursor::shows(shown, drawn, QPoint(std::atoi(argv[2]), std::atoi(argv[3]))))
        return 0;
    err << "the server shows a " << shown.image.width() << "x" << shown.image.height() << " cursor with its hot spot at "
        << shown.hotSpot.x() << "," << shown.hotSpot.y() << "\n";
    return 1;
}
