#pragma once
#include "navigatorrules.h"

#include <Qt>

// The base form whose key rule applies.
enum class FormKeyKind : std::uint8_t {
    Dialog,    // TBaseForm: dialogs, launchers, editors
    List,      // TBaseDmForm: list with a grid and a navigator
    Catalogue, // TbaseEditForm: record-at-a-time catalogue with a navigator
};

// Where the focus is when the key arrives.
struct FocusPlace {
    bool inGrid = false;   // a grid body or an editor inside a grid cell: Enter and arrows belong to it
    bool onButton = false; // a push button: Enter presses it
};

// What a form does with a key it sees before the focused control.
struct FormKeyAction {
    enum class Kind : std::uint8_t {
        None,
        Close,              // close the form (the base exit handler)
        ClickNavigator,     // click `button` of the navigator
        NextControl,        // focus the next tab stop once the key event is over
        PreviousControl,    // focus the previous tab stop
        ClickFocusedButton, // press the focused button
    };
    Kind kind = Kind::None;
    TWZNavigateBtn button = nbClose;
    bool onlyWhenUsable = true; // ClickNavigator: only when the button is visible and enabled
    bool consume = false;       // the focused control does not get the key

    friend bool operator==(const FormKeyAction&, const FormKeyAction&) = default;
};

// The keyboard table of the base forms: Esc leaves; Enter and Down go to the next field and Up to the
// previous one outside grids; on list and catalogue forms PgUp, PgDn and the function keys click the
// navigator's buttons (the focused control still gets those keys).
FormKeyAction DecideFormKey(FormKeyKind kind, int key, Qt::KeyboardModifiers modifiers, FocusPlace focus);
