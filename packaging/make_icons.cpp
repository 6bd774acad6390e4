// Writes the program's icon at the sizes desktops look for, as PNG files
// named SIZE.png, and as a Windows icon file holding the sizes Windows shows
// (16 to 256 pixels), from the embedded 32 × 32 picture. Pixels are scaled
// without smoothing, so the pixel art stays crisp.
//
//   make_icons SOURCE.xpm OUTPUT_FOLDER
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <map>

namespace {

// An icon file of PNG pictures, as Windows reads them at every size: a
// directory of entries, then the pictures. Qt writes only one picture to an
// icon file.
QByteArray iconFile(const std::map<int, QByteArray>& pngs)
{
    constexpr int HeaderBytes = 6;
    constexpr int EntryBytes = 16;
    QByteArray header(HeaderBytes, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(pngs.size()), header.data() + 4);
    QByteArray entries;
    QByteArray pictures;
    quint32 offset = quint32(HeaderBytes + EntryBytes * pngs.size());
    for (const auto& [size, png] : pngs) {
        QByteArray entry(EntryBytes, '\0');
        // A side of 256 is written as 0.
        entry[0] = char(size % 256);
        entry[1] = char(size % 256);
        qToLittleEndian<quint16>(1, entry.data() + 4);
        qToLittleEndian<quint16>(32, entry.data() + 6);
        qToLittleEndian<quint32>(quint32(png.size()), entry.data() + 8);
        qToLittleEndian<quint32>(offset + quint32(pictures.size()), entry.data() + 12);
        entries += entry;
        pictures += png;
    }
    return header + entries + pictures;
}

} // namespace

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
    std::map<int, QByteArray> windowsSizes;
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString file = output.filePath(QStringLiteral("%1.png").arg(size));
        if (!scaled.save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
        if (size == 22)
            continue;
        // Windows reads icon pictures as 32-bit colour with alpha.
        QBuffer png(&windowsSizes[size]);
        png.open(QIODevice::WriteOnly);
        scaled.convertToFormat(QImage::Format_ARGB32).save(&png, "PNG");
    }
    const QString windowsIcon = output.filePath(QStringLiteral("gusharin.ico"));
    QFile ico(windowsIcon);
    const QByteArray contents = iconFile(windowsSizes);
    if (!ico.open(QIODevice::WriteOnly) || ico.write(contents) != contents.size()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(windowsIcon));
        return 1;
    }
    return 0;
}
