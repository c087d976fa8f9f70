/*
 * Moves the asset rows of a unit's subtree between the database and CSV files. On the way out, a
 * table's column list, subtree filter and optional parent filter become one COPY statement whose
 * output lands in a work folder; backup() runs this for the whole table list and zips the files.
 * On the way in, restore() and merge() only choose a table list, and load() feeds each archive
 * entry to copyIn(), which checks the units in a temporary table before the staging table is
 * touched. subtreeOf() supplies the same unit filter to both directions. The hand-written name
 * lists have to agree with each other, because they tie tables, file names and archive entries
 * together.
 */
#include "assetdatatransfer.h"

#include "applicationserver.h"
#include "asciitext.h"
#include "csvheader.h"
#include "dailylog.h"
#include "pgcopy.h"
#include "pgresultwriter.h"
#include "pgtransaction.h"
#include "serverlog.h"
#include "ziparchive.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// A table of the backup and, for some, the parent table whose row a row must also have.
struct Table {
    // For bd_dat this holds ts_dat, id and id_ts: a bd_dat row is exported only if a ts_dat row
    // has id equal to its id_ts and the same ma_dv2.
    struct Parent {
        std::string table;
        std::string key;       // the parent's column
        std::string reference; // the row's column that names it
    };
    std::string name;
    std::optional<Parent> parent;
};

// In the order the rows are copied out.
const std::vector<Table>& backupTables() {
    // Built once on first use and never changed, so the references that tableNamed() hands out
    // stay valid.
    static const std::vector<Table> tables = [] {
        std::vector<Table> t;
        for (const char* name : {"dmpb",        "dmdvts",     "dmdt1",        "dmdt2",        "dmnccdc",
                                 "dmccdc",      "sysvar",     "users",        "ts_dat",       "ts_nha",
                                 "ts_oto",      "ts_khac",    "tl_lo_khac",   "tl_lo_khac_d", "tl_lo_oto",
                                 "tl_lo_oto_d", "dc_lo_khac", "dc_lo_khac_d", "dc_lo_oto",    "dc_lo_oto_d"})
            t.push_back({name, std::nullopt});
        for (const char* kind : {"dat", "nha", "oto", "khac"})
            t.push_back({std::string("bd_") + kind, Table::Parent{std::string("ts_") + kind, "id", "id_ts"}});
        // Unlike the bd_ tables, both of these share one parent, ts_all, and the column is called
        // id_ts on either side.
        for (const char* name : {"haomon", "khauhao"})
            t.push_back({name, Table::Parent{"ts_all", "id_ts", "id_ts"}});
        for (const char* kind : {"ctpn", "ctpx", "ctdc"}) {
            t.push_back({std::string(kind) + "_h", std::nullopt});
            // A detail row goes out only together with its header: ctpn_d needs a ctpn_h row with
            // the same id and ma_dv2.
            t.push_back({std::string(kind) + "_d", Table::Parent{std::string(kind) + "_h", "id", "id"}});
        }
        t.push_back({"duccdc", std::nullopt});
        return t;
    }();
    return tables;
}

// Left out of kRestoreOrder, so a restore touches these two only when its caller asks for them.
const std::vector<std::string> kToolCatalogues = {"dmnccdc", "dmccdc"};

// Loading stops at the first failure and keeps the tables already done, so this order decides what
// a broken restore leaves behind. Each _h table comes before its _d table.
const std::vector<std::string> kRestoreOrder = {
    "dmpb",         "dmdvts",      "dmdt1",      "dmdt2",        "sysvar",    "users",       "ts_dat",
    "ts_nha",       "ts_oto",      "ts_khac",    "bd_dat",       "bd_nha",    "bd_oto",      "bd_khac",
    "tl_lo_oto",    "tl_lo_oto_d", "tl_lo_khac", "tl_lo_khac_d", "dc_lo_oto", "dc_lo_oto_d", "dc_lo_khac",
    "dc_lo_khac_d", "haomon",      "khauhao",    "ctpn_h",       "ctpn_d",    "ctpx_h",      "ctpx_d",
    "ctdc_h",       "ctdc_d",      "duccdc"};

const std::vector<std::string> kMergeOrder = {"dmdvts", "dmdt1",  "dmdt2",  "ts_dat",
                                              "ts_nha", "ts_oto", "ts_khac"};

// The entry that every backup holds; an archive without it is not one of ours.
const std::string kMarkerEntry = "ts_dat.bk";

// The unit code becomes part of the archive's file name.
void checkUnitCode(const std::string& unit) {
    // The length is counted in bytes, so accented letters use up more than one. Without the cast,
    // UTF-8 bytes from 0x80 up would be negative where char is signed and would be refused as
    // control characters.
    bool bad = unit.empty() || unit.size() > 100 || std::any_of(unit.begin(), unit.end(), [](char c) {
                   return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
               });
    if (bad)
        throw std::runtime_error("Mã đơn vị không hợp lệ: " + unit);
}

// One lease serves a whole call: the snapshot of a backup and the temporary table of a load exist
// only within a single database session.
PgConnectionPool::Lease connectionOf(PgConnectionPool& pool) {
    return pool.acquire(ApplicationServer::kMultiQueryPoolWait);
}

// The gate for table names that come from a caller: the match is exact and case-sensitive, and
// later code uses the listed name.
const Table& tableNamed(const std::string& name) {
    const auto& tables = backupTables();
    auto it = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.name == name; });
    if (it == tables.end())
        throw std::runtime_error("Bảng " + name + " không thuộc các bảng được sao lưu");
    return *it;
}

// The two parts are quoted separately; quoting "public.ts_dat" as a whole would name one table
// with a dot in its name.
std::string qualified(const PgConnection& conn, const std::string& schema, const std::string& table) {
    return conn.quoteIdentifier(schema) + "." + conn.quoteIdentifier(table);
}

// Stored passwords and their hashes stay on the server, whatever the asset program calls them.
bool isPasswordColumn(const std::string& name) {
    // Matching on fragments errs towards leaving out: "MatKhau2" is caught, and so would be a
    // column called "passport".
    const std::string lower = lowerAscii(name);
    return PgResultWriter::isSecretColumn(lower) || lower.find("pass") != std::string::npos ||
           lower.find("matkhau") != std::string::npos || lower.find("mat_khau") != std::string::npos;
}

// Reads the columns from the catalogue at run time, so a column added to a table is exported
// without a change here. The "dl." prefix must match the alias in exportStatement(); the result
// looks like dl."id", dl."ma_dv2".
std::string exportedColumns(PgConnection& conn, const std::string& schema, const std::string& table) {
    auto columns = conn.execOne("SELECT column_name FROM information_schema.columns WHERE table_schema = $1 "
                                "AND table_name = $2 ORDER BY ordinal_position",
                                {schema, table});
    std::string list;
    for (int i = 0; i < columns.rows(); ++i) {
        if (isPasswordColumn(columns.value(i, 0)))
            continue;
        list += (list.empty() ? "dl." : ", dl.") + conn.quoteIdentifier(columns.value(i, 0));
    }
    // Reached when the table does not exist, when the database role may not see its columns, or
    // when password columns are all it has.
    if (list.empty())
        throw std::runtime_error("Không có bảng " + table);
    return list;
}

// The unit and every unit below it; a unit that is its own ancestor ends the descent instead of looping.
std::string subtreeOf(PgConnection& conn, const std::string& schema, const std::string& unit) {
    // Starts at the unit with lv 0 and repeatedly joins the rows whose ma_me is a code already
    // found. If A is the parent of B and B of A, the walk gives A, B and A again; CYCLE marks the
    // second A, which is not followed further and is dropped by the last WHERE. A unit absent from
    // dmdv gives an empty set: an export then writes only header lines, and a load refuses every
    // row.
    std::string units = qualified(conn, schema, "dmdv");
    return "WITH RECURSIVE DVFULL(LV ,MA_DVCT ,MA_DV2 ,TEN_DV2) AS ("
           "SELECT 0, d.ma_me, d.ma_dv2, d.ten_dv2 FROM " +
           units + " d WHERE d.ma_dv2 = " + conn.quoteLiteral(unit) +
           " UNION ALL SELECT f.lv + 1, d.ma_me, d.ma_dv2, d.ten_dv2 FROM " + units +
           " d JOIN DVFULL f ON d.ma_me = f.ma_dv2) CYCLE ma_dv2 SET is_cycle USING cycle_path "
           "SELECT lv, ma_dvct, ma_dv2, ten_dv2 FROM DVFULL WHERE NOT is_cycle ORDER BY 3";
}

std::string exportStatement(PgConnection& conn, const std::string& schema, const Table& table,
                            const std::string& unit) {
    std::string subtree = subtreeOf(conn, schema, unit);
    std::string select = "SELECT " + exportedColumns(conn, schema, table.name) + " FROM " +
                         qualified(conn, schema, table.name) + " dl WHERE EXISTS (SELECT 1 FROM (" + subtree +
                         ") dvfull WHERE  dl.ma_dv2 = dvfull.ma_dv2)";
    // The parent must carry the same ma_dv2 as the row, not just the same key, so a row whose
    // parent belongs to another unit stays out.
    if (const auto& p = table.parent) {
        select += "   and EXISTS (SELECT 1 FROM " + qualified(conn, schema, p->table) + " p WHERE p." +
                  p->key + "=dl." + p->reference + " AND p.ma_dv2=dl.ma_dv2)";
    }
    // COPY takes no bound parameters, which is why subtreeOf() writes the unit into the text as a
    // quoted literal.
    return "COPY (" + select + ") TO STDOUT WITH (FORMAT csv, HEADER true, ENCODING 'UTF8')";
}

// The file name must stay the table's name plus kFileSuffix, since backup() looks for exactly that
// when it fills the archive.
void copyOut(PgConnection& conn, const std::string& schema, const Table& table, const std::string& unit,
             const fs::path& folder) {
    PgCopy::toFile(conn, exportStatement(conn, schema, table, unit),
                   (folder / (table.name + AssetDataTransfer::kFileSuffix)).string());
}

// Loads through a private table first: rows that name no unit, or a unit outside the session unit's
// subtree, fail the table's load and nothing of it stays.
std::uint64_t copyIn(PgConnection& conn, const std::string& schema, const std::string& table,
                     const std::string& unit, std::string_view csv) {
    // The column list follows the file's own header, so its columns may stand in another order
    // than the table's, and staging columns missing from the file are simply not named in the
    // INSERT.
    std::string columns;
    bool hasUnit = false;
    for (const auto& name : CsvHeader::parse(csv)) {
        columns += (columns.empty() ? "" : ", ") + conn.quoteIdentifier(name);
        hasUnit = hasUnit || lowerAscii(name) == "ma_dv2";
    }
    const std::string staging = qualified(conn, schema, table + AssetDataTransfer::kStagingSuffix);
    PgTransaction transaction(conn);
    try {
        // WITH NO DATA takes over the column names and types but no rows. ON COMMIT DROP frees the
        // fixed name, so the next table can be loaded over the same connection.
        conn.exec("CREATE TEMP TABLE zared4_loading ON COMMIT DROP AS SELECT * FROM " + staging +
                  " WITH NO DATA");
        std::uint64_t rows =
            PgCopy::fromData(conn,
                             "COPY zared4_loading (" + columns +
                                 ") FROM STDIN WITH (FORMAT csv, HEADER true, ENCODING 'UTF8')",
                             csv);
        // Has to come before the next query, which reads dl.ma_dv2 and would otherwise fail with a
        // plain database error about an unknown column.
        if (!hasUnit)
            throw std::runtime_error("Tệp " + table + AssetDataTransfer::kFileSuffix + " thiếu cột ma_dv2");
        // min() over no rows is NULL, so no value means that every row passed. Otherwise one
        // offending code is picked for the message; a row without a unit shows up as an empty
        // code.
        auto foreign =
            conn.scalar("SELECT min(coalesce(dl.ma_dv2, '')) FROM zared4_loading dl WHERE dl.ma_dv2 IS NULL "
                        "OR NOT EXISTS (SELECT 1 FROM (" +
                        subtreeOf(conn, schema, unit) + ") dvfull WHERE dl.ma_dv2 = dvfull.ma_dv2)");
        if (foreign)
            throw std::runtime_error("Tệp " + table + AssetDataTransfer::kFileSuffix +
                                     " có dữ liệu của đơn vị \"" + *foreign + "\" không thuộc đơn vị " +
                                     unit);
        // The staging table is written only after the unit check, and in the same transaction.
        conn.exec("INSERT INTO " + staging + " (" + columns + ") SELECT " + columns + " FROM zared4_loading");
        transaction.commit();
        return rows;
    } catch (const PgError& e) {
        // The database names the private table; the user knows the staging table.
        std::string message = e.what();
        // For ts_dat the user reads "ts_dat_exp" instead. The SQL state, column and constraint are
        // passed on unchanged for callers that look at them.
        const std::string loading = "\"zared4_loading\"";
        if (auto at = message.find(loading); at != std::string::npos)
            message.replace(at, loading.size(), "\"" + table + AssetDataTransfer::kStagingSuffix + "\"");
        throw PgError(message, e.sqlState(), e.column(), e.constraint());
    }
}

} // namespace

// The pool is kept by reference and must outlive this object.
AssetDataTransfer::AssetDataTransfer(PgConnectionPool& pool, Options options)
    : pool_(pool), options_(std::move(options)) {}

// Holds the same 33 names as backupTables(), in another order. A table added only there would be
// copied out but never archived, and its .bk file would stay in the work folder.
const std::vector<std::string>& AssetDataTransfer::archiveOrder() {
    static const std::vector<std::string> order = {
        "ts_dat",      "ts_nha",     "ts_oto",       "ts_khac",   "tl_lo_khac",  "tl_lo_khac_d", "tl_lo_oto",
        "tl_lo_oto_d", "dc_lo_khac", "dc_lo_khac_d", "dc_lo_oto", "dc_lo_oto_d", "bd_dat",       "bd_nha",
        "bd_oto",      "bd_khac",    "haomon",       "khauhao",   "ctpn_h",      "ctpn_d",       "ctpx_h",
        "ctpx_d",      "ctdc_h",     "ctdc_d",       "duccdc",    "dmpb",        "dmdvts",       "dmdt1",
        "dmdt2",       "dmnccdc",    "dmccdc",       "sysvar",    "users"};
    return order;
}

// Works in three stages: copy out under one snapshot, zip, then read the archive back into memory
// for the reply. An exception in any stage leaves the folder as it stands.
FileMessages::FunctionResult AssetDataTransfer::backup(const BkrmFolder& folder,
                                                       const std::string& unit) const {
    checkUnitCode(unit);
    auto conn = connectionOf(pool_);
    fs::path work = folder.createWorkFolder();
    // One snapshot for every table, so that no detail row is copied without its header row.
    {
        PgReadTransaction snapshot(*conn);
        for (const auto& table : backupTables())
            copyOut(*conn, options_.schema, table, unit, work);
        snapshot.commit();
    }

    fs::path archivePath = work / (kArchivePrefix + unit + kArchiveSuffix);
    {
        // The inner block ends the archive object's life before the file is read back below.
        auto archive = ZipArchive::create(archivePath.string());
        for (const auto& name : archiveOrder())
            archive.addFile(name + kFileSuffix, (work / (name + kFileSuffix)).string());
        archive.commit();
    }
    // An archive larger than maxFileSize raises here, before the clean-up, so the .bk files then
    // stay beside it.
    FileMessages::FunctionResult result{folder.clientPath(archivePath),
                                        folder.readFile(archivePath, options_.maxFileSize)};
    // The .bk files are only raw material for the archive; after a successful backup the archive
    // remains alone in the folder.
    if (fs::exists(work / kMarkerEntry)) {
        for (const auto& name : archiveOrder())
            fs::remove(work / (name + kFileSuffix));
    }
    WriteServerLog("Sao lưu dữ liệu tài sản của đơn vị " + unit + " vào " + result.result);
    return result;
}

// Turns every failure inside the try block into result text; only taking the connection, before
// it, can raise to the caller.
std::string AssetDataTransfer::load(const BkrmFolder& folder, const std::string& unit,
                                    const std::string& archivePath,
                                    const std::vector<std::string>& tables) const {
    auto conn = connectionOf(pool_);
    fs::path archive = folder.resolveOrEmpty(archivePath);
    std::error_code ec;
    // Nothing is deleted on this path, unlike the "0" for a missing marker entry further down.
    if (archive.empty() || !fs::is_regular_file(archive, ec))
        return "0";
    std::string result;
    try {
        auto zip = ZipArchive::openForReading(archive.string());
        if (!zip.contains(kMarkerEntry)) {
            result = "0";
        } else {
            // copyIn() commits per table, so if the third table fails, the first two stay loaded
            // and the rest are not tried.
            for (const auto& table : tables) {
                copyIn(*conn, options_.schema, table, unit,
                       zip.readEntry(table + kFileSuffix, options_.maxFileSize));
            }
            result = "1";
        }
    } catch (const std::exception& e) {
        // The client names the archive by its place under "BKRM", not by the server's folders.
        result = e.what();
        if (auto at = result.find(archive.string()); at != std::string::npos)
            result.replace(at, archive.string().size(), folder.clientPath(archive));
        WriteServerLog("Nạp dữ liệu tài sản từ " + archivePath + ": " + result);
    }
    // Runs after success, after a missing marker and after an error alike, so a retry needs the
    // archive uploaded again. A failed removal is ignored and does not change the result.
    fs::remove(archive, ec);
    return result;
}

std::string AssetDataTransfer::restore(const BkrmFolder& folder, const std::string& unit,
                                       const std::string& archivePath, bool withToolCatalogues) const {
    // The catalogues go in front of the fixed list, giving 33 tables with them and 31 without.
    std::vector<std::string> tables = withToolCatalogues ? kToolCatalogues : std::vector<std::string>{};
    tables.insert(tables.end(), kRestoreOrder.begin(), kRestoreOrder.end());
    return load(folder, unit, archivePath, tables);
}

std::string AssetDataTransfer::merge(const BkrmFolder& folder, const std::string& unit,
                                     const std::string& archivePath) const {
    return load(folder, unit, archivePath, kMergeOrder);
}

// Leaves the .bk file in its work folder for the client to fetch, where backup() would remove it
// after zipping.
std::string AssetDataTransfer::exportTable(const BkrmFolder& folder, const std::string& table,
                                           const std::string& unit) const {
    const Table& t = tableNamed(table);
    checkUnitCode(unit);
    auto conn = connectionOf(pool_);
    fs::path work = folder.createWorkFolder();
    copyOut(*conn, options_.schema, t, unit, work);
    return folder.clientPath(work / (t.name + kFileSuffix));
}

// Raises on failure instead of returning a text as load() does, and leaves the file in place. The
// file is read before a connection is taken, so slow disk access does not hold one.
std::uint64_t AssetDataTransfer::importTable(const BkrmFolder& folder, const std::string& unit,
                                             const std::string& path, const std::string& table) const {
    const Table& t = tableNamed(table);
    std::string csv = folder.readFile(folder.resolve(path), options_.maxFileSize);
    auto conn = connectionOf(pool_);
    return copyIn(*conn, options_.schema, t.name, unit, csv);
}
