/*
 * Ties each tool button to its place, texts, cursor and click handler through pointers to members
 * of TMenuForm, so the table needs no palette to exist.
 */
#include "ToolButtons.h"

#include "Main.h"

// Values go by position in ToolButton's order, so swapping two strings would still compile.
// Buttons sit 32 apart across and 24 down.
const ToolButton ToolButtons[6] = {
    { "crayon", "BTNPEN", &TMenuForm::BTNPEN, &TMenuForm::BTNPENClick, { 8, 8 }, "くれよん（みぎぼたんあり）", "pen",
        "PENCIL", { 3, 3 } },
    { "bomb", "BTNBomb", &TMenuForm::BTNBomb, &TMenuForm::BTNBombClick, { 40, 8 }, "ばくだん", "bomb", "BOMB",
        { 16, 20 } },
    { "gas", "Btnpoison", &TMenuForm::Btnpoison, &TMenuForm::BtnpoisonClick, { 72, 8 }, "どくがす(みぎぼたんあり)",
        "poison", "POISON", { 0, 0 } },
    { "knife", "BTNKnife", &TMenuForm::BTNKnife, &TMenuForm::BTNKnifeClick, { 8, 32 }, "ないふ", "knife", "KNIFE",
        { 0, 0 } },
    { "hammer", "BTNHammer", &TMenuForm::BTNHammer, &TMenuForm::BTNHammerClick, { 40, 32 }, "はんまー", "hammer",
        "HAMMER", { 20, 12 } },
    { "gun", "BtnGun", &TMenuForm::BtnGun, &TMenuForm::BtnGunClick, { 72, 32 }, "ましんがん", "gun", "GUN",
        { 31, 13 } },
};
