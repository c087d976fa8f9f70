#pragma once
#include "crosstab.h"
#include "reportspec.h"
#include "tbaserpform.h"

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

// The report dialog every report form is: title lines, quarter, block and unit boxes (codes checked
// against the catalogues), and an accept that checks the unit, loads the layout, binds the parameters,
// fetches all statements in one request behind the wait dialog and shows the preview (or the cross-tab
// blocks). Which report it is comes from its ReportSpec and the dispatch row that opened it.
class ReportForm : public TBASERPForm {
    Q_OBJECT
public:
    // Catalogues of the code boxes (not owned; null: codes are not checked).
    struct Catalogues {
        TWzKbmMemTable* units = nullptr;
        TWzKbmMemTable* blocks = nullptr;
        TWzKbmMemTable* accounts = nullptr;
    };

    ReportForm(const ReportSpec& spec, ReportSession session, Catalogues catalogues, QWidget* parent = nullptr);
    ~ReportForm() override;

    QLineEdit* txtTitle1;
    QLineEdit* txtTitle2;
    QSpinBox* spnQui;
    QLineEdit* txtMA_KHOI;
    QLineEdit* txtTEN_KHOI;
    QLineEdit* txtMA_DV;
    QLineEdit* txtTen_DV;

    int lLoai_Bc = 0;
    QString lMA_Bc;
    QString lMau_So;
    QString XlsFileTmp;

    const ReportSpec& Spec() const { return spec_; }
    // The memory table of a statement by its name ("pdKetQua"); null when the form has none.
    TWzKbmMemTable* Statement(const QString& table) const;
    // The statements in the order they are fetched.
    std::vector<TWzKbmMemTable*> Statements() const;

    // Sends the statements in one request; the default asks the data module's multi-query client behind
    // the wait dialog. False when the fetch failed (already shown to the user).
    std::function<bool(const std::vector<TWzKbmMemTable*>&)> Fetch;
    // True when the program folder holds the developers' marker file main.pas.
    std::function<bool()> DeveloperMarker;
    // The last cross-tab built (cross-tab forms).
    const CrossTab* LastCrossTab() const { return crossTab_.get(); }

    // The consolidated setting: boxes disabled, names hidden, and with `quarter` the quarter set to 0.
    void SetConsolidated(bool quarter);

    void SETTIEUDE() override;

    const Catalogues& Catalogs() const { return catalogues_; }
    // The name of a code in a catalogue (MA_HIEU -> TEN_HIEU); empty when it is not there.
    QString codeName(TWzKbmMemTable* catalogue, const QString& code) const;
    // A memory table the form owns beside its statements (a header table), made empty on first use.
    TWzKbmMemTable& OwnTable(const QString& name);
    // Hides a row of the dialog's boxes (0, 1 titles, 2 quarter, 3 block, 4 unit) with its label.
    void HideRow(int row);
    // Adds a row of boxes under the others with its label; returns its row.
    int AddRow(const QString& label, const std::vector<QWidget*>& widgets);

protected:
    void cmdChap_NhanClick() override;

private:
    void showCrossTab();

    const ReportSpec& spec_;
    Catalogues catalogues_;
    std::vector<std::unique_ptr<TWzKbmMemTable>> statements_;
    std::vector<QString> statementNames_;
    std::vector<std::pair<QString, std::unique_ptr<TWzKbmMemTable>>> ownTables_;
    QGridLayout* grid_ = nullptr;
    std::unique_ptr<CrossTab> crossTab_;
    std::vector<ReportLayout> blockLayouts_;
};

// Creates the form of a class the program has (null for others) for the session of the data module.
std::unique_ptr<ReportForm> CreateReportForm(const QString& formClass, QWidget* parent);
