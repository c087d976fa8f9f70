#pragma once
#include "tbaseform.h"

#ifndef Q_MOC_RUN
#include "statementprofile.h"
#include "twzclientquery.h"
#endif

class QLineEdit;
class QSpinBox;
class TWzLookup;
class TStatementEditor;

// The dialog in front of a statement editor: the quarter, the subordinate unit (checked against the unit
// catalogue when the box is left, F5 forces the pick list; the consolidating unit's own statements have no
// unit box), then open ("&Chấp nhận"), delete ("&Xóa") or list ("&Danh sách", administrators and
// developers, when the profile has a list) the stored statements. It works on the data
// module's session and connection; server errors are shown with their text. User-interface thread only.
class TStatementLauncher : public TBaseForm {
    Q_OBJECT
public:
    TStatementLauncher(const StatementProfile& profile, QWidget* parent = nullptr);

    QSpinBox* spnQui;
    QLineEdit* txtMA_DV2;
    QLineEdit* txtTen_DV2;
    QPushButton* btXoa;
    QPushButton* cxButton1;
    TWzLookup* luDMDV2;
    bool F5Press = false;

    // The editor's query while an editor is open.
    TWzClientQuery qdF1;
    // Called with the editor after it is set up and before it shows (tests drive it from here).
    std::function<void(TStatementEditor&)> BeforeEditorShows;

    // Opens the editor of `profile` for a unit and quarter, on the line `lineCode` names when it is given
    // (see StatementLineLocator); with `runPass` the formula pass runs first. Returns after the modal editor
    // closed; false when the query could not be opened (the message was shown).
    static bool OpenEditor(const StatementProfile& profile, TWzClientQuery& query, const QString& caption,
                           int quarter, const QString& unit, const QString& lineCode, bool runPass,
                           QWidget* parent, const std::function<void(TStatementEditor&)>& beforeShow = {});

protected:
    void btChapNhanClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkUnitBox();
    void refreshUnitName();
    void btXoaClick();
    void cxButton1Click();
    bool runCall(StatementName statement, int quarter, const QString& unit);

    const StatementProfile& profile_;
};
