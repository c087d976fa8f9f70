/*
 * Lays out the payee's boxes, starts the append or edit, and then fills in the default of KB_NH.
 * The base class handles binding, saving and cancelling. PayeeCaption is a free function, so other
 * dialogs can share the titles.
 */
#include "tdmdttteditoneform.h"

QString PayeeCaption(int editMode) {
    return editMode == 1 ? QStringLiteral("Thêm đối tượng thanh toán mới")
                         : QStringLiteral("Sửa đối tượng thanh toán");
}

TDmDtttEditOneForm::TDmDtttEditOneForm(TWzDataSetRef dataSet, int editMode, QWidget* parent)
    : TDmEditDialog(dataSet, parent) {
    setObjectName(QStringLiteral("DmDtttEditOneForm"));
    resize(692, 220);
    AddFields({
        FieldSpec("MA_HIEU", QStringLiteral("Mã đối tượng t.toán"))
            .Max(30)
            .Pattern(QStringLiteral("[0-9A-Za-z]{0,30}"))
            .Upper(),
        FieldSpec("TEN_HIEU", QStringLiteral("Tên đối tượng t.toán")),
        FieldSpec("DIA_CHI", QStringLiteral("Địa chỉ")),
        FieldSpec("MA_DB", QStringLiteral("Mã địa bàn")),
        FieldSpec("SO_TK", QStringLiteral("Số tài khoản")),
        FieldSpec("TAI_NH", QStringLiteral("Tại NH (KBNN)/Nơi cấp CMND")),
        FieldSpec("SO_CMND", QStringLiteral("Số CMND/MS thuế")),
        FieldSpec("NGAY_CAP", QStringLiteral("Ngày cấp"), Kind::Date),
        FieldSpec("NOI_CAP", QString()).Hidden(),
        FieldSpec("MA_NH", QStringLiteral("Mã KB/Ngân hàng")),
        FieldSpec("KB_NH", QStringLiteral("Là TK ngân hàng"), Kind::Check),
    });
    // Focus starts in the name; the code box stays MA_HIEU, so a failed save still selects the
    // code.
    SetFirstBox("TEN_HIEU");
    setWindowTitle(PayeeCaption(editMode));
    BeginEdit(editMode);
    // Must follow BeginEdit, which makes the row to be written current. An edited payee with a
    // stored value, even one meaning unchecked, keeps it.
    if (editMode == 1 || FieldText("KB_NH").isEmpty())
        SetField("KB_NH", 1);
}

bool TDmDtttEditOneForm::Run(TWzDataSetRef dataSet, int editMode, QWidget* parent) {
    TDmDtttEditOneForm form(dataSet, editMode, parent);
    return form.exec() == QDialog::Accepted;
}
