/*
 * Drives the dialogs that add or edit one row of a lookup table, over in-memory tables. One test
 * goes the whole way from the pick list through F4 and F3 to the dialog and back to the chosen
 * row; the others construct the dialogs directly. A dialog puts the shared table into insert or
 * edit state when it is constructed, and saving or leaving it brings the table back to browse
 * state. Modal windows block their caller, so the steps to take inside them are scheduled before
 * they open.
 */
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "sampletables.h"
#include "tdbwznavigator.h"
#include "tdmctgseditoneform.h"
#include "tdmdttteditoneform.h"
#include "tdmeditoneform.h"
#include "tdmtteeditoneform.h"
#include "twzdblookupform.h"
#include "twzgridview.h"
#include "twzlookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The caller owns the table, while lookups and dialogs get a plain pointer to it, so it must be
// declared before them and outlive them. Tests that rely on a current row call First() themselves.
std::unique_ptr<TWzKbmMemTable> tableOf(std::vector<FieldDef> fields,
                                        std::vector<TWzKbmMemTable::RowValues> rows = {}) {
    auto table = std::make_unique<TWzKbmMemTable>();
    table->LoadRows(std::move(fields), std::move(rows));
    return table;
}

// The control's object name is txt followed by the field name. findChild gives null for an unknown
// name and the callers use the result at once, so field must belong to a line edit of the dialog.
QLineEdit* box(QWidget& dialog, const char* field) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("txt") + field);
}

// Runs action once a modal window of type T is up.
template <typename T> void whenDialogShows(std::function<void(T&)> action) {
    // A timer is used because it also fires inside the event loop of a modal dialog, while the
    // code that opened the dialog is blocked. It has no parent and frees itself once the action is
    // due; until a matching window shows, it keeps polling.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        // The pick list may itself be the active modal window at first. The cast gives null for
        // it, so polling goes on until the dialog of type T is on top.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Deleting the timer directly would destroy the connection, and with it this running
        // lambda and its captured action; deleteLater puts that off until control is back in the
        // event loop.
        poll->deleteLater();
        action(*dialog);
    });
    poll->start(10);
}

TEST(LookupEditDialogs, ThePickListsF4AndF3OpenTheDialogOfTheLookupType) {
    ensureQtApp();
    std::vector<FieldDef> fields = {makeField("MA_HIEU", ValueType::Text),
                                    makeField("TEN_HIEU", ValueType::Text)};
    // The month is padded to two digits, so 1 gives TY_GIA01 and 12 gives TY_GIA12.
    for (int month = 1; month <= 12; ++month)
        fields.push_back(makeField(QStringLiteral("TY_GIA%1").arg(month, 2, 10, QChar('0')).toStdString(),
                                   ValueType::Decimal, {}, 2));
    // Sized to match the fields; just the code and the name are filled, and the twelve rates keep
    // the default Value.
    TWzKbmMemTable::RowValues dollar(fields.size());
    dollar[0] = "USD";
    dollar[1] = "Đô la Mỹ";
    auto currencies = tableOf(fields, {dollar});
    currencies->First();
    TWzLookup lookup;
    lookup.LookupDataSet = currencies.get();
    lookup.KeyField = lookup.SearchField = "MA_HIEU";
    lookup.DataReadOnly = false;
    // With this type, F4 and F3 in the pick list are expected to open TDmTteEditOneForm.
    lookup.LookupType = 2;

    QString addCaption, editCaption, editName;
    whenModalShows([&](QWidget& modal) {
        auto& pick = static_cast<TWzDbLookupForm&>(modal);
        EXPECT_FALSE(pick.nvg->isHidden());
        // Must be scheduled before F4 is pressed: the checks after the key press already expect
        // the dialog to have come and gone.
        whenDialogShows<TDmTteEditOneForm>([&](TDmTteEditOneForm& dialog) {
            addCaption = dialog.windowTitle();
            box(dialog, "MA_HIEU")->setText("EUR");
            box(dialog, "TEN_HIEU")->setText("Đồng Euro");
            // The dot groups thousands and the comma marks decimals, so this is stored as 27100.5,
            // which the last check of the test compares.
            box(dialog, "TY_GIA01")->setText("27.100,5");
            dialog.cxButton1->click();
        });
        pick.EdtSearch->setFocus();
        QTest::keyClick(pick.EdtSearch, Qt::Key_F4);
        EXPECT_EQ(pick.GrdLookupDBTableView1->currentIndex().row(), 1) << "the new row is current";
        whenDialogShows<TDmTteEditOneForm>([&](TDmTteEditOneForm& dialog) {
            editCaption = dialog.windowTitle();
            editName = box(dialog, "TEN_HIEU")->text();
            // Esc goes to the line edit, not to the dialog, so this also covers the way the key
            // takes from a control to its form.
            QTest::keyClick(box(dialog, "TEN_HIEU"), Qt::Key_Escape);
        });
        QTest::keyClick(pick.EdtSearch, Qt::Key_F3);
        // Accepts the pick list on the row just added, which is why Execute returns true and the
        // table still stands on EUR.
        pick.cxButton1->click();
    });
    EXPECT_TRUE(lookup.Execute());
    EXPECT_EQ(addCaption, "Thêm ngoại tệ mới");
    EXPECT_EQ(editCaption, "Sửa ngoại tệ");
    EXPECT_EQ(editName, "Đồng Euro");
    EXPECT_EQ(currencies->RecordCount(), 2);
    EXPECT_EQ(currencies->State(), DataSetState::Browse) << "Esc in the edit dialog cancelled its edit";
    EXPECT_EQ(currencies->FieldByName("MA_HIEU").asText(), "EUR");
    EXPECT_EQ(currencies->FieldByName("TY_GIA01").asDecimal(), Decimal::parse("27100.5"));
}

TEST(LookupEditDialogs, ALedgerVoucherOutsideTheWorkingYearIsRefused) {
    ensureQtApp();
    auto vouchers = tableOf({makeField("MA_HIEU", ValueType::Text), makeField("TEN_HIEU", ValueType::Text),
                             makeField("NGAY_CTGS", ValueType::Date), makeField("TK", ValueType::Text)},
                            {{"01", "Chứng từ tháng một", Date::make(2025, 1, 31), Value()}});
    // The working year that the dialog checks dates against comes from this parameter of the
    // table.
    vouchers->Params().add("PNAM").setValue(2025);
    vouchers->First();
    auto accounts = tableOf({makeField("MA_HIEU", ValueType::Text)}, {{"111"}});
    // Starts an insert and takes over values of the current row, so First() has to come before it.
    // The voucher number is not among them, as the first click shows.
    TDmCtgsEditOneForm dialog(vouchers.get(), accounts.get());
    EXPECT_EQ(dialog.windowTitle(), "Thêm chứng từ ghi sổ mới");
    EXPECT_EQ(box(dialog, "TEN_HIEU")->text(), "Chứng từ tháng một")
        << "copied from the row the list stood on";
    EXPECT_EQ(box(dialog, "NGAY_CTGS")->text(), "31/01/2025");
    showActive(dialog);

    MsgBoxRecorder recorder;
    dialog.cxButton1->click();
    // The missing number is reported first, and the copied date 31/01/2025 would have passed
    // anyway.
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].text, "Chưa vào số chứng từ ghi sổ");
    box(dialog, "MA_HIEU")->setText("02");
    box(dialog, "NGAY_CTGS")->setText("01/02/2024");
    dialog.cxButton1->click();
    // The number is filled in now, so the date check is reached: 2024 is not the year 2025 held in
    // PNAM.
    ASSERT_EQ(recorder.requests.size(), 2u);
    EXPECT_EQ(recorder.requests[1].text, "Ngày hạch toán không hợp lệ\r ngày hạch toán phải trong năm 2025");
    EXPECT_EQ(recorder.requests[1].dialogType, MsgType::Warning);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(vouchers->State(), DataSetState::Insert);

    // The refused insert is still open with its other values, so correcting the date is enough to
    // save it as the second row.
    box(dialog, "NGAY_CTGS")->setText("01/02/2025");
    dialog.cxButton1->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(vouchers->RecordCount(), 2);
    EXPECT_EQ(vouchers->FieldByName("NGAY_CTGS").value(), Value(Date::make(2025, 2, 1)));
}

TEST(LookupEditDialogs, ThePayeeDialogMarksABankAccountAndTheGroupDialogNamesItsCatalogue) {
    ensureQtApp();
    auto payees = tableOf({makeField("MA_HIEU", ValueType::Text), makeField("TEN_HIEU", ValueType::Text),
                           makeField("KB_NH", ValueType::Int)},
                          {{"A", "Anh", Value()}});
    payees->First();
    {
        // Mode 2 edits the current row, whereas mode 1 below adds one. The inner block ends this
        // dialog before the next one is built.
        TDmDtttEditOneForm dialog(payees.get(), 2);
        EXPECT_EQ(dialog.windowTitle(), "Sửa đối tượng thanh toán");
        // KB_NH is null in the row, yet the box comes up checked. The null found after reject()
        // shows that this mark belongs to the edit and is dropped with it.
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("txtKB_NH")->isChecked());
        dialog.reject();
    }
    EXPECT_EQ(payees->State(), DataSetState::Browse);
    EXPECT_TRUE(payees->FieldByName("KB_NH").isNull()) << "leaving without saving drops the edit";

    auto groups = tableOf({makeField("MA_HIEU", ValueType::Text), makeField("TEN_HIEU", ValueType::Text),
                           makeField("MA_HIEU1", ValueType::Text), makeField("DVT", ValueType::Text)});
    TWzLookup source;
    source.LookupDataSet = groups.get();
    source.DMTEN_RG = "nhóm";
    source.DMTEN_RGME = "mục";
    source.Loai_nh = 1;
    TDmEditOneForm dialog(source, 1);
    // The caption and the code label are built from DMTEN_RG, here "nhóm".
    EXPECT_EQ(dialog.windowTitle(), "Thêm nhóm");
    EXPECT_EQ(dialog.Label("MA_HIEU")->text(), "Mã nhóm");
    EXPECT_TRUE(dialog.Box("MA_HIEU1")->isHidden()) << "no parent items without DMSTT_ME";
    EXPECT_FALSE(dialog.Box("DVT")->isHidden());
    EXPECT_EQ(groups->State(), DataSetState::Insert);
}

} // namespace
