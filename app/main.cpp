#include "assets/Pictures.h"
#include "palette/Main.h"
#include "platform/Screen.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const ApplicationTitle = "ぐしゃりん";
const char* const VirtualDisplayAdvice = "start it under a virtual display: xvfb-run -a gusharin";

QtMessageHandler qtMessageHandler = nullptr;

// Qt aborts when it cannot open the display it was given; say so in one line
// instead of leaving a core dump behind.
void reportUnopenableDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        qtMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "gusharin: the display \"%s\" cannot be opened; %s\n",
        qgetenv("DISPLAY").constData(), VirtualDisplayAdvice);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char* argv[])
{
    if (const QString reason = missingDisplayReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "gusharin: %s; %s\n", qUtf8Printable(reason), VirtualDisplayAdvice);
        return EXIT_FAILURE;
    }
    qtMessageHandler = qInstallMessageHandler(reportUnopenableDisplay);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtMessageHandler);

    QApplication::setApplicationName(QStringLiteral("gusharin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("gusharin"));
    QApplication::setWindowIcon(Pictures::mainIcon());

    // Both windows are hidden while the desktop is copied; only the palette's
    // closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TMenuForm palette;
    QObject::connect(&palette, &TMenuForm::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    // The program's title is the name a taskbar shows for it; the palette's
    // caption stays exactly its own.
    palette.setWindowIconText(QString::fromUtf8(ApplicationTitle));
    palette.show();
    return application.exec();
}
