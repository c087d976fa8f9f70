/*
 * Checks which navigator buttons the rules leave enabled for a given state of the data set, and
 * which buttons ask before they act. The rules switch buttons in a set that the caller passes in,
 * so each case starts with everything enabled and compares what is left as a readable list of
 * names. The data rule and the editing rule can disagree about Cancel, so the data rule is also
 * tested by itself. No widget or data set is needed, just a NavigatorState.
 */
#include "navigatorrules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A state of an open, modifiable data set standing on a middle row in browse state.
NavigatorState browsing() {
    NavigatorState s;
    s.open = true;
    s.modifiable = true;
    s.atFirstRow = false;
    s.atLastRow = false;
    s.empty = false;
    return s;
}

// Starting from all enabled means that a button absent from the result was switched off by a rule,
// not merely left unset.
NavigatorEnabling allOn() {
    NavigatorEnabling e;
    e.fill(true);
    return e;
}

std::string enabledList(const NavigatorEnabling& e) {
    // Indexed by button number, so the order must follow the button enumeration and there must be
    // a name for each number below kNavButtonCount. A new button needs its name at the same
    // position.
    static const char* names[] = {
        "PhuCap", "GiamTru", "TNKhac",       "First", "Prior",  "Next",  "Last",        "CopyRecord",
        "Batch",  "Insert",  "NewItem",      "Edit",  "Delete", "Post",  "Cancel",      "Refresh",
        "List",   "Search",  "PrintPreview", "Print", "ExpXML", "Close", "SetBookmark", "GotoBookMark"};
    std::string out;
    for (int i = 0; i < kNavButtonCount; ++i)
        if (e[static_cast<std::size_t>(i)])
            out += std::string(out.empty() ? "" : " ") + names[i];
    return out;
}

struct RuleCase {
    const char* name;
    NavigatorState state;
    std::string expected; // buttons enabled after both rules, starting from all enabled
};

TEST(NavigatorRules, EnableButtonsByDataAndEditingState) {
    // Applies one change to a fresh browsing() state, so a case differs from the middle row just
    // in what its lambda sets.
    auto with = [](auto change) {
        NavigatorState s = browsing();
        change(s);
        return s;
    };
    const std::string rowButtons = "PhuCap GiamTru TNKhac";
    // Begins with a space because it is appended to other names; a list that starts with it would
    // not match.
    const std::string editLike = " CopyRecord Batch Insert NewItem Edit Delete Post";
    const std::vector<RuleCase> cases = {
        {"middle row, browsing", browsing(),
         rowButtons + " First Prior Next Last" + editLike +
             " Refresh List Search PrintPreview Print ExpXML Close SetBookmark"},
        {"first row", with([](NavigatorState& s) { s.atFirstRow = true; }),
         rowButtons + " Next Last" + editLike +
             " Refresh List Search PrintPreview Print ExpXML Close SetBookmark"},
        {"empty: no delete, edit or post, but insert",
         with([](NavigatorState& s) { s.empty = s.atFirstRow = s.atLastRow = true; }),
         "Insert Refresh Search Close SetBookmark"},
        {"editing: cancel instead of refresh", with([](NavigatorState& s) { s.editing = true; }),
         rowButtons + " First Prior Next Last" + editLike +
             " Cancel List Search PrintPreview Print ExpXML Close SetBookmark"},
        {"posted but unsent row: cancel only by the data rule, then the editing rule takes it back",
         with([](NavigatorState& s) { s.rowPending = true; }),
         rowButtons + " First Prior Next Last" + editLike +
             " Refresh List Search PrintPreview Print ExpXML Close SetBookmark"},
        {"delete disabled takes every row button with it",
         with([](NavigatorState& s) { s.deleteDisabled = true; }),
         "First Prior Next Last Insert Refresh Search Close SetBookmark"},
        {"insert disabled stays disabled through the editing rule", with([](NavigatorState& s) {
             // Compared with the plain editing case, Insert alone is gone: the editing rule must
             // not switch it back on.
             s.insertDisabled = true;
             s.editing = true;
         }),
         rowButtons + " First Prior Next Last CopyRecord Batch NewItem Edit Delete Post"
                      " Cancel List Search PrintPreview Print ExpXML Close SetBookmark"},
        {"read-only data set moves only", with([](NavigatorState& s) { s.modifiable = false; }),
         "First Prior Next Last Search Close SetBookmark"},
        {"bookmark held", with([](NavigatorState& s) {
             // Two independent effects in one case: the bookmark adds GotoBookMark, and the last
             // row takes away Next and Last.
             s.bookmarkHeld = true;
             s.atLastRow = true;
         }),
         rowButtons + " First Prior" + editLike +
             " Refresh List Search PrintPreview Print ExpXML Close SetBookmark GotoBookMark"},
        {"closed: all but new item and close", NavigatorState{}, "NewItem Close"},
    };
    for (const auto& c : cases) {
        NavigatorEnabling e = allOn();
        // Runs the data rule and then the editing rule on the same set. The order matters for a
        // row posted but unsent: the first leaves Cancel on, and the second switches it off
        // because nothing is being edited.
        NavigatorRules::ApplyAll(e, c.state);
        EXPECT_EQ(enabledList(e), c.expected) << c.name;
    }
}

TEST(NavigatorRules, TheDataRuleAloneKeepsCancelForAnUnsentRow) {
    NavigatorState s = browsing();
    s.rowPending = true;
    NavigatorEnabling e = allOn();
    NavigatorRules::ApplyData(e, s);
    // The table above expects Cancel off for this same state after ApplyAll, so the difference is
    // the editing rule's doing.
    EXPECT_TRUE(e[nbCancel]);
}

TEST(NavigatorRules, GuardedButtonsAskBeforeTheyAct) {
    // The flag is false for both lists. nbClose is tried with both values below, and true lifts
    // its guard.
    for (TWZNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbList, nbPrint, nbCopyRecord})
        EXPECT_TRUE(NavigatorRules::IsGuarded(b, false)) << int(b);
    for (TWZNavigateBtn b : {nbEdit, nbPost, nbDelete, nbCancel, nbRefresh, nbNewItem, nbSetBookmark})
        EXPECT_FALSE(NavigatorRules::IsGuarded(b, false)) << int(b);
    EXPECT_TRUE(NavigatorRules::IsGuarded(nbClose, false));
    EXPECT_FALSE(NavigatorRules::IsGuarded(nbClose, true));
    EXPECT_TRUE(TButtonSet(kDefaultVisibleButtons).contains(nbPost));
    // Pins the size of the default set, so adding or removing a default button has to be matched
    // here.
    EXPECT_EQ(kDefaultVisibleButtons.count(), 9);
}

} // namespace
