/*
 * Checks how amounts are spelled in Vietnamese, in groups of three digits. AmountInWords adds the
 * currency and the closing "./.", while NumberInWords gives the bare number. A table fixes the
 * wording and the limits, and a sweep over the powers of ten looks for stray blanks and commas
 * where groups join.
 */
#include "qtprinters.h"
#include "wznumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct AmountCase {
    long long amount;
    // Asks for "chẵn" behind the currency. It appears only for positive amounts ending in three
    // zeros: 1000 gets it, but 1500, 0 and -1000 do not.
    bool even;
    // Starts with a capital letter, except that a negative amount starts with a small "âm".
    QString words;
};

TEST(AmountInWords, SpellsAmounts) {
    // Digits change their word with their place: 1 is "một" alone but "mốt" in 21, and 5 is "năm"
    // alone but "lăm" in 15 and 25. "linh" stands for a zero in the tens, as in 101. A group
    // behind a higher one also names its empty hundreds, so 1005 reads "một nghìn" and then "không
    // trăm linh năm".
    const std::vector<AmountCase> cases = {
        {0, false, "Không đồng./."},
        {0, true, "Không đồng./."},
        {5, false, "Năm đồng./."},
        {10, false, "Mười đồng./."},
        {15, false, "Mười lăm đồng./."},
        {20, false, "Hai mươi đồng./."},
        {21, false, "Hai mươi mốt đồng./."},
        {25, false, "Hai mươi lăm đồng./."},
        {34, false, "Ba mươi bốn đồng./."},
        {101, false, "Một trăm linh một đồng./."},
        {115, false, "Một trăm mười lăm đồng./."},
        {999, true, "Chín trăm chín mươi chín đồng./."},
        {1000, true, "Một nghìn đồng chẵn./."},
        {1000, false, "Một nghìn đồng./."},
        {1005, false, "Một nghìn không trăm linh năm đồng./."},
        {1500, true, "Một nghìn năm trăm đồng./."},
        {21000, true, "Hai mươi mốt nghìn đồng chẵn./."},
        {105000, true, "Một trăm linh năm nghìn đồng chẵn./."},
        {1000000, false, "Một triệu đồng./."},
        {1000001, false, "Một triệu không trăm linh một đồng./."},
        {1020000, false, "Một triệu không trăm hai mươi nghìn đồng./."},
        {123456789012, false,
         "Một trăm hai mươi ba tỷ bốn trăm năm mươi sáu triệu bảy trăm tám mươi chín nghìn không trăm mười "
         "hai đồng./."},
        {-5, false, "âm năm đồng./."},
        {-1000, true, "âm một nghìn đồng./."},
        {-123456789012, false,
         "âm một trăm hai mươi ba tỷ bốn trăm năm mươi sáu triệu bảy trăm tám mươi chín nghìn không trăm "
         "mười "
         "hai đồng./."},
        // From 13 digits on, the count of "tỷ" carries thousands and millions.
        {1000000000000, true, "Một nghìn tỷ đồng chẵn./."},
        {1000000000005, false, "Một nghìn tỷ, không trăm linh năm đồng./."},
        {1000050000000, false, "Một nghìn tỷ, không trăm năm mươi triệu đồng./."},
        {5005000000000, false, "Năm nghìn không trăm linh năm tỷ đồng./."},
        {1234567890123, false,
         "Một nghìn hai trăm ba mươi bốn tỷ năm trăm sáu mươi bảy triệu tám trăm chín mươi nghìn một trăm "
         "hai "
         "mươi ba đồng./."},
        {1000005000000000, false, "Một triệu không trăm linh năm tỷ đồng./."},
        {999999999999999999, false,
         "Chín trăm chín mươi chín triệu chín trăm chín mươi chín nghìn chín trăm chín mươi chín tỷ chín "
         "trăm "
         "chín mươi chín triệu chín trăm chín mươi chín nghìn chín trăm chín mươi chín đồng./."},
        {1000000000000000000, false, "Số quá lớn"},
        {-1000000000000000000, false, "Số quá lớn"},
        {LLONG_MAX, true, "Số quá lớn"},
        {LLONG_MIN, true, "Số quá lớn"},
    };
    // Up to 18 digits are spelled, and from 10^18 on, in either direction, a fixed text is
    // returned. LLONG_MIN belongs in the table because its positive counterpart does not fit a
    // long long.
    for (const AmountCase& c : cases)
        EXPECT_EQ(AmountInWords(c.even, c.amount), c.words) << c.amount;
}

TEST(AmountInWords, EachAmountIsReadOnItsOwn) {
    // The long amount goes first, so that anything it left behind for the next call would show up
    // in the short one.
    ASSERT_EQ(AmountInWords(false, 1234567890123).left(9), "Một nghìn");
    EXPECT_EQ(AmountInWords(false, 5), "Năm đồng./.");
}

TEST(AmountInWords, NoStrayBlanksOrCommasAtAnyMagnitude) {
    // The largest amount is 9.1 * 10^17, still below the limit of 10^18, and the last step of base
    // fits a long long.
    for (long long base = 1; base <= 100000000000000000LL; base *= 10) {
        // The shapes put zeros and digits in different groups: for base 100 they are 100, 705, 910
        // and 1300.
        for (const long long amount : {base, base * 7 + 5, base * 9 + base / 10, base * 3 + 1000}) {
            const QString words = AmountInWords(true, amount);
            EXPECT_FALSE(words.contains("  ")) << words.toStdString();
            // The comma in 1000000000005 separates the billions from the rest; with no rest, as in
            // 1000000000000, it has to be absent.
            EXPECT_FALSE(words.contains(", đồng")) << words.toStdString();
            EXPECT_FALSE(words.contains(" ,")) << words.toStdString();
            EXPECT_TRUE(words.endsWith("đồng./.") || words.endsWith("đồng chẵn./.")) << words.toStdString();
        }
    }
}

TEST(NumberInWords, ReadsANumberOnItsOwn) {
    // Compared untrimmed: zero comes without surrounding blanks, whereas the other results are
    // trimmed before comparing.
    EXPECT_EQ(NumberInWords(0), "không");
    EXPECT_EQ(NumberInWords(115).trimmed(), "một trăm mười lăm");
    EXPECT_EQ(NumberInWords(-2).trimmed(), "âm hai");
}

} // namespace
