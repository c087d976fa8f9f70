/*
 * Names the form; the buttons and their actions come from TViewXls2Form.
 */
#include "tviewdoc2f.h"

TViewDoc2F::TViewDoc2F(QWidget* parent) : TViewXls2Form(parent) {
    setObjectName(QStringLiteral("TViewDoc2F"));
}
