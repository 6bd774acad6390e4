/*
 * Works the palette's width and colour dialogs, its menus and its buttons through a PlayFixture,
 * and checks what reaches the palette's own settings and the pen of the picture. The dialogs are
 * modal, so the call that opens one does not return until it closes. Each test therefore queues
 * its answer on a zero timer first and then makes the opening call, whose event loop runs the
 * answer. The gas tests nest this once more: the timer that opens the dialog itself fires inside
 * the mouse press that runs the gas.
 */
#include "Pixels.h"
#include "PlayFixture.h"
#include "RecordedSounds.h"

#include "components/TSpeedButton.h"
#include "palette/PenDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Pixels;

namespace {

// Works the next modal dialog once it is open.
template <typename Dialog>
void whenOpen(std::function<void(Dialog*)> work)
{
    // The timer holds its own copy of the work, because this function returns before any dialog
    // exists. Call it before the blocking call; queued afterwards, nothing would close the dialog.
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // A failure here returns from the lambda only, but it is still recorded against the
        // running test.
        QVERIFY(dialog);
        work(dialog);
    });
}

void chooseInColorDialog(QColor colour)
{
    // The colour is captured by value, since the parameter is gone by the time the timer fires.
    whenOpen<QColorDialog>([colour](QColorDialog* dialog) {
        dialog->setCurrentColor(colour);
        dialog->accept();
    });
}



} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every data row, not just after every test, so a row that ends with
    // the global flag set cannot affect the next one.
    void cleanup() { Busy = false; }

    void widthDialogLooksRight()
    {
        PlayFixture play;
        TOKRightDlg dialog(play.palette.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ぺんのふとさ"));
        QCOMPARE(dialog.size(), QSize(362, 83));
        QCOMPARE(dialog.TrkBarPen->minimum(), 0);
        QCOMPARE(dialog.TrkBarPen->maximum(), 20);
        QCOMPARE(dialog.TrkBarPen->singleStep(), 1);
        QCOMPARE(dialog.TrkBarPen->pageStep(), 2);
        QCOMPARE(dialog.TrkBarPen->tickPosition(), QSlider::TicksBelow);
        // The slider starts on the palette's width, which is 2 until a dialog is confirmed.
        QCOMPARE(dialog.TrkBarPen->value(), 2);
        QVERIFY(dialog.OKBtn->isDefault());
        QCOMPARE(dialog.CancelBtn->text(), QStringLiteral("キャンセル"));
        QCOMPARE(dialog.ImagePen->geometry(), QRect(200, 24, 38, 38));
    }

    void previewShowsTheLineAtTheSlidersWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("minRed");
        QTest::addColumn<int>("maxRed");
        QTest::newRow("0, the thinnest line") << 0 << 38 << 39;
        QTest::newRow("1") << 1 << 38 << 39;
        // The bounds are multiples of the preview's side of 38 pixels: 190 to 304 red pixels for
        // width 5, and 760 to 1064 of the 1444 for width 20. The upper bound leaves room for a
        // slanted line, which covers more than its width in each column.
        QTest::newRow("5") << 5 << 38 * 5 << 38 * 8;
        QTest::newRow("20") << 20 << 38 * 20 << 38 * 28;
    }

    void previewShowsTheLineAtTheSlidersWidth()
    {
        QFETCH(int, width);
        QFETCH(int, minRed);
        QFETCH(int, maxRed);
        PlayFixture play;
        TOKRightDlg dialog(play.palette.get());
        // Passing through other widths first: every line starts on white.
        dialog.TrkBarPen->setValue(20);
        dialog.TrkBarPen->setValue(width);
        const QImage preview = dialog.ImagePen->canvas().image();
        const int red = countOf(preview, Red);
        QVERIFY2(red >= minRed && red <= maxRed, qPrintable(QString::number(red)));
        // Red and white together must make up all 1444 pixels, so an edge blended to pink or a
        // leftover in another colour fails.
        QCOMPARE(red + countOf(preview, White), 38 * 38);
        QCOMPARE(preview.pixel(19, 19), Red);
        QCOMPARE(preview.pixel(37, 0), White);
        QCOMPARE(preview.pixel(0, 37), White);
    }

    void widthZeroIsAllowedAndOpensBlank()
    {
        PlayFixture play;
        whenOpen<TOKRightDlg>([](TOKRightDlg* dialog) {
            dialog->TrkBarPen->setValue(0);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        play.palette->PenWidthChange();
        QCOMPARE(play.palette->PenWidth, 0);
        QCOMPARE(play.picture().Pen.Width, 0);

        bool blank = false;
        whenOpen<TOKRightDlg>([&blank](TOKRightDlg* dialog) {
            // The preview is blank only on opening at 0; moving the slider to 0 draws the thinnest
            // line, as the test above expects. The result is carried out in a flag that starts
            // false, so the test also fails if the dialog never opens.
            blank = dialog->TrkBarPen->value() == 0 && countOf(dialog->ImagePen->canvas().image(), White) == 38 * 38;
            dialog->reject();
        });
        play.palette->PenWidthChange();
        QVERIFY(blank);
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape key") << true;
    }

    void cancelChangesNothing()
    {
        QFETCH(bool, byEscape);
        PlayFixture play;
        // The picture's 7 differs from the palette's 2 and the slider's 15, so a cancel that
        // copied either of them to the pen would show.
        play.picture().Pen.Width = 7;
        whenOpen<TOKRightDlg>([byEscape](TOKRightDlg* dialog) {
            dialog->TrkBarPen->setValue(15);
            if (byEscape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        play.palette->PenWidthChange();
        QCOMPARE(play.palette->PenWidth, 2);
        QCOMPARE(play.picture().Pen.Width, 7);
    }

    void colourDialogIsSharedAndStartsOnTheLastConfirmedColour()
    {
        PlayFixture play;
        QColor startedOn;
        whenOpen<QColorDialog>([&startedOn](QColorDialog* dialog) {
            startedOn = dialog->currentColor();
            dialog->setCurrentColor(Qt::blue);
            dialog->accept();
        });
        play.palette->PoisonColorChange();
        QCOMPARE(startedOn, QColor(Qt::red));
        // A TColor holds blue in its high byte and red in its low one, so 0x00FF0000 is blue and
        // the 0x0000FFFF further down is yellow.
        QCOMPARE(play.palette->PoisonColor, TColor(0x00FF0000));
        QCOMPARE(play.picture().Pen.Color, TColor(0x00FF0000));
        QCOMPARE(play.palette->PenColor, clRed);

        // A colour only looked at, then cancelled, is not the next start.
        whenOpen<QColorDialog>([&startedOn](QColorDialog* dialog) {
            startedOn = dialog->currentColor();
            dialog->setCurrentColor(Qt::green);
            dialog->reject();
        });
        play.palette->PenColorChange();
        // The crayon's own colour is still red here. Starting on blue shows that the dialog
        // remembers what was confirmed for the poison.
        QCOMPARE(startedOn, QColor(Qt::blue));
        QCOMPARE(play.palette->PenColor, clRed);

        chooseInColorDialog(Qt::yellow);
        play.palette->PenColorChange();
        QCOMPARE(play.palette->PenColor, TColor(0x0000FFFF));
        QCOMPARE(play.palette->PoisonColor, TColor(0x00FF0000));
    }

    void rightClickOpensOnlyTheToolsMenu_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::newRow("crayon") << "BTNPEN" << "PopmenuPen";
        QTest::newRow("poison") << "Btnpoison" << "PopMenuPoison";
        for (const char* other : { "BTNBomb", "BTNKnife", "BTNHammer", "BtnGun", "BTNLoad", "BTNEND" })
            QTest::newRow(other) << other << "";
    }

    void rightClickOpensOnlyTheToolsMenu()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        PlayFixture play;
        // The hammer is pressed first so that the end of the test can tell whether a right click
        // changed the chosen tool.
        QTest::mouseClick(play.palette->BTNHammer, Qt::LeftButton);
        auto* clicked = play.palette->findChild<TSpeedButton*>(button);
        QVERIFY(clicked);

        QTest::mouseClick(clicked, Qt::RightButton);

        QWidget* popup = QApplication::activePopupWidget();
        // Without a popup a null string is compared, so a row that names a menu fails here instead
        // of reading through a null pointer.
        QCOMPARE(popup ? popup->objectName() : QString(), menu);
        // An open popup would still be the active one when the next row looks.
        if (popup)
            popup->close();
        QVERIFY(play.palette->BTNHammer->Down());
        QVERIFY(FrmDeskTop);
    }

    void menusHoldTheirCommands()
    {
        PlayFixture play;
        QCOMPARE(play.palette->N1->text(), QStringLiteral("いろ"));
        QCOMPARE(play.palette->N2->text(), QStringLiteral("ふとさ"));
        QCOMPARE(play.palette->N3->text(), QStringLiteral("いろ"));
        // Comparing lists checks the order of the commands as well as their presence.
        QCOMPARE(play.palette->PopmenuPen->actions(), QList<QAction*>({ play.palette->N1, play.palette->N2 }));
        QCOMPARE(play.palette->PopMenuPoison->actions(), QList<QAction*>({ play.palette->N3 }));
    }

    // The gas lets events run: a colour chosen meanwhile acts on the
    // picture's pen at once, and the final fill takes the poison colour.
    void coloursChosenDuringAGasRun_data()
    {
        QTest::addColumn<bool>("poisonColour");
        QTest::addColumn<QRgb>("filledWith");
        QTest::newRow("crayon colour: not the fill") << false << White;
        QTest::newRow("poison colour: the fill too") << true << qRgb(0, 0, 255);
    }

    void coloursChosenDuringAGasRun()
    {
        QFETCH(bool, poisonColour);
        QFETCH(QRgb, filledWith);
        RecordedSounds recorded;
        PlayFixture play;
        QTest::mouseClick(play.palette->Btnpoison, Qt::LeftButton);
        TColor penDuringRun = 0;
        // Queued before the press, this runs while the press is still being handled. The locals
        // captured by reference are alive then, and using the palette as context drops the call if
        // the palette is destroyed first.
        QTimer::singleShot(0, play.palette.get(), [&] {
            chooseInColorDialog(Qt::blue);
            poisonColour ? play.palette->PoisonColorChange() : play.palette->PenColorChange();
            penDuringRun = play.picture().Pen.Color;
        });

        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(5, 5));

        // Blue is expected in both rows: either command sets the picture's pen at once, and only
        // the final fill tells them apart.
        QCOMPARE(penDuringRun, TColor(0x00FF0000));
        const QImage picture = play.picture().image();
        QCOMPARE(countOf(picture, filledWith), picture.width() * picture.height());
    }

    void widthChosenDuringAGasRunWidensTheRemainingStrokes()
    {
        RecordedSounds recorded;
        PlayFixture play;
        QTest::mouseClick(play.palette->Btnpoison, Qt::LeftButton);
        int widthDuringRun = 0;
        QTimer::singleShot(0, play.palette.get(), [&] {
            whenOpen<TOKRightDlg>([](TOKRightDlg* dialog) {
                dialog->TrkBarPen->setValue(17);
                // The handler is called directly and has to close the dialog, or PenWidthChange
                // would not return and the gas run would stay blocked.
                dialog->OKBtnClick();
            });
            play.palette->PenWidthChange();
            // Read inside the run, straight after the dialog closes, so a width applied only once
            // the gas has ended would not pass.
            widthDuringRun = play.picture().Pen.Width;
        });
        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(widthDuringRun, 17);
        QCOMPARE(play.palette->PenWidth, 17);
    }
};

// Runs the private slots as tests, each fed by the slot of the same name ending in _data where
// there is one.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
