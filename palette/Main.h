#pragma once

#include "components/TColor.h"
#include "platform/WindowManager.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QColorDialog;
class QFrame;
class QMenu;
class Surfaces;
class TSpeedButton;

// The always-on-top palette: the program's main window, with the desktop
// copy, the end command, the tool buttons and the tool settings.
class TMenuForm : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize ClientSize { 172, 63 };

    explicit TMenuForm(QWidget* parent = nullptr);
    ~TMenuForm() override;

    QFrame* PanelTools;
    TSpeedButton* BTNPEN;
    TSpeedButton* BTNEND;
    TSpeedButton* BTNLoad;
    TSpeedButton* BTNBomb;
    TSpeedButton* BTNKnife;
    TSpeedButton* BTNHammer;
    QMenu* PopmenuPen;
    QAction* N1;
    QAction* N2;
    TSpeedButton* Btnpoison;
    QMenu* PopMenuPoison;
    QAction* N3;
    TSpeedButton* BtnGun;

    std::int32_t PenWidth;
    TColor PenColor;
    TColor PoisonColor;

    void BTNLoadClick();
    void BTNEndClick();
    void BTNPENClick();
    void BTNBombClick();
    void BTNKnifeClick();
    void BTNHammerClick();
    void BtnpoisonClick();
    void BtnGunClick();
    void PenColorChange();
    void PenWidthChange();
    void PoisonColorChange();

    void setVisible(bool visible) override;

    // A later start of the program asked for the palette: it comes forward,
    // or, hidden for a copy that would read it with the desktop, once the
    // copy is over.
    void comeForward(const WindowManager::UserStart& start);

    // The surfaces over the monitors, which the copy fills.
    Surfaces& surfaces() { return *m_surfaces; }

    // Whether the palette shows its own hint asking for the first copy.
    bool showsOwnHint() const { return !toolTip().isEmpty(); }

signals:
    // The palette is the main window: the program ends when it closes.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void releaseSurface();
    // Whether the focused button shows its focus frame.
    void showKeyboardFocus(bool shown);
    // Shows the cursor of the tool whose button that is over the surfaces.
    void selectToolCursor(TSpeedButton* TMenuForm::*button);
    // The shared colour dialog, made the first time it is needed: the
    // palette shows sooner without it.
    QColorDialog& colorDialog();
    // Runs the shared colour dialog from the colour last confirmed in it;
    // an invalid colour when it is cancelled.
    QColor chooseColor();
    // The pictures' pen and `setting` take the colour chosen in the dialog.
    void changeColor(TColor& setting);

    QColor m_confirmedColor;
    // Where the palette was when it was last hidden.
    std::optional<QPoint> m_placeWhenHidden;
    // A later start's request that came during a copy.
    std::optional<WindowManager::UserStart> m_forwardAfterCopy;
    QColorDialog* PenColorDialog = nullptr;

    // The surfaces this palette made; they live no longer than the palette.
    std::unique_ptr<Surfaces> m_surfaces;
};

// The one palette.
extern TMenuForm* MenuForm;
