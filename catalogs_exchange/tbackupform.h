#pragma once
#include "maintenanceresults.h"
#include "tbaseform.h"

#include <functional>

class TWzEditFolder;

// "Sao lưu dữ liệu": backs the single-machine database up into the folder of txtPath. The backup runs
// behind the wait dialog; the user learns the archive's path or why there is none.
class TBackupForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TBackupForm(QWidget* parent = nullptr);

    TWzEditFolder* txtPath;
    int BRType = 1;
    // Makes the archive in a folder; the local database's backup unless a caller gives another.
    std::function<BackupResult(const std::string& folder)> BackupPg;

protected:
    void btChapNhanClick() override;
};
