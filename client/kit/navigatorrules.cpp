/*
 * Computes the enabled flags of the navigator from a NavigatorState, writing into an array the
 * caller keeps between calls. Each rule sets only its own buttons and leaves the others as they
 * were, so the result can depend on earlier calls and on the order of the rules.
 */
#include "navigatorrules.h"

#include <bit>

namespace {

// The buttons that follow nbDelete in both rules (nbNewItem only in the data rule).
constexpr TButtonSet kLikeDelete{nbEdit,       nbPost,  nbList,   nbPrint,   nbPrintPreview, nbExpXML,
                                 nbCopyRecord, nbBatch, nbPhuCap, nbGiamTru, nbTNKhac};

// Gives the listed buttons one value and leaves the others untouched.
void setEach(NavigatorEnabling& enabled, TButtonSet buttons, bool value) {
    for (int i = 0; i < kNavButtonCount; ++i)
        if (buttons.contains(static_cast<TWZNavigateBtn>(i)))
            enabled[static_cast<std::size_t>(i)] = value;
}

// Needs a current row to act on, so an empty data set also disables edit, post and print through
// kLikeDelete.
bool deletable(const NavigatorState& s) {
    return s.modifiable && !s.empty && !s.deleteDisabled;
}

} // namespace

int TButtonSet::count() const {
    return std::popcount(bits_);
}

namespace NavigatorRules {

void ApplyClosed(NavigatorEnabling& enabled) {
    for (int i = 0; i < kNavButtonCount; ++i)
        if (i != nbNewItem && i != nbClose)
            enabled[static_cast<std::size_t>(i)] = false;
}

void ApplyData(NavigatorEnabling& enabled, const NavigatorState& s) {
    // In an open set with a single row both atFirstRow and atLastRow hold, so all four movement
    // buttons are off.
    enabled[nbFirst] = enabled[nbPrior] = s.open && !s.atFirstRow;
    enabled[nbNext] = enabled[nbLast] = s.open && !s.atLastRow;
    enabled[nbDelete] = enabled[nbNewItem] = deletable(s);
    setEach(enabled, kLikeDelete, deletable(s));
    enabled[nbInsert] = s.modifiable && !s.insertDisabled;
    enabled[nbSearch] = enabled[nbSetBookmark] = s.open;
    enabled[nbGotoBookMark] = s.open && s.bookmarkHeld;
    enabled[nbClose] = true;
    enabled[nbCancel] = s.modifiable && (s.editing || s.rowPending);
}

void ApplyEditing(NavigatorEnabling& enabled, const NavigatorState& s) {
    // InsertDisabled holds here too: a change of state must not bring back a button the form switched off.
    enabled[nbInsert] = s.modifiable && !s.insertDisabled;
    enabled[nbCancel] = s.modifiable && s.editing;
    // Only this rule sets nbRefresh; after ApplyData alone it keeps its previous value.
    enabled[nbRefresh] = s.modifiable && !s.editing;
    setEach(enabled, kLikeDelete, deletable(s));
}

void ApplyAll(NavigatorEnabling& enabled, const NavigatorState& s) {
    if (!s.open) {
        ApplyClosed(enabled);
        return;
    }
    // The editing rule must come second because both set nbCancel and the last one decides: with a
    // pending row outside editing, ApplyData turns it on and ApplyEditing turns it off.
    ApplyData(enabled, s);
    ApplyEditing(enabled, s);
}

bool IsGuarded(TWZNavigateBtn button, bool hasHandler) {
    switch (button) {
    case nbFirst:
    case nbPrior:
    case nbNext:
    case nbLast:
    case nbInsert:
    case nbPhuCap:
    case nbGiamTru:
    case nbTNKhac:
    case nbList:
    case nbSearch:
    case nbPrintPreview:
    case nbPrint:
    case nbExpXML:
    case nbCopyRecord:
    case nbBatch:
        return true;
    case nbClose:
        return !hasHandler;
    default:
        return false;
    }
}

} // namespace NavigatorRules
