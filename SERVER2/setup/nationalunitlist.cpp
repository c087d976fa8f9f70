/*
 * Loads a CSV unit list into public.dmdv in one pass: the header is checked and turned into SQL
 * column lists, COPY fills a temporary table, and an INSERT moves over the units not yet held.
 * When the list has ma_cq1, an UPDATE then fills superiors that are still null. Problems with the
 * file's header or rows go through refuse, which puts the file's name in the message.
 */
#include "nationalunitlist.h"

#include "asciitext.h"
#include "csvheader.h"
#include "pgcopy.h"

#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// These names go into the SQL text unquoted, so a header name must match one of them first. They
// are in lower case because load lowers the header before looking it up.
const std::set<std::string> kColumns = {"ma_dv2",  "ma_sdvsdns", "ma_tinh",  "ten_cq1",
                                        "ten_cq2", "ten_cq1e",   "ten_cq2e", "ma_cq1"};

[[noreturn]] void refuse(const fs::path& file, const std::string& why) {
    throw std::runtime_error("Tệp danh mục đơn vị toàn quốc " + file.string() + ": " + why);
}

} // namespace

int NationalUnitList::load(PgConnection& conn, const fs::path& file) {
    std::error_code ec;
    // With an error code passed, a path that cannot be examined gives false instead of throwing,
    // and counts as a missing file.
    if (!fs::is_regular_file(file, ec))
        return 0;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        refuse(file, "không đọc được");
    const std::string csv = text.str();

    std::vector<std::string> header;
    try {
        header = CsvHeader::parse(csv);
    } catch (const std::exception& e) {
        refuse(file, e.what());
    }
    // Two parallel lists, for the target columns and the expressions that fill them. A header
    // MA_DV2,ten_cq1,ma_cq1 gives "ma_dv2, ten_cq1, ma_cq1" and "btrim(ma_dv2), ten_cq1,
    // nullif(btrim(ma_cq1), '')", so a blank superior is stored as null.
    std::string columns, values;
    bool hasCode = false, hasSuperior = false;
    for (const std::string& given : header) {
        const std::string name = lowerAscii(given);
        if (!kColumns.count(name))
            refuse(file, "cột \"" + given + "\" không có trong danh mục đơn vị");
        columns += (columns.empty() ? "" : ", ") + name;
        values += std::string(values.empty() ? "" : ", ") + (name == "ma_dv2"   ? "btrim(ma_dv2)"
                                                             : name == "ma_cq1" ? "nullif(btrim(ma_cq1), '')"
                                                                                : name);
        hasCode = hasCode || name == "ma_dv2";
        hasSuperior = hasSuperior || name == "ma_cq1";
    }
    if (!hasCode)
        refuse(file, "thiếu cột ma_dv2");

    // Through a private table first, so that the list's own order and blanks decide nothing.
    conn.exec(
        "CREATE TEMP TABLE zared4_dmdv_loading ON COMMIT DROP AS SELECT * FROM public.dmdv WITH NO DATA");
    try {
        PgCopy::fromData(conn,
                         "COPY zared4_dmdv_loading (" + columns +
                             ") FROM STDIN WITH (FORMAT csv, HEADER true, ENCODING 'UTF8')",
                         csv);
    } catch (const PgError& e) {
        refuse(file, e.what());
    }
    // Codes are compared trimmed, so "A01" and " A01" are one unit. A unit already held hits the
    // conflict clause and is left out of the row count.
    const PgResult added =
        conn.exec("INSERT INTO public.dmdv (" + columns + ") SELECT DISTINCT ON (btrim(ma_dv2)) " + values +
                  " FROM zared4_dmdv_loading WHERE btrim(coalesce(ma_dv2, '')) <> '' "
                  "ORDER BY btrim(ma_dv2) ON CONFLICT (ma_dv2) DO NOTHING");
    // A unit held before the list recorded superiors gets the list's superior, so its unaddressed deposits
    // reach someone; a superior already recorded stays, whatever the list says.
    if (hasSuperior)
        conn.exec("UPDATE public.dmdv d SET ma_cq1 = l.ma_cq1 FROM (SELECT DISTINCT ON (btrim(ma_dv2)) "
                  "btrim(ma_dv2) AS ma_dv2, nullif(btrim(ma_cq1), '') AS ma_cq1 FROM zared4_dmdv_loading "
                  "ORDER BY btrim(ma_dv2)) l WHERE d.ma_dv2 = l.ma_dv2 AND d.ma_cq1 IS NULL "
                  "AND l.ma_cq1 IS NOT NULL");
    // ON COMMIT DROP would keep the table until the caller commits, and a second load in the same
    // transaction could not create it again.
    conn.exec("DROP TABLE zared4_dmdv_loading");
    // Counts the INSERT alone; units that merely received a superior are not included.
    return std::stoi(PQcmdTuples(added.get()));
}
