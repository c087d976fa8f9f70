#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

// The buttons of the navigator bar, in bar order; the order is also the index into captions and hints.
enum TWZNavigateBtn : std::uint8_t {
    nbPhuCap,
    nbGiamTru,
    nbTNKhac,
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbCopyRecord,
    nbBatch,
    nbInsert,
    nbNewItem,
    nbEdit,
    nbDelete,
    nbPost,
    nbCancel,
    nbRefresh,
    nbList,
    nbSearch,
    nbPrintPreview,
    nbPrint,
    nbExpXML,
    nbClose,
    nbSetBookmark,
    nbGotoBookMark,
};
inline constexpr int kNavButtonCount = 24;

// A set of navigator buttons (which ones show).
class TButtonSet {
public:
    constexpr TButtonSet() = default;
    constexpr TButtonSet(std::initializer_list<TWZNavigateBtn> buttons) {
        for (TWZNavigateBtn b : buttons)
            bits_ |= bit(b);
    }
    constexpr bool contains(TWZNavigateBtn b) const { return (bits_ & bit(b)) != 0; }
    constexpr TButtonSet& add(TWZNavigateBtn b) {
        bits_ |= bit(b);
        return *this;
    }
    constexpr TButtonSet& remove(TWZNavigateBtn b) {
        bits_ &= ~bit(b);
        return *this;
    }
    int count() const;
    friend constexpr bool operator==(TButtonSet, TButtonSet) = default;

private:
    static constexpr std::uint32_t bit(TWZNavigateBtn b) { return std::uint32_t{1} << b; }
    std::uint32_t bits_ = 0;
};

inline constexpr TButtonSet kDefaultVisibleButtons{nbFirst, nbPrior,  nbNext, nbLast, nbInsert,
                                                   nbEdit,  nbDelete, nbPost, nbClose};

// What the enabling rules of the bar look at.
struct NavigatorState {
    bool open = false;       // the bar is enabled and its data set is open
    bool modifiable = false; // open, and the data set may be changed
    bool atFirstRow = true;
    bool atLastRow = true;
    bool empty = true;
    bool editing = false;    // Edit or Insert state
    bool rowPending = false; // the current row holds a change not yet sent to the server
    bool deleteDisabled = false;
    bool insertDisabled = false;
    bool bookmarkHeld = false;
};

using NavigatorEnabling = std::array<bool, kNavButtonCount>;

// Which buttons are enabled. The data rule runs when the data or the position change, the editing rule when
// the editing state changes; a closed data set (or a disabled bar) disables all but nbNewItem and nbClose,
// which keep what they had.
namespace NavigatorRules {
void ApplyClosed(NavigatorEnabling& enabled);
void ApplyData(NavigatorEnabling& enabled, const NavigatorState& s);
void ApplyEditing(NavigatorEnabling& enabled, const NavigatorState& s);
// Closed, or the data rule then the editing rule.
void ApplyAll(NavigatorEnabling& enabled, const NavigatorState& s);

// A guarded button first asks to save a pending change, and does nothing when the answer is Cancel.
// nbClose is guarded only while the form has not taken over its action.
bool IsGuarded(TWZNavigateBtn button, bool hasHandler);
} // namespace NavigatorRules
