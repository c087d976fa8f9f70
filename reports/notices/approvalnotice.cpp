/*
 * Builds an approval notice in pipeline steps that share one ReportRun. Before the unit check the
 * header row is loaded without figures; after the fetches the optional cross-tab is built and the
 * header is loaded again with the total, its words and the sentences; the output step then fills
 * the workbook and opens it. The steps work through the form's own tables: fillHeader must run
 * first, because figures writes through the run.header pointer it sets. The exported functions
 * below take plain tables and values and never touch the form.
 */
#include "approvalnotice.h"

#include "crosstab.h"
#include "headertable.h"
#include "lineamount.h"
#include "msgbox.h"
#include "producedfileopener.h"
#include "reportform.h"
#include "reportlayout.h"
#include "reportpipeline.h"
#include "settlementreports.h"
#include "templatelocator.h"
#include "trialbalancereports.h"
#include "xlsxtemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

#include <stdexcept>

namespace ApprovalNotices {

namespace {

// The total as the notice keeps it in figures: whole đồng, NULL as 0; none beyond a 64-bit integer (the
// words then say the number is too large).
Value wholeAmount(const Value& amount) {
    try {
        // An amount that does not fit 64 bits makes the conversion throw, and the catch turns that
        // into NULL, so the figure cell stays empty and the notice is still produced.
        return Value(LineAmount(amount).toInt64());
    } catch (const std::exception&) {
        return {};
    }
}

std::string text(const QString& value) {
    return value.toStdString();
}

// The code box's name in the form's catalogue, else as the name box shows it.
QString nameOf(const ReportForm& form, TWzKbmMemTable* catalogue, const QLineEdit* code,
               const QLineEdit* name) {
    // Both boxes may be null here: a form without the code box gives an empty name, as a blank
    // code does. The name box is read only when there is a catalogue-less code, so it must exist
    // in that case.
    const QString typed = code ? code->text().trimmed() : QString();
    if (typed.isEmpty())
        return {};
    return (catalogue ? form.codeName(catalogue, typed) : name->text()).trimmed();
}

NoticeHeader headerOf(const ReportRun& run) {
    // Reads the boxes and the session afresh at every call. fillHeader and figures both use it,
    // and fetched, total and accumulated keep their defaults until figures sets them.
    const ReportForm& form = run.form;
    const ReportForm::Catalogues& catalogues = form.Catalogs();
    NoticeHeader header;
    header.notice = *run.kind.notice;
    header.ten2 = form.Session.ten2;
    header.unitCode = form.txtMA_DV->text();
    header.unitName = nameOf(form, catalogues.units, form.txtMA_DV, form.txtTen_DV);
    // The second code box exists only on some forms; without it extraName stays empty. The
    // catalogue searched follows the kind's record, fee items or else other sources, so a code is
    // looked up in the list it was meant for.
    if (form.txtMA_DT) {
        TWzKbmMemTable* second = run.kind.boxes.secondCode.catalogue == SecondCatalogue::FeeItems
                                     ? catalogues.feeItems
                                     : catalogues.otherSources;
        header.extraName = nameOf(form, second, form.txtMA_DT, form.txtTen_Dt);
    }
    header.quarter = form.spnQui->value();
    header.year = form.Session.year;
    header.sysvar = form.Session.sysvar;
    return header;
}

Value firstValue(const TWzKbmMemTable& table, const char* name) {
    // A missing field and an empty table both give NULL, so a total query without rows does not
    // stop the notice.
    const int index = table.FindField(name);
    return index >= 0 && table.RecordCount() > 0 ? table.RowAt(0)[index] : Value();
}

bool fillHeader(ReportRun& run) {
    // The table belongs to the form and the run keeps only its address, which figures later uses
    // to reload the same table.
    run.header = &run.form.OwnTable(QStringLiteral("Dbf2"));
    run.headerName = QStringLiteral("Dbf2");
    FillNoticeHeader(*run.header, headerOf(run));
    return true;
}

// Part I as the settlement cross-tab has it, for the template's tmp and its column band.
bool crossTab(ReportRun& run) {
    // Need fetches the three data sets by name; they must match the names Steps declares for this
    // step.
    CrossTab built = buildCrossTab(run.Need("qdChiTieu"), run.Need("qdF1"), run.Need("qdDTPS"));
    TWzKbmMemTable& columns = run.form.OwnTable(QStringLiteral("col"));
    FillColumnList(columns, built);
    TWzKbmMemTable& tmp = run.form.OwnTable(QStringLiteral("tmp"));
    // The built table is moved into the form's own tmp so that it outlives this function;
    // built.table must not be used after this line. The column list is taken from built.columns,
    // which the move leaves alone.
    tmp = std::move(*built.table);
    run.form.AddDataset(QStringLiteral("tmp"), &tmp);
    run.form.AddDataset(QStringLiteral("col"), &columns);
    return true;
}

bool figures(ReportRun& run) {
    // Starts from a new header and reloads the whole row, so nothing from the first load is
    // carried over. Setting fetched is what makes FillNoticeHeader write the words, amounts and
    // sentences.
    NoticeHeader header = headerOf(run);
    header.fetched = true;
    switch (header.notice.total) {
    case NoticeTotal::Line09:
        if (!Line09Amount(run.Need("tmp"), header.total))
            MsgBox(MsgDefault::Ok, QStringLiteral("Không tìm thấy chỉ tiêu 09"), MsgType::Warning,
                   MsgButtons::Ok);
        break;
    case NoticeTotal::TongPsAndTongLk:
        header.total = firstValue(run.Need("qdTongTien"), "TONG_PS");
        header.accumulated = firstValue(run.Need("qdTongTien"), "TONG_LK");
        break;
    case NoticeTotal::TongTien:
        header.total = firstValue(run.Need("qdTongTien"), "TONG_TIEN");
        break;
    }
    FillNoticeHeader(*run.header, header);
    return true;
}

QString templateOf(ReportRun& run) {
    const char* difference = run.kind.notice->differenceTemplate;
    // The order of the tests matters: qdLech is asked for only when the record names a difference
    // template, which is also the only case in which Steps declares it as needed.
    if (!difference || !HasDifferences(run.Need("qdLech")))
        return run.templatePath;
    const QString path =
        TemplateLocator::Find(QString::fromLatin1(TemplateLocator::kXls), QString::fromLatin1(difference));
    // This path is chosen only after the fetch, so its existence is checked here, and the error
    // names the missing file in the platform's own path form.
    if (!QFileInfo(path).isFile())
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + QDir::toNativeSeparators(path)).toStdString());
    return path;
}

bool workbook(ReportRun& run) {
    const QString out =
        XlsxTemplate::FillNew(templateOf(run), run.form.fListDataset(), run.kind.notice->fitFromRow);
    OpenHook()(out);
    return true;
}

} // namespace

void FillNoticeHeader(TWzKbmMemTable& dbf2, const NoticeHeader& header) {
    using HeaderTable::Field;
    // Fields and values are built as two parallel lists: the common part first, then the columns
    // below. A column added here needs its value at the same place in the row.
    std::vector<FieldDef> fields = HeaderTable::CommonFields();
    fields.push_back(Field("TIENCHU", ValueType::Text, 520));
    for (const char* name : {"TONG_PS", "TONG_LK"})
        fields.push_back(Field(name, ValueType::Int));
    for (const char* name : {"CAN_CU", "THONG_BAO"})
        fields.push_back(Field(name, ValueType::Text, 512));
    for (const char* name : {"TIEUDECHU2", "TIEUDECHU", "TIENCHU2", "TEN_NKP"})
        fields.push_back(Field(name, ValueType::Text, 360));

    // While the approving body's variable is unset the working unit issues the notice, so that none goes out
    // without its issuer.
    const QString issuer = header.notice.sysvarIssuer && header.sysvar
                               ? header.sysvar(QStringLiteral("M_TEN_CQ2")).trimmed()
                               : QString();
    HeaderTable::Common common;
    common.ten2 = issuer.isEmpty() ? header.ten2 : issuer;
    // A blank code, or one of spaces only, leaves the object line unset instead of printing the
    // label with no unit after it.
    if (!header.unitCode.trimmed().isEmpty())
        common.object = QStringLiteral("Đơn vị được thông báo: ") + header.unitName;
    common.period = TrialBalanceReports::B1TKPeriod(header.quarter, header.year);
    common.sysvar = header.sysvar;
    TWzKbmMemTable::RowValues row = HeaderTable::CommonValues(common);
    Value words, period, accumulated, canCu, thongBao, tieuDeChu2, tieuDeChu;
    if (header.fetched) {
        words = text(SettlementReports::TotalInWords(header.total));
        // Decides only which figure columns get a number; the words are set above in every case.
        // With a total of 1500000, TotalOnly gives TONG_PS 1500000 and TONG_LK NULL, TotalInBoth
        // gives 1500000 in both, and None leaves both NULL.
        switch (header.notice.amounts) {
        case NoticeAmounts::None:
            break;
        case NoticeAmounts::TotalOnly:
            period = wholeAmount(header.total);
            break;
        case NoticeAmounts::TotalInBoth:
            period = accumulated = wholeAmount(header.total);
            break;
        case NoticeAmounts::TotalAndAccumulated:
            period = wholeAmount(header.total);
            accumulated = wholeAmount(header.accumulated);
            break;
        }
        const NoticeSentences sentences = noticeSentences(header.notice.wording, header.quarter, header.year,
                                                          header.unitName, header.ten2, header.extraName);
        canCu = text(sentences.canCu);
        thongBao = text(sentences.thongBao);
        tieuDeChu = text(sentences.tieuDeChu);
        if (sentences.tieuDeChu2)
            tieuDeChu2 = text(*sentences.tieuDeChu2);
    }
    // Same order as the fields from TIENCHU to TIEUDECHU; swapping two of them would put a text
    // under the wrong column name.
    for (const Value& v : {words, period, accumulated, canCu, thongBao, tieuDeChu2, tieuDeChu})
        row.push_back(v);
    // Pads the row with NULLs for the last two fields, TIENCHU2 and TEN_NKP, which get no value
    // here. It must come before fields is moved away.
    row.resize(fields.size());
    dbf2.LoadRows(std::move(fields), {std::move(row)});
}

void FillColumnList(TWzKbmMemTable& columns, const CrossTab& crossTab) {
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (const CrossCol& c : crossTab.columns) {
        // A group size above 0 marks the column that opens a group. Sizes 3, 0, 0 give one row
        // with the heading and 3, then two rows with NULL in GROUP and GROUPSIZE.
        const bool opens = c.groupSize > 0;
        rows.push_back({c.field, opens ? Value(text(c.groupLabel)) : Value(), text(c.label),
                        opens ? Value(std::int64_t{c.groupSize}) : Value()});
    }
    using HeaderTable::Field;
    columns.LoadRows({Field("FIELD", ValueType::Text), Field("GROUP", ValueType::Text),
                      Field("LABEL", ValueType::Text), Field("GROUPSIZE", ValueType::Int)},
                     std::move(rows));
}

bool Line09Amount(const TWzKbmMemTable& lines, Value& amount) {
    const int code = lines.FindField("MA_HIEU");
    const int tien = lines.FindField("TIEN");
    // Without both fields the search ends at once and amount keeps the caller's value; when the
    // fields exist but no line matches, amount is set to NULL.
    if (code < 0 || tien < 0)
        return false;
    for (int r = 0; r < lines.RecordCount(); ++r)
        if (QString::fromStdString(lines.RowAt(r)[code].toText())
                .trimmed()
                .compare(QLatin1String("09"), Qt::CaseInsensitive) == 0) {
            amount = lines.RowAt(r)[tien];
            return true;
        }
    amount = Value();
    return false;
}

bool HasDifferences(const TWzKbmMemTable& qdLech) {
    // The comparison is made on exact decimals, so a negative sum counts as a difference just as a
    // positive one does.
    return LineAmount(firstValue(qdLech, "LECH_TONG")) != Decimal();
}

std::vector<ReportStep> Steps(const Notice& notice) {
    std::vector<ReportStep> steps = {{StepPoint::BeforeUnitCheck, "notice header", fillHeader}};
    if (notice.partOneCrossTab)
        steps.push_back(
            {StepPoint::AfterFetch, "part-I cross-tab", crossTab, {"qdF1", "qdChiTieu", "qdDTPS"}});
    ReportStep figuresStep{StepPoint::AfterFetch, "notice figures", figures};
    figuresStep.needs.push_back(notice.total == NoticeTotal::Line09 ? "tmp" : "qdTongTien");
    if (notice.differenceTemplate)
        figuresStep.needs.push_back("qdLech");
    steps.push_back(figuresStep);
    steps.push_back({StepPoint::Output, "notice workbook", workbook});
    return steps;
}

NoticeOpener& OpenHook() {
    // One opener for the whole program, created at the first call. The reference lets a caller
    // assign another function, which later notices then use.
    static NoticeOpener opener = ProducedFileOpener::Open;
    return opener;
}

} // namespace ApprovalNotices
