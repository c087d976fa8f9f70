/*
 * Turns one year's consolidated reports into the treasury XML document and, when asked, checks it
 * against the TKT rules. Build clears the previous run's state, prepares a fill and a select for
 * each row of Steps, fetches them on several threads, then hands the rows to the builder on the
 * calling thread in table order. Check belongs before Build, which does not repeat it.
 * WriteTktFiles reads an XML file on disk, so it runs after the document has been saved.
 */
#include "treasuryexport.h"

#include "statements.h"
#include "tktcipher.h"
#include "tktjsontoxml.h"
#include "tktxmltojson.h"
#include "treasuryfilename.h"
#include "treasurylinecodes.h"

#include <atomic>
#include <exception>
#include <thread>

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The fill's parameters: the working year and unit; the whole year, every unit, the consolidated kind.
void setParameters(TWzKbmMemTable& fill, int year, const std::string& unitCode) {
    for (Param& p : fill.Params()) {
        // Parameters are matched by name, so their order and number may differ between statements;
        // a name not listed here is cleared rather than left with an old value.
        if (sameFieldName(p.name, "pnam"))
            p.setValue(year);
        else if (sameFieldName(p.name, "pma_dv2"))
            p.setValue(unitCode);
        else if (sameFieldName(p.name, "pqui"))
            p.setValue(0);
        else if (sameFieldName(p.name, "ploai_bc"))
            p.setValue(1);
        else
            p.clear();
    }
}

} // namespace

// The order decides which box is reported when several are wrong. The sign date is not examined:
// without one, the builder writes an empty ngayKy.
std::optional<TreasuryExport::Refusal> TreasuryExport::Check(const TreasuryHeader& header) {
    if (trimmed(header.area).size() != 5)
        return Refusal{Box::Area, "Mã địa bàn phải có 5 ký tự"};
    if (trimmed(header.chapter).empty())
        return Refusal{Box::Chapter, "Chưa vào mã chương"};
    if (trimmed(header.unit).empty())
        return Refusal{Box::Unit, "Chưa vào mã đơn vị"};
    if (!header.reportDate)
        return Refusal{Box::ReportDate, "Chưa vào ngày lập báo cáo"};
    return std::nullopt;
}

const std::vector<TreasuryExport::Step>& TreasuryExport::Steps() {
    using K = TreasuryLineCodes;
    // The row order is the order of the sections in the XML. Build passes the section and key
    // columns on for N0N1 rows alone; the other writers use their own section names and keys, so
    // changing those columns here does not change their output.
    static const std::vector<Step> steps = {
        {"Đang kết xuất B01/BCTC TT108...", Statements::TreasuryB01Fill, Statements::TreasuryTmpb01tc1Lines,
         "B01TCTH.XLSX", "B01BCTC-THTCHN", Writer::N0N1, K::B01},
        {"Đang kết xuất B02/BCTC TT108...", Statements::TreasuryB02Fill, Statements::TreasuryTmpb01tc1Lines,
         "B02TCTH.XLSX", "B02BCTC-KQHDHN", Writer::N0N1, K::B02},
        {"Đang kết xuất B03/BCTC TT108...", Statements::TreasuryB03Fill, Statements::TreasuryTmpb01tc1Lines,
         "B03BTCTH.XLSX", "B03BCTC-LCTTHN", Writer::N0N1, K::B03},
        {"Đang kết xuất B04/BCTC TT108 (54 section)...", Statements::TreasuryB04Fill,
         Statements::TreasuryTmpb04tcLines, "B04TCTH.XLSX", TreasuryXmlBuilder::kB04Section, Writer::B04,
         K::B04},
        {"Đang kết xuất B04A/BCTC TT108...", Statements::TreasuryB04aFill, Statements::TreasuryTmpb01tc1Lines,
         nullptr, "B04ABCTC-TMBTC", Writer::B04A, K::B04A},
        {"Đang kết xuất B05/BCTC TT108...", Statements::TreasuryB05Fill, Statements::TreasuryTmpb05tcLines,
         "B05TCTH.XLSX", "B05BCTC-TDTTSTHN", Writer::B05, K::B05},
        {"Đang kết xuất C08-CCTT TT108...", Statements::TreasuryC08Fill, Statements::TreasuryTmpc08Lines,
         nullptr, TreasuryXmlBuilder::kC08Section, Writer::C08, K::C08},
    };
    return steps;
}

TreasuryExport::TreasuryExport(const TreasuryLineCodes& codes) : builder_(codes) {}

void TreasuryExport::Build(const TreasuryHeader& header, const std::string& unitCode, const Fetch& fetch,
                           const Log& log, bool check, bool keepDumps) {
    check_ = {};
    checkRan_ = false;
    dumps_.clear();
    builder_.Start(header);

    // The seven consolidations are independent: they run side by side on a few pooled connections, and
    // their lines are written in the report order once all have come back. A failure stops the steps not
    // yet begun and is raised before anything is written.
    const std::vector<Step>& steps = Steps();
    struct Fetched {
        TWzKbmMemTable fill;
        std::unique_ptr<TWzKbmMemTable> lines = std::make_unique<TWzKbmMemTable>();
        std::exception_ptr error;
    };
    // Sized once and not resized afterwards, because the workers hold references into it while
    // they run.
    std::vector<Fetched> fetched(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        log(steps[i].log);
        // The statement is set before the parameters, since setParameters walks the parameters the
        // table already has.
        fetched[i].fill.SetStatement(steps[i].fill);
        setParameters(fetched[i].fill, header.year, unitCode);
        fetched[i].lines->SetStatement(steps[i].select);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        // The shared counter gives each index to one worker, so no two threads touch the same
        // tables. With seven steps and three workers, indexes 0 to 2 start together and whichever
        // worker finishes first takes 3. After a failure no further index is taken, but fetches
        // already running are left to finish.
        for (std::size_t i; !failed && (i = next++) < fetched.size();) {
            try {
                fetch(fetched[i].fill, *fetched[i].lines);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is stored
                // in the slot and raised again on the calling thread.
                fetched[i].error = std::current_exception();
                failed = true;
            }
        }
    };
    {
        // Leaving this block joins the threads; the loops below rely on that to read the slots
        // without a lock.
        std::vector<std::jthread> workers;
        for (int w = 0; w < kParallelFetches; ++w)
            workers.emplace_back(worker);
    }
    // When several fetches failed, the earliest in report order is raised, not the earliest in
    // time.
    for (const Fetched& f : fetched)
        if (f.error)
            std::rethrow_exception(f.error);

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const TWzKbmMemTable& lines = *fetched[i].lines;
        switch (step.writer) {
        case Writer::N0N1:
            builder_.WriteN0N1(step.section, step.key, lines);
            break;
        case Writer::B04:
            builder_.WriteB04(lines);
            break;
        case Writer::B04A:
            builder_.WriteB04A(lines);
            break;
        case Writer::B05:
            builder_.WriteB05(lines);
            break;
        case Writer::C08:
            builder_.WriteC08(lines);
            break;
        }
        // The lines are moved out after the writer above has read them. B04A and C08 name no dump,
        // so at most five tables are kept.
        if (keepDumps && step.dump)
            dumps_.push_back({step.dump, std::move(fetched[i].lines)});
    }

    if (!check)
        return;
    const TktRules* rules = Rules;
    const SheetSectionMap* sections = Sections;
    try {
        if (!rules)
            rules = &TktRules::shipped();
        if (!sections)
            sections = &SheetSectionMap::shipped();
    } catch (const std::exception& e) {
        // Without the tool's tables there is nothing to check against; the file is still wanted.
        log(std::string("CẢNH BÁO: chưa kiểm tra được rule TKT — ") + e.what());
        return;
    }
    // An early return above leaves checkRan_ false, which is how the caller tells a check that did
    // not run from one that found nothing.
    check_ = TktRuleCheck(*rules, *sections).KiemTraRule(builder_.Document());
    checkRan_ = true;
    for (const std::string& line : check_.log)
        log(line);
}

void TreasuryExport::WriteTktFiles(const std::filesystem::path& xmlFile,
                                   const std::function<TktCipher()>& cipher, const Log& log) {
    try {
        log("Đang tạo file .json cho TKT Offline...");
        // The cipher is obtained inside the try, so a failure to get it also ends as a warning and
        // the saved XML stays usable.
        const TktCipher tkt = cipher();
        const std::filesystem::path json = ConvertXmlToTktJson(xmlFile, xmlFile.parent_path(), {}, tkt);
        log("Đã tạo: " + json.string());
        // The second conversion reads the file the first one has just made, so a failure there
        // leaves the first file in place.
        const std::filesystem::path written = ConvertTktJsonToXml(
            json, TreasuryFileName::TktXmlName(json, TreasuryFileName::UnixMillisecondsNow()), tkt);
        log("Đã tạo XML chuẩn TKT: " + written.string());
    } catch (const std::exception& e) {
        log(std::string("CẢNH BÁO: chưa tạo được .json/.xml — ") + e.what());
    }
}
