/*
 * Rewrites the text in place and accepts whatever it holds, leaving the caret position untouched.
 */
#include "uppercasevalidator.h"

#include "wztext.h"

QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
    input = UpperText(input);
    return Acceptable;
}
