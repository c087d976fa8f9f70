/*
 * Produces notes reports as Word documents from a DOCX template and shows them. Setup runs once
 * the form exists and hides the boxes its kind does not use. Accept then closes, binds and fetches
 * the form's statements, splits the lines into sections, finds or converts the template, fills it
 * into the output folder and passes the file to ShowHook. Each stage that fails ends Accept, so a
 * document is shown only after it was filled without an error. The table kKinds, looked up by form
 * class, supplies the names and switches for both entry points.
 */
#include "notesdocumentreport.h"

#include "documentconverter.h"
#include "developerworkbook.h"
#include "docxtemplate.h"
#include "msgbox.h"
#include "notessections.h"
#include "outputfolder.h"
#include "reportform.h"
#include "reportparams.h"
#include "templatelocator.h"
#include "treportpreviewform.h"
#include "tviewdoc2f.h"
#include "twait.h"
#include "wzfiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QUrl>

#include <cstring>

namespace NotesDocumentReport {

namespace {

// One row per form class. The three flags steer Setup and Accept separately: hiding the code boxes
// does not by itself stop their text from being bound.
struct Kind {
    const char* formClass;
    const char* docx;   // template in XLS
    const char* rtf;    // the installation's older template, converted when there is no DOCX
    const char* target; // in the output folder
    const char* caption;
    bool perUnit;   // binds the quarter (0), block and unit of a per-unit variant, and pma_bc
    bool hasCodes;  // block and unit boxes shown
    bool hasTitles; // title boxes shown
};

constexpr Kind kKinds[] = {
    {"TB04TCFORM", "b04tc.docx", "B04TC.RTF", "B04TC.DOCX", "Mẫu số B04/BCTC", true, true, true},
    {"TB04TCTHFORM", "b04tcth.docx", "B04TCTH.RTF", "B04TCTH.DOCX", "Mẫu số B04/BCTC-HN", false, false, true},
    {"TC08FORM", "c08.docx", "C08.RTF", "C08.DOCX", "Mẫu số C08", false, false, false},
};

// The class names are compared by content, as equal literals need not share an address. A form
// without a row here is a programming error, hence the exception and no default.
const Kind& kindOf(const ReportForm& form) {
    for (const Kind& k : kKinds)
        if (std::strcmp(k.formClass, form.Spec().formClass) == 0)
            return k;
    throw std::logic_error("not a notes document form");
}

// Labels are found by the text they show, so a changed caption on the form has to be changed in
// the calls too. Every label with that text is hidden.
void hideLabels(ReportForm& form, const QStringList& texts) {
    for (QLabel* label : form.findChildren<QLabel*>())
        if (texts.contains(label->text()))
            label->hide();
}

FieldDef field(const char* name, ValueType type, int size = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// The header record the templates read as mThamSo: unit names, the year and its last day, and the
// signatures.
std::unique_ptr<TWzKbmMemTable> header(const ReportSession& session) {
    using T = ValueType;
    // Fields are filled by name further down, so their order is free here. Those not set, such as
    // NGAY, THANG and DIA_CHIDV, keep an empty value but still exist for a template that names
    // them.
    const std::vector<FieldDef> fields = {
        field("TEN_CQ1", T::Text, 200),  field("TEN_CQ2", T::Text, 250), field("CHUONG", T::Text, 20),
        field("MA_DVSDNS", T::Text, 20), field("MA_CAPNS", T::Int),      field("NGAY", T::Int),
        field("THANG", T::Int),          field("NAM", T::Int),           field("InNgay_Thang", T::Text, 100),
        field("TEN_KTT", T::Text, 50),   field("TEN_TTDV", T::Text, 50), field("DIA_CHIDV", T::Text, 200),
        field("MA_QHNS", T::Text, 20),   field("MA_CTMT", T::Text, 20),  field("TEN_DTNT", T::Text, 100),
        field("NIEN_DO", T::Int),        field("MST", T::Text, 20),      field("TEN_CTMT", T::Text, 360),
        field("NLB", T::Text, 50),       field("TEN_NLB", T::Text, 50),  field("KTT", T::Text, 50),
        field("TTDV", T::Text, 50),      field("MA_NV", T::Text, 20),    field("THOI_GIAN", T::Text, 300),
        field("INNGAYCT", T::Int),       field("NGAY_KT", T::Date)};
    // Without a callback in the session the value is an empty text.
    const auto sysvar = [&session](const char* name) {
        return Value(session.sysvar ? session.sysvar(QString::fromLatin1(name)).toStdString()
                                    : std::string());
    };
    TWzKbmMemTable::RowValues row(fields.size());
    // A name that is not in the list is ignored without a sign, so a misspelt one leaves its field
    // empty. The value is moved, which works because no field name occurs twice.
    const auto set = [&](const char* name, Value value) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name)
                row[i] = std::move(value);
    };
    set("TEN_CQ1", Value(session.ten1.toStdString()));
    set("TEN_CQ2", Value(session.ten2.toStdString()));
    set("CHUONG", sysvar("MCHUONG_BC"));
    set("MA_DVSDNS", sysvar("MSDVSDNS"));
    set("NAM", Value(session.year));
    // For the year 2024 this gives 31 December 2024, the closing day the notes refer to.
    Date lastDay;
    lastDay.year = static_cast<std::int16_t>(session.year);
    lastDay.month = 12;
    lastDay.day = 31;
    set("NGAY_KT", Value(lastDay));
    set("NLB", sysvar("NLB"));
    set("TEN_NLB", Value(session.userFullName.toStdString()));
    set("KTT", sysvar("KTT"));
    set("TEN_KTT", sysvar("TEN_KTT"));
    set("TTDV", sysvar("TTDV"));
    set("TEN_TTDV", sysvar("TEN_TTDV"));
    auto table = std::make_unique<TWzKbmMemTable>();
    table->LoadRows(fields, {std::move(row)});
    return table;
}

// The DOCX template; one present only as the installation's RTF is converted once and kept in the output
// folder until the RTF changes. Empty when there is neither.
QString templateFile(const Kind& kind, bool& failed) {
    // A DOCX in the template folder wins over both the RTF and an earlier conversion of it.
    const QString docx =
        TemplateLocator::Find(QString::fromLatin1(TemplateLocator::kXls), QString::fromLatin1(kind.docx));
    if (QFileInfo(docx).isFile())
        return docx;
    const QString rtf =
        TemplateLocator::Find(QString::fromLatin1(TemplateLocator::kXls), QString::fromLatin1(kind.rtf));
    // An empty result with failed untouched means that no template exists; Accept tells the two
    // cases apart by this flag, so the caller has to start it at false.
    if (!QFileInfo(rtf).isFile())
        return {};
    // The name is joined straight onto the folder, which relies on Path() ending in a separator.
    const QString cached =
        OutputFolder::Path() + QStringLiteral(".template-") + QString::fromLatin1(kind.docx);
    const QFileInfo cache(cached);
    // A copy made on Tuesday from Monday's RTF is used again; once the RTF is replaced on
    // Wednesday it is newer than the copy and is converted anew.
    if (cache.isFile() && cache.lastModified() >= QFileInfo(rtf).lastModified())
        return cached;
    TWait wait(QStringLiteral("Đang chuyển mẫu sang DOCX..."));
    failed = !wait.Start1([&] { convert(rtf, cached, QStringLiteral("docx")); });
    return failed ? QString() : cached;
}

// The developers' dump of every line fetched, beside the documents.
void dumpLines(ReportForm& form) {
    // Written only if the form has this statement, the session is a developer's and the marker is
    // set. The callback itself may be unset, so it is tested before it is called.
    TWzKbmMemTable* all = form.Statement(QStringLiteral("qdKetQUa"));
    if (all && form.Session.developer && form.DeveloperMarker && form.DeveloperMarker())
        WriteDeveloperWorkbook(*all, QStringLiteral("B04TCTH.XLSX"));
}

void showDocument(const QString& file, const QString& caption) {
    try {
        TViewDoc2F viewer;
        viewer.fileDoc = file;
        viewer.setWindowTitle(caption);
        viewer.setWindowState(Qt::WindowMaximized);
        viewer.exec();
    } catch (const std::exception&) {
        // If the built-in viewer throws, the finished file is still opened with the program the
        // system assigns to it.
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
}

} // namespace

// One static object returned by reference, so that a replacement assigned to it serves later calls
// of Accept.
DocumentShower& ShowHook() {
    static DocumentShower shower = showDocument;
    return shower;
}

void Setup(ReportForm& form) {
    const Kind& kind = kindOf(form);
    form.spnQui->hide();
    hideLabels(form, {QStringLiteral("Quí")});
    if (!kind.hasCodes) {
        // The boxes are hidden and not deleted, because Accept reads txtMA_KHOI and txtMA_DV for
        // every kind.
        for (QWidget* w : std::initializer_list<QWidget*>{form.txtMA_KHOI, form.txtTEN_KHOI, form.txtMA_DV,
                                                          form.txtTen_DV})
            w->hide();
        hideLabels(form, {QStringLiteral("Khối đơn vị"), QStringLiteral("Đơn vị")});
    }
    if (!kind.hasTitles) {
        form.txtTitle1->hide();
        form.txtTitle2->hide();
        hideLabels(form, {QStringLiteral("Tiêu đề báo cáo")});
    }
}

void Accept(ReportForm& form) {
    const Kind& kind = kindOf(form);
    // The form can be accepted more than once; closing first drops the rows of the last run before
    // new parameters are bound.
    for (TWzKbmMemTable* s : form.Statements())
        s->Close();
    // The notes are always of the whole year; only the unit form reads its boxes, and only per unit.
    ReportBindInputs inputs{form.Session.unit2,
                            form.Session.year,
                            kind.perUnit ? form.lLoai_Bc : 10,
                            0,
                            form.txtMA_KHOI->text(),
                            form.txtMA_DV->text(),
                            {}};
    // Only the per-unit form sends the report code. It has to be in the inputs before the loop
    // below binds them to the statements.
    if (kind.perUnit)
        inputs.extra.emplace_back("pma_bc", BoxValue(form.lMA_Bc));
    for (TWzKbmMemTable* s : form.Statements())
        BindReportParams(*s, inputs);
    // A failed fetch ends here, before any template is converted or an earlier document is
    // overwritten.
    if (!form.Fetch(form.Statements()))
        return;
    dumpLines(form);

    // Every notes form needs a statement named dbLines, while ToTalScan is optional: its presence
    // selects the split by sections, its absence the bands of C08.
    const TWzKbmMemTable& lines = *form.Statement(QStringLiteral("dbLines"));
    DocxTemplate::Data data;
    // data.header is a plain pointer into this table, so the owner has to live until Fill has
    // returned.
    const auto mThamSo = header(form.Session);
    data.header = mThamSo.get();
    if (const TWzKbmMemTable* sections = form.Statement(QStringLiteral("ToTalScan")))
        data.sections = NotesSections::Split(lines, *sections);
    else
        data.sections = NotesSections::C08Bands(lines);

    bool conversionFailed = false;
    const QString source = templateFile(kind, conversionFailed);
    // This case adds no message of its own, unlike the missing template below.
    if (conversionFailed)
        return;
    // The message names the DOCX path even though an RTF would also have served, as the DOCX is
    // the preferred file.
    if (source.isEmpty()) {
        MsgBox(MsgDefault::Ok,
               QStringLiteral("Thiếu file : ") +
                   QDir::toNativeSeparators(TemplateLocator::Find(QString::fromLatin1(TemplateLocator::kXls),
                                                                  QString::fromLatin1(kind.docx))),
               MsgType::Error, MsgButtons::Ok);
        return;
    }
    const QString target = OutputFolder::Path() + QString::fromLatin1(kind.target);
    // Asked before filling, so that a document still open from an earlier run gives a plain notice
    // and not a write error.
    if (const QString inUse = TargetInUseMessage(target); !inUse.isEmpty()) {
        MsgBox(MsgDefault::Ok, inUse, MsgType::Information, MsgButtons::Ok);
        return;
    }
    try {
        DocxTemplate::Fill(source, target, data);
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok,
               QStringLiteral("Lỗi kết xuất") + QLatin1Char('\r') + QString::fromUtf8(e.what()),
               MsgType::Error, MsgButtons::Ok);
        return;
    }
    // Reached only when Fill has returned normally, so a half-written file is not shown.
    ShowHook()(target, QString::fromUtf8(kind.caption));
}

} // namespace NotesDocumentReport
