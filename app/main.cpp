#include "palette/Main.h"
#include "platform/Screen.h"
#include "platform/Session.h"
#include "platform/UiFont.h"
#include "sound/Sound.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace {

const char* const ApplicationTitle = "ぐしゃりん";
QByteArray programPath;

QtMessageHandler qtMessageHandler = nullptr;

struct HeldMessage {
    QtMsgType type;
    QString message;
};
QList<HeldMessage> heldMessages;

// Qt aborts, after a few lines of its own, when it cannot open the display it
// was given. Hold its messages until the application object stands, and
// replace them with one line if it falls.
void holdStartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages.append({ type, message });
        return;
    }
    std::fprintf(stderr, "gusharin: the display \"%s\" cannot be opened; start it under a virtual display: xvfb-run -a %s\n",
        qgetenv("DISPLAY").constData(), programPath.constData());
    std::_Exit(EXIT_FAILURE);
}

void releaseStartupMessages()
{
    qInstallMessageHandler(qtMessageHandler);
    for (const HeldMessage& held : std::as_const(heldMessages))
        qtMessageHandler(held.type, QMessageLogContext(), held.message);
    heldMessages.clear();
}

// Qt takes all text as UTF-8 but writes the legacy window title (WM_NAME)
// through the C library's character set, so in a locale that is not UTF-8
// (the C locale of a fresh system) other programs read the title as
// mojibake; Qt 6.8 and later switch the characters to UTF-8 themselves, in
// four lines at every start. So the environment that Qt's locale comes from
// is made to say UTF-8 for the characters before Qt reads it; the user's
// language and formats stay as they are.
void useUtf8Characters()
{
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    QByteArray language = std::setlocale(LC_CTYPE, nullptr);
    for (const char separator : { '.', '@' }) {
        if (const qsizetype at = language.indexOf(separator); at >= 0)
            language.truncate(at);
    }
    const char* characters = std::setlocale(LC_CTYPE, (language + ".UTF-8").constData());
    if (!characters)
        characters = std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!characters)
        return;
    // LC_ALL would override LC_CTYPE: its value goes to each other category.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        for (const char* category : { "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER",
                 "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION" })
            qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_CTYPE", characters);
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
    std::fprintf(stderr, "gusharin: Qt's Japanese texts are not installed, so the colour dialog speaks English; "
                         "install qt6-translations-l10n\n");
}

} // namespace

int main(int argc, char* argv[])
{
    programPath = argv[0];
    if (const QString reason = missingDisplayReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "gusharin: %s; start it under a virtual display: xvfb-run -a %s\n",
            qUtf8Printable(reason), programPath.constData());
        return EXIT_FAILURE;
    }
    // The program takes no arguments, and hands none on to Qt either: some of
    // Qt's read files, and -stylesheet reads all of whatever it is given,
    // /dev/zero too.
    if (argc > 1)
        std::fprintf(stderr, "gusharin: the program takes no arguments; they are ignored.\n");
    if (const QString note = chooseWindowSystem(); !note.isEmpty())
        std::fprintf(stderr, "gusharin: %s.\n", qUtf8Printable(note));
    useUtf8Characters();
    std::jthread fontConfiguration = readFontConfiguration();
    int qtArgumentCount = 1;
    qtMessageHandler = qInstallMessageHandler(holdStartupMessages);
    QApplication application(qtArgumentCount, argv);
    fontConfiguration.join();
    releaseStartupMessages();
    if (const QString reason = unusableDisplayReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "gusharin: %s\n", qUtf8Printable(reason));
        return EXIT_FAILURE;
    }
    if (!japaneseFontInstalled()) {
        std::fprintf(stderr, "gusharin: no Japanese font is installed, so the texts show as empty boxes; "
                             "install one, such as fonts-ipafont-gothic\n");
    }
    QTranslator qtTexts;
    translateQtsOwnTexts(qtTexts);

    QApplication::setApplicationName(QStringLiteral("gusharin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.gusharin.gusharin"));
    // Both windows are hidden while the desktop is copied; only the palette's
    // closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TMenuForm palette;
    // The palette's icon stands for the program in its other windows too.
    QApplication::setWindowIcon(palette.windowIcon());
    QObject::connect(&palette, &TMenuForm::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    // The program's title is the name a taskbar shows for it; the palette's
    // caption stays exactly its own.
    palette.setWindowIconText(QString::fromUtf8(ApplicationTitle));
    palette.show();
    // Loaded once the palette is up, long before the first tool can need them
    // (that takes a desktop copy), so that a shot sounds at once.
    QTimer::singleShot(0, &application, [] { programSounds(); });
    return application.exec();
}
