/*
 * Runs DecideFormKey over a table of key presses. Each row combines a kind of form, a key with its
 * modifiers and the place of the focus, and names the one action expected for them. No window or
 * application is created: the decision depends on these arguments alone, so a new rule can be
 * covered by adding a row.
 */
#include "keyrules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = FormKeyAction::Kind;

// One row of the table: the four arguments of DecideFormKey, then the action it must return.
struct KeyCase {
    FormKeyKind form;
    int key;
    Qt::KeyboardModifiers modifiers;
    FocusPlace focus;
    FormKeyAction expected;
};

// The first flag stands for focus in a grid, the second for focus on a button; kEdit is neither.
constexpr FocusPlace kEdit{false, false};
constexpr FocusPlace kGrid{true, false};
constexpr FocusPlace kButton{false, true};

// Expected action of a key that clicks button b. The third member is true here, whereas the Esc
// rows spell out their action with false, because nbClose is used whatever its state.
FormKeyAction nav(TWZNavigateBtn b) {
    return {Kind::ClickNavigator, b, true, false};
}
// No button is clicked by a focus move, so nbClose only fills the member. With consume false the
// key also reaches the focused control, as on the list form.
FormKeyAction move(Kind k, bool consume) {
    return {k, nbClose, true, consume};
}

TEST(KeyRules, FollowTheTableOfTheThreeBaseForms) {
    const auto D = FormKeyKind::Dialog, L = FormKeyKind::List, C = FormKeyKind::Catalogue;
    const auto none = Qt::NoModifier;
    // An expected {} is a default FormKeyAction: the form takes no action and the key is left to
    // the control.
    const std::vector<KeyCase> cases = {
        // Esc leaves, also from a grid; the navigator forms go through nbClose whatever its state.
        {D, Qt::Key_Escape, none, kGrid, {Kind::Close, nbClose, true, true}},
        {L, Qt::Key_Escape, none, kEdit, {Kind::ClickNavigator, nbClose, false, false}},
        {C, Qt::Key_Escape, none, kGrid, {Kind::ClickNavigator, nbClose, false, false}},
        // Navigator keys.
        {D, Qt::Key_PageDown, none, kEdit, {}},
        {D, Qt::Key_F2, none, kEdit, {}},
        {L, Qt::Key_PageUp, none, kGrid, nav(nbPrior)},
        {L, Qt::Key_PageDown, none, kEdit, nav(nbNext)},
        {L, Qt::Key_F2, none, kEdit, nav(nbPost)},
        {L, Qt::Key_F3, none, kEdit, {}},
        {L, Qt::Key_F4, none, kEdit, nav(nbInsert)},
        {L, Qt::Key_F6, none, kEdit, {}},
        {L, Qt::Key_F7, none, kEdit, {}},
        {C, Qt::Key_F3, none, kEdit, nav(nbEdit)},
        {C, Qt::Key_F4, Qt::ShiftModifier, kEdit, nav(nbInsert)},
        {C, Qt::Key_F6, none, kEdit, nav(nbDelete)},
        {C, Qt::Key_F7, none, kEdit, nav(nbNewItem)},
        // Focus moves outside grids; the list form leaves the key to the control as well.
        {D, Qt::Key_Return, none, kEdit, move(Kind::NextControl, true)},
        {D, Qt::Key_Enter, Qt::KeypadModifier, kEdit, move(Kind::NextControl, true)},
        {D, Qt::Key_Down, Qt::AltModifier, kEdit, move(Kind::NextControl, true)},
        {D, Qt::Key_Up, none, kEdit, move(Kind::PreviousControl, true)},
        {D, Qt::Key_Return, none, kGrid, {}},
        {D, Qt::Key_Up, none, kGrid, {}},
        {L, Qt::Key_Return, none, kEdit, move(Kind::NextControl, false)},
        {L, Qt::Key_Down, none, kGrid, {}},
        {C, Qt::Key_Up, none, kEdit, move(Kind::PreviousControl, true)},
        {C, Qt::Key_Down, none, kGrid, {}},
        // Ctrl+Enter stays on a catalogue form; Shift+Enter and Ctrl+Shift+Enter move.
        {C, Qt::Key_Return, Qt::ControlModifier, kEdit, {}},
        {C, Qt::Key_Return, Qt::ShiftModifier, kEdit, move(Kind::NextControl, true)},
        {C, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, kEdit, move(Kind::NextControl, true)},
        {D, Qt::Key_Return, Qt::ControlModifier, kEdit, move(Kind::NextControl, true)},
        // Enter presses a focused button; Down still moves on.
        {D, Qt::Key_Return, none, kButton, {Kind::ClickFocusedButton, nbClose, true, true}},
        {C, Qt::Key_Down, none, kButton, move(Kind::NextControl, true)},
        // Other keys are the control's.
        {D, Qt::Key_A, none, kEdit, {}},
        {C, Qt::Key_Tab, none, kEdit, {}},
    };
    for (const auto& c : cases) {
        // std::hex stays in force after the key, so the modifiers are printed in hexadecimal too,
        // while the form is printed before it in decimal. Key_F2, for example, appears as 1000031.
        EXPECT_EQ(DecideFormKey(c.form, c.key, c.modifiers, c.focus), c.expected)
            << "form " << int(c.form) << " key " << std::hex << c.key << " modifiers " << c.modifiers.toInt();
    }
}

} // namespace
