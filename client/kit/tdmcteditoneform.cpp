/*
 * Sets up two boxes on TDmEditDialog, which does the binding and saving. Run shows the dialog
 * modally and returns true only when it was accepted.
 */
#include "tdmcteditoneform.h"

TDmCtEditOneForm::TDmCtEditOneForm(TWzDataSetRef dataSet, int editMode, QWidget* parent)
    : TDmEditDialog(dataSet, parent) {
    setObjectName(QStringLiteral("DmCtEditOneForm"));
    resize(615, 128);
    AddFields({
        FieldSpec("MA_CT", QStringLiteral("Mã ctừ"))
            .Max(10)
            .Pattern(QStringLiteral("[0-9A-Za-z]{0,10}"))
            .Upper(),
        FieldSpec("TEN_CT", QStringLiteral("Tên chứng từ")).Lower(),
    });
    // The base's default, MA_HIEU, has no box here; MA_CT takes first focus and is reselected
    // after a failed save.
    SetCodeBox("MA_CT");
    setWindowTitle(editMode == 1 ? QStringLiteral("Thêm loại chứng từ mới")
                                 : QStringLiteral("Sửa loại chứng từ"));
    BeginEdit(editMode);
}

bool TDmCtEditOneForm::Run(TWzDataSetRef dataSet, int editMode, QWidget* parent) {
    TDmCtEditOneForm form(dataSet, editMode, parent);
    return form.exec() == QDialog::Accepted;
}
