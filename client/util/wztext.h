#pragma once
#include <QChar>
#include <QString>

// Text routines shared by every part of the program. Texts are UTF-16; positions are 1-based and lengths
// count UTF-16 code units. A start below 1 counts as 1, as the program's callers expect.

// The first count characters; the whole text when count reaches its length.
QString LeftText(const QString& text, int count);
// The last count characters when count is less than the length; otherwise an empty text (unlike LeftText).
QString RightText(const QString& text, int count);
// count characters from start, clipped at the end; empty when start lies behind the end or count < 1.
QString MidText(const QString& text, int start, int count);
// The characters from start to the end.
QString TextFrom(const QString& text, int start);
// The characters after the last occurrence of any character of delimiters; the whole text when none occurs.
QString TextAfterLastDelimiter(const QString& text, const QString& delimiters);
// The text without leading and trailing characters of code 32 or below.
QString TrimText(const QString& text);
// The first character upper-cased when it is one of a to z; other letters stay as they are.
QString CapitalizeFirst(const QString& text);
// Every character mapped through UpperChar (the program's own case table).
QString UpperText(const QString& text);
// quote + text with every quote doubled + quote (SQL literals, report variables).
QString QuotedText(const QString& text, QChar quote);
// Replaces every occurrence of oldChar in place.
void ReplaceChar(QString& text, QChar oldChar, QChar newChar);
// The decimal text of value with "0" put in front up to width characters; a minus sign stays after the
// zeros ("0-5" for -5 and width 3).
QString ZeroPad(long long value, int width);
// Number of characters before the first zero of a zero-terminated wide buffer (0 for a null pointer).
int WideStrLength(const char16_t* buffer);

// True when pattern occurs in text at or after start; False for start 0 or an empty pattern or text.
bool TextContains(const QString& pattern, const QString& text, int start);
// Occurrences of c from start to the end; 0 when start is below 1 or lies behind the end.
int CountChar(const QString& text, QChar c, int start);
// Occurrences of sub in text. Hits may overlap, except one that starts at the very last possible position
// right after a hit one position earlier ("aaaa" holds "aa" twice).
int CountText(const QString& text, const QString& sub);
// Position of the n-th delimiter; with fewer than n, the position of the last one found (0 when none).
int NthDelimiterPos(const QString& text, QChar delimiter, int n);
// The n-th field of text. Every field must be followed by the delimiter: a last field without one, or a
// field beyond the last delimiter, is empty ("a;b" gives "" for n = 2).
QString NthToken(const QString& text, QChar delimiter, int n);

// MD5 of the text's UTF-8 bytes as 32 hexadecimal digits, upper-case when upperCase is set.
QString Md5Hex(const QString& text, bool upperCase);
// Replaces TCVN3 (ABC) characters, read as Latin-1, by the Unicode Vietnamese letters.
QString Tcvn3ToUnicode(const QString& text);
