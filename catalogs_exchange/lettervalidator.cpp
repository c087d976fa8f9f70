/*
 * Judges a box's text after upper-casing it in place, so a typed "a" passes when allowed_ holds
 * "A".
 */
#include "lettervalidator.h"

#include "wztext.h"

LetterValidator::LetterValidator(QString allowed, QObject* parent)
    : QValidator(parent), allowed_(std::move(allowed)) {}

QValidator::State LetterValidator::validate(QString& input, int&) const {
    input = UpperText(input);
    if (input.isEmpty())
        return Intermediate;
    return input.size() == 1 && allowed_.contains(input) ? Acceptable : Invalid;
}
