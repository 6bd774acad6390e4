#pragma once

#include <QDialog>

class QFrame;
class QPushButton;
class QSlider;
class TImage;

// The crayon's width: a slider from 0 to 20 with a preview of the line. The
// setting changes only on OK.
class TOKRightDlg : public QDialog {
    Q_OBJECT

public:
    explicit TOKRightDlg(QWidget* owner);

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QFrame* Bevel1;
    QSlider* TrkBarPen;
    TImage* ImagePen;

    void TrkBarPenChange();
    void OKBtnClick();
    void CancelBtnClick();

private:
    void FormCreate();
    // Centres the dialog's frame on the screen.
    void centreOnScreen(const QWidget* owner);
};
