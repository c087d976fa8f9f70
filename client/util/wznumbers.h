#pragma once
#include <QString>

// Vietnamese numbers in words, as printed on settlement notices and reports. Amounts are whole numbers
// (callers read their totals as 64-bit integers), so nothing here goes through floating point.

// Words for n without currency, as a number standing on its own ("không" for 0, "âm ..." when negative).
// The result is not trimmed: it usually ends in a blank.
QString NumberInWords(long long n);

// Words for a sum of money, first letter capitalised, ending " đồng./."; with evenEnding set, a positive
// multiple of 1000 ends " đồng chẵn./." instead. Amounts beyond 18 digits give "Số quá lớn".
QString AmountInWords(bool evenEnding, long long amount);
