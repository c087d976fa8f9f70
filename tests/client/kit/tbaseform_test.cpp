/*
 * Shows real dialogs, sends them key presses and clicks, and checks where the focus, the
 * visibility and the result code end up. The first and last two tests use a bare TBaseForm. The
 * key movement and Esc tests use a descendant with two boxes, a grid and an exit handler that
 * closes nothing. A test calls ensureQtApp before it builds a form, because Qt widgets need an
 * application object, and shows the form active before sending keys, because focus belongs to the
 * active window.
 */
#include "formtesting.h"
#include "tbaseform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A dialog with two boxes and a grid, as launchers and editors have them.
class SampleForm : public TBaseForm {
public:
    // Qt's default tab order follows construction order, so the boxes and the grid are created in
    // the order in which the key tests expect to move through them.
    SampleForm() {
        auto* layout = new QVBoxLayout(ClientArea());
        first = new QLineEdit(ClientArea());
        second = new QLineEdit(ClientArea());
        grid = new QTableWidget(2, 2, ClientArea());
        // QTableWidget starts with null items. The grid test passes item(0, 0) to editItem, which
        // needs a real item to open an editor.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                grid->setItem(row, column, new QTableWidgetItem);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(grid);
    }
    int ownExitClicks = 0;
    QLineEdit* first;
    QLineEdit* second;
    QTableWidget* grid;

protected:
    // A descendant's own exit handler that does not close: Esc must still close through the base.
    void btHuyBoClick() override { ++ownExitClicks; }
};

TEST(TBaseForm, HasTheBottomBarWithItsTwoButtons) {
    ensureQtApp();
    TBaseForm form;
    EXPECT_EQ(form.windowTitle(), "BaseForm");
    EXPECT_EQ(form.btChapNhan->text(), "&Chấp nhận");
    EXPECT_EQ(form.btHuyBo->text(), "&Quay ra");
    EXPECT_EQ(form.findChild<QPushButton*>("btChapNhan"), form.btChapNhan);
    EXPECT_EQ(form.findChild<QPushButton*>("btHuyBo"), form.btHuyBo);
    showActive(form);
    form.btHuyBo->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(TBaseForm, EnterDownAndUpMoveBetweenFieldsButNotOutOfAGrid) {
    ensureQtApp();
    SampleForm form;
    showActive(form);
    form.first->setFocus();
    pressKey(form, Qt::Key_Return);
    EXPECT_TRUE(form.second->hasFocus());
    pressKey(form, Qt::Key_Up);
    EXPECT_TRUE(form.first->hasFocus());
    pressKey(form, Qt::Key_Down);
    EXPECT_TRUE(form.second->hasFocus());

    form.grid->setFocus();
    form.grid->setCurrentCell(0, 0);
    pressKey(form, Qt::Key_Down);
    EXPECT_TRUE(form.grid->hasFocus());
    EXPECT_EQ(form.grid->currentRow(), 1) << "the grid got the arrow key";

    // Enter in a cell editor stays in the grid.
    form.grid->setCurrentCell(0, 0);
    form.grid->editItem(form.grid->item(0, 0));
    // Lets pending focus changes finish, so that focusWidget() below gives the cell editor and not
    // the grid.
    QCoreApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, form.grid);
    ASSERT_TRUE(IsInGridControl(editor));
    QTest::keyClicks(editor, "x");
    pressKey(form, Qt::Key_Return);
    EXPECT_TRUE(IsInGridControl(QApplication::focusWidget()));
    EXPECT_TRUE(form.isVisible());
}

TEST(TBaseForm, EscClosesThroughTheBaseExitEvenFromAGrid) {
    ensureQtApp();
    SampleForm form;
    showActive(form);
    form.grid->setFocus();
    pressKey(form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The override would have counted a call, so zero shows that Esc reached the base exit without
    // going through the virtual handler.
    EXPECT_EQ(form.ownExitClicks, 0);
}

TEST(TBaseForm, EnterPressesAFocusedButton) {
    ensureQtApp();
    TBaseForm form;
    int accepted = 0;
    QObject::connect(form.btChapNhan, &QPushButton::clicked, [&] { ++accepted; });
    showActive(form);
    form.btChapNhan->setFocus();
    pressKey(form, Qt::Key_Return);
    EXPECT_EQ(accepted, 1);
}

TEST(TBaseForm, BelongsToTheActiveWindowUnlessItIsMinimisedHiddenOrDisabled) {
    ensureQtApp();
    TBaseForm outer;
    showActive(outer);
    EXPECT_EQ(OwnerWindowFor(&outer), &outer);
    // No parent is passed: the constructor itself has to pick the active outer form.
    TBaseForm inner;
    EXPECT_EQ(inner.parentWidget(), &outer);

    outer.setEnabled(false);
    EXPECT_EQ(OwnerWindowFor(&outer), nullptr);
    // Enabled again before it is minimised, so that the next null result comes from the minimised
    // state alone.
    outer.setEnabled(true);
    outer.showMinimized();
    EXPECT_EQ(OwnerWindowFor(&outer), nullptr);
    outer.hide();
    EXPECT_EQ(OwnerWindowFor(&outer), nullptr);
    EXPECT_EQ(OwnerWindowFor(nullptr), nullptr);
}

} // namespace
