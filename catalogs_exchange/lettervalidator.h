#pragma once
#include <QValidator>

// A one-character box that takes only the given letters or digits, turning letters to upper case as they
// are typed; an empty box stays allowed (the post checks it).
class LetterValidator : public QValidator {
    Q_OBJECT
public:
    LetterValidator(QString allowed, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    QString allowed_;
};
