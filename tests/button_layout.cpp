#include "palette/Main.h"
#include "palette/ToolButtons.h"
#include "components/TSpeedButton.h"

#include <QApplication>
#include <QTextStream>

// Prints where the palette's buttons are, for the scripts that press them
// from outside: one line for each, its name and the middle of the button in
// the palette's client area, at a scale of 1.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TMenuForm palette;
    QTextStream out(stdout);
    const auto print = [&out](const char* name, QPoint corner) {
        const QPoint middle = corner + QPoint(TSpeedButton::Size.width() / 2, TSpeedButton::Size.height() / 2);
        out << name << ' ' << middle.x() << ' ' << middle.y() << '\n';
    };
    for (const ToolButton& tool : ToolButtons)
        print(tool.tool, tool.position);
    print("copy", palette.BTNLoad->mapTo(&palette, QPoint()));
    print("end", palette.BTNEND->mapTo(&palette, QPoint()));
    return 0;
}
