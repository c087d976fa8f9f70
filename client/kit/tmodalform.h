#pragma once
#include "twzform.h"

// The base of report forms and document viewers: a dialog owned by the window that is active when it is
// made (see TWzForm), with no keys or buttons of its own.
class TModalForm : public TWzForm {
    Q_OBJECT
public:
    explicit TModalForm(QWidget* parent = nullptr);
};
