#pragma once
#include <QValidator>

// Keeps a box's text in upper case as it is typed (codes and user names: the database compares them
// exactly), with the program's own case table.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};
