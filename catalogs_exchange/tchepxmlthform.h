#pragma once
#include "tbaseform.h"
#include "tktrulecheck.h"
#include "treasuryexport.h"

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class TktCipher;

// The treasury XML export of the consolidated financial statements under circular 108: "&Chấp nhận" runs
// the seven consolidations behind the wait dialog, builds the XML, checks it against the TKT rules, asks
// for a reason when only warnings remain, saves it under the data folder (XML/<year>/BCTC) and writes the
// TKT offline file and the TKT-standard XML beside it. Progress goes to the log memo, which is only ever
// appended to. The hooks stand for the server, the user's answers and the installation; by default they
// use the data module and the program's dialogs.
class TChepXMLTHForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TChepXMLTHForm(QWidget* parent = nullptr);
    ~TChepXMLTHForm() override;

    QLineEdit* txtMA_DB;
    QLineEdit* txtChuong;
    QLineEdit* txtMa_Ns;
    QLineEdit* txtNgay_Lap; // dd/mm/yyyy, may be empty
    QLineEdit* txtNGAY_KY;
    QLineEdit* txtTEN_NLB;
    QLineEdit* txtTEN_NKS;
    QLineEdit* txtTEN_TTDV;
    QLineEdit* txtFileName;
    QPlainTextEdit* mLog;
    QCheckBox* chkKiemTra; // hidden, ticked: the rule check runs

    // The results of the last rule check.
    bool lXmlLoi = false;
    int lSoLoi = 0;
    int lSoCanhBao = 0;
    std::string lCanhBaoText;

    // Runs one consolidation and the select of its lines as one multi-query (on the wait's worker).
    TreasuryExport::Fetch Fetch;
    // The reason for accepting warnings, or nothing when the user gave up.
    std::function<std::optional<std::string>(int warnings, const std::string& lines)> AskReason;
    // A file main.pas in the program folder: no reason dialog, no error box; dumps for a developer.
    std::function<bool()> DeveloperMarker;
    std::function<TktCipher()> Cipher;
    // The rules of the check; the shipped tables when null.
    const TktRules* Rules = nullptr;
    const SheetSectionMap* Sections = nullptr;

    // The date a date box holds, if any.
    static std::optional<Date> DateOf(const QLineEdit* box);

protected:
    void btChapNhanClick() override;

private:
    void FormCreate();
    void Log(const QString& line);
    void WriteDumps(TreasuryExport& work);
};
