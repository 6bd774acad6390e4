#include "Pixels.h"

#include "assets/Pictures.h"
#include "components/ButtonFace.h"
#include "components/TSpeedButton.h"

#include <QTest>

#include <cmath>
#include <optional>

using namespace Pixels;

namespace {

// The classic face, whose inner light line is the classic one too.
const QRgb Face = qRgb(192, 192, 192);
const QRgb Light = qRgb(223, 223, 223);
const QRgb Grey = qRgb(128, 128, 128);

// A speed button on a parent of its own, with the classic face.
struct Fixture {
    QWidget parent;
    TSpeedButton* button;

    explicit Fixture(const QString& glyph)
        : button(new TSpeedButton(&parent, { 0, 0 }, QStringLiteral("ひんと"), Pictures::loadGlyph(glyph)))
    {
        QPalette classic = button->palette();
        classic.setColor(QPalette::Button, QColor(Face));
        button->setPalette(classic);
    }

    void put(ButtonState look)
    {
        button->setGroup(look == ButtonState::Latched ? 1 : 0, true);
        button->setChecked(look == ButtonState::Latched);
        button->setDown(look == ButtonState::Held);
    }
};

// The button as a screen of that device pixel ratio shows it.
QImage shot(TSpeedButton& button, qreal ratio)
{
    QImage image(int(std::ceil(button.width() * ratio)), int(std::ceil(button.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // Whatever the button leaves unpainted stands out.
    image.fill(qRgb(255, 0, 255));
    button.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// Where the glyph's opaque pixels all lie, each as it is.
std::optional<QPoint> placeOf(const QImage& glyph, const QImage& picture)
{
    const QImage opaque = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int top = 0; top + opaque.height() <= picture.height(); ++top) {
        for (int left = 0; left + opaque.width() <= picture.width(); ++left) {
            bool all = true;
            for (int y = 0; all && y < opaque.height(); ++y)
                for (int x = 0; all && x < opaque.width(); ++x)
                    all = qAlpha(opaque.pixel(x, y)) != 255 || picture.pixel(left + x, top + y) == opaque.pixel(x, y);
            if (all)
                return QPoint(left, top);
        }
    }
    return std::nullopt;
}

QString described(QPoint at, QRgb colour)
{
    return QStringLiteral("(%1, %2) is %3").arg(at.x()).arg(at.y()).arg(colour & RGB_MASK, 6, 16, QLatin1Char('0'));
}

// One side of the bevel: from the edge at `from`, along it for `length`
// pixels, and its two lines towards `inwards`, outer then inner.
struct Side {
    const char* name;
    QPoint from;
    QPoint along;
    QPoint inwards;
    int length;
    const QRgb* colours;
};

// Empty when each line of the side, `line` device pixels thick, is all its
// colour; else the first pixel that is not.
QString wrongOn(const QImage& picture, const Side& side, int line)
{
    for (int depth = 0; depth < 2 * line; ++depth) {
        const QRgb colour = side.colours[depth / line] & RGB_MASK;
        for (int i = 0; i < side.length; ++i) {
            const QPoint at = side.from + side.inwards * depth + side.along * i;
            if ((picture.pixel(at) & RGB_MASK) != colour)
                return QStringLiteral("%1 side: %2").arg(QLatin1String(side.name), described(at, picture.pixel(at)));
        }
    }
    return {};
}

} // namespace

class TestSpeedButton : public QObject {
    Q_OBJECT

private slots:
    void looks_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("line");
        QTest::addColumn<ButtonState>("look");
        QTest::addColumn<bool>("enabled");
        struct Scale {
            const char* name;
            qreal ratio;
            // Whole device pixels: no more than a logical pixel, never less
            // than one.
            int line;
        };
        const Scale scales[] = { { "100 %", 1, 1 }, { "125 %", 1.25, 1 }, { "150 %", 1.5, 1 }, { "200 %", 2, 2 } };
        const std::pair<const char*, ButtonState> looks[] = {
            { "up", ButtonState::Up }, { "held", ButtonState::Held }, { "latched", ButtonState::Latched }
        };
        for (const Scale& scale : scales) {
            for (const auto& [name, look] : looks)
                QTest::addRow("%s at %s", name, scale.name) << scale.ratio << scale.line << look << true;
        }
        QTest::newRow("disabled up at 100 %") << 1.0 << 1 << ButtonState::Up << false;
        QTest::newRow("disabled latched at 200 %") << 2.0 << 2 << ButtonState::Latched << false;
    }

    // Raised with white and light along the top and left, grey and black
    // along the bottom and right; sunken with the same lines swapped and the
    // glyph a line's width down and to the right; a latched button on a
    // checkerboard of white and its face; every edge whole device pixels.
    void looks()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, line);
        QFETCH(ButtonState, look);
        QFETCH(bool, enabled);
        // The crayon carries a disabled image of its own.
        Fixture fixture(QStringLiteral("pen"));
        fixture.button->setEnabled(enabled);
        const QImage glyph = fixture.button->icon()
                                 .pixmap(QSize(16, 16), ratio, enabled ? QIcon::Normal : QIcon::Disabled)
                                 .toImage();
        QCOMPARE(glyph.size(), QSize(16, 16) * ratio);

        fixture.put(ButtonState::Up);
        const std::optional<QPoint> upAt = placeOf(glyph, shot(*fixture.button, ratio));
        QVERIFY2(upAt, "the glyph is not shown pixel for pixel");
        fixture.put(look);
        const QImage picture = shot(*fixture.button, ratio);
        QCOMPARE(picture.size(), (QSizeF(23, 22) * ratio).toSize());

        const bool sunken = look != ButtonState::Up;
        const QRgb lit[] = { White, Light };
        const QRgb shaded[] = { Black, Grey };
        const QRgb* topLeft = sunken ? shaded : lit;
        const QRgb* bottomRight = sunken ? lit : shaded;
        const int width = picture.width();
        const int height = picture.height();
        const int bevel = 2 * line;
        const Side sides[] = {
            { "top", { bevel, 0 }, { 1, 0 }, { 0, 1 }, width - 2 * bevel, topLeft },
            { "left", { 0, bevel }, { 0, 1 }, { 1, 0 }, height - 2 * bevel, topLeft },
            { "bottom", { bevel, height - 1 }, { 1, 0 }, { 0, -1 }, width - 2 * bevel, bottomRight },
            { "right", { width - 1, bevel }, { 0, 1 }, { -1, 0 }, height - 2 * bevel, bottomRight },
        };
        for (const Side& side : sides) {
            const QString wrong = wrongOn(picture, side, line);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }

        const std::optional<QPoint> at = placeOf(glyph, picture);
        QVERIFY2(at, "the glyph is not shown pixel for pixel");
        QCOMPARE(*at - *upAt, sunken ? QPoint(line, line) : QPoint(0, 0));

        // Inside the bevel, around the glyph's own pixels.
        const QImage opaque = glyph.convertToFormat(QImage::Format_ARGB32);
        const QRect inside(bevel, bevel, width - 2 * bevel, height - 2 * bevel);
        auto faceAt = [&](QPoint point) {
            const QPoint inGlyph = point - *at;
            return inside.contains(point) && !(opaque.rect().contains(inGlyph) && qAlpha(opaque.pixel(inGlyph)) != 0);
        };
        int whites = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QPoint point(x, y);
                if (!faceAt(point))
                    continue;
                const QRgb colour = picture.pixel(point) & RGB_MASK;
                if (look != ButtonState::Latched) {
                    QVERIFY2(colour == (Face & RGB_MASK), qPrintable(described(point, colour)));
                    continue;
                }
                QVERIFY2(colour == (Face & RGB_MASK) || colour == (White & RGB_MASK), qPrintable(described(point, colour)));
                whites += colour == (White & RGB_MASK);
                // Squares a line wide: the next square along and the one
                // below are the other colour, the one across the corner is
                // the same.
                const QPoint next[] = { point + QPoint(line, 0), point + QPoint(0, line), point + QPoint(line, line) };
                for (int n = 0; n < 3; ++n) {
                    if (faceAt(next[n]))
                        QCOMPARE((picture.pixel(next[n]) & RGB_MASK) == colour, n == 2);
                }
            }
        }
        if (look == ButtonState::Latched)
            QVERIFY(whites > 0);
    }

    // A button of no group, such as the copy and end commands, looks pressed
    // while the mouse holds it and raised again once it lets go; one of a
    // group stays sunken, on its checkerboard.
    void pressedWhileHeld_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("command") << 0;
        QTest::newRow("tool") << 1;
    }

    void pressedWhileHeld()
    {
        QFETCH(int, group);
        Fixture fixture(QStringLiteral("end"));
        fixture.button->setGroup(group, true);
        fixture.parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.parent));
        auto topLeftIs = [&] { return shot(*fixture.button, 1).pixel(0, 10) & RGB_MASK; };
        QCOMPARE(topLeftIs(), White & RGB_MASK);
        QTest::mousePress(fixture.button, Qt::LeftButton);
        QCOMPARE(topLeftIs(), Black & RGB_MASK);
        QTest::mouseRelease(fixture.button, Qt::LeftButton);
        QCOMPARE(topLeftIs(), (group ? Black : White) & RGB_MASK);
        const QImage released = shot(*fixture.button, 1);
        QCOMPARE(released.pixel(2, 2) != released.pixel(3, 2), bool(group));
    }
};

QTEST_MAIN(TestSpeedButton)
#include "tst_speed_button.moc"
