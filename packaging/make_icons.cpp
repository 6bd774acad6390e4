// Writes the program's icon at the sizes desktops look for, as PNG files
// named SIZE.png, and as a Windows icon file, from the embedded 32 × 32
// picture. Pixels are scaled without smoothing, so the pixel art stays crisp.
//
//   make_icons SOURCE.xpm OUTPUT_FOLDER
#include <QDir>
#include <QCoreApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons SOURCE.xpm OUTPUT_FOLDER\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    if (icon.isNull() || !output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_icons: cannot read %s or make %s\n", argv[1], argv[2]);
        return 1;
    }
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString file = output.filePath(QStringLiteral("%1.png").arg(size));
        if (!scaled.save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString windowsIcon = output.filePath(QStringLiteral("gusharin.ico"));
    if (!icon.save(windowsIcon, "ICO")) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(windowsIcon));
        return 1;
    }
    return 0;
}
