/*
 * Supplies the two steps that the one-account listing adds to the common report pipeline. The
 * first builds the header row from the form's boxes and leaves a pointer to its table in the run;
 * the second reads the fetched totals and writes the row again through that pointer. The steps
 * thus depend on their order, and share the table through the run rather than through any state
 * here.
 */
#include "trialbalancereports.h"

#include "headertable.h"
#include "reportform.h"
#include "reportpipeline.h"
#include "wztext.h"

#include <QLineEdit>
#include <QSpinBox>

namespace TrialBalanceReports {

namespace {

// The header as the boxes stand.
B1TKHeader headerOf(const ReportForm& form) {
    // The code box is used without a null check, so the form must already hold a line edit of this
    // name. The name box is read only when there is no account catalogue.
    const auto* account = form.findChild<QLineEdit*>(QStringLiteral("txtMA_DV2"));
    const auto* accountName = form.findChild<QLineEdit*>(QStringLiteral("txtTen_DV2"));
    const ReportForm::Catalogues& catalogues = form.Catalogs();
    const QString block = form.txtMA_KHOI->text().trimmed();
    B1TKHeader header;
    header.ten2 = form.Session.ten2;
    if (!block.isEmpty())
        header.blockName =
            (catalogues.blocks ? form.codeName(catalogues.blocks, block) : form.txtTEN_KHOI->text())
                .trimmed();
    header.accountCode = account->text().trimmed();
    header.accountName =
        (catalogues.accounts ? form.codeName(catalogues.accounts, header.accountCode) : accountName->text())
            .trimmed();
    header.quarter = form.spnQui->value();
    header.year = form.Session.year;
    header.title1 = form.txtTitle1->text();
    header.title2 = form.txtTitle2->text();
    header.sysvar = form.Session.sysvar;
    return header;
}

// Publishes the header table under the name Dbf2 and keeps it in run.header for addTotals. The
// totals are still the zeros of a new B1TKHeader at this point.
bool fillHeader(ReportRun& run) {
    run.headerName = QStringLiteral("Dbf2");
    run.header = &run.form.OwnTable(run.headerName);
    FillDbf2(*run.header, headerOf(run.form));
    return true;
}

bool addTotals(ReportRun& run) {
    // The boxes are read again instead of keeping the first header, and the whole row is replaced
    // with the totals in place.
    B1TKHeader header = headerOf(run.form);
    header.totals = Totals(run.Need("qTong"));
    FillDbf2(*run.header, header);
    return true;
}

} // namespace

std::vector<ReportStep> B1tkSteps() {
    // The last entry of the second step names the data set it reads, the same name addTotals
    // passes to Need.
    return {{StepPoint::BeforeUnitCheck, "B1TK header", fillHeader},
            {StepPoint::AfterFetch, "B1TK totals", addTotals, {"qTong"}}};
}

QString B1TKPeriod(int quarter, int year) {
    return quarter != 0 ? QStringLiteral("Quí %1 năm %2").arg(quarter).arg(year)
                        : QStringLiteral("Năm %1").arg(year);
}

void FillDbf2(TWzKbmMemTable& dbf2, const B1TKHeader& header) {
    // The common columns come first and the amounts after them; the row below is put together in
    // the same order, since values meet their columns by position.
    std::vector<FieldDef> fields = HeaderTable::CommonFields();
    for (const char* name : kAmountFields)
        fields.push_back(HeaderTable::Field(name, ValueType::Decimal));

    QString object;
    if (!header.blockName.isEmpty())
        object = QStringLiteral("Khối: ") + header.blockName;
    if (!header.accountCode.isEmpty()) {
        if (!object.isEmpty())
            object += QLatin1Char('\r');
        // For block name A and account 111 named B the cell holds "Khối: A" and "Tài khoản: 111 -
        // B", parted by a carriage return.
        object +=
            QStringLiteral("Tài khoản: ") + header.accountCode + QStringLiteral(" - ") + header.accountName;
    }
    TWzKbmMemTable::RowValues row =
        HeaderTable::CommonValues({header.ten2, object, B1TKPeriod(header.quarter, header.year),
                                   UpperText(header.title1), UpperText(header.title2), header.sysvar});
    for (const Decimal& total : header.totals)
        row.emplace_back(total);
    dbf2.LoadRows(std::move(fields), {std::move(row)});
}

std::array<Decimal, 8> Totals(const TWzKbmMemTable& qTong) {
    std::array<Decimal, 8> totals{};
    if (!qTong.Active() || qTong.RecordCount() == 0)
        return totals;
    const auto row = qTong.RowAt(0);
    for (std::size_t i = 0; i < kAmountFields.size(); ++i) {
        const int index = qTong.FindField(kAmountFields[i]);
        // A missing column or a NULL leaves the zero set at the start, so one absent amount does
        // not disturb the other seven.
        if (index < 0 || row[index].isNull())
            continue;
        const Value& value = row[index];
        totals[i] = value.type() == ValueType::Decimal ? value.asDecimal() : Decimal::parse(value.toText());
    }
    return totals;
}

} // namespace TrialBalanceReports
