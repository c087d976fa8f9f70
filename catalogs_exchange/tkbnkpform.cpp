/*
 * Edits the funding-source groups of a unit and year as lists of codes held in read-only memos.
 * The memos are the working copy: readGroups fills them from the shared query dm_.qdKBNKP,
 * ChooseGroupSources replaces one memo's text from a tick list, and btChapNhanClick writes them
 * all back to the query's row. Since the picker reads the memos and not the query, choices made
 * earlier but not yet saved already count when another group is picked.
 */
#include "tkbnkpform.h"

#include "statements.h"
#include "tdanhdauform.h"
#include "tthdmdf.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>

namespace {

// Indexed by group number minus 1, the same way as the memos: group 3 is stored in MA3. There must
// be one name for each of the kGroupCount groups.
constexpr const char* kGroupColumns[] = {"MA1", "MA2", "MA3", "MA4", "MA5", "MA6"};

FieldDef pickField(const char* name, ValueType type, int size, const char* label, int width, bool readOnly) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.displayLabel = label;
    field.displayWidth = width;
    field.readOnly = readOnly;
    return field;
}

} // namespace

TKbNkpForm::TKbNkpForm(QWidget* parent) : TBaseForm(parent), dm_(THDMDF()) {
    setObjectName(QStringLiteral("KbNkpForm"));
    setWindowTitle(QStringLiteral("Khai báo nguồn kinh phí"));
    resize(720, 470);
    auto* grid = new QGridLayout(ClientArea());
    int row = 0;
    for (const auto& group : FundingSourceGroups::Rows()) {
        auto* label = new QLabel(QString::fromUtf8(group.label), ClientArea());
        auto* memo = new QPlainTextEdit(ClientArea());
        memo->setObjectName(QString::fromLatin1(group.memo));
        memo->setReadOnly(true);
        // Together with the read-only state this leaves the picker as the user's way to change a
        // group.
        memo->setFocusPolicy(Qt::NoFocus);
        memo->setFixedHeight(56);
        auto* button = new QPushButton(QStringLiteral("..."), ClientArea());
        button->setObjectName(QString::fromLatin1(group.button));
        button->setFixedWidth(32);
        // Copied to a local so that each button's handler keeps its own group number after the
        // loop has moved on.
        const int number = group.group;
        connect(button, &QPushButton::clicked, this, [this, number] {
            RunUserAction([this, number] { ChooseGroupSources(number, Memo(number)->toPlainText()); });
        });
        grid->addWidget(label, row, 0);
        grid->addWidget(memo, row, 1);
        grid->addWidget(button, row, 2, Qt::AlignTop);
        // The slot follows the group number and not the row, so the order of Rows() affects the
        // layout only.
        memos_[static_cast<std::size_t>(number - 1)] = memo;
        ++row;
    }
    grid->setColumnStretch(1, 1);

    TWzClientQuery& groups = dm_.qdKBNKP;
    // The unit's row of the year is written back by its key.
    groups.SetTableName("kveth.kbnkp");
    groups.SetKeyFields("ma_dv2;nam");
    // Needs every memo in place, because it writes to each of them.
    readGroups();
}

// With no row for the unit and year, each group reads as a null value and its memo is left blank;
// a null column is treated the same way.
void TKbNkpForm::readGroups() {
    TWzClientQuery& groups = dm_.qdKBNKP;
    groups.Fetch();
    groups.First();
    for (int g = 1; g <= FundingSourceGroups::kGroupCount; ++g) {
        const Value& text = groups.IsEmpty() ? Value() : groups.FieldValue(kGroupColumns[g - 1]);
        Memo(g)->setPlainText(text.isNull() ? QString() : QString::fromStdString(text.toText()));
    }
}

std::array<QString, FundingSourceGroups::kGroupCount> TKbNkpForm::groupTexts() const {
    std::array<QString, FundingSourceGroups::kGroupCount> texts;
    for (int g = 1; g <= FundingSourceGroups::kGroupCount; ++g)
        texts[static_cast<std::size_t>(g - 1)] = Memo(g)->toPlainText();
    return texts;
}

void TKbNkpForm::ChooseGroupSources(int group, const QString& groupText) {
    TWzClientQuery offered(&dm_.CnnPool);
    offered.SetStatement(Statements::qdNkpChon);
    offered.ParamByName("PMA_DV2").setValue(dm_.M_MA_DV2.toStdString());
    offered.ParamByName("PNAM").setValue(dm_.M_Nam);
    // Passes the codes of the other groups, taken from the memos as they stand now. The group
    // being edited is left out, so its own sources can still be offered and unticked.
    offered.ParamByName("PUSED").setValue(
        FundingSourceGroups::OtherGroupsText(groupTexts(), group).toStdString());
    offered.Fetch();

    // The code and names only show what a tick stands for: changing them would put a code into the group
    // that the catalogue does not have.
    TWzKbmMemTable cDs;
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int r = 0; r < offered.RecordCount(); ++r) {
        const auto row = offered.RowAt(r);
        const std::string code = row.value("MA_HIEU").toText();
        // The tick starts set when the group's text already holds the code. The values must keep
        // the order of the field list below: CHECK, MA_HIEU, TEN_HIEU, CHITIET.
        rows.push_back({FundingSourceGroups::Holds(groupText, QString::fromStdString(code)), code,
                        row.value("TEN_HIEU"), row.value("CHITIET")});
    }
    cDs.LoadRows({pickField("CHECK", ValueType::Bool, 0, "Đánh dấu", 8, false),
                  pickField("MA_HIEU", ValueType::Text, 20, "Mã Nguồn", 15, true),
                  pickField("TEN_HIEU", ValueType::Text, 360, "Tên nguồn", 80, true),
                  pickField("CHITIET", ValueType::Text, 1, "Chi tiết", 6, true)},
                 std::move(rows));

    TDanhDauForm picker(this);
    for (const auto& g : FundingSourceGroups::Rows())
        if (g.group == group)
            picker.setWindowTitle(QString::fromUtf8(g.pickerCaption));
    picker.SrcDD->SetDataSet(&cDs);
    picker.RebuildColumns();
    const bool accepted = picker.exec() == QDialog::Accepted;
    // The model lets go of the local table before its rows are read back and before it goes out of
    // scope.
    picker.SrcDD->SetDataSet(nullptr);
    if (!accepted)
        return;
    // Settles the table's edit state before the loop reads the ticks.
    cDs.CheckBrowseMode();
    std::vector<FundingSourceGroups::Pick> list;
    for (int r = 0; r < cDs.RecordCount(); ++r) {
        const auto row = cDs.RowAt(r);
        // Unticked rows are passed on too, with their flag false, so Rebuild sees the whole offer.
        // A null CHECK counts as unticked and is tested before asBool. A ticked row with CHITIET
        // "C" becomes {code, true, true}.
        list.push_back({QString::fromStdString(row.value("MA_HIEU").toText()),
                        row.value("CHITIET").toText() == "C",
                        !row.value("CHECK").isNull() && row.value("CHECK").asBool()});
    }
    Memo(group)->setPlainText(FundingSourceGroups::Rebuild(list));
}

void TKbNkpForm::btChapNhanClick() {
    TWzClientQuery& groups = dm_.qdKBNKP;
    try {
        groups.First();
        // The first save of a year has no row to change, so one is added with the two key fields
        // that the write-back identifies it by.
        if (groups.IsEmpty()) {
            groups.Append();
            groups.FieldByName("MA_DV2").setValue(dm_.M_MA_DV2.toStdString());
            groups.FieldByName("NAM").setValue(dm_.M_Nam);
        }
        groups.Edit();
        for (int g = 1; g <= FundingSourceGroups::kGroupCount; ++g)
            groups.FieldByName(kGroupColumns[g - 1]).setValue(Memo(g)->toPlainText().toStdString());
        // Post completes the row in the query and ApplyUpdates sends it on, so the order matters;
        // a failure in either one goes to the handler below.
        groups.Post();
        groups.ApplyUpdates();
    } catch (const std::exception& e) {
        // The memos keep the user's groups; the row is read again, so that saving once more writes over
        // what another user saved meanwhile only when this user asks for it.
        if (groups.Active()) {
            groups.Cancel();
            groups.CancelUpdates();
        }
        // The text is kept before the new fetch, so the user is told about the failed save. An
        // error from the fetch itself is swallowed and does not replace it. The throw skips
        // accept, which leaves the dialog open.
        const std::string text = e.what();
        try {
            groups.Fetch();
        } catch (const std::exception&) {
        }
        throw std::runtime_error("Lỗi: " + text);
    }
    accept();
}
