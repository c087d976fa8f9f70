#pragma once
#include "tstatementeditor.h"

// The statement editor with the settlement reports' own buttons: "Thêm loại khoản" (a pivot's classification
// picker; the ticks stay as set, the new bands come on OK), the transfers (a pivot's "Chuyển số lũy kế" of
// B01.1a part I: saves, then takes the cumulative amounts of the year into the lines; on lines, amounts
// fetched and put in as the action's transfer says: B01.1a part II, B06 parts I and II, B06 part II's year)
// and "Thêm mục" (the classification and item picker, then the rows of every ticked pair made and read again
// in one request, one transaction). Where the form finds nothing to take figures (no classification, no
// item, items without sub-items), it names the catalogue to fill; in the item picker F5 opens the catalogue
// of the list the cursor is in and reads that list again, its ticks kept.
// User-interface thread only.
class TSettlementEditor : public TStatementEditor {
    Q_OBJECT
public:
    using TStatementEditor::TStatementEditor;

    // The buttons' work, for tests and the buttons alike.
    void AddClassifications();
    bool CarryCumulative(const Action& action);
    bool AddItems(const Action& action);

protected:
    void RunAction(const Action& action) override;
    void FormShow() override;

private:
    bool carryPart1(const Action& action);
    bool carryLines(const Action& action);
    // Says which catalogue to fill when the form has nothing that takes a figure for want of one.
    void tellWhatIsMissing();
    // The action "Thêm mục" of the profile, null without one.
    const Action* addItemsAction() const;
    // Reads a picker's list again, its ticks kept; a failure is shown.
    void readAgain(TWzKbmMemTable& list);
};
