#include "PenDialog.h"

#include "Main.h"
#include "components/TImage.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "platform/UiFont.h"
#include "platform/WindowManager.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

namespace {

constexpr QSize ClientSize { 362, 83 };
constexpr QSize PreviewSize { 38, 38 };

} // namespace

TOKRightDlg::TOKRightDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , OKBtn(new QPushButton(QStringLiteral("OK"), this))
    , CancelBtn(new QPushButton(QStringLiteral("キャンセル"), this))
    , Bevel1(new QFrame(this))
    , TrkBarPen(new QSlider(Qt::Horizontal, this))
    , ImagePen(new TImage(this))
{
    setWindowTitle(QStringLiteral("ぺんのふとさ"));
    setFixedSize(ClientSize);
    setFont(uiFont());
    setModal(true);

    Bevel1->setGeometry(8, 8, 241, 65);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    TrkBarPen->setGeometry(16, 16, 150, 45);
    TrkBarPen->setRange(0, 20);
    TrkBarPen->setSingleStep(1);
    TrkBarPen->setPageStep(2);
    TrkBarPen->setTickPosition(QSlider::TicksBelow);
    TrkBarPen->setTickInterval(1);
    ImagePen->setGeometry(QRect(QPoint(200, 24), PreviewSize));
    OKBtn->setGeometry(268, 8, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn->setGeometry(268, 46, 75, 25);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, TrkBarPen);

    connect(TrkBarPen, &QSlider::valueChanged, this, &TOKRightDlg::TrkBarPenChange);
    connect(OKBtn, &QPushButton::clicked, this, &TOKRightDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOKRightDlg::CancelBtnClick);

    WindowManager::titleBarOnly(this, true);
    WindowManager::keepFromMinimising(this);
    centreOnScreen(owner);
    FormCreate();
    OKBtn->setFocus();
}

void TOKRightDlg::centreOnScreen(const QWidget* owner)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is centred, not the client area. The window manager draws it
    // only once the dialog is shown, but as it drew the palette's, which is
    // on the screen already. The dialog's window exists by now, so the place
    // asked for is the client area's, which every window manager honours
    // exactly; before that, Qt would ask for it as the frame's.
    const QMargins frame = WindowManager::frameExtents(owner);
    const QRect framed = rect().marginsAdded(frame);
    QRect centred(QPoint(0, 0), framed.size());
    centred.moveCenter(screen->geometry().center());
    move(centred.topLeft() + QPoint(frame.left(), frame.top()));
}

void TOKRightDlg::FormCreate()
{
    // From 0, so a width other than 0 draws the preview at once.
    TrkBarPen->setValue(MenuForm->PenWidth);
}

void TOKRightDlg::TrkBarPenChange()
{
    Canvas& preview = ImagePen->canvas();
    preview.Pen.Color = MenuForm->PenColor;
    // White again before the new line: the preview's brush is white.
    preview.FillRect(QRect(QPoint(0, 0), preview.size()));
    preview.Pen.Width = TrkBarPen->value();
    preview.MoveTo(0, 0);
    preview.LineTo(PreviewSize.width(), PreviewSize.height());
}

void TOKRightDlg::OKBtnClick()
{
    for (TFrmDeskTop* surface : MenuForm->surfaces().all())
        surface->picture().Pen.Width = TrkBarPen->value();
    MenuForm->PenWidth = TrkBarPen->value();
    accept();
}

void TOKRightDlg::CancelBtnClick()
{
    reject();
}
