#pragma once
#include "tbaseform.h"

#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// "Khai báo tham số hệ thống": the system parameters of the working unit and year (kveth.sysvar through the
// data module's qdSysvar): who signs the reports, the unit's address and codes, its place in the budget
// hierarchy and the download address. Opening reads them; "&Chấp nhận" writes all fourteen in one request
// (a refused write is shown as "Lỗi ghi:" with the server's text and the dialog stays open) and reads the
// data module's qSysvar again, so GetSysvar returns the new values at once.
class TSYSVARFORM : public TBaseForm {
    Q_OBJECT
public:
    explicit TSYSVARFORM(QWidget* parent = nullptr);

    // The form without the tab "Thông tin về đơn vị".
    void HideUnitPage();

    QTabWidget* cxPageControl1;
    QWidget* cxTabSheet1; // "Thông tin về đơn vị"
    QWidget* cxTabSheet2; // "Tham số báo cáo"
    QLineEdit* txtNLB;
    QLineEdit* txtTEN_NLB;
    QLineEdit* txtKTT;
    QLineEdit* txtTen_KTT;
    QLineEdit* txtTTDV;
    QLineEdit* txtTen_TTDV;
    QLineEdit* txtTen_Tq;
    QLineEdit* txtDia_chi;
    QLineEdit* txtMA_DBHC;
    QLineEdit* txtMST;
    QLineEdit* txtMCHUONG_BC;
    QLineEdit* txtTEN_DV_CAP1;
    QLabel* lblMST;
    QLabel* lblTEN_DV_CAP1;
    QGroupBox* rgLOAIDV;
    QButtonGroup* rgLOAIDVButtons;
    QLineEdit* txtUrl;

    // The selected item of "Là đơn vị", 0-based.
    int LoaiDvIndex() const;
    void SetLoaiDvIndex(int index);

protected:
    void FormCreate();
    void btChapNhanClick() override;
    void rgLOAIDVClick();

private:
    // A parameter of type "S" with its edit, or (edit null) the radio group's "RG".
    struct Parameter {
        const char* name;
        QLineEdit* edit;
    };

    void load();
    bool save();
    void reopenSysvar();

    std::vector<Parameter> parameters_;
};
