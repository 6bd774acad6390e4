#include "palette/Main.h"
#include "platform/DisplayFitness.h"
#include "platform/Language.h"
#include "platform/Messages.h"
#include "platform/PictureMemory.h"
#include "platform/Session.h"
#include "platform/SingleInstance.h"
#include "platform/UiFont.h"
#include "platform/WindowManager.h"
#include "sound/Sound.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>

namespace {

const char* const ApplicationTitle = "ぐしゃりん";
const QString ApplicationId = QStringLiteral("io.github.gusharin.gusharin");

QtMessageHandler qtMessageHandler = nullptr;

struct HeldMessage {
    QtMsgType type;
    QString message;
};
QList<HeldMessage> heldMessages;

// Qt aborts, after a few lines of its own, when it cannot open the display it
// was given or load its platform plugin. Hold its messages until the application object stands, and
// replace them with one line if it falls.
void holdStartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages.append({ type, message });
        return;
    }
    Messages::sayBeforeEnding(failedDisplayReason(message));
    std::_Exit(EXIT_FAILURE);
}

void releaseStartupMessages()
{
    qInstallMessageHandler(qtMessageHandler);
    for (const HeldMessage& held : std::as_const(heldMessages))
        qtMessageHandler(held.type, QMessageLogContext(), held.message);
    heldMessages.clear();
}

// Qt's own dialogs (the colour dialog) speak Japanese like the palette,
// whatever the user's language.
void translateQtsOwnTexts(QTranslator& translator)
{
    if (translator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&translator);
        return;
    }
    Messages::say(QStringLiteral("Qt's Japanese texts are not installed, so the colour dialog speaks English; ")
        + qtTranslationsAdvice());
}

} // namespace

int main(int argc, char* argv[])
{
    // Before anything big is allocated, so that every picture freed goes
    // back to the system.
    keepPicturesOutOfTheHeap();
    if (const QString reason = missingDisplayReason(); !reason.isEmpty()) {
        Messages::sayBeforeEnding(reason);
        return EXIT_FAILURE;
    }
    // The program takes no arguments, and hands none on to Qt either: some of
    // Qt's read files, and -stylesheet reads all of whatever it is given,
    // /dev/zero too.
    if (argc > 1)
        Messages::say(QStringLiteral("the program takes no arguments; they are ignored."));
    if (const QString note = chooseWindowSystem(); !note.isEmpty())
        Messages::say(note + '.');
    useUtf8Characters();
    const WindowManager::UserStart userStart = WindowManager::thisStart();
    std::jthread fontConfiguration = readFontConfiguration();
    int qtArgumentCount = 1;
    qtMessageHandler = qInstallMessageHandler(holdStartupMessages);
    QApplication application(qtArgumentCount, argv);
    if (fontConfiguration.joinable())
        fontConfiguration.join();
    releaseStartupMessages();
    if (const QString reason = unusableDisplayReason(); !reason.isEmpty()) {
        Messages::sayBeforeEnding(reason);
        return EXIT_FAILURE;
    }
    // A desktop program runs once on a display: a later start brings the
    // palette forward and ends, before it has made anything of its own.
    SingleInstance instance(ApplicationId, userStart);
    if (instance.start() == SingleInstance::Start::HandedOn)
        return EXIT_SUCCESS;
    if (instance.start() == SingleInstance::Start::Unanswered) {
        Messages::sayBeforeEnding(QStringLiteral("the program already runs on this display, but does not answer."));
        return EXIT_FAILURE;
    }
    if (!japaneseFontInstalled()) {
        Messages::say(QStringLiteral("no Japanese font is installed, so the texts show as empty boxes; ")
            + japaneseFontAdvice());
    }
    QTranslator qtTexts;
    translateQtsOwnTexts(qtTexts);

    QApplication::setApplicationName(QStringLiteral("gusharin"));
    QGuiApplication::setDesktopFileName(ApplicationId);
    // Both windows are hidden while the desktop is copied; only the palette's
    // closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TMenuForm palette;
    // The palette's icon stands for the program in its other windows too.
    QApplication::setWindowIcon(palette.windowIcon());
    QObject::connect(&palette, &TMenuForm::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::forwardAsked, &palette, &TMenuForm::comeForward);
    // The program's title is the name a taskbar shows for it; the palette's
    // caption stays exactly its own.
    palette.setWindowIconText(QString::fromUtf8(ApplicationTitle));
    palette.show();
    // Loaded once the palette is up, long before the first tool can need them
    // (that takes a desktop copy), so that a shot sounds at once.
    QTimer::singleShot(0, &application, [] { programSounds(); });
    return application.exec();
}
