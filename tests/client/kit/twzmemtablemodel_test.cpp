/*
 * Exercises the chain from an in-memory table through its model and a filter proxy to views and
 * edit boxes, then the conversion between field values and typed text. The model tests attach a
 * sample table with SetDataSet, change one side and read the other, so both directions are
 * covered. The table is the shared state: its rows, current record and browse or edit state decide
 * what the model returns. Model rows count from 0 while RecNo counts from 1. The last test calls
 * the text functions directly, without table or application.
 */
#include "dataerror.h"
#include "fieldtext.h"
#include "msgboxrecorder.h"
#include "qtapp.h"
#include "sampletables.h"
#include "twzcursorlink.h"
#include "twzfilterproxy.h"
#include "twzmemtablemodel.h"

#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Reads the display role unless told otherwise, so tests compare the formatted text a user sees,
// not the stored value.
QString cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.index(row, column).data(role).toString();
}

TEST(TWzMemTableModel, FollowsTheTableRowsStateAndFields) {
    ensureQtApp();
    auto table = makeCatalogue();
    TWzMemTableModel model;
    model.SetDataSet(table.get());
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Mã");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "SO_TIEN");
    EXPECT_EQ(cell(model, 0, 2), "1.234,50");
    EXPECT_EQ(cell(model, 1, 2), "-20,00");
    EXPECT_EQ(cell(model, 0, 3), "05/03/2025");
    // The vertical header shows a state mark instead of a row number: this one for the current row
    // while browsing, others after an append or an edit.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "▶");

    // A spy records only what is emitted after its construction, so both must exist before Append.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy state(&model, &TWzMemTableModel::stateChanged);
    table->Append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.CurrentRow(), 4);
    EXPECT_EQ(model.headerData(4, Qt::Vertical).toString(), "✱");
    EXPECT_GE(state.count(), 1);
    table->Cancel();
    EXPECT_EQ(model.rowCount(), 4);

    // Delete acts on the current record, so the cursor is put on the first row explicitly; B02
    // then moves up to row 0.
    table->First();
    table->Delete();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, 0), "B02");

    // The filter sees stored values, not display text. B02, C03 and TA remain at this point, so
    // hiding C03 moves TA from row 2 to row 1.
    table->SetFilter([](const TWzKbmMemTable::RowView& row) { return row[0].asText() != "C03"; });
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(model, 1, 0), "TA");

    table->SetFieldDisplay(1, "Tên đơn vị", 20, true);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Tên đơn vị");
    table->Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.Active());
}

TEST(TWzMemTableModel, CellEditsPutTheRowIntoEditStateAndBadTextIsRefused) {
    ensureQtApp();
    auto table = makeCatalogue();
    TWzMemTableModel model;
    model.SetDataSet(table.get());

    // An unchanged value still returns true: closing an editor without typing is no refusal and
    // must not start an edit.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Bệnh viện tỉnh")));
    EXPECT_EQ(table->State(), DataSetState::Browse) << "the same value changes nothing";

    // Editing a cell takes the cursor along: model row 1 becomes record 2.
    EXPECT_TRUE(model.setData(model.index(1, 2), QStringLiteral("2.000,25")));
    EXPECT_EQ(table->State(), DataSetState::Edit);
    EXPECT_EQ(table->RecNo(), 2);
    EXPECT_EQ(table->FieldByName("SO_TIEN").asDecimal(), Decimal::parse("2000.25"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "✎");

    MsgBoxRecorder recorder;
    // The first text has the shape of a date but names no existing day; the second has two decimal
    // commas. Each gives false and one message.
    EXPECT_FALSE(model.setData(model.index(1, 3), QStringLiteral("31/02/2025")));
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("12,3,4")));
    ASSERT_EQ(recorder.requests.size(), 2u);
    EXPECT_TRUE(recorder.requests[0].text.startsWith("Ngày không hợp lệ"));
    EXPECT_EQ(recorder.requests[1].dialogType, MsgType::Error);
    EXPECT_TRUE(table->FieldByName("NGAY").isNull());
    // Ends the running edit first, so the refusals below come from the read-only setting alone.
    table->Post();

    model.SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // setData refuses by itself too, because code can call it without asking flags.
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("khác")));
}

TEST(TWzMemTableModel, ViewAndCursorFollowEachOtherThroughAProxy) {
    ensureQtApp();
    auto table = makeCatalogue();
    TWzMemTableModel model;
    model.SetDataSet(table.get());
    TWzFilterProxy proxy;
    proxy.setSourceModel(&model);
    proxy.SetColumnFilter(0, QStringLiteral("0")); // A01, B02, C03
    QTableView view;
    view.setModel(&proxy);
    new TWzCursorLink(&view, &model);

    // Record 3 is source row 2, and also proxy row 2 because the only hidden row, TA, comes last.
    table->SetRecNo(3);
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(proxy.index(1, 0));
    EXPECT_EQ(table->RecNo(), 2);

    // A row the filter hides cannot be current in the view, the table keeps its place.
    table->Last();
    EXPECT_EQ(table->FieldByName("MA_HIEU").asText(), "TA");
}

TEST(TWzMemTableModel, EditBoxesFollowTheCursorAndHandOverOnCommit) {
    ensureQtApp();
    auto table = makeCatalogue();
    TWzMemTableModel model;
    model.SetDataSet(table.get());
    QLineEdit name;
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    mapper.addMapping(&name, 1);
    new TWzCursorLink(&mapper, &model);
    // Linking alone fills the box; nobody has to position the mapper first.
    EXPECT_EQ(name.text(), "Sở Tài chính");
    table->Next();
    EXPECT_EQ(name.text(), "Bệnh viện tỉnh");

    name.setText("Bệnh viện đa khoa");
    // Typed text stays in the box and the table knows nothing of it until CommitEditors.
    EXPECT_EQ(table->State(), DataSetState::Browse);
    model.CommitEditors();
    EXPECT_EQ(table->State(), DataSetState::Edit);
    EXPECT_EQ(table->FieldByName("TEN_HIEU").asText(), "Bệnh viện đa khoa");

    // The table is still in edit state here; new rows replace the unposted text in the box as
    // well.
    table->LoadRows(table->FieldDefs(), {{"X", "Mới nạp", Value(), Value(), Value()}});
    EXPECT_EQ(name.text(), "Mới nạp");
}

TEST(FieldText, ReadsWhatUsersTypeInTheVietnameseLayout) {
    const FieldDef amount = makeField("SO_TIEN", ValueType::Decimal, {}, 2);
    const FieldDef year = makeField("NAM", ValueType::Int);
    const FieldDef day = makeField("NGAY", ValueType::Date);
    EXPECT_EQ(ParseFieldText("1.234.567,8", amount), Value(Decimal::parse("1234567.8")));
    // Parentheses mean a negative amount, as in accounting.
    EXPECT_EQ(ParseFieldText("(1.000)", amount), Value(Decimal::parse("-1000")));
    // Blank input becomes null, not zero.
    EXPECT_TRUE(ParseFieldText("  ", amount).isNull());
    EXPECT_EQ(ParseFieldText("2025", year), Value(2025));
    EXPECT_EQ(ParseFieldText("5/3/2025", day), Value(Date::make(2025, 3, 5)));
    // Integers get no thousands separator, so a year does not read as 2.025.
    EXPECT_EQ(FieldDisplayText(Value(2025), year), "2025");
    Decimal::DisplayFormat accounting;
    accounting.negativeInParentheses = true;
    EXPECT_EQ(FieldDisplayText(Value(Decimal::parse("-1234")), amount, accounting), "(1.234,00)");
    Decimal::DisplayFormat zeroEmpty;
    zeroEmpty.zeroAsEmpty = true;
    EXPECT_EQ(FieldDisplayText(Value(Decimal::parse("0")), amount, zeroEmpty), "");
    // A dot must be followed by a full group of three digits; the text is refused rather than read
    // as 123.4.
    EXPECT_THROW(ParseFieldText("1.23,4", amount), DataError);
    EXPECT_THROW(ParseFieldText("hai", year), DataError);
}

} // namespace
