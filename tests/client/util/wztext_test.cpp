/*
 * Pins down the text helpers, above all at the edges of their ranges. Positions count from 1,
 * which leaves 0 free to mean "not found", and arguments out of range give a fixed result instead
 * of an error. The tables hold results already computed, and one loop compares them. Further tests
 * cover replacing in place, zero-terminated buffers, MD5 digests and the conversion from TCVN3
 * with its table of pairs.
 */
#include "qtprinters.h"
#include "tcvn3table.h"
#include "wztext.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct PieceCase {
    // Printed on failure, since the cases share one comparison and could not be told apart
    // otherwise.
    const char* name;
    QString actual;
    QString expected;
};

// The helpers treat too large a count differently: LeftText("ABC", 5) gives the whole text, but
// RightText gives nothing as soon as the count reaches the length. MidText clips at the end and
// takes start 0 like start 1.
TEST(WzText, PiecesUseOneBasedPositionsAndTheirOwnLimits) {
    // NthToken counts only tokens closed by a delimiter, so "a;b" has no second one, while "a;;c;"
    // has an empty second and "c" as its third. ZeroPad fills up to the width in front of the
    // sign: "-5" has two characters, so width 3 gives "0-5". CapitalizeFirst leaves an accented
    // first letter alone, and UpperText replaces letters one for one, so "ß" does not grow into
    // two.
    const std::vector<PieceCase> cases = {
        {"LeftText whole", LeftText("ABC", 3), "ABC"},
        {"LeftText part", LeftText("ABC", 2), "AB"},
        {"LeftText beyond", LeftText("ABC", 5), "ABC"},
        {"LeftText zero", LeftText("ABC", 0), ""},
        {"LeftText negative", LeftText("ABC", -1), ""},
        {"RightText part", RightText("ABC", 2), "BC"},
        {"RightText count = length", RightText("ABC", 3), ""},
        {"RightText beyond", RightText("ABC", 4), ""},
        {"RightText zero", RightText("ABC", 0), ""},
        {"MidText inside", MidText("abcdef", 2, 3), "bcd"},
        {"MidText clipped", MidText("abcdef", 5, 10), "ef"},
        {"MidText behind end", MidText("abc", 4, 1), ""},
        {"MidText count 0", MidText("abc", 1, 0), ""},
        {"MidText start 0", MidText("abc", 0, 2), "ab"},
        {"TextFrom", TextFrom("abcdef", 3), "cdef"},
        {"TextFrom behind end", TextFrom("abc", 4), ""},
        {"after last delimiter", TextAfterLastDelimiter("XML/2024\\b.pdf", "/\\"), "b.pdf"},
        {"no delimiter", TextAfterLastDelimiter("abc", "/"), "abc"},
        {"TrimText controls", TrimText(QString(" \t a b \r\n") + QChar(1)), "a b"},
        {"TrimText nothing left", TrimText(QString(QChar(1)) + " "), ""},
        {"CapitalizeFirst", CapitalizeFirst("abc"), "Abc"},
        {"CapitalizeFirst accented stays", CapitalizeFirst("âm năm"), "âm năm"},
        {"CapitalizeFirst digit", CapitalizeFirst("1a"), "1a"},
        {"CapitalizeFirst empty", CapitalizeFirst(""), ""},
        {"UpperText Vietnamese", UpperText("việt nam đồng ơ ư ỹ"), "VIỆT NAM ĐỒNG Ơ Ư Ỹ"},
        {"UpperText sharp s has no simple upper case", UpperText("ß"), "ß"},
        {"QuotedText", QuotedText("O'Brien", u'\''), "'O''Brien'"},
        {"QuotedText empty", QuotedText("", u'"'), "\"\""},
        {"ZeroPad", ZeroPad(7, 3), "007"},
        {"ZeroPad negative", ZeroPad(-5, 3), "0-5"},
        {"ZeroPad wider", ZeroPad(1234, 3), "1234"},
        {"NthToken second", NthToken("a;b;", u';', 2), "b"},
        {"NthToken last without delimiter", NthToken("a;b", u';', 2), ""},
        {"NthToken single without delimiter", NthToken("a", u';', 1), ""},
        {"NthToken first", NthToken("a;b;", u';', 1), "a"},
        {"NthToken beyond", NthToken("a;b;", u';', 3), ""},
        {"NthToken empty field", NthToken("a;;c;", u';', 2), ""},
        {"NthToken after empty field", NthToken("a;;c;", u';', 3), "c"},
        {"NthToken n = 0", NthToken("a;b;", u';', 0), ""},
    };
    for (const PieceCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(WzText, ReplaceCharChangesInPlace) {
    QString text = "1.234.567";
    ReplaceChar(text, u'.', u',');
    EXPECT_EQ(text, "1,234,567");
    // A character that does not occur leaves the text as it was.
    ReplaceChar(text, u'x', u'y');
    EXPECT_EQ(text, "1,234,567");
}

TEST(WzText, WideStrLengthStopsAtTheFirstZero) {
    // The array has 8 elements, with a zero behind "abc" and the usual one at the end; counting
    // has to stop at the first.
    const char16_t buffer[] = u"abc\0def";
    EXPECT_EQ(WideStrLength(buffer), 3);
    EXPECT_EQ(WideStrLength(u""), 0);
    // A null pointer counts as an empty text.
    EXPECT_EQ(WideStrLength(nullptr), 0);
}

struct CountCase {
    const char* name;
    // Also takes the yes or no of TextContains, as 1 or 0.
    int actual;
    int expected;
};

TEST(WzText, SearchingAndCounting) {
    // CountText lets hits overlap but leaves out the last overlapping one: "aaa" gives 1 and
    // "aaaaa" gives 3, where counting every start would give 2 and 4. NthDelimiterPos falls back
    // to the last delimiter when there are fewer than asked for, so a result above 0 does not
    // prove that the n-th exists. A start position of 0 finds nothing.
    const std::vector<CountCase> cases = {
        {"contains from 1", TextContains("b", "abc", 1), true},
        {"contains before start", TextContains("a", "abc", 2), false},
        {"contains at last position", TextContains("c", "abc", 3), true},
        {"contains start 0", TextContains("a", "abc", 0), false},
        {"contains empty pattern", TextContains("", "abc", 1), false},
        {"contains empty text", TextContains("a", "", 1), false},
        {"CountChar", CountChar("a;b;c", u';', 1), 2},
        {"CountChar from 3", CountChar("a;b;c", u';', 3), 1},
        {"CountChar start 0", CountChar("a;b;c", u';', 0), 0},
        {"CountChar behind end", CountChar("a;b;c", u';', 6), 0},
        {"CountText abab", CountText("abab", "ab"), 2},
        {"CountText aaaa overlapping", CountText("aaaa", "aa"), 2},
        {"CountText aaa skips the last overlap", CountText("aaa", "aa"), 1},
        {"CountText aaaaa", CountText("aaaaa", "aa"), 3},
        {"CountText one character", CountText("xaba", "a"), 2},
        {"CountText empty sub", CountText("abc", ""), 0},
        {"CountText longer sub", CountText("ab", "abc"), 0},
        {"NthDelimiterPos", NthDelimiterPos("a;b;c", u';', 2), 4},
        {"NthDelimiterPos fewer: last found", NthDelimiterPos("a;b;c", u';', 5), 4},
        {"NthDelimiterPos none", NthDelimiterPos("abc", u';', 1), 0},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(WzText, Md5HexOfUtf8Bytes) {
    EXPECT_EQ(Md5Hex("", false), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc", false), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
    // Letters outside ASCII make the digest depend on the encoding; hashing the UTF-16 units
    // instead would give another value.
    EXPECT_EQ(Md5Hex("mật khẩu", false), "8b7c6c38e83316a8c738441782229fc4");
}

TEST(WzText, Tcvn3ToUnicodeConvertsVietnameseLetters) {
    // "Việt Nam đồng" and "Đồng" as TCVN3 bytes read as Latin-1.
    EXPECT_EQ(Tcvn3ToUnicode(QString::fromLatin1("Vi\xd6t Nam \xae\xe5ng")), "Việt Nam đồng");
    // Small and capital đ have separate codes, AE above and A7 here.
    EXPECT_EQ(Tcvn3ToUnicode(QString::fromLatin1("\xa7\xe5ng")), "Đồng");
    EXPECT_EQ(Tcvn3ToUnicode(QString::fromLatin1("\xa6\xa5\xa4\xa3\xa2\xa1")), "ƯƠÔÊÂĂ");
    // Text without any of the 73 source characters is left as it is.
    EXPECT_EQ(Tcvn3ToUnicode("Bao cao ABC-123 việt"), "Bao cao ABC-123 việt");
}

TEST(Tcvn3Table, NoProducedLetterIsConvertedAgain) {
    std::set<char16_t> sources;
    for (size_t i = 0; i < kTcvn3Pairs.size(); ++i) {
        sources.insert(kTcvn3Pairs[i].from);
        // Only later pairs matter: when the pairs are applied one after another, a letter produced
        // by one pair would be changed a second time by a later pair that starts from it. Earlier
        // pairs have already had their turn.
        for (size_t later = i + 1; later < kTcvn3Pairs.size(); ++later)
            EXPECT_NE(kTcvn3Pairs[i].to, kTcvn3Pairs[later].from)
                << "pair " << i + 1 << " feeds pair " << later + 1;
    }
    // Two pairs with the same source letter would leave the set smaller than the table.
    EXPECT_EQ(sources.size(), kTcvn3Pairs.size()) << "every pair converts a letter of its own";
}

} // namespace
