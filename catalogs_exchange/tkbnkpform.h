#pragma once
#include "fundingsourcegroups.h"
#include "tbaseform.h"

#include <array>

class QPlainTextEdit;
class QPushButton;
class TTHDMDF;

// "Khai báo nguồn kinh phí": the six funding-source groups of the unit and working year. Each group is
// rebuilt with a tick list of the detail funding sources that no other group holds; nothing is written
// before "&Chấp nhận", which saves the unit's one row of the year (making it when missing) and closes.
class TKbNkpForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TKbNkpForm(QWidget* parent = nullptr);

    // The memo of group 1 .. 6.
    QPlainTextEdit* Memo(int group) const { return memos_[static_cast<std::size_t>(group - 1)]; }
    // Runs the picker of the group; on acceptance the group's memo takes the new text.
    void ChooseGroupSources(int group, const QString& groupText);

protected:
    void btChapNhanClick() override;

private:
    void readGroups();
    std::array<QString, FundingSourceGroups::kGroupCount> groupTexts() const;

    TTHDMDF& dm_;
    std::array<QPlainTextEdit*, FundingSourceGroups::kGroupCount> memos_{};
};
