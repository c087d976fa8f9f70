/*
 * Sets up a tick picker whose single grid shows the rows of ds1 with their CHK column.
 */
#include "tthemlkform.h"

#include "twzgrid.h"

#include <QVBoxLayout>

TTHEMLKForm::TTHEMLKForm(QWidget* parent) : TTickPickerForm(parent) {
    setObjectName(QStringLiteral("THEMLKForm"));
    setWindowTitle(QStringLiteral("Chọn loại khoản"));
    resize(560, 480);
    GrdBaseDm =
        pickerGrid(QStringLiteral("GrdBaseDm"), ds1,
                   {{"MA_HIEU", "Loại khoản"}, {"TEN_HIEU", "Tên loại khoản", true}, {"CHK", "Chọn"}});
    auto* layout = new QVBoxLayout(ClientArea());
    // Without margins the grid fills the client area to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GrdBaseDm);
}
