/*
 * Collects the code, the name and one amount box per month into a single list, so that the rows
 * appear in that order, and leaves binding and saving to the base.
 */
#include "tdmtteeditoneform.h"

TDmTteEditOneForm::TDmTteEditOneForm(TWzDataSetRef dataSet, int editMode, QWidget* parent)
    : TDmEditDialog(dataSet, parent) {
    setObjectName(QStringLiteral("DmTteEditOneForm"));
    resize(611, 254);
    std::vector<FieldSpec> specs = {
        FieldSpec("MA_HIEU", QStringLiteral("Mã ngoại tệ")).Max(3),
        FieldSpec("TEN_HIEU", QStringLiteral("Tên ngoại tệ")),
    };
    // FieldSpec stores only the pointer, so the names must outlive it; text built inside the loop
    // would not.
    static const char* const kRates[] = {"TY_GIA01", "TY_GIA02", "TY_GIA03", "TY_GIA04",
                                         "TY_GIA05", "TY_GIA06", "TY_GIA07", "TY_GIA08",
                                         "TY_GIA09", "TY_GIA10", "TY_GIA11", "TY_GIA12"};
    for (int month = 1; month <= 12; ++month)
        specs.push_back(
            FieldSpec(kRates[month - 1], QStringLiteral("Tỷ giá tháng %1").arg(month), Kind::Amount));
    AddFields(specs);
    setWindowTitle(editMode == 1 ? QStringLiteral("Thêm ngoại tệ mới") : QStringLiteral("Sửa ngoại tệ"));
    BeginEdit(editMode);
}

bool TDmTteEditOneForm::Run(TWzDataSetRef dataSet, int editMode, QWidget* parent) {
    TDmTteEditOneForm form(dataSet, editMode, parent);
    return form.exec() == QDialog::Accepted;
}
