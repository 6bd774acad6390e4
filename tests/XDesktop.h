#pragma once

#include <QProcess>
#include <QRect>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <QWidget>

// Asking the X server itself, outside of Qt's own bookkeeping.
namespace XDesktop {

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Lays the picture on the root window, where the desktop shows through.
inline bool showOnRootWindow(const QImage& picture)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("root.png"));
    if (!picture.save(file))
        return false;
    // display exits with 1 even when it has set the picture.
    run(QStringLiteral("display"), { QStringLiteral("-window"), QStringLiteral("root"), file });
    return true;
}

// Where the server has the window's client area, in root coordinates.
inline QRect serverGeometry(WId window)
{
    const QString info = run(QStringLiteral("xwininfo"), { "-id", QString::number(window) });
    auto field = [&](const char* name) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return pattern.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// True once the window manager has put the window where Qt thinks it is.
inline bool settled(QWidget* window)
{
    return serverGeometry(window->winId()).topLeft() == window->mapToGlobal(QPoint(0, 0));
}

// Real input through the X server.
inline int xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments);
}

inline int moveTo(QPoint global)
{
    return xdotool({ "mousemove", QString::number(global.x()), QString::number(global.y()) });
}

} // namespace XDesktop
