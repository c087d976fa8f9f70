/*
 * Shows a small integer as radio buttons whose button ids are the values themselves. Reading
 * returns the checked id, writing checks the button with that id, and a user's click is passed on
 * as valueChanged.
 */
#include "choicegroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TChoiceGroup::TChoiceGroup(const QString& title, const QStringList& choices, int columns, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    // Rounds up and fills column by column: 5 choices in 2 columns give (5 + 2 - 1) / 2 = 3 rows,
    // so choice 3 starts the second column. `columns` must be at least 1.
    const int rows = (static_cast<int>(choices.size()) + columns - 1) / columns;
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], this);
        buttons_->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    // idClicked follows clicks, not setChecked(), so setValue() does not emit valueChanged.
    connect(buttons_, &QButtonGroup::idClicked, this, &TChoiceGroup::valueChanged);
}

QVariant TChoiceGroup::value() const {
    const int id = buttons_->checkedId();
    // checkedId() is -1 when nothing is checked, which becomes null.
    return id < 0 ? QVariant() : QVariant(id);
}

void TChoiceGroup::setValue(const QVariant& value) {
    bool ok = false;
    const int id = value.toInt(&ok);
    if (QAbstractButton* button = ok && !value.toString().isEmpty() ? buttons_->button(id) : nullptr) {
        button->setChecked(true);
        return;
    }
    // No button stands for it: none is checked.
    buttons_->setExclusive(false);
    // An exclusive group will not let its checked button be unchecked, so exclusivity is off
    // during this loop and must come back afterwards.
    for (QAbstractButton* b : buttons_->buttons())
        b->setChecked(false);
    buttons_->setExclusive(true);
}
