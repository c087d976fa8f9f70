#pragma once
#include "tbaseform.h"

#ifndef Q_MOC_RUN
#include "statementparams.h"
#include "statementprofile.h"
#include "tstatementeditor.h"
#include "twzclientquery.h"
#endif

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TWzLookup;

// The dialog in front of a statement editor: the quarter, the subordinate unit (checked against the unit
// catalogue when the box is left, F5 forces the pick list; the consolidating unit's own statements have no
// unit box) and, where the profile has one, a second code (fee item or funding source, checked the same way
// against its catalogue) or tick boxes of kinds whose codes make the report code (F01-01); then open
// ("&Chấp nhận"), delete ("&Xóa", after a confirmation) or list ("&Danh sách", administrators and developers,
// when the profile has a list) the stored statements. The report code is VMA_BC, which a menu command may set
// to another code of the profile. It works on the data module's session and connection; server errors are
// shown with their text. User-interface thread only.
class TStatementLauncher : public TBaseForm {
    Q_OBJECT
public:
    // Makes the editor of a profile over its opened query (a subclass may make its own kind).
    using EditorFactory = std::function<std::unique_ptr<TStatementEditor>(
        const StatementProfile&, TWzClientQuery&, QWidget*, TStatementEditor::PivotSource)>;

    TStatementLauncher(const StatementProfile& profile, QWidget* parent = nullptr);

    QString VMA_BC;
    QSpinBox* spnQui;
    QLineEdit* txtMA_DV2;
    QLineEdit* txtTen_DV2;
    QLineEdit* txtMA_DT = nullptr; // the second code, when the profile has one
    QLineEdit* txtTen_Dt = nullptr;
    TWzLookup* luDMPLP2 = nullptr;
    QPushButton* btXoa;
    QPushButton* cxButton1;
    TWzLookup* luDMDV2;
    bool F5Press = false;

    // The editor's query while an editor is open.
    TWzClientQuery qdF1;
    // Called with the editor after it is set up and before it shows (tests drive it from here).
    std::function<void(TStatementEditor&)> BeforeEditorShows;

    // Opens the editor of `profile` for a report code, quarter, unit and second code, on the line `lineCode`
    // names when it is given (see StatementLineLocator); with `runPass` the formula pass runs first. A pivot
    // profile's lines, classifications and stored rows come in one request and are laid out by its Pivot.
    // Returns after the modal editor closed; false when the editor's data could not be read (the message was
    // shown).
    static bool OpenEditor(const StatementProfile& profile, TWzClientQuery& query, const QString& caption,
                           const StatementChoice& choice, const QString& lineCode, bool runPass,
                           QWidget* parent, const std::function<void(TStatementEditor&)>& beforeShow = {},
                           const EditorFactory& factory = {});

protected:
    void btChapNhanClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The kind of editor this launcher opens; the statement editor itself by default.
    virtual EditorFactory Factory() const { return {}; }

private:
    // The check of a code box on leaving it (or F5): the unit's, or the second code's.
    void checkBox(QLineEdit* box);
    void refreshUnitName();
    void refreshSecondName();
    void btXoaClick();
    void cxButton1Click();
    bool runCall(StatementName statement, const StatementChoice& choice);
    StatementChoice choice() const;
    // False after telling the user which box is empty (the focus goes there).
    bool boxesFilled(bool opening);
    // The ticked kinds' codes, each followed by ",".
    std::string kindsText() const;
    // Ticks the kinds the chosen unit and quarter hold.
    void tickStoredKinds();

    const StatementProfile& profile_;
    TWzClientQuery* secondCatalogue_ = nullptr;
    std::vector<QCheckBox*> kindBoxes_;
};
