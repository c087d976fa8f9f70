/*
 * Checks the rules behind the catalogue forms on in-memory data, without opening a form. Record
 * checks build a one-row table, pass it with a catalogue's descriptor to validateRecord, and
 * compare the first fault's message and field. The other tests cover the descriptors' own
 * consistency, the text that lists a group's funding source codes, and the rule that mapping rows
 * need a standard code. Most are tables of cases whose name is printed on failure, so a new rule
 * usually means a new row.
 */
#include "cataloguedescriptor.h"
#include "cataloguerecordcheck.h"
#include "fundingsourcegroups.h"
#include "mapcoderules.h"
#include "sampletables.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One current row holding the given texts (missing fields null) over the fields the descriptor checks.
std::unique_ptr<TWzKbmMemTable> oneRow(const std::vector<std::string>& fields,
                                       const std::map<std::string, Value>& values) {
    std::vector<FieldDef> defs;
    TWzKbmMemTable::RowValues row;
    // Definitions and values are appended in the same pass, so the row's values stand in the same
    // order as its fields. TRONG_BANG is the one integer field, compared as a number; the rest are
    // text.
    for (const auto& name : fields) {
        defs.push_back(makeField(name, name == "TRONG_BANG" ? ValueType::Int : ValueType::Text));
        auto it = values.find(name);
        row.push_back(it == values.end() ? Value() : it->second);
    }
    auto table = std::make_unique<TWzKbmMemTable>();
    table->LoadRows(std::move(defs), {row});
    return table;
}

} // namespace

TEST(CatalogueRecordCheck, RequiredFieldsInOrderThenTheAccountLetters) {
    const std::vector<std::string> unitFields = {"MA_HIEU", "TEN_HIEU", "TEN_RG"};
    const std::vector<std::string> accountFields = {"MA_HIEU", "TEN_HIEU", "LOAI_TK", "TK_DU_NCL",
                                                    "TRONG_BANG"};
    const QString balance =
        "Dạng số dư phải là N-Dư nợ;C-Dư có,L-Lưỡng tính, T-Triệt tiêu hoặc K-Không có số dư";
    const QString kind = "Loại tài khoản phải là T-Tổng hợp;C-Chi tiết";
    const QString inBalance = "Tài khoản trong bảng: 1-Trong bảng;2-Ngoài bảng";
    const std::map<std::string, Value> goodAccount = {{"MA_HIEU", "111"},
                                                      {"TEN_HIEU", "Tiền mặt"},
                                                      {"LOAI_TK", "T"},
                                                      {"TK_DU_NCL", "N"},
                                                      {"TRONG_BANG", 1}};
    // Gives a copy of the valid account with one field replaced, so a case differs from a passing
    // record in that field alone.
    auto account = [&](std::string field, Value v) {
        auto values = goodAccount;
        values[field] = std::move(v);
        return values;
    };
    struct Case {
        const char* name;
        // References, so the descriptors and the two field lists must outlive the table of cases.
        const CatalogueDescriptor& descriptor;
        const std::vector<std::string>& fields;
        std::map<std::string, Value> values;
        // Empty when the record passes, but also for the account letter rules, whose faults carry
        // a message and name no field.
        QString field;
        QString message;
    };
    // Required fields are tested for null and empty text only: two blanks pass as a short name,
    // while "" does not. They are taken in order, so a record with no code and an empty name is
    // faulted on the code. For accounts the letter rules follow, balance form before kind: with
    // TK_DU_NCL "Z" and LOAI_TK "Q" both wrong, only the balance message comes back.
    const std::vector<Case> cases = {
        {"unit complete",
         CatalogueDescriptor::Units(),
         unitFields,
         {{"MA_HIEU", "DV2"}, {"TEN_HIEU", "Trường A"}, {"TEN_RG", "TA"}},
         "",
         ""},
        {"short name of two blanks passes",
         CatalogueDescriptor::Units(),
         unitFields,
         {{"MA_HIEU", "DV2"}, {"TEN_HIEU", "Trường A"}, {"TEN_RG", "  "}},
         "",
         ""},
        {"empty short name",
         CatalogueDescriptor::Units(),
         unitFields,
         {{"MA_HIEU", "DV2"}, {"TEN_HIEU", "Trường A"}, {"TEN_RG", ""}},
         "TEN_RG",
         "Chưa vào tên rút gọn"},
        {"the code is checked first",
         CatalogueDescriptor::Units(),
         unitFields,
         {{"TEN_HIEU", ""}},
         "MA_HIEU",
         "Chưa vào mã đơn vị cấp dưới"},
        {"null name",
         CatalogueDescriptor::Units(),
         unitFields,
         {{"MA_HIEU", "DV2"}},
         "TEN_HIEU",
         "Chưa vào tên đơn vị cấp dưới"},
        {"block name",
         CatalogueDescriptor::Blocks(),
         unitFields,
         {{"MA_HIEU", "K1"}},
         "TEN_HIEU",
         "Chưa vào tên khối đơn vị"},
        {"activity short name",
         CatalogueDescriptor::Activities(),
         unitFields,
         {{"MA_HIEU", "H1"}, {"TEN_HIEU", "Giáo dục"}},
         "TEN_RG",
         "Chưa vào tên rút gọn"},
        {"funding source detail flag is free",
         CatalogueDescriptor::FundingSources(),
         unitFields,
         {{"MA_HIEU", "12"}, {"TEN_HIEU", "Nguồn khác"}},
         "",
         ""},
        {"item code",
         CatalogueDescriptor::ExpenseItems(),
         unitFields,
         {},
         "MA_HIEU",
         "Chưa vào mục, tiểu mục"},
        {"account complete", CatalogueDescriptor::Accounts(), accountFields, goodAccount, "", ""},
        {"account name before letters", CatalogueDescriptor::Accounts(), accountFields,
         account("TEN_HIEU", Value()), "TEN_HIEU", "Chưa vào tên tài khoản"},
        {"account number", CatalogueDescriptor::Accounts(), accountFields, account("MA_HIEU", ""), "MA_HIEU",
         "Chưa vào số hiệu tài khoản"},
        {"empty balance form", CatalogueDescriptor::Accounts(), accountFields, account("TK_DU_NCL", ""), "",
         balance},
        {"balance form K", CatalogueDescriptor::Accounts(), accountFields, account("TK_DU_NCL", "K"), "", ""},
        {"unknown balance form", CatalogueDescriptor::Accounts(), accountFields, account("TK_DU_NCL", "X"),
         "", balance},
        {"balance before kind", CatalogueDescriptor::Accounts(), accountFields,
         [&] {
             // Two fields are spoiled at once, which account() alone cannot do, to show which rule
             // speaks first.
             auto v = account("TK_DU_NCL", "Z");
             v["LOAI_TK"] = "Q";
             return v;
         }(),
         "", balance},
        {"kind", CatalogueDescriptor::Accounts(), accountFields, account("LOAI_TK", Value()), "", kind},
        {"detail kind", CatalogueDescriptor::Accounts(), accountFields, account("LOAI_TK", "C"), "", ""},
        {"off balance sheet", CatalogueDescriptor::Accounts(), accountFields, account("TRONG_BANG", 2), "",
         ""},
        {"in balance 3", CatalogueDescriptor::Accounts(), accountFields, account("TRONG_BANG", 3), "",
         inBalance},
        {"in balance null", CatalogueDescriptor::Accounts(), accountFields, account("TRONG_BANG", Value()),
         "", inBalance},
    };
    for (const auto& c : cases) {
        auto table = oneRow(c.fields, c.values);
        const auto fault = CatalogueRecordCheck::validateRecord(c.descriptor, *table);
        // An empty message stands for a record that must pass; there is then no fault to look
        // into, so the row ends here.
        if (c.message.isEmpty()) {
            EXPECT_FALSE(fault) << c.name << ": " << fault->message.toStdString();
            continue;
        }
        // Stops the test when there is no fault, since the next lines dereference it.
        ASSERT_TRUE(fault) << c.name;
        EXPECT_EQ(fault->message, c.message) << c.name;
        EXPECT_EQ(fault->field, c.field) << c.name;
    }
}

TEST(CatalogueDescriptor, EachFormHasItsQueryBoxesAndMessages) {
    for (const CatalogueDescriptor* d :
         {&CatalogueDescriptor::Units(), &CatalogueDescriptor::Activities(),
          &CatalogueDescriptor::FundingSources(), &CatalogueDescriptor::CapitalSources(),
          &CatalogueDescriptor::Classifications(), &CatalogueDescriptor::Blocks(),
          &CatalogueDescriptor::Accounts(), &CatalogueDescriptor::ExpenseItems(),
          &CatalogueDescriptor::RevenueItems()}) {
        EXPECT_NE(d->query, nullptr) << d->objectName.toStdString();
        EXPECT_FALSE(d->caption.isEmpty()) << d->objectName.toStdString();
        ASSERT_GE(d->required.size(), 2u) << d->objectName.toStdString();
        for (const auto& r : d->required) {
            EXPECT_TRUE(r.message.startsWith("Chưa vào ")) << r.message.toStdString();
            // Each required field needs a box on the form, or the user would be told to fill in
            // something the form does not offer. A box may have no field, hence the null test
            // before the comparison.
            bool boxed = false;
            for (const auto& b : d->boxes)
                boxed = boxed || (b.field && QString(b.field) == r.field);
            EXPECT_TRUE(boxed) << d->objectName.toStdString() << " " << r.field;
        }
    }
}

TEST(FundingSourceGroups, TokensAndMembership) {
    // The code is trimmed, then enclosed in "+" and ";". These marks let a search match whole
    // codes: "1" is not found in "+12;", nor "12" in "+112;".
    EXPECT_EQ(FundingSourceGroups::Token(" 12 "), "+12;");
    EXPECT_TRUE(FundingSourceGroups::Holds("+12;+13;", "13"));
    EXPECT_FALSE(FundingSourceGroups::Holds("+12;+13;", "1"));
    EXPECT_FALSE(FundingSourceGroups::Holds("+112;", "12"));
    EXPECT_FALSE(FundingSourceGroups::Holds("", "12"));
    const std::array<QString, 6> texts = {"+1;", "+2;", "", "+4;", "+5;", "+6;"};
    // The second argument is a group number counted from 1, so 1 leaves out the first text and 4
    // the fourth. The empty third group adds nothing.
    EXPECT_EQ(FundingSourceGroups::OtherGroupsText(texts, 1), "+2;+4;+5;+6;");
    EXPECT_EQ(FundingSourceGroups::OtherGroupsText(texts, 4), "+1;+2;+5;+6;");
}

TEST(FundingSourceGroups, RebuildKeepsTickedDetailRowsInListOrder) {
    struct Case {
        const char* name;
        // The two flags of a pick are, in order, whether it is a detail row and whether it is
        // ticked. A code enters the text only with both set, so the ticked heading "10" is left
        // out while "11" gives "+11;".
        std::vector<FundingSourceGroups::Pick> list;
        QString text;
    };
    const std::vector<Case> cases = {
        {"nothing ticked empties the group", {{"12", true, false}, {"13", true, false}}, ""},
        {"list order", {{"12", true, true}, {"13", true, false}, {"14", true, true}}, "+12;+14;"},
        {"a heading row never enters", {{"10", false, true}, {"11", true, true}}, "+11;"},
        {"codes are trimmed", {{" 7 ", true, true}}, "+7;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FundingSourceGroups::Rebuild(c.list), c.text) << c.name;
}

TEST(FundingSourceGroups, TheFormRowsNameEachGroupOnce) {
    const auto& rows = FundingSourceGroups::Rows();
    std::vector<int> groups;
    for (const auto& r : rows)
        groups.push_back(r.group);
    // The form's order is not the numeric one, so a row's index is not its group number: rows[3]
    // below belongs to group 5 and rows[5] to group 4.
    EXPECT_EQ(groups, (std::vector<int>{1, 2, 3, 5, 6, 4}));
    EXPECT_STREQ(rows[3].pickerCaption, "Chọn nguồn phí lệ phí phải ghi thu, ghi chi");
    EXPECT_STREQ(rows[5].button, "Button6");
}

TEST(MapCodeRules, EveryRowNeedsAStandardCode) {
    struct Case {
        const char* name;
        std::vector<Value> codes;
        bool complete;
    };
    // No rows counts as complete. A code of only blanks, tabs or control characters counts as
    // missing, just like null or empty text.
    const std::vector<Case> cases = {
        {"all coded", {"A1", "B2"}, true},
        {"no rows", {}, true},
        {"a null", {"A1", Value()}, false},
        {"blanks and control characters", {std::string(" \t\x01"), "B2"}, false},
        {"empty", {"", "B2"}, false},
    };
    for (const auto& c : cases) {
        std::vector<TWzKbmMemTable::RowValues> rows;
        // The first column is always filled, so the outcome depends on MA_CHUAN alone.
        for (const auto& code : c.codes)
            rows.push_back({"X", code});
        TWzKbmMemTable table;
        table.LoadRows({makeField("MA_HIEU_DV", ValueType::Text), makeField("MA_CHUAN", ValueType::Text)},
                       rows);
        // Starting on the last row shows that the check looks at the whole table: a scan from the
        // current row would miss the blank code in row 1 of two. An empty table has no row to go
        // to.
        if (!c.codes.empty())
            table.Last();
        EXPECT_EQ(MapCodeRules::AllRowsCoded(table), c.complete) << c.name;
        // The cursor must not be left where it started: with two rows it goes from row 2 to row 1
        // at most.
        EXPECT_LE(table.RecNo(), 1) << c.name;
    }
    // Letters in a typed code are raised to capitals; digits stay as they are.
    EXPECT_EQ(MapCodeRules::TypedCode("6000a"), "6000A");
}
