/*
 * Fills small Word templates with header values and detail lines and compares the text that comes
 * out. The helpers p, tc, tr and tbl build the body XML, Fixture::fill packs it into a document,
 * runs the fill and reads the result back as one string per paragraph or table row. Sections 301,
 * 302 and 303 draw on the same table of lines through lists of row indexes, 303 having an empty
 * one, so repeated, single and vanishing sections come from the same data.
 */
#include "docxtemplate.h"
#include "docxtesting.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text goes into the XML as it is, so a caller must escape it first, as in R&amp;D. The
// preserve attribute keeps blanks at either end, which the expected "R&D " relies on.
QString p(const QString& text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}
QString tc(const QString& text) {
    return "<w:tc>" + p(text) + "</w:tc>";
}
QString tr(const QStringList& cells) {
    QString row = "<w:tr>";
    for (const QString& c : cells)
        row += tc(c);
    return row + "</w:tr>";
}
QString tbl(const QStringList& rows) {
    return "<w:tbl>" + rows.join("") + "</w:tbl>";
}

// The data holds pointers to the two tables beside it, so a fixture has to stay where it was
// built.
struct Fixture {
    Fixture() {
        header.LoadRows({field("TEN_CQ1", ValueType::Text), field("NAM", ValueType::Int)},
                        {{Value("Sở Tài chính"), Value(2025)}});
        // The first line has zero in so_dau and the second has null, so both reasons for a blank
        // amount are covered. The ampersand in the second name must be escaped on its way into the
        // document.
        lines.LoadRows(
            {field("ma_ct", ValueType::Text), field("ten_hieu", ValueType::Text),
             field("so_cuoi", ValueType::Decimal), field("so_dau", ValueType::Decimal)},
            {{Value("301010"), Value("Tiền mặt"), Value(Decimal::parse("1234567")),
              Value(Decimal::parse("0"))},
             {Value("301020"), Value("Tiền gửi & ký quỹ"), Value(Decimal::parse("-1234567")), Value()},
             {Value("302010"), Value("Tiền gửi có kỳ hạn"), Value(Decimal::parse("5")),
              Value(Decimal::parse("7"))}});
        data.header = &header;
        data.sections["301"] = {&lines, {0, 1}};
        data.sections["302"] = {&lines, {2}};
        data.sections["303"] = {&lines, {}};
    }

    QStringList fill(const QString& body) {
        const QString in = dir.filePath("in.docx");
        const QString out = dir.filePath("out.docx");
        makeDocx(in, body);
        DocxTemplate::Fill(in, out, data);
        return docxLines(out);
    }

    QTemporaryDir dir;
    TWzKbmMemTable header;
    TWzKbmMemTable lines;
    DocxTemplate::Data data;
};

// With n0 or n2 an amount gets grouped thousands and a fixed number of decimals, negatives go in
// parentheses, and zero or null gives an empty text. Without a format a number is not grouped, so
// the year stays 2025. Markup characters come back unescaped, since the result is plain text.
TEST(DocxTemplate, FormatsAmountsDatesAndTexts) {
    Date d;
    d.year = 2025;
    d.month = 12;
    d.day = 31;
    const struct {
        Value value;
        const char* format;
        const char* expected;
    } cases[] = {
        {Value(Decimal::parse("1234567")), "n0", "1.234.567"},
        {Value(Decimal::parse("-1234567")), "n0", "(1.234.567)"},
        {Value(Decimal::parse("0.00")), "n0", ""},
        {Value(), "n0", ""},
        {Value(Decimal::parse("1234.5")), "n2", "1.234,50"},
        {Value(Decimal::parse("-0.4")), "n2", "(0,40)"},
        {Value(Decimal::parse("1234.5")), "", "1.234,5"},
        {Value(1234567), "n0", "1.234.567"},
        {Value(2025), "", "2025"},
        {Value(d), "", "31/12/2025"},
        {Value("A & B <C>"), "", "A & B <C>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocxTemplate::FormatValue(c.value, c.format), QString::fromUtf8(c.expected)) << c.expected;
}

// Markers in paragraphs of their own enclose a whole block. The heading and the untagged table row
// appear once, the tagged row once per line, and section 303 leaves neither heading nor table. A
// line field outside any section prints as empty.
TEST(DocxTemplate, ABlockSectionRepeatsItsDetailRowsAndDisappearsWithoutLines) {
    Fixture f;
    const QStringList lines =
        f.fill(p("{{mThamSo.TEN_CQ1}} - Năm {{mThamSo.NAM}}") + p("{{#sec:301}}") + p("1. Tiền") +
               tbl({tr({"Chỉ tiêu", "Số cuối năm", "Số đầu năm"}),
                    tr({"{{ten_hieu}}", "{{so_cuoi|n0}}", "{{so_dau|n0}}"})}) +
               p("{{/sec}}") + p("{{#sec:303}}") + p("3. Phải thu khách hàng") +
               tbl({tr({"Chỉ tiêu"}), tr({"{{ten_hieu}}"})}) + p("{{/sec}}") + p("{{#sec:302}}") +
               p("2. Đầu tư") + tbl({tr({"{{ten_hieu}}", "{{so_cuoi|n0}}", "{{so_dau|n0}}"})}) +
               p("{{/sec}}") + p("R&amp;D {{ten_hieu}}"));
    const QStringList expected = {"Sở Tài chính - Năm 2025",
                                  "1. Tiền",
                                  "Chỉ tiêu | Số cuối năm | Số đầu năm",
                                  "Tiền mặt | 1.234.567 | ",
                                  "Tiền gửi & ký quỹ | (1.234.567) | ",
                                  "2. Đầu tư",
                                  "Tiền gửi có kỳ hạn | 5 | 7",
                                  "R&D "};
    EXPECT_EQ(lines, expected);
}

// When both markers lie within one table row or one paragraph, that row or paragraph is the unit
// repeated. Without lines it is removed altogether, not left blank.
TEST(DocxTemplate, RowAndParagraphSectionsRepeatThemselves) {
    Fixture f;
    const QStringList lines = f.fill(
        tbl({tr({"Chỉ tiêu", "Số cuối năm"}), tr({"{{#sec:301}}{{ten_hieu}}", "{{so_cuoi|n0}}{{/sec}}"}),
             tr({"{{#sec:303}}{{ten_hieu}}{{/sec}}", ""}), tr({"Cộng", ""})}) +
        p("{{#sec:302}}- {{ten_hieu}}: {{so_dau|n0}}{{/sec}}") + p("{{#sec:303}}- {{ten_hieu}}{{/sec}}") +
        p("Hết"));
    const QStringList expected = {"Chỉ tiêu | Số cuối năm",          "Tiền mặt | 1.234.567",
                                  "Tiền gửi & ký quỹ | (1.234.567)", "Cộng | ",
                                  "- Tiền gửi có kỳ hạn: 7",         "Hết"};
    EXPECT_EQ(lines, expected);
}

// A tag may be cut anywhere, even between its two opening or closing braces, and a proofErr
// element may stand between the runs. Here {{so_cuoi|n0}} is spread over four runs.
TEST(DocxTemplate, TagsSplitAcrossRunsAreJoinedAndKeepTheRunsAround) {
    Fixture f;
    const QString split =
        "<w:p><w:r><w:t>{{#se</w:t></w:r><w:r><w:t>c:302}}</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Mục: </w:t></w:r>"
        "<w:r><w:t>{{ten_</w:t></w:r><w:proofErr "
        "w:type=\"spellStart\"/><w:r><w:rPr><w:i/></w:rPr><w:t>hieu}} = {</w:t></w:r>"
        "<w:r><w:t>{so_cuoi|</w:t></w:r><w:r><w:t>n0}</w:t></w:r><w:r><w:t>} đồng</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>{{/s</w:t></w:r><w:r><w:t>ec}}</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>{{mThamSo.</w:t></w:r><w:r><w:t>TEN_CQ1}}</w:t></w:r></w:p>";
    const QStringList lines = f.fill(split);
    EXPECT_EQ(lines, (QStringList{"Mục: Tiền gửi có kỳ hạn = 5 đồng", "Sở Tài chính"}));
    // The bold label stays a run of its own.
    const QString xml = QString::fromUtf8(zipEntry(f.dir.filePath("out.docx"), "word/document.xml"));
    EXPECT_TRUE(xml.contains("<w:b/></w:rPr><w:t xml:space=\"preserve\">Mục: </w:t>")) << xml.toStdString();
}

TEST(DocxTemplate, AMissingOrBrokenTemplateRaisesAndWritesNothing) {
    Fixture f;
    const QString out = f.dir.filePath("out.docx");
    EXPECT_THROW(DocxTemplate::Fill(f.dir.filePath("none.docx"), out, f.data), std::runtime_error);
    QFile text(f.dir.filePath("text.docx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    text.close();
    EXPECT_THROW(DocxTemplate::Fill(text.fileName(), out, f.data), std::runtime_error);
    EXPECT_FALSE(QFile::exists(out));
    try {
        // The template itself is a valid package, so this failure comes from the unclosed section.
        // fill() writes to the same out.docx, which is why the last check covers this case too.
        f.fill(p("{{#sec:301}}") + p("{{ten_hieu}}") + p("Ký tên"));
        ADD_FAILURE() << "a section without its end was filled";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Mẫu không đúng: phần {{#sec:301}} không có {{/sec}}");
    }
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
