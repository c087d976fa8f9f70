#pragma once
#include "tstatementeditor.h"

// The statement editor with the settlement reports' own buttons: "Thêm loại khoản" (a pivot's classification
// picker; the ticks stay as set, the new bands come on OK), "Chuyển số lũy kế" (part I of B01.1a: saves, then
// takes the cumulative amounts of the year into the lines; part II of B01.1a: the year's earlier quarters
// added to each row's period amount, written at once) and "Thêm mục" (part II: the classification and item
// picker, then the rows of every ticked pair made and read again in one request, one transaction).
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

private:
    bool carryPart1(const Action& action);
    bool carryPart2(const Action& action);
};
