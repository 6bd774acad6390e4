/*
 * Ties each palette button to what its tool does on a surface: the handlers in the table take a
 * pointer event there and pass it to the tool's own code, together with the pen or poison setting
 * that MenuForm holds at that moment. Each handler's result tells the caller whether it may go on
 * with the event. The table itself keeps the order for events, and a sorted list of pointers to
 * its rows gives the order on the panel.
 */
#include "ToolButtons.h"

#include "Main.h"
#include "desktop/Crayon.h"
#include "desktop/Desktop.h"
#include "desktop/Hammer.h"
#include "desktop/Knife.h"
#include "desktop/Poison.h"
#include "desktop/Surfaces.h"

#include <algorithm>
#include <utility>

namespace {

const ToolButton Rows[] = {
    { "crayon", "BTNPEN", &TMenuForm::BTNPEN, &TMenuForm::BTNPENClick, { 8, 8 }, "くれよん（みぎぼたんあり）", "pen",
        "PENCIL", { 3, 3 }, nullptr,
        [](TFrmDeskTop&, const ToolContext& context, QPoint at) {
            // Width and colour go in with the press alone; the moves after it pass just the new
            // point.
            Crayon::beginStroke(context, MenuForm->PenWidth, MenuForm->PenColor, at);
            return true;
        },
        // The stroke takes the last press point along.
        [](TFrmDeskTop& surface, const ToolContext& context, QPoint at) {
            Crayon::continueStroke(context, at);
            surface.LastX = at.x();
            surface.LastY = at.y();
            return true;
        },
        nullptr },
    { "bomb", "BTNBomb", &TMenuForm::BTNBomb, &TMenuForm::BTNBombClick, { 40, 8 }, "ばくだん", "bomb", "BOMB",
        { 16, 20 }, "bomb.wav",
        [](TFrmDeskTop& surface, const ToolContext& context, QPoint at) {
            surface.bomb.ExplodeBomb(context, at);
            return true;
        },
        nullptr, nullptr },
    { "knife", "BTNKnife", &TMenuForm::BTNKnife, &TMenuForm::BTNKnifeClick, { 8, 32 }, "ないふ", "knife", "KNIFE",
        { 0, 0 }, "knife.wav",
        [](TFrmDeskTop&, const ToolContext& context, QPoint at) {
            Knife::press(context, at);
            return true;
        },
        nullptr,
        [](TFrmDeskTop& surface, const ToolContext& context, QPoint at) {
            // The cut needs both ends: LastX and LastY give its start, the release point its end.
            Knife::cut(context, QPoint(surface.LastX, surface.LastY), at);
            return true;
        } },
    { "hammer", "BTNHammer", &TMenuForm::BTNHammer, &TMenuForm::BTNHammerClick, { 40, 32 }, "はんまー", "hammer",
        "HAMMER", { 20, 12 }, "crash.wav",
        [](TFrmDeskTop&, const ToolContext& context, QPoint at) { return Hammer::HammerBlow(context, at); }, nullptr,
        nullptr },
    { "gas", "Btnpoison", &TMenuForm::Btnpoison, &TMenuForm::BtnpoisonClick, { 72, 8 }, "どくがす(みぎぼたんあり)",
        "poison", "POISON", { 0, 0 }, "poison.wav",
        [](TFrmDeskTop&, const ToolContext& context, QPoint) {
            return Poison::SpreadPoison(context, MenuForm->PoisonColor);
        },
        nullptr, nullptr },
    { "gun", "BtnGun", &TMenuForm::BtnGun, &TMenuForm::BtnGunClick, { 72, 32 }, "ましんがん", "gun", "GUN",
        { 31, 13 }, "gun.wav",
        [](TFrmDeskTop& surface, const ToolContext& context, QPoint at) {
            surface.gun.FireGun(context, at);
            return true;
        },
        // The drag fires wherever it goes, on the monitor under it, at the
        // gun's one rate.
        [](TFrmDeskTop& surface, const ToolContext& context, QPoint at) {
            const Surfaces::Spot spot = MenuForm->surfaces().under(surface, at);
            if (!spot.surface || spot.surface == &surface)
                return surface.gun.FireGunAlongDrag(context, at);
            // The shot goes to another surface's picture, at the point translated for it, but the
            // caller carries on with this one. So the call's own result is dropped and this
            // surface is asked instead, while the hold is still in scope.
            const TFrmDeskTop::Hold hold(surface);
            (void)surface.gun.FireGunAlongDrag(spot.surface->tools(context.sound), spot.at);
            return !surface.released();
        },
        nullptr },
};

} // namespace

const std::span<const ToolButton> ToolButtons(Rows);

std::vector<const ToolButton*> toolsInPanelOrder()
{
    std::vector<const ToolButton*> tools;
    for (const ToolButton& tool : ToolButtons)
        tools.push_back(&tool);
    // Comparing y before x sorts line by line: the gas at (72, 8) stands fifth in the table but
    // comes third here, after the bomb at (40, 8) and before the knife at (8, 32).
    std::ranges::sort(tools, [](const ToolButton* a, const ToolButton* b) {
        return std::pair(a->position.y(), a->position.x()) < std::pair(b->position.y(), b->position.x());
    });
    return tools;
}
