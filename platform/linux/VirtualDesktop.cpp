#include "platform/linux/VirtualDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A word the shell reads back as it is, whatever it holds, in the plainest
// quotes that keep it so. Within double quotes an interactive bash expands
// "!" even after a backslash.
QString shellQuoted(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    if (!word.contains('\'') || word.contains('!'))
        return '\'' + QString(word).replace('\'', QStringLiteral("'\\''")) + '\'';
    QString escaped = word;
    for (const QChar special : { '\\', '"', '$', '`' })
        escaped.replace(special, QStringLiteral("\\") + special);
    return '"' + escaped + '"';
}

} // namespace

QString virtualDesktopAdvice()
{
    // The program's own file, as the kernel knows it: the name it was
    // started by and the environment are whatever the caller chose.
    const QFileInfo program(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    if (program.isFile()) {
        // A build in a checkout lies in build/PRESET, two folders below it.
        const QString script = QDir::cleanPath(program.absolutePath() + QStringLiteral("/../../tools/run.sh"));
        if (QFileInfo(script).isFile())
            return QStringLiteral("start it on a virtual desktop with a window manager: bash ") + shellQuoted(script)
                + QStringLiteral(" --headless");
    }
    // Started by openbox once it manages the screen: a window mapped while
    // openbox is still starting may be left unmapped. The session ends with
    // the program.
    const QString session = shellQuoted(program.isFile() ? program.filePath() : QStringLiteral("gusharin"))
        + QStringLiteral("; openbox --exit");
    return QStringLiteral("start it on a virtual desktop with a window manager (packages xvfb, xauth and openbox): "
                          "xvfb-run -a openbox --startup ")
        + shellQuoted(QStringLiteral("sh -c ") + shellQuoted(session));
}
