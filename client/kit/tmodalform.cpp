/*
 * Gives the shared base its default name, title and size.
 */
#include "tmodalform.h"

TModalForm::TModalForm(QWidget* parent) : TWzForm(parent) {
    setObjectName(QStringLiteral("ModalForm"));
    setWindowTitle(QStringLiteral("ModalForm"));
    resize(635, 299);
}
