/*
 * Supplies the program's basic text operations on QString: cutting, trimming, searching,
 * splitting, case and character-set mapping. Callers pass 1-based positions, and the routines turn
 * them into Qt's 0-based indexes at the point of use. Field splitting rests on NthDelimiterPos,
 * whose results NthToken feeds to MidText, while CountText hands single characters to CountChar.
 * The routines share no changing state; letter mappings come from the two included tables.
 */
#include "wztext.h"

#include "tcvn3table.h"
#include "uppercasetable.h"

#include <QCryptographicHash>

QString LeftText(const QString& text, int count) {
    if (count <= 0)
        return {};
    return count < text.size() ? text.left(count) : text;
}

QString RightText(const QString& text, int count) {
    if (count <= 0 || count >= text.size())
        return {};
    return text.right(count);
}

QString MidText(const QString& text, int start, int count) {
    start = qMax(start, 1);
    if (start > text.size() || count < 1)
        return {};
    // A count that runs past the end is clipped by mid, so only the start needs checking above.
    return text.mid(start - 1, count);
}

QString TextFrom(const QString& text, int start) {
    start = qMax(start, 1);
    return start > text.size() ? QString() : text.mid(start - 1);
}

QString TextAfterLastDelimiter(const QString& text, const QString& delimiters) {
    // Scanning from the end finds the last delimiter first. A text that ends in a delimiter gives
    // an empty result, not the whole text.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (delimiters.contains(text.at(i)))
            return text.mid(i + 1);
    }
    return text;
}

QString TrimText(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text.at(first).unicode() <= 32)
        ++first;
    while (last >= first && text.at(last).unicode() <= 32)
        --last;
    // For a text of blanks only, first has passed last by one and the length is 0: two blanks give
    // first = 2, last = 1 and an empty result.
    return text.mid(first, last - first + 1);
}

QString CapitalizeFirst(const QString& text) {
    if (text.isEmpty() || text.at(0) < u'a' || text.at(0) > u'z')
        return text;
    QString result = text;
    result[0] = QChar(result.at(0).unicode() - u'a' + u'A');
    return result;
}

QString UpperText(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        c = QChar(UpperChar(c.unicode()));
    return result;
}

QString QuotedText(const QString& text, QChar quote) {
    QString doubled = text;
    // Doubling must come before the outer quotes are added, or those would be doubled too. With '
    // as quote, it's becomes 'it''s'.
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

void ReplaceChar(QString& text, QChar oldChar, QChar newChar) {
    if (text.contains(oldChar))
        text.replace(oldChar, newChar);
}

QString ZeroPad(long long value, int width) {
    QString digits = QString::number(value);
    // The size includes a minus sign, so -5 counts as two characters. A number already wider than
    // width is returned whole, never cut.
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    return digits;
}

// A non-null buffer must contain a zero character, as nothing else ends the scan.
int WideStrLength(const char16_t* buffer) {
    int length = 0;
    if (buffer) {
        while (buffer[length] != 0)
            ++length;
    }
    return length;
}

bool TextContains(const QString& pattern, const QString& text, int start) {
    if (start < 1 || pattern.isEmpty() || text.isEmpty())
        return false;
    // A start behind the end needs no check of its own: indexOf then finds nothing and gives -1.
    return text.indexOf(pattern, start - 1) >= 0;
}

int CountChar(const QString& text, QChar c, int start) {
    if (start < 1 || start > text.size())
        return 0;
    int count = 0;
    for (qsizetype i = start - 1; i < text.size(); ++i) {
        if (text.at(i) == c)
            ++count;
    }
    return count;
}

int CountText(const QString& text, const QString& sub) {
    const qsizetype length = sub.size();
    const qsizetype size = text.size();
    if (length == 0 || size == 0 || size < length)
        return 0;
    // Single characters need their own path, because the early stop in the loop below would count
    // just one "a" in "aa": 1 + 1 already reaches the size 2.
    if (length == 1)
        return CountChar(text, sub.at(0), 1);
    int count = 0;
    // 1-based position of the current hit; the scan stops once a hit ends at the last character or later.
    qsizetype hit = text.indexOf(sub) + 1;
    while (hit > 0) {
        ++count;
        if (hit + length >= size)
            break;
        // The 1-based hit, used as a 0-based index, is the character after the hit's start, which
        // is what lets hits overlap. For "aa" in "aaaa": hit 1 (1 + 2 < 4), then hit 2 (2 + 2 =
        // 4), where the loop stops with count 2.
        hit = text.indexOf(sub, hit) + 1;
    }
    return count;
}

int NthDelimiterPos(const QString& text, QChar delimiter, int n) {
    int position = 0;
    for (int found = 0; found < n;) {
        const qsizetype next = text.indexOf(delimiter, position);
        if (next < 0)
            break;
        // This value serves twice: as the 1-based position of the delimiter just found and as the
        // 0-based index where the next search begins. In "a;b;c" it becomes 2, then 4. For n below
        // 1 the loop never runs and the result is 0.
        position = int(next) + 1;
        ++found;
    }
    return position;
}

QString NthToken(const QString& text, QChar delimiter, int n) {
    if (n < 1)
        return {};
    if (n == 1) {
        const qsizetype end = text.indexOf(delimiter);
        return end < 0 ? QString() : text.left(end);
    }
    // The field lies between delimiters n - 1 and n. For "a;b;c" and n = 2 they are at 2 and 4, so
    // MidText takes 1 character from 3, "b". For n = 3 both calls give 4, the count is -1 and
    // MidText returns an empty text.
    const int after = NthDelimiterPos(text, delimiter, n - 1);
    const int end = NthDelimiterPos(text, delimiter, n);
    return MidText(text, after + 1, end - after - 1);
}

QString Md5Hex(const QString& text, bool upperCase) {
    const QString hex =
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    return upperCase ? hex.toUpper() : hex;
}

QString Tcvn3ToUnicode(const QString& text) {
    // No produced letter is the source of a later pair, so one pass with the first matching pair gives
    // what applying the pairs one after another gives.
    QString result = text;
    // Each character is replaced by exactly one other, so the length stays the same; characters
    // without a pair are kept.
    for (QChar& c : result) {
        for (const Tcvn3Pair& pair : kTcvn3Pairs) {
            if (c.unicode() == pair.from) {
                c = QChar(pair.to);
                break;
            }
        }
    }
    return result;
}
