#pragma once
#include "tdmeditdialog.h"

class TWzCodeBoxLink;
class TWzLookup;

// Adds or edits a row of a group catalogue (type 1): code, name, short name, detail flag, treasury code,
// unit of measure or group (by the catalogue's kind), the parent item with its lookup LuMe when the
// catalogue has parents, budget-user code, unit name and "Không sử dụng". Labels name the catalogue
// (the lookup's DMTEN_RG) and its parent (DMTEN_RGME).
class TDmEditOneForm : public TDmEditDialog {
    Q_OBJECT
public:
    TDmEditOneForm(const TWzLookup& source, int editMode, QWidget* parent = nullptr);
    static bool Run(const TWzLookup& source, int editMode, QWidget* parent);

    TWzLookup* LuMe;  // parent items
    TWzLookup* luNTn; // groups
    TWzCodeBoxLink* txtMa_Hieu1Link;
    TWzCodeBoxLink* txtNhom_TnLink;
};
