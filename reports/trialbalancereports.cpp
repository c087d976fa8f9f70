/*
 * Puts the trial-balance reports behind the shared report form, as a set-up step that shapes the
 * dialog and an accept step that runs it. SetUpCdtk and SetUpB1tk add boxes that their accept
 * steps later look up by object name, so set-up must come first. Data goes from the boxes into
 * bound query parameters, through Fetch into the form's tables, and from there with the headings
 * to the preview or the B1TK workbook. The one-account report also passes through the one-row
 * table Dbf2, written before the account is checked and again once the totals are known.
 */
#include "trialbalancereports.h"

#include "msgbox.h"
#include "outputfolder.h"
#include "reportform.h"
#include "reportheadings.h"
#include "reportlayout.h"
#include "reportparams.h"
#include "templatelocator.h"
#include "twzcodeboxlink.h"
#include "twzlookup.h"
#include "uppercasevalidator.h"
#include "wztext.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

namespace TrialBalanceReports {

namespace {

// A session may come without a sysvar function, and calling an empty std::function throws, so the
// value is then an empty string.
QString sysvarOf(const ReportForm& form, const QString& name) {
    return form.Session.sysvar ? form.Session.sysvar(name) : QString();
}

// Size stays 0 for the Decimal fields; only the text fields of Dbf2 pass a width.
FieldDef field(const char* name, ValueType type, int size = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// Stops a run whose layout name is blank by throwing rather than returning a flag, so AcceptCdtk
// gets no further than this call. The message shows what TemplateLocator gives for the reports
// kind with an empty file name.
void requireLayout(const ReportForm& form) {
    if (form.ReportTmp.trimmed().isEmpty())
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + TemplateLocator::Find(TemplateLocator::kReports, QString()))
                .toStdString());
}

} // namespace

// The trial balance: the title box alone, the level box under the others.
void SetUpCdtk(ReportForm& form) {
    // Row 1 is hidden before the new box is added, and AddRow puts the level box on a row of its
    // own. AcceptCdtk finds it again by the name spnBac and uses the result unchecked, so the name
    // must stay the same in both places.
    form.HideRow(1);
    auto* level = new QSpinBox(form.ClientArea());
    level->setObjectName(QStringLiteral("spnBac"));
    level->setRange(1, 12);
    level->setValue(5);
    form.AddRow(QStringLiteral("In tài khoản đến bậc"), {level});
}

// Runs the trial balance in a fixed order: unit check, layout check, template pipeline, binding,
// fetch, headings, preview. The headings are set after the pipeline because CdtkHeadings, its own
// heading step, does nothing for this report.
void AcceptCdtk(ReportForm& form) {
    const QString block = form.txtMA_KHOI->text().trimmed();
    const QString unit = form.txtMA_DV->text().trimmed();
    const int quarter = form.spnQui->value();
    const int level = form.findChild<QSpinBox*>(QStringLiteral("spnBac"))->value();
    TWzKbmMemTable& result = *form.Statement(QStringLiteral("pdKetQua"));
    // Closed before the unit check, so a refused run does not leave the rows of an earlier one
    // open.
    result.Close();
    // An empty message means the unit is accepted. The enabled state of the unit box is part of
    // the check, next to the two session roles.
    const QString refused = UnitCheckMessage(unit, form.Session.administrator, form.Session.developer,
                                             form.txtMA_DV->isEnabled());
    if (!refused.isEmpty()) {
        MsgBox(MsgDefault::Ok, refused, MsgType::Error, MsgButtons::Ok);
        return;
    }
    // Checked before the pipeline and the fetch, so a missing layout name costs no query.
    requireLayout(form);
    form.RunTemplatePipeline();
    // The quarter, block and unit are bound whatever the variant.
    BindReportParams(
        result, {form.Session.unit2, form.Session.year, 0, quarter, block, unit, {{"pbactk", Value(level)}}});
    if (!form.Fetch({&result}))
        return;

    ReportLayout& rp = form.rp;
    const QString title = form.txtTitle1->text();
    // A title of blanks only is passed as an empty string; any other is upper-cased as typed,
    // outer blanks included.
    rp.SetText(QStringLiteral("txtTITLE"), title.trimmed().isEmpty() ? QString() : UpperText(title));
    rp.SetText(QStringLiteral("txtTHOIGIAN"), ReportHeadings::Period(quarter, form.Session.year));
    const ReportForm::Catalogues& catalogues = form.Catalogs();
    // The name is looked up from the code when the catalogue is there; otherwise the text already
    // standing in the name box is used. The unit below follows the same rule.
    const QString blockName =
        catalogues.blocks ? form.codeName(catalogues.blocks, block) : form.txtTEN_KHOI->text();
    const QString unitName =
        catalogues.units ? form.codeName(catalogues.units, unit) : form.txtTen_DV->text();
    rp.SetText(QStringLiteral("txtDOITUONG"),
               ReportHeadings::Object({{QStringLiteral("Khối: "), block, blockName.trimmed(), false},
                                       {QStringLiteral("Đơn vị: "), unit, unitName.trimmed(), true}}));
    // The two closing headings are touched only for the whole year (0) and quarter 4. For quarter
    // 2 ClosingHeading returns an empty string, and writing that would wipe the layout's own text.
    if (const QString closing = ClosingHeading(quarter); !closing.isEmpty()) {
        rp.SetText(QStringLiteral("hDUCUOI1"), closing);
        rp.SetText(QStringLiteral("hDUCUOI2"), closing);
    }
    const QString chapter = sysvarOf(form, QStringLiteral("MCHUONG_BC"));
    rp.SetText(QStringLiteral("txtTlTen_Cq2"), QStringLiteral("Đơn vị báo cáo: ") + form.Session.ten2);
    rp.SetText(QStringLiteral("txtTlChuong"), QStringLiteral("Mã chương: ") + chapter);
    // The layout gets the chapter twice: as finished text with its label above, and here as the
    // bare value in a variable.
    form.rpData.variables["VCHUONG"] = chapter;
    form.rpData.variables["VMA_NS"] = sysvarOf(form, QStringLiteral("MSDVSDNS"));
    form.rpData.variables["VTEN_CQ2"] = form.Session.ten2;

    form.XlsDs = &result;
    // The key comes from the form's spec, so it follows the data set name declared there. Both
    // this entry and XlsDs hold a pointer to the table, not its rows, which is why Close waits
    // until ShowRp has returned.
    form.rpData.dataSets[QString::fromLatin1(form.Spec().dataSetName)] = &result;
    form.ShowRp();
    result.Close();
}

// One account across the units: the account box (with its pick list also for an empty box) and the block
// box open to every user; no unit box.
void SetUpB1tk(ReportForm& form) {
    form.HideRow(4);
    // Enabled here whatever state the form gave it, since this report may be narrowed to a block
    // by every user.
    form.txtMA_KHOI->setEnabled(true);
    for (QLineEdit* title : {form.txtTitle1, form.txtTitle2})
        title->setValidator(new UpperCaseValidator(title));
    // The account boxes carry the names txtMA_DV2 and txtTen_DV2, by which AcceptB1tk finds them.
    // The name box is read-only and takes no focus, as its text only follows the code.
    auto* code = new QLineEdit(form.ClientArea());
    code->setObjectName(QStringLiteral("txtMA_DV2"));
    code->setValidator(new UpperCaseValidator(code));
    code->setMaximumWidth(120);
    auto* name = new QLineEdit(form.ClientArea());
    name->setObjectName(QStringLiteral("txtTen_DV2"));
    name->setReadOnly(true);
    name->setFocusPolicy(Qt::NoFocus);
    form.AddRow(QStringLiteral("Tài khoản"), {code, name});
    // Without an account catalogue the two boxes stay but get no pick list and no name lookup;
    // AcceptB1tk then takes the name from the box.
    TWzKbmMemTable* accounts = form.Catalogs().accounts;
    if (!accounts)
        return;
    auto* lookup = new TWzLookup(&form);
    lookup->setObjectName(QStringLiteral("luDMDV2"));
    lookup->LookupDataSet = accounts;
    lookup->KeyField = lookup->SearchField = QStringLiteral("MA_HIEU");
    lookup->FormCapTion = QStringLiteral("Chọn tài khoản");
    lookup->LookupType = 11;
    auto* link =
        new TWzCodeBoxLink(code, lookup, QStringLiteral("MA_HIEU"), QStringLiteral("Chọn tài khoản"));
    link->PopupWhenEmpty = true;
    ReportForm* owner = &form;
    // Two routes keep the name in step with the code: this one for a value accepted through the
    // link, and textEdited below for typing. Qt does not emit textEdited when a program sets the
    // text, so neither route covers the other.
    link->OnAccepted = [owner, name, accounts](const QString& value) {
        name->setText(owner->codeName(accounts, value));
    };
    // The name box is the context object, so the connection ends with it and the lambda cannot
    // write to a deleted box.
    QObject::connect(code, &QLineEdit::textEdited, name, [owner, name, accounts](const QString& value) {
        name->setText(owner->codeName(accounts, value.trimmed()));
    });
}

// Takes one snapshot of the boxes into the header, fills Dbf2 from it, binds and fetches every
// statement, then adds the totals to the same snapshot and fills Dbf2 again. Both fills therefore
// describe the same account, block and period, and the first holds zero totals.
void AcceptB1tk(ReportForm& form) {
    auto* account = form.findChild<QLineEdit*>(QStringLiteral("txtMA_DV2"));
    auto* accountName = form.findChild<QLineEdit*>(QStringLiteral("txtTen_DV2"));
    const ReportForm::Catalogues& catalogues = form.Catalogs();
    const QString block = form.txtMA_KHOI->text().trimmed();
    const QString code = account->text().trimmed();
    B1TKHeader header;
    header.ten2 = form.Session.ten2;
    // Without a block the name stays empty, which makes FillDbf2 leave out the block line.
    if (!block.isEmpty())
        header.blockName =
            (catalogues.blocks ? form.codeName(catalogues.blocks, block) : form.txtTEN_KHOI->text())
                .trimmed();
    header.accountCode = code;
    header.accountName =
        (catalogues.accounts ? form.codeName(catalogues.accounts, code) : accountName->text()).trimmed();
    header.quarter = form.spnQui->value();
    header.year = form.Session.year;
    header.title1 = form.txtTitle1->text();
    header.title2 = form.txtTitle2->text();
    header.sysvar = form.Session.sysvar;
    // The header is rebuilt first, also when the account is then found missing.
    TWzKbmMemTable& dbf2 = form.OwnTable(QStringLiteral("Dbf2"));
    FillDbf2(dbf2, header);
    if (code.isEmpty()) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Chưa chọn tài khoản"), MsgType::Error, MsgButtons::Ok);
        account->setFocus();
        return;
    }
    // All statements get the same parameters, the account code as ptk among them. The unit is left
    // empty because the report lists one account across the units.
    const std::vector<TWzKbmMemTable*> tables = form.Statements();
    for (TWzKbmMemTable* table : tables) {
        table->Close();
        BindReportParams(*table, {form.Session.unit2,
                                  form.Session.year,
                                  0,
                                  header.quarter,
                                  block,
                                  {},
                                  {{"ptk", Value(code.toStdString())}}});
    }
    if (!form.Fetch(tables))
        return;
    // Can only be read after the fetch; LoadRows then writes the whole row anew instead of
    // patching the amounts.
    header.totals = Totals(*form.Statement(QStringLiteral("qTong")));
    FillDbf2(dbf2, header);

    const QString out = OutputFolder::NewFile(QStringLiteral("T"), QStringLiteral(".xlsx"));
    // Only the header and the rows are handed to the workbook. The qTong table is not, since its
    // figures are already in the header row.
    form.AddDataset(QStringLiteral("dbf2"), &dbf2);
    form.AddDataset(QStringLiteral("tmp"), form.Statement(QStringLiteral("Tmp")));
    form.XlsReport(QStringLiteral("B1TK.XLSX"), out);
    // The workbook is opened only if the report step did leave a file under this name.
    if (QFileInfo::exists(out))
        form.ViewXls(out);
    form.Statement(QStringLiteral("Tmp"))->Close();
    form.Statement(QStringLiteral("qTong"))->Close();
}

// The check runs for the first quarter and has no boxes but the (fixed) quarter.
void SetUpCheck(ReportForm& form) {
    // Row 2 is the one left visible; the quarter is set to 1 and locked, so CheckHeadings always
    // prints the period of the first quarter unless code changes the box.
    for (int row : {0, 1, 3, 4})
        form.HideRow(row);
    form.spnQui->setValue(1);
    form.spnQui->setEnabled(false);
}

void CheckHeadings(ReportForm& form) {
    const QString chapter = sysvarOf(form, QStringLiteral("MCHUONG_BC"));
    ReportLayout& rp = form.rp;
    rp.SetText(QStringLiteral("txtTHOIGIAN"),
               ReportHeadings::Period(form.spnQui->value(), form.Session.year));
    rp.SetText(QStringLiteral("txtCHUONG"), QStringLiteral("Mã chương: ") + chapter);
    // Level 0 stands for a session without an integer lookup. LevelLines returns pairs of a memo
    // name and its text, so the level decides which memos are written.
    const int level = form.Session.sysvarInt ? form.Session.sysvarInt(QStringLiteral("LOAIDVX")) : 0;
    for (const auto& [memo, text] : ReportHeadings::LevelLines(level, form.Session.ten1, form.Session.ten2,
                                                               sysvarOf(form, QStringLiteral("TEN_DV_CAP1"))))
        rp.SetText(memo, text);
    form.rpData.variables["VCHUONG"] = chapter;
    form.rpData.variables["VMA_NS"] = sysvarOf(form, QStringLiteral("MSDVSDNS"));
    form.rpData.variables["VTEN_CQ2"] = form.Session.ten2;
}

void CdtkHeadings(ReportForm&) {}

QString ClosingHeading(int quarter) {
    return quarter == 0 || quarter == 4 ? QStringLiteral("Số dư cuối năm") : QString();
}

QString B1TKPeriod(int quarter, int year) {
    return quarter != 0 ? QStringLiteral("Quí %1 năm %2").arg(quarter).arg(year)
                        : QStringLiteral("Năm %1").arg(year);
}

// Builds the column list and the single row side by side. Values are matched to columns by
// position alone: twelve text columns, then the eight amounts of kAmountFields. A column added to
// one list needs its value at the same place in the other.
void FillDbf2(TWzKbmMemTable& dbf2, const B1TKHeader& header) {
    std::vector<FieldDef> fields;
    for (const char* name : {"TEN_CQ2", "TEN_CQX"})
        fields.push_back(field(name, ValueType::Text, 100));
    fields.push_back(field("TIEU_DE", ValueType::Text, 200));
    fields.push_back(field("THOI_GIAN", ValueType::Text, 150));
    for (const char* name : {"NLB", "TEN_NLB", "KTT", "TEN_KTT", "TTDV", "TEN_TTDV"})
        fields.push_back(field(name, ValueType::Text, 50));
    for (const char* name : {"TIEU_DE1", "TIEU_DE2"})
        fields.push_back(field(name, ValueType::Text, 360));
    for (const char* name : kAmountFields)
        fields.push_back(field(name, ValueType::Decimal));

    const auto sysvar = [&](const char* name) {
        return (header.sysvar ? header.sysvar(QString::fromLatin1(name)) : QString()).toStdString();
    };
    // With block name A, account 111 and account name B the text is "Khối: A", a carriage return,
    // then "Tài khoản: 111 - B". The break is added only when both parts are present.
    QString object;
    if (!header.blockName.isEmpty())
        object = QStringLiteral("Khối: ") + header.blockName;
    if (!header.accountCode.isEmpty()) {
        if (!object.isEmpty())
            object += QLatin1Char('\r');
        object +=
            QStringLiteral("Tài khoản: ") + header.accountCode + QStringLiteral(" - ") + header.accountName;
    }
    // The third value, for TIEU_DE, is left NULL on purpose of position: dropping it would shift
    // the period and all that follows by one column.
    TWzKbmMemTable::RowValues row = {header.ten2.toStdString(),
                                     object.toStdString(),
                                     Value(),
                                     B1TKPeriod(header.quarter, header.year).toStdString(),
                                     sysvar("M_NLB"),
                                     sysvar("M_TEN_NLB"),
                                     sysvar("M_KTT"),
                                     sysvar("M_TEN_KTT"),
                                     sysvar("M_TTDV"),
                                     sysvar("M_TEN_TTDV"),
                                     UpperText(header.title1).toStdString(),
                                     UpperText(header.title2).toStdString()};
    for (const Decimal& total : header.totals)
        row.emplace_back(total);
    dbf2.LoadRows(std::move(fields), {std::move(row)});
}

// Starts from eight zeros and overwrites what it finds, so a closed or empty table, a missing
// column and a NULL all end as 0. Only the first row is read.
std::array<Decimal, 8> Totals(const TWzKbmMemTable& qTong) {
    std::array<Decimal, 8> totals{};
    if (!qTong.Active() || qTong.RecordCount() == 0)
        return totals;
    const auto row = qTong.RowAt(0);
    for (std::size_t i = 0; i < kAmountFields.size(); ++i) {
        const int index = qTong.FindField(kAmountFields[i]);
        if (index < 0 || row[index].isNull())
            continue;
        const Value& value = row[index];
        // An amount may arrive in another type than Decimal, for example as text; it is then
        // parsed from its text form.
        totals[i] = value.type() == ValueType::Decimal ? value.asDecimal() : Decimal::parse(value.toText());
    }
    return totals;
}

} // namespace TrialBalanceReports
