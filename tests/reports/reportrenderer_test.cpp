/*
 * Checks report layouts and their renderer by output: XML layouts are parsed or loaded, rendered
 * over small in-memory tables, and read back from the PDF, the workbook or the placed items. The
 * first helpers give a layout with group and sum bands and a table whose totals can be worked out
 * by hand; a later one writes layouts and their parts into a temporary folder to test includes,
 * parameters and error texts. Tests that render or measure text call ensureQtApp first. One test
 * compares the shipped layouts with each other, and the last covers the folder for output files.
 */
#include "goldenfiles.h"
#include "outputfolder.h"
#include "producedfiles.h"
#include "qtapp.h"
#include "reportlayout.h"
#include "reportrenderer.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// The page is 210 mm wide less margins of 15 and 10, which leaves 185 mm, and the columns fill it
// exactly: 105 + 40 + 40. SO_CUOI sets zeroEmpty and SO_DAU does not. The same SUM expression
// stands in the group footer and in the summary, so its scope comes from the band it is in.
const QByteArray kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page size="A4" left="15" top="10" right="10" bottom="10"/>
  <styles>
    <style name="stlTIEUDE" size="14" bold="1" align="center"/>
    <style name="stlHEADER" size="10" bold="1" align="center" valign="center" frame="all"/>
    <style name="stlDETAILS" size="10" frame="lrb" frameStyle="dotted"/>
    <style name="stlSO" size="10" align="right" frame="lrb"/>
  </styles>
  <band kind="title" height="12">
    <item name="txtTITLE" x="0" y="0" w="185" h="7" style="stlTIEUDE" text="BẢNG CÂN ĐỐI"/>
    <item name="txtDONVI" x="0" y="7" w="185" h="5" text="Đơn vị: [VTEN_CQ2]"/>
  </band>
  <band kind="columnHeader" height="8">
    <item x="0" w="105" style="stlHEADER" text="Chỉ tiêu"/>
    <item x="105" w="40" style="stlHEADER" text="Số cuối năm"/>
    <item x="145" w="40" style="stlHEADER" text="Số đầu năm"/>
  </band>
  <band kind="groupHeader" dataset="P1" field="NHOM" height="6">
    <item x="0" w="185" style="stlDETAILS" text="Nhóm [P1.NHOM]"/>
  </band>
  <band kind="data" dataset="P1" height="6">
    <item x="0" w="105" style="stlDETAILS" stretch="1" text="[P1.TEN_HIEU]"/>
    <item x="105" w="40" style="stlSO" stretch="1" format="amount" zeroEmpty="1" text="[P1.SO_CUOI]"/>
    <item x="145" w="40" style="stlSO" stretch="1" format="amount" text="[P1.SO_DAU]"/>
  </band>
  <band kind="groupFooter" dataset="P1" field="NHOM" height="6">
    <item x="0" w="105" style="stlDETAILS" text="Cộng nhóm [P1.NHOM]"/>
    <item x="105" w="40" style="stlSO" format="amount" text="[SUM(P1.SO_CUOI)]"/>
  </band>
  <band kind="summary" height="6">
    <item x="0" w="105" text="Tổng cộng"/>
    <item x="105" w="40" style="stlSO" format="amount" text="[SUM(P1.SO_CUOI)]"/>
  </band>
  <band kind="pageFooter" height="6">
    <item x="150" w="35" text="Trang [PAGE]/[PAGES]"/>
  </band>
</report>
)";

std::unique_ptr<TWzKbmMemTable> lines(int count) {
    auto table = std::make_unique<TWzKbmMemTable>();
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(
            {std::string(i <= count / 2 ? "A" : "B"), "Chỉ tiêu số " + std::to_string(i),
             i == 3 ? Value(Decimal::fromInt64(0)) : Value(Decimal::parse(std::to_string(i * 1000) + ".4")),
             Value(Decimal::fromInt64(-i))});
    // Values are positional, so the fields must stay in the order in which the rows were pushed.
    table->LoadRows({field("NHOM", ValueType::Text), field("TEN_HIEU", ValueType::Text),
                     field("SO_CUOI", ValueType::Decimal), field("SO_DAU", ValueType::Decimal)},
                    std::move(rows));
    return table;
}

// The test layout over `count` lines, with `unitName` as VTEN_CQ2.
RenderedDocument renderLines(int count, const QString& unitName = QString()) {
    const ReportLayout layout = ReportLayout::Parse(kLayout, "b.xml");
    auto table = lines(count);
    ReportData data;
    // Registered as p1 while the layout asks for P1: data set names match whatever their case.
    data.dataSets["p1"] = table.get();
    data.variables["VTEN_CQ2"] = unitName;
    // The table is destroyed when this returns, so the document has to carry its own texts.
    return ReportRenderer::Render(layout, data);
}

TEST(ReportRenderer, PagesCarryHeadersGroupsSumsAndPageNumbers) {
    ensureQtApp();
    QTemporaryDir dir;
    // 80 rows of 6 mm need 480 mm, more than the 297 mm of an A4 sheet, so the document must break
    // across pages.
    const RenderedDocument document = renderLines(80, "Sở Tài chính 'Hà Nội'");
    ASSERT_GE(document.pages.size(), 2u);

    const QString pdf = dir.filePath("b01.pdf");
    ReportRenderer::WritePdf(document, pdf);
    EXPECT_EQ(pdfPages(pdf), static_cast<int>(document.pages.size()));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Đơn vị: Sở Tài chính 'Hà Nội'")) << "variables print as plain text";
    EXPECT_EQ(text.count("Số cuối năm"), static_cast<int>(document.pages.size()))
        << "column header on every page";
    EXPECT_EQ(text.count("BẢNG CÂN ĐỐI"), 1);
    // Row 2 holds 2000.4 and -2: the amount format drops the decimals, groups thousands with dots
    // and puts a negative in parentheses. The \s+ allows for whatever space the PDF text has
    // between cells.
    EXPECT_TRUE(text.contains(QRegularExpression("Chỉ tiêu số 2\\s+2\\.000\\s+\\(2\\)")));
    EXPECT_TRUE(text.contains(QRegularExpression("Chỉ tiêu số 3\\s+\\(3\\)"))) << "zero shown empty";
    // Group A: lines 1..40 (line 3 is 0): 1000*(820-3) + 0.4*39 rounds to 817.016
    EXPECT_TRUE(text.contains(QRegularExpression("Cộng nhóm A\\s+817\\.016")));
    // Rows 41..80 give 2420 * 1000 + 40 * 0.4 = 2420016, so the sum started afresh after group A.
    // The grand total below is 817015.6 + 2420016 = 3237031.6 before rounding.
    EXPECT_TRUE(text.contains(QRegularExpression("Cộng nhóm B\\s+2\\.420\\.016")));
    EXPECT_TRUE(text.contains(QRegularExpression("Tổng cộng\\s+3\\.237\\.032")));
    EXPECT_TRUE(text.contains(QStringLiteral("Trang 1/%1").arg(document.pages.size())));

    const QString xlsx = dir.filePath("b01.xlsx");
    ReportRenderer::WriteXlsx(document, xlsx);
    // Cells are keyed by references such as A5, and a leading # marks a number. A reference
    // without its letters is the row and without its digits the column, so the amounts can be
    // looked up beside the name.
    const auto cells = xlsxCells(xlsx);
    int found = 0;
    for (const auto& [ref, value] : cells)
        if (value == "Chỉ tiêu số 2") {
            const QString row = QString(ref).remove(QRegularExpression("[A-Z]"));
            const QString col = QString(ref).remove(QRegularExpression("[0-9]"));
            EXPECT_EQ(col, "A");
            EXPECT_EQ(cells.at("B" + row), "#2000.4") << "amounts are numbers, unrounded";
            EXPECT_EQ(cells.at("C" + row), "#-2");
            ++found;
        }
    // Without this count the checks in the loop would pass unrun if the name were in no cell.
    EXPECT_EQ(found, 1);
    int headers = 0;
    for (const auto& [ref, value] : cells)
        headers += value == "Số cuối năm";
    EXPECT_EQ(headers, 1) << "a workbook has the column header once";
    // The PDF and the workbook are all that may remain; hidden files are listed too, so a leftover
    // temporary file would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ReportRenderer, LongTextsWrapAndStretchTheirRow) {
    ensureQtApp();
    const ReportLayout layout = ReportLayout::Parse(kLayout, "b.xml");
    auto table = std::make_unique<TWzKbmMemTable>();
    // 300 characters without a space cannot be broken between words, so this row also needs breaks
    // inside a word to stay within its 105 mm column.
    const std::string longName(300, 'x');
    table->LoadRows({field("NHOM", ValueType::Text), field("TEN_HIEU", ValueType::Text),
                     field("SO_CUOI", ValueType::Decimal), field("SO_DAU", ValueType::Decimal)},
                    {{"A", "ngắn", Value(), Value()},
                     {"A", "Tiền và các khoản tương đương tiền " + longName, Value(), Value()}});
    ReportData data;
    data.dataSets["P1"] = table.get();
    const RenderedDocument document = ReportRenderer::Render(layout, data);
    std::vector<double> heights;
    // Items come in the order placed, so heights[0] is the short row and heights[1] the long one.
    // The item's own rectangle has to grow, not just the band around it.
    for (const PlacedItem& item : document.pages[0].items)
        if (item.text == "ngắn" || item.text.startsWith("Tiền"))
            heights.push_back(item.rect.height());
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_GT(heights[1], 2 * heights[0]);
}

TEST(ReportRenderer, NoRowsStillGivesHeadingsAndAnEmptyBody) {
    ensureQtApp();
    // No row opens a group, so no group footer is expected, while the title and the column header
    // still print on a single page.
    const RenderedDocument document = renderLines(0);
    ASSERT_EQ(document.pages.size(), 1u);
    const QString text = renderedText(document);
    EXPECT_TRUE(text.contains("BẢNG CÂN ĐỐI"));
    EXPECT_TRUE(text.contains("Số đầu năm"));
    EXPECT_FALSE(text.contains("Cộng nhóm"));
}

// A statement's end: rows marked K print bold, and a signature band too tall for the last page takes the last
// two rows along instead of standing alone under the column headers.
TEST(ReportRenderer, TheSignatureKeepsTheLastRowsAndMarkedRowsPrintBold) {
    ensureQtApp();
    // boldIf compares the row's CHITIET with the value K. keepRows is the number of data rows that
    // the summary takes with it when it moves to a new page.
    const ReportLayout layout = ReportLayout::Parse(R"(<report>
        <styles><style name="stlDETAILS" size="10" frame="lrb"/></styles>
        <band kind="title" height="12"><item w="185" text="BÁO CÁO"/></band>
        <band kind="columnHeader" height="8"><item w="185" text="CHỈ TIÊU"/></band>
        <band kind="data" dataset="P1" height="6" boldIf="CHITIET=K">
          <item w="185" style="stlDETAILS" text="[P1.TEN_HIEU]"/></band>
        <band kind="summary" height="40" keepRows="2"><item w="60" text="NGƯỜI LẬP BIỂU"/></band>
        <band kind="pageFooter" height="6"><item x="150" w="35" text="Trang [PAGE]"/></band>
      </report>)",
                                                    "ky.xml");
    // 41 rows fill the first page to its footer: the 40 mm band cannot follow them there.
    TWzKbmMemTable table;
    // Title 12, header 8, rows 41 * 6 = 246 and footer 6 make 272 mm; the summary would bring that
    // to 312. Of the two marked rows one stays in place and one is moved, so the move is shown to
    // keep the bold style.
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int i = 1; i <= 41; ++i)
        rows.push_back({"Dòng " + std::to_string(i), std::string(i == 1 || i == 41 ? "K" : "C")});
    table.LoadRows({field("TEN_HIEU", ValueType::Text), field("CHITIET", ValueType::Text)}, std::move(rows));
    ReportData data;
    data.dataSets["P1"] = &table;
    const RenderedDocument document = ReportRenderer::Render(layout, data);
    // A form feed separates the pages and none follows the last, so two pages split into two
    // parts.
    const QStringList pages = renderedText(document).split(QLatin1Char('\f'));
    ASSERT_EQ(pages.size(), 2);
    // The footer follows row 39 at once: rows 40 and 41 were taken off this page, not printed
    // twice.
    EXPECT_TRUE(pages[0].contains("Dòng 39\nTrang 1")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].startsWith("CHỈ TIÊU\nDòng 40\nDòng 41\nNGƯỜI LẬP BIỂU")) << pages[1].toStdString();
    // Title, header, 41 rows, footer; header, summary, footer: row 40 counts on the second page.
    ASSERT_EQ(document.bands.size(), 47u);
    // Indexes 0 and 1 are the title and the header, so row n has index n + 1 and row 40 index 41.
    // A moved row keeps its place in this list and changes its page, which counts from 0.
    EXPECT_EQ(document.bands[41].page, 1);

    // Keyed by text, which is unique for the rows. A negative style means that the item has none
    // and must not be used as an index.
    std::map<QString, QString> styleOf;
    for (const RenderedPage& page : document.pages)
        for (const PlacedItem& item : page.items)
            if (item.style >= 0)
                styleOf[item.text] =
                    document.styles[static_cast<std::size_t>(item.style)].name +
                    (document.styles[static_cast<std::size_t>(item.style)].bold ? "+bold" : "");
    // Marked rows use a bold variant named with _B. The shared style itself must stay as it was,
    // or row 2 would turn bold as well.
    EXPECT_EQ(styleOf["Dòng 1"], "stlDETAILS_B+bold");
    EXPECT_EQ(styleOf["Dòng 2"], "stlDETAILS");
    EXPECT_EQ(styleOf["Dòng 41"], "stlDETAILS_B+bold");
}

// The smoke test of printing: the pages as a printer gets them, here a PDF printer, read back.
TEST(ReportRenderer, PrintsThePagesOnAPrinter) {
    ensureQtApp();
    QTemporaryDir dir;
    const RenderedDocument document = renderLines(80);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("in.pdf"));
    // The file is read back right after this call, so Print has to have finished the print job
    // when it returns.
    ReportRenderer::Print(document, printer);
    EXPECT_EQ(pdfPages(dir.filePath("in.pdf")), static_cast<int>(document.pages.size()));
    const QString text = pdfText(dir.filePath("in.pdf"));
    EXPECT_TRUE(text.contains("BẢNG CÂN ĐỐI"));
    EXPECT_TRUE(text.contains(QRegularExpression("Chỉ tiêu số 2\\s+2\\.000\\s+\\(2\\)")));
    // arg replaces both %1 with the page count, so this looks for the last page's footer, for
    // three pages Trang 3/3.
    EXPECT_TRUE(text.contains(QStringLiteral("Trang %1/%1").arg(document.pages.size())));
}

TEST(ReportLayout, BadFilesGiveTheirNameAndLine) {
    ensureQtApp();
    QTemporaryDir dir;
    try {
        ReportLayout::Load(dir.filePath("REPORTS/b01tc.xml"));
        FAIL();
    } catch (const ReportLayoutError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Thiếu file : " + dir.filePath("REPORTS/b01tc.xml"));
    }
    try {
        ReportLayout::Parse("<report>\n<band kind=\"data\">\n<item x=\"1\"\n</band></report>", "x.xml");
        FAIL();
    } catch (const ReportLayoutError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("x.xml")) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("dòng 4")) << e.what();
    }
    // Well-formed XML with wrong content is refused too: an unknown band kind here, a coordinate
    // that is not a number below.
    EXPECT_THROW(ReportLayout::Parse("<report><band kind=\"giua\"/></report>", "y.xml"), ReportLayoutError);
    EXPECT_THROW(ReportLayout::Parse("<report><band kind=\"data\"><item x=\"a\"/></band></report>", "y.xml"),
                 ReportLayoutError);
}

// A catalogue row names the layout and the form gives the headings, the form number among them: a layout that
// differs from another only in a variable's default is a copy. Comments aside, no two shipped layouts do.
TEST(ReportLayout, NoTwoShippedLayoutsDifferOnlyInADefault) {
    // The path is joined from two string literals at compile time, so the macro has to be a quoted
    // string.
    const QDir reports(QStringLiteral(ZARED4_TEST_FIXTURES "/../../REPORTS"));
    const QStringList names = reports.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // Without this a wrong or empty folder would pass, since the loop would have nothing to
    // compare.
    ASSERT_FALSE(names.isEmpty());
    std::map<QString, QString> layoutOfShape;
    for (const QString& name : names) {
        QFile file(reports.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QXmlStreamReader xml(&file);
        // The shape is the file written out again without comments, white space between tags and
        // the value of a variable: <variable name="VMAU_SO" value="1"/> becomes <variable
        // name=VMAU_SO></>. Attributes keep their order, so the same ones in another order make
        // another shape. Includes are compared as written and not opened.
        QString shape;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                shape += QLatin1Char('<') + xml.name().toString();
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (xml.name() != QLatin1String("variable") || a.name() != QLatin1String("value"))
                        shape +=
                            QLatin1Char(' ') + a.name().toString() + QLatin1Char('=') + a.value().toString();
                shape += QLatin1Char('>');
            } else if (xml.isEndElement()) {
                shape += QLatin1String("</>");
            } else if (xml.isCharacters() && !xml.isWhitespace()) {
                shape += xml.text().toString();
            }
        }
        // atEnd is also true after a parse error, which would leave a shortened shape, so such a
        // file is refused before it is compared.
        ASSERT_FALSE(xml.hasError()) << name.toStdString() << ": " << xml.errorString().toStdString();
        // emplace leaves an existing entry alone, so on a clash first still names the earlier
        // file.
        const auto [first, added] = layoutOfShape.emplace(shape, name);
        EXPECT_TRUE(added) << name.toStdString() << " differs from " << first->second.toStdString()
                           << " only in a default";
    }
}

// A layout and the parts it includes, written into a folder of their own.
struct LayoutFolder {
    QTemporaryDir dir;
    // Creates the folders in the name as needed and puts the XML declaration in front, so xml must
    // not bring its own. Writing a name again replaces the file. A failed ASSERT here ends this
    // method and not the test that called it.
    void write(const QString& name, const QByteArray& xml) {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml);
    }
    ReportLayout load(const QString& name) const { return ReportLayout::Load(dir.filePath(name)); }
};

TEST(ReportLayout, SharedPartsAreTakenInWithTheirParameters) {
    ensureQtApp();
    LayoutFolder folder;
    folder.write("common/head.xml", R"(<part><styles><style name="stlA" size="10" bold="1" align="center"/>
        <style name="stlB" size="9"/></styles></part>)");
    folder.write("common/left.xml", R"(<part><param name="w" value="90"/>
        <item name="txtLEFT" x="0" y="0" w="{w}" h="5" style="stlA"/></part>)");
    folder.write("common/right.xml", R"(<part><item name="txtRIGHT" x="{width - 50}" w="50" h="5"/></part>)");
    // Parts are named from the report's folder, even inside another part: this file lies in common
    // and still asks for common/{side}.xml. The default of h is itself computed from gap.
    folder.write("common/band.xml", R"(<part><param name="side" value="left"/><param name="gap" value="0"/>
        <param name="h" value="{20 + gap * 2}"/>
        <band kind="title" height="{h}"><include part="common/{side}.xml"/>
        <item name="txtNUMBER" x="{(width - 40) / 2}" y="{10 + gap}" w="40" h="5" text="Mẫu số [VMAU_SO]"/></band>
        </part>)");
    // stlA is named again after the part that defines it, so the report's size wins. The second
    // include does not set gap: each include starts from the defaults, not from the values of the
    // one before.
    folder.write("b.xml", R"(<report><page size="A4" left="15" right="10"/>
        <include part="common/head.xml"/><styles><style name="stlA" size="12"/></styles>
        <variable name="VMAU_SO" value="B02/BCTC"/>
        <include part="common/band.xml" gap="3"><item name="txtMORE" x="1" y="2" w="3" h="4"/></include>
        <include part="common/band.xml" side="right"/></report>)");
    const ReportLayout layout = folder.load("b.xml");

    // A style named again changes what it gives and keeps the rest.
    ASSERT_EQ(layout.styles.size(), 2u);
    EXPECT_EQ(layout.style("stlA")->size, 12);
    EXPECT_TRUE(layout.style("stlA")->bold);
    EXPECT_TRUE(layout.style("stlA")->align & Qt::AlignHCenter);
    // Parameters: defaults, the include's, expressions over the printable width (185 mm) and each other.
    ASSERT_EQ(layout.bands.size(), 2u);
    // gap = 3 gives 20 + 3 * 2 = 26; the second include has gap = 0 and stays at 20.
    EXPECT_EQ(layout.bands[0].height, 26);
    EXPECT_EQ(layout.bands[1].height, 20);
    EXPECT_EQ(layout.item("txtLEFT")->rect, QRectF(0, 0, 90, 5));
    // 185 - 50 = 135. The next item is centred at (185 - 40) / 2 = 72.5 and lies at 10 + 3 = 13;
    // both bands have one, and item returns that of the first.
    EXPECT_EQ(layout.item("txtRIGHT")->rect.x(), 135);
    EXPECT_EQ(layout.item("txtNUMBER")->rect.topLeft(), QPointF(72.5, 13));
    EXPECT_EQ(layout.item("txtMORE")->rect, QRectF(1, 2, 3, 4)) << "the include's items join the part's band";
    int more = 0;
    for (const ReportItem& item : layout.bands[1].items)
        more += item.name == "txtMORE";
    EXPECT_EQ(more, 0);

    // A variable prints the layout's value unless the form gives one.
    ReportData data;
    EXPECT_TRUE(renderedText(ReportRenderer::Render(layout, data)).contains("Mẫu số B02/BCTC"));
    // The key is in lower case and still replaces VMAU_SO.
    data.variables["vmau_so"] = "B01/BCQT";
    EXPECT_TRUE(renderedText(ReportRenderer::Render(layout, data)).contains("Mẫu số B01/BCQT"));
}

TEST(ReportLayout, ABrokenPartNamesItself) {
    ensureQtApp();
    LayoutFolder folder;
    // The value x of a is no error by itself: a stays text here, and the next part refuses it
    // because a + 1 needs a number.
    folder.write("common/p.xml",
                 R"(<part><param name="a" value="x"/><band kind="title" height="{h}"/></part>)");
    folder.write("common/r.xml",
                 R"(<part><param name="a" value="x"/><band kind="title" height="{a + 1}"/></part>)");
    // The case below gives a the value 1, so what is left to report is the unclosed parenthesis.
    folder.write("common/q.xml", R"(<part><band kind="title" height="{a * (2}"/></part>)");
    // Includes itself, which has to end in an error and not in endless recursion.
    folder.write("common/loop.xml", R"(<part><include part="common/loop.xml"/></part>)");
    const struct {
        const char* include;
        QString error;
    } cases[] = {
        {R"(<include part="common/khong.xml"/>)", "Thiếu file : " + folder.dir.filePath("common/khong.xml")},
        {R"(<include part="common/p.xml"/>)", "p.xml không đúng: tham số h không có"},
        {R"(<include part="common/r.xml"/>)", "r.xml không đúng: tham số a = \"x\" không phải là số"},
        {R"(<include part="common/q.xml" a="1"/>)", "q.xml không đúng: biểu thức {a * (2} không tính được"},
        {R"(<include part="common/loop.xml"/>)", "loop.xml không đúng: các phần mẫu gọi lẫn nhau"},
    };
    for (const auto& c : cases) {
        // b.xml is replaced for each case. A case that does not throw is recorded with
        // ADD_FAILURE, so the remaining ones still run.
        folder.write("b.xml", QByteArray("<report>") + c.include + "</report>");
        try {
            folder.load("b.xml");
            ADD_FAILURE() << c.include;
        } catch (const ReportLayoutError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.error)) << e.what();
        }
    }
}

TEST(ReportLayout, ItemsAreReachedByNameAndMissingOnesSkipped) {
    ensureQtApp();
    ReportLayout layout = ReportLayout::Parse(kLayout, "b.xml");
    // Names match whatever their case. A missing item gives false or a width of 0 and no
    // exception, so a caller can address items that a layout may lack.
    EXPECT_TRUE(layout.SetText("TXTTITLE", "Khác"));
    EXPECT_EQ(layout.item("txtTITLE")->text, "Khác");
    EXPECT_FALSE(layout.SetText("txtKHONGCO", "x"));
    EXPECT_FALSE(layout.SetVisible("txtKHONGCO", false));
    EXPECT_DOUBLE_EQ(layout.NaturalWidth("txtKHONGCO"), 0);
    layout.SetText("txtTITLE", "A");
    const double narrow = layout.NaturalWidth("txtTITLE");
    layout.SetText("txtTITLE", "BỘ TÀI CHÍNH VÀ CÁC ĐƠN VỊ TRỰC THUỘC");
    // The width follows the current text, not the item's w of 185. With 37 characters against one,
    // a factor of 5 leaves room for differences between fonts.
    EXPECT_GT(layout.NaturalWidth("txtTITLE"), 5 * narrow);
    EXPECT_TRUE(layout.SetBinding("txtTITLE", "P1", "TEN_HIEU"));
    EXPECT_EQ(layout.item("txtTITLE")->text, "[P1.TEN_HIEU]");
}

} // namespace

namespace {

TEST(OutputFolder, OldFilesGoAndTheFolderIsPrivate) {
    QTemporaryDir dir;
    const QString old = dir.filePath("T_OLD.pdf"), recent = dir.filePath("T_NEW.pdf");
    // Each QFile is closed at the end of its pass, so no pending write can touch the modification
    // time set below.
    for (const QString& name : {old, recent}) {
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    QFile file(old);
    file.open(QIODevice::ReadWrite);
    // Eight days back is past the limit of 7 given to RemoveOld. setFileTime needs the file to be
    // open.
    file.setFileTime(QDateTime::currentDateTime().addDays(-8), QFileDevice::FileModificationTime);
    file.close();
    OutputFolder::RemoveOld(dir.path(), 7);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(recent));

    const QString out = OutputFolder::Path();
    EXPECT_TRUE(out.endsWith("/out/"));
    EXPECT_EQ(QFileInfo(out).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    const QString fresh = OutputFolder::NewFile("T", ".pdf");
    EXPECT_TRUE(fresh.startsWith(out));
    // 24 characters: the prefix T, 19 generated ones and the extension .pdf.
    EXPECT_EQ(QFileInfo(fresh).fileName().size(), 1 + 19 + 4);
}

} // namespace
