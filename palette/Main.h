#pragma once

#include "platform/TColor.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QFrame;
class TFrmDeskTop;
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
    TSpeedButton* Btnpoison;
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

    // Whether the palette shows its own hint asking for the first copy.
    bool showsOwnHint() const { return !toolTip().isEmpty(); }

signals:
    // The palette is the main window: the program ends when it closes.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void releaseSurface();
    void selectToolCursor(const char* name);

    // The surface this palette made; it lives no longer than the palette.
    QPointer<TFrmDeskTop> m_surface;
};

// The one palette.
extern TMenuForm* MenuForm;
