/*
 * Checks lower-casing of UTF-8 text for the Vietnamese letters.
 */
#include "textfold.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFold, LowersEveryVietnameseLetterAndLeavesTheRest) {
    struct Case {
        std::string text, folded;
    };
    // The sign × lies among the capitals in Unicode, 32 below ÷, so a plain offset would turn it
    // into ÷. Incomplete sequences pass through byte for byte.
    const std::vector<Case> cases = {
        {"ĂÂÊÔƠƯĐ ÀẢÃÁẠ ẰẲẴẮẶ ẦẨẪẤẬ ÈẺẼÉẸ ỀỂỄẾỆ ÌỈĨÍỊ ÒỎÕÓỌ ỒỔỖỐỘ ỜỞỠỚỢ ÙỦŨÚỤ ỪỬỮỨỰ ỲỶỸÝỴ",
         "ăâêôơưđ àảãáạ ằẳẵắặ ầẩẫấậ èẻẽéẹ ềểễếệ ìỉĩíị òỏõóọ ồổỗốộ ờởỡớợ ùủũúụ ừửữứự ỳỷỹýỵ"},
        {"Sở Tài Chính ĐỒNG THÁP", "sở tài chính đồng tháp"},
        {"already lower 123 ×÷", "already lower 123 ×÷"},
        {"\xC3 broken \xE1\xBB", "\xC3 broken \xE1\xBB"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldCase(c.text), c.folded) << c.text;
}

} // namespace
