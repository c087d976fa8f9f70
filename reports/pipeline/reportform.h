#pragma once
#include "crosstab.h"
#include "reportkind.h"
#include "tbaserpform.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QLineEdit;
class QSpinBox;
class TWzLookup;

// The report dialog every report form is, built from its kind's record: title lines, quarter, block and unit
// boxes (codes checked against the catalogues) and the kind's further boxes; its accept is the report
// pipeline (ReportPipeline). The chooser sets it up for a catalogue id with ApplyVariant.
class ReportForm : public TBASERPForm {
    Q_OBJECT
public:
    // Catalogues of the code boxes (not owned; null: codes are not checked).
    struct Catalogues {
        TWzKbmMemTable* units = nullptr;
        TWzKbmMemTable* blocks = nullptr;
        TWzKbmMemTable* accounts = nullptr;
        TWzKbmMemTable* feeItems = nullptr;        // detail revenue items (qdDMPLP2)
        TWzKbmMemTable* otherSources = nullptr;    // detail other funding sources (qdDMNKPK)
        TWzKbmMemTable* classifications = nullptr; // loại-khoản (qdDMLK)
        TWzKbmMemTable* expenseItems = nullptr;    // expense items (qdDMMUCCHI)
    };

    ReportForm(const ReportKind& kind, ReportSession session, Catalogues catalogues,
               QWidget* parent = nullptr);
    ~ReportForm() override;

    QLineEdit* txtTitle1;
    QLineEdit* txtTitle2;
    QSpinBox* spnQui;
    QLineEdit* txtMA_KHOI;
    QLineEdit* txtTEN_KHOI;
    QLineEdit* txtMA_DV;
    QLineEdit* txtTen_DV;
    // The fee item or other funding source of the kinds with a second code box; null without one.
    QLineEdit* txtMA_DT = nullptr;
    QLineEdit* txtTen_Dt = nullptr;

    // What the chooser sets from the catalogue row and the id's variant.
    int lLoai_Bc = 0;
    QString lMA_Bc;
    QString lMau_So;
    QString XlsFileTmp;
    QString pMa_Bc;
    QString lMA_ND;
    int lLoaiSl = 0;
    int lLoai = 0;

    const ReportKind& Kind() const { return kind_; }
    // The memory table of a statement by its name ("pdKetQua"); null when the form has none.
    TWzKbmMemTable* Statement(const QString& table) const;
    // The statements in the order they are fetched.
    std::vector<TWzKbmMemTable*> Statements() const;

    // Sends the statements in one request; the default asks the data module's multi-query client behind the
    // wait dialog. False when the fetch failed (already shown to the user).
    std::function<bool(const std::vector<TWzKbmMemTable*>&)> Fetch;
    // True when the program folder holds the developers' marker file main.pas.
    std::function<bool()> DeveloperMarker;

    // The chosen item of the kind's radio group; 0 without one.
    int ChoiceIndex() const;

    // The consolidated setting: boxes disabled, names hidden, and with `quarter` the quarter set to 0.
    void SetConsolidated(bool quarter);

    // The kind's headings on the loaded layout.
    void SETTIEUDE() override;
    // The text of one heading; none when the layout keeps its own.
    std::optional<QString> HeadingValue(HeadingText text) const;

    // Builds the cross-tab of the lines, amounts and columns, pages it in blocks of the kind's slots over
    // ReportTmp and ReportTmp2, each block loaded, styled and headed afresh, and shows them as one document.
    void ShowCrossTab(const TWzKbmMemTable& lines, const TWzKbmMemTable& amounts,
                      const TWzKbmMemTable& columns);
    // The last cross-tab built.
    const CrossTab* LastCrossTab() const { return crossTab_.get(); }

    const Catalogues& Catalogs() const { return catalogues_; }
    // The name of a code in a catalogue (MA_HIEU -> TEN_HIEU); empty when it is not there.
    QString codeName(TWzKbmMemTable* catalogue, const QString& code) const;
    // A memory table the form owns beside its statements (a header table), made empty on first use.
    TWzKbmMemTable& OwnTable(const QString& name);

protected:
    void cmdChap_NhanClick() override;

private:
    void hideRow(int row);
    int addRow(const QString& label, const std::vector<QWidget*>& widgets);
    TWzLookup* linkCodeBox(QLineEdit* code, QLineEdit* name, TWzKbmMemTable* catalogue,
                           const QString& caption, bool popupWhenEmpty = false);
    void addAccountBox();
    void addSecondCodeBox(const SecondCodeBox& box);
    void addCodeBox(const CodeBox& box);
    void addChoiceBox(const ChoiceBox& box);
    TWzKbmMemTable* catalogueOf(CodeCatalogue catalogue) const;
    // The catalogue of the second code box; null when the kind has none or the form was given none.
    TWzKbmMemTable* secondCatalogue() const;
    // The name shown for a code box: from its catalogue when the form has one, else the name box's text.
    QString boxName(TWzKbmMemTable* catalogue, const QLineEdit* code, const QLineEdit* name) const;

    const ReportKind& kind_;
    Catalogues catalogues_;
    std::vector<std::unique_ptr<TWzKbmMemTable>> statements_;
    std::vector<std::pair<QString, std::unique_ptr<TWzKbmMemTable>>> ownTables_;
    QGridLayout* grid_ = nullptr;
    std::unique_ptr<CrossTab> crossTab_;
    class QButtonGroup* choice_ = nullptr;
};

// Creates the form of a kind for the session of the data module.
std::unique_ptr<ReportForm> CreateReportForm(const ReportKind& kind, QWidget* parent);
