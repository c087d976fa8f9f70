/*
 * Builds a dialog that appends one row and checks it through the base's accept sequence. The date
 * check runs twice: when the date box is left and again from CheckBeforeSave. Each check reads the
 * row, not the boxes, so the boxes must be submitted first.
 */
#include "tdmctgseditoneform.h"

#include "twzcodeboxlink.h"
#include "twzkbmmemtable.h"
#include "twzlookup.h"
#include "useraction.h"

#include <QLineEdit>

TDmCtgsEditOneForm::TDmCtgsEditOneForm(TWzDataSetRef dataSet, TWzDataSetRef accounts, QWidget* parent)
    : TDmEditDialog(dataSet, parent), dataSet_(dataSet) {
    setObjectName(QStringLiteral("DmCtgsEditOneForm"));
    resize(615, 170);
    AddFields({
        FieldSpec("MA_HIEU", QStringLiteral("Số CTGS"))
            .Max(10)
            .Pattern(QStringLiteral("[0-9A-Za-z]{0,10}"))
            .Upper(),
        FieldSpec("TEN_HIEU", QStringLiteral("Tên CTGS")).Max(340),
        FieldSpec("NGAY_CTGS", QStringLiteral("Ngày CTGS"), Kind::Date),
        FieldSpec("NOCO", QString()).Max(1).Pattern(QStringLiteral("[NC]?")).Upper().Hidden(),
        FieldSpec("TK", QStringLiteral("Tài khoản")).Upper().Hidden(),
        FieldSpec("TEN_TK", QString()).Hidden().ReadOnly(),
    });
    LuMe = new TWzLookup(this);
    LuMe->LookupDataSet = accounts;
    LuMe->KeyField = LuMe->SearchField = QStringLiteral("MA_HIEU");
    LuMe->FormCapTion = QStringLiteral("Chọn tài khoản");
    txtTkLink = nullptr;
    if (auto* tk = qobject_cast<QLineEdit*>(Box("TK"))) {
        txtTkLink = new TWzCodeBoxLink(tk, LuMe, QStringLiteral("MA_HIEU"), LuMe->FormCapTion);
        txtTkLink->OnAccepted = [this](const QString& code) {
            // Writing only a changed code avoids putting the row into edit and signalling a change
            // for nothing.
            if (code != FieldText("TK").trimmed())
                SetField("TK", code);
        };
    }
    if (auto* date = Box("NGAY_CTGS"))
        connect(qobject_cast<QLineEdit*>(date), &QLineEdit::editingFinished, this, [this] {
            RunUserAction([this] {
                // Boxes are submitted manually, so without this checkDate would still read the
                // date the row held before typing.
                SubmitBoxes();
                checkDate();
            });
        });

    setWindowTitle(QStringLiteral("Thêm chứng từ ghi sổ mới"));
    // A new voucher starts with the name and date of the one the list stood on.
    const QString name = FieldBlank("MA_HIEU") ? QString() : FieldText("TEN_HIEU");
    const QString date = FieldBlank("MA_HIEU") ? QString() : FieldText("NGAY_CTGS");
    BeginEdit(1);
    if (!name.isEmpty())
        SetField("TEN_HIEU", name);
    if (!date.isEmpty())
        SetField("NGAY_CTGS", date);
}

bool TDmCtgsEditOneForm::Run(TWzDataSetRef dataSet, TWzDataSetRef accounts, QWidget* parent) {
    TDmCtgsEditOneForm form(dataSet, accounts, parent);
    return form.exec() == QDialog::Accepted;
}

QString TDmCtgsEditOneForm::workingYear() const {
    // Without a table or a PNAM parameter the year is empty, and checkDate then refuses a filled
    // date.
    const Param* year = dataSet_.table ? dataSet_.table->Params().find("PNAM") : nullptr;
    return year ? QString::fromStdString(year->value.toText()) : QString();
}

void TDmCtgsEditOneForm::checkDate() {
    const QString text = FieldText("NGAY_CTGS");
    if (text.trimmed().isEmpty())
        Refuse("NGAY_CTGS", QStringLiteral("Chưa vào ngày CTGS"));
    const QString year = workingYear();
    // Compares the last four characters only: "05/03/2024" gives "2024", which must equal PNAM's
    // text.
    if (text.right(4) != year)
        Refuse("NGAY_CTGS",
               QStringLiteral("Ngày hạch toán không hợp lệ\r ngày hạch toán phải trong năm ") + year);
}

void TDmCtgsEditOneForm::CheckBeforeSave() {
    // Refuse throws, so the first failing check ends the save and one warning is shown at a time.
    if (FieldBlank("MA_HIEU"))
        Refuse("MA_HIEU", QStringLiteral("Chưa vào số chứng từ ghi sổ"));
    if (FieldBlank("TEN_HIEU"))
        Refuse("TEN_HIEU", QStringLiteral("Chưa vào tên chứng từ ghi sổ"));
    checkDate();
}
