#pragma once
#include "twzdatasetref.h"
#include "twzform.h"

#include <QString>

#include <map>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDataWidgetMapper;
class QGridLayout;
class QLabel;
class QPushButton;
class TWzMemTableModel;

// Common ground of the small add/edit dialogs a pick list opens on its own data set (Ds): labelled boxes
// bound to fields, "Chấp nhận" (cxButton1) that checks, posts, sends a client query's change to the server
// and closes, and "&Hủy bỏ" (btHuy_Bo) or Esc that cancel the row's edit and close. A save the server
// refuses keeps the dialog open with the code selected ("Mã đã có" for a code that exists, else the
// server's text). Enter and Down go to the next box, Up to the previous one.
class TDmEditDialog : public TWzForm {
    Q_OBJECT
public:
    enum class Kind { Text, Check, Date, Amount };
    // A labelled box of a field: FieldSpec("MA_HIEU", "Mã").Max(30).Pattern("[0-9A-Za-z]{0,30}").Upper()
    struct FieldSpec {
        FieldSpec(const char* fieldName, QString caption, Kind boxKind = Kind::Text)
            : field(fieldName), label(std::move(caption)), kind(boxKind) {}
        FieldSpec& Max(int length) {
            maxLength = length;
            return *this;
        }
        // Characters the box accepts, as a regular expression of the whole text.
        FieldSpec& Pattern(QString expression) {
            pattern = std::move(expression);
            return *this;
        }
        FieldSpec& Upper() {
            upper = true;
            return *this;
        }
        FieldSpec& Lower() {
            lower = true;
            return *this;
        }
        FieldSpec& Hidden() {
            hidden = true;
            return *this;
        }
        FieldSpec& ReadOnly() {
            readOnly = true;
            return *this;
        }

        const char* field;
        QString label;
        Kind kind;
        int maxLength = 0;
        QString pattern;
        bool upper = false;
        bool lower = false;
        bool hidden = false;
        bool readOnly = false;
    };

    TDmEditDialog(TWzDataSetRef dataSet, QWidget* parent);

    TWzMemTableModel* Ds;
    QPushButton* cxButton1;
    QPushButton* btHuy_Bo;

    // The box of a field, null when the dialog has none.
    QWidget* Box(const char* field) const;
    QLabel* Label(const char* field) const;

    // Starts adding (1) or editing (2) the current row.
    void BeginEdit(int editMode);

protected:
    // Adds the boxes in order; a field the data set lacks gets no box.
    void AddFields(const std::vector<FieldSpec>& specs);
    // A field edited through a list of choices (value of each entry in its item data), written as soon as
    // an entry is picked; null shows no entry.
    QComboBox* AddChoice(const char* field, const QString& label,
                         const std::vector<std::pair<int, QString>>& choices);
    // A field edited through radio buttons (value i+1 for button i), in `columns` columns.
    QButtonGroup* AddRadioGroup(const char* field, const QString& title, const QStringList& choices,
                                int columns);
    void SetFieldVisible(const char* field, bool visible);
    void SetFirstBox(const char* field) { firstBox_ = field; }
    void SetCodeBox(const char* field) { codeBox_ = field; }
    // Writes a field of the row being edited (Edit first when the row is being browsed).
    void SetField(const char* field, const QVariant& value);
    // The field's text as an editor shows it; empty for null.
    QString FieldText(const char* field) const;
    bool FieldBlank(const char* field) const { return FieldText(field).trimmed().isEmpty(); }
    // Hands what the boxes hold over to the row.
    void SubmitBoxes();

    // Checks on accept, after the boxes handed over their text; a failing check calls Refuse.
    virtual void CheckBeforeSave() {}
    // Shows a warning, focuses the box and ends the action silently.
    [[noreturn]] void Refuse(const char* focusField, const QString& text);

    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void cxButton1Click();
    void btHuy_BoClick();
    void refreshChoices();
    void addRow(QLabel* label, QWidget* box);

    TWzDataSetRef dataSet_;
    QDataWidgetMapper* mapper_;
    QGridLayout* fields_;
    int nextRow_ = 0;
    const char* firstBox_ = nullptr;
    const char* codeBox_ = "MA_HIEU";
    std::map<std::string, QWidget*> boxes_;
    std::map<std::string, QLabel*> labels_;
    std::vector<std::pair<std::string, QComboBox*>> choiceBoxes_;
    std::vector<std::pair<std::string, QButtonGroup*>> radioGroups_;
};

// True when a refused save's text says the key exists already.
bool IsDuplicateKeyError(const QString& text);
