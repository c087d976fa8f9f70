#pragma once
#include "phuchoipgrules.h"
#include "tbaseform.h"

class TWzOpenFile;

// "Phục hồi dữ liệu": replaces the single-machine database with a backup archive chosen in txtFileZip,
// then restarts the program (see PhucHoiPgRules).
class TPhucHoiPgF : public TBaseForm {
    Q_OBJECT
public:
    explicit TPhucHoiPgF(QWidget* parent = nullptr);

    TWzOpenFile* txtFileZip;
    PhucHoiPgRules::Machine Machine = PhucHoiPgRules::LocalMachine();

protected:
    void btChapNhanClick() override;
};
