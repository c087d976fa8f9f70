// The grouped editor's part: the "Mở" / "Thu gọn" choice and the profile's collapsed groups.
#include "tstatementeditor.h"

#include "groupedlinesmodel.h"
#include "rowpresentation.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

void TStatementEditor::addExpandChoice() {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("cxRadioGroup1"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    cxRadioGroup1 = new QButtonGroup(strip);
    const char* const choices[] = {"Mở", "Thu gọn"};
    for (int i = 0; i < 2; ++i) {
        auto* choice = new QRadioButton(QString::fromUtf8(choices[i]), strip);
        choice->setFocusPolicy(Qt::NoFocus);
        cxRadioGroup1->addButton(choice, i);
        row->addWidget(choice);
    }
    row->addStretch(1);
    cxRadioGroup1->button(0)->setChecked(true);
    connect(cxRadioGroup1, &QButtonGroup::idClicked, this, [this](int id) {
        if (!tree_)
            return;
        // The cursor may be left in a group that closes: it is not taken elsewhere, which would open it
        // again.
        const bool was = adjusting_;
        adjusting_ = true;
        if (id == 0)
            tree_->expandAll();
        else
            tree_->collapseAll();
        adjusting_ = was;
    });
    if (auto* form = qobject_cast<QVBoxLayout*>(layout()))
        form->insertWidget(0, strip);
}

void TStatementEditor::CollapseGroups() {
    if (!tree_ || !groups_)
        return;
    const bool was = adjusting_;
    adjusting_ = true;
    tree_->expandAll();
    // A collapsed group's inner groups are not looked at: they show as they were when it is opened again.
    std::vector<QModelIndex> pending;
    for (int g = groups_->rowCount() - 1; g >= 0; --g)
        pending.push_back(groups_->index(g, 0));
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        if (!groups_->IsGroup(at))
            continue;
        std::size_t level = 0;
        for (QModelIndex outer = at.parent(); outer.isValid(); outer = outer.parent())
            ++level;
        if (RowPresentation::groupStartsCollapsed(profile_.shape, level,
                                                  groups_->GroupValue(at).toStdString())) {
            tree_->collapse(at);
            continue;
        }
        for (int r = groups_->rowCount(at) - 1; r >= 0; --r)
            pending.push_back(groups_->index(r, 0, at));
    }
    adjusting_ = was;
}
