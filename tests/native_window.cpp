// A native Wayland window that a user of the desktop could have open: a
// picture of known pixels, so that what lies under the program's windows is
// neither plain nor the background. The compositor places and sizes it as it
// likes; the picture is drawn anew at every size, from its top-left corner.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QRandomGenerator>

namespace {

class KnownPicture : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage picture(size(), QImage::Format_RGB32);
        QRandomGenerator noise(20241215);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = noise.generate() | 0xff000000u;
        }
        QPainter(this).drawImage(0, 0, picture);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("native-window"));
    KnownPicture window;
    window.setTitle(QStringLiteral("native window"));
    window.resize(800, 600);
    window.show();
    return application.exec();
}
