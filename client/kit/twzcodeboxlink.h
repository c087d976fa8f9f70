#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class TWzLookup;

// The way every code box uses its lookup: leaving the box (or F5 in it) runs LookupValidate with the box's
// trimmed text, a read-only pick list and F5Press as the force flag; a code that stands is put back into
// the box and handed to OnAccepted (which posts it, fills a name box...); a cancelled pick puts the focus
// back into the box, so the user leaves it only with a code of the catalogue. F5Press is cleared after
// every check. Errors of the check are shown in a message box.
class TWzCodeBoxLink : public QObject {
    Q_OBJECT
public:
    TWzCodeBoxLink(QLineEdit* box, TWzLookup* lookup, QString fieldName, QString caption);

    // The pick list also opens for an empty box (true, as nearly every box has it).
    bool PopupWhenEmpty = true;
    // Check on leaving the box; false: only F5 checks.
    bool ValidateOnExit = true;
    bool F5Press = false;
    std::function<void(const QString& code)> OnAccepted;
    // When set, a typed code the catalogue lacks goes here instead of to the pick list (F5 still opens it),
    // and the box may be left: the handler tells the user once what becomes of the code.
    std::function<void(const QString& code)> OnUnknownCode;

    // The check itself; true when the box holds a code that stands.
    bool Validate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> box_;
    QPointer<TWzLookup> lookup_;
    QString fieldName_;
    QString caption_;
    bool checking_ = false;
};
