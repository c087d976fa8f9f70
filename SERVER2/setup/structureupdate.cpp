/*
 * Brings a live database to the structure that the scripts in dbDir define. A second database,
 * built from the same scripts, serves as the standard: compareAndRepair() and replaceFunctions()
 * read it, so buildStandard() must have run before them. The steps share options_ and no open
 * connection; each opens an OwnerLogin and works as the owner role. Repairs, function changes and
 * catalogue updates each run in an OwnerTransaction, so such a step is applied whole or not at
 * all.
 */
#include "structureupdate.h"

#include "dailylog.h"
#include "databasemigrator.h"
#include "databasesetup.h"
#include "nationalunitlist.h"
#include "ownerlogin.h"
#include "pgconnection.h"
#include "pgtransaction.h"
#include "programroles.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readScript(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw StructureUpdateError("Thiếu file: " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The functions and procedures of kveth and expdv, by signature.
std::set<std::string> applicationFunctions(PgConnection& conn) {
    // With an empty search path regprocedure prints the schema of each of these functions, so the
    // texts of two databases can be compared and pasted after DROP. The setting stays for the
    // session: replaceFunctions() runs its scripts on the live connection with it, unless a script
    // sets its own.
    conn.exec("SELECT pg_catalog.set_config('search_path', '', false)");
    auto rows =
        conn.exec("SELECT p.oid::pg_catalog.regprocedure::text, p.prokind::text FROM pg_catalog.pg_proc p "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                  "WHERE n.nspname IN ('kveth', 'expdv') AND p.prokind IN ('f', 'p', 'w')");
    std::set<std::string> names;
    // The first word is the one DROP needs, as in "FUNCTION kveth.f(integer)"; window functions
    // are dropped as FUNCTION too.
    for (int i = 0; i < rows.rows(); ++i)
        names.insert((rows.value(i, 1) == "p" ? "PROCEDURE " : "FUNCTION ") + rows.value(i, 0));
    return names;
}

// One transaction on a connection of the owner role, which owns everything it makes; rolled back unless
// committed.
class OwnerTransaction {
public:
    explicit OwnerTransaction(PgConnection& conn) : transaction_(conn) {
        // SET LOCAL holds until the transaction ends, so it needs the one that transaction_ has
        // already begun. It keeps notices from the scripts and repairs out of the way.
        conn.exec("SET LOCAL client_min_messages = warning");
    }
    void commit() { transaction_.commit(); }

private:
    PgTransaction transaction_;
};

} // namespace

StructureUpdate::StructureUpdate(Options options) : options_(std::move(options)) {}

void StructureUpdate::log(const std::string& text) const {
    WriteLog(text);
    // The callback is optional; WriteLog gets the text either way.
    if (options_.log)
        options_.log(text);
}

std::string StructureUpdate::loadOrderPath() const {
    return (fs::path(options_.dbDir) / "LOADORDER").string();
}

bool StructureUpdate::scriptsPresent() const {
    std::error_code ec;
    // With an error_code a missing or unreadable path gives false instead of an exception.
    return fs::is_regular_file(loadOrderPath(), ec);
}

bool StructureUpdate::serverReachable() const {
    try {
        // Opening the connection is the whole test. It goes to the postgres database, so the
        // answer does not depend on the live one being there.
        PgConnection conn(options_.account.conninfo("postgres"));
        return true;
    } catch (const PgError& e) {
        WriteLog(std::string("Có lỗi kết nối đến PostgreSQL: ") + e.what());
        return false;
    }
}

std::string StructureUpdate::changeScriptPath() const {
    return (fs::path(options_.scriptFolder) / "khac.sql").string();
}

std::vector<std::string> StructureUpdate::migrateLive() {
    try {
        // Declared before the connection, so that it is destroyed after it: the owner role can log
        // on only while this object lives. The other steps keep the same order.
        OwnerLogin login(options_.account);
        PgConnection conn(login.owner().conninfo(options_.liveDatabase));
        auto applied = DatabaseMigrator(options_.dbDir).migrate(conn);
        for (const auto& script : applied)
            log("Đã cập nhật " + script);
        return applied;
    } catch (const std::exception& e) {
        throw StructureUpdateError(e.what());
    }
}

void StructureUpdate::buildStandard() {
    log("Bắt đầu cài đặt Database chuan...");
    try {
        {
            PgConnection admin(options_.account.conninfo("postgres"));
            // CREATE DATABASE below names the owner role, which must exist by then.
            ProgramRoles::ensure(admin);
            std::string db = admin.quoteIdentifier(options_.standardDatabase);
            // The standard is made anew each time, so nothing from an earlier set of scripts can
            // pass for standard. FORCE ends sessions still open on it, which would otherwise make
            // the DROP fail.
            admin.exec("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
            // template0 leaves out whatever was added locally to template1 and permits an encoding
            // other than the template's.
            admin.exec("CREATE DATABASE " + db + " WITH TEMPLATE = template0 ENCODING = 'UTF8' OWNER " +
                       DatabaseMigrator::kOwnerRole);
            DatabaseSetup::configureDatabase(admin, options_.standardDatabase);
        }
        OwnerLogin login(options_.account);
        PgConnection conn(login.owner().conninfo(options_.standardDatabase));
        DatabaseMigrator(options_.dbDir).migrate(conn);
    } catch (const std::exception& e) {
        throw StructureUpdateError(std::string("Lỗi khi tạo Database chuan: ") + e.what());
    }
}

SchemaDifference StructureUpdate::compareAndRepair() {
    log("Check chuan DB....");
    SchemaDifference difference;
    OwnerLogin login(options_.account);
    try {
        PgConnection standard(login.owner().conninfo(options_.standardDatabase));
        PgConnection live(login.owner().conninfo(options_.liveDatabase));
        log("Compare..");
        // The argument order decides the direction: the first snapshot is the model, and the
        // repairs are meant for the second.
        difference = CompareSchemas(SchemaSnapshot::read(standard), SchemaSnapshot::read(live));
    } catch (const PgError& e) {
        throw StructureUpdateError(std::string("Lỗi kết nối dữ liệu: ") + e.what());
    }
    for (const auto& what : difference.notApplied)
        log("Không tự sửa: " + what);

    std::error_code ec;
    // An error is not reported here; if the folder is missing, the file cannot be opened and the
    // check after close() reports it.
    fs::create_directories(options_.scriptFolder, ec);
    // Written before the repairs run, so the script shows what was planned even when one of them
    // fails. Without repairs it is left empty, and nothing of an earlier run remains.
    std::ofstream script(changeScriptPath(), std::ios::binary | std::ios::trunc);
    for (const auto& repair : difference.repairs)
        script << repair << ";\n";
    script.close();
    // Tested after close(), which flushes the buffer: a full disk may show only then.
    if (!script)
        throw StructureUpdateError("Không ghi được " + changeScriptPath());

    if (difference.repairs.empty())
        return difference;
    PgConnection live(login.owner().conninfo(options_.liveDatabase));
    // All repairs share one transaction. Each is logged once it has run, before the commit, so
    // after a failure the log also holds statements that were rolled back.
    OwnerTransaction tx(live);
    for (const auto& repair : difference.repairs) {
        try {
            live.exec(repair);
        } catch (const PgError& e) {
            throw StructureUpdateError("Lỗi khi sửa cấu trúc: " + repair + "\n" + e.what());
        }
        log(repair);
    }
    tx.commit();
    return difference;
}

std::vector<std::string> StructureUpdate::replaceFunctions() {
    DatabaseMigrator migrator(options_.dbDir);
    std::vector<std::string> scripts;
    // rfind with position 0 tests the beginning of the text: "functions/a.sql" is taken,
    // "data/functions/a.sql" is not. The order of the load list is kept.
    for (const auto& script : migrator.loadOrder())
        if (script.rfind("functions/", 0) == 0)
            scripts.push_back(script);

    std::set<std::string> defined;
    OwnerLogin login(options_.account);
    {
        PgConnection standard(login.owner().conninfo(options_.standardDatabase));
        defined = applicationFunctions(standard);
    }
    PgConnection live(login.owner().conninfo(options_.liveDatabase));
    // Read before the scripts run, so it lists what the live database held until now.
    std::set<std::string> present = applicationFunctions(live);
    log("Tạo Function....");
    OwnerTransaction tx(live);
    for (const auto& script : scripts) {
        try {
            live.exec(readScript(fs::path(options_.dbDir) / script));
        } catch (const PgError& e) {
            throw StructureUpdateError("Lỗi khi áp dụng " + script + ": " + e.what());
        }
    }
    // What the standard, built from the same scripts, lacks is what no script defines any more.
    log("Đang thực hiện Xóa Function Database...");
    std::vector<std::string> dropped;
    for (const auto& function : present) {
        // If a script changes f(integer) to f(bigint), the standard has just f(bigint). The old
        // f(integer) is in present but not in defined, and is dropped.
        if (defined.count(function))
            continue;
        try {
            // Without CASCADE, PostgreSQL refuses to drop a function that something else depends
            // on. The error then rolls back the whole step, the functions just replaced included.
            live.exec("DROP " + function);
        } catch (const PgError& e) {
            throw StructureUpdateError("Không xóa được " + function + ": " + e.what());
        }
        log("Đã xóa " + function);
        dropped.push_back(function);
    }
    tx.commit();
    return dropped;
}

int StructureUpdate::loadNationalUnits() {
    log("Cập nhật danh mục đơn vị toàn quốc...");
    try {
        OwnerLogin login(options_.account);
        PgConnection live(login.owner().conninfo(options_.liveDatabase));
        OwnerTransaction tx(live);
        const int added = NationalUnitList::load(live, options_.nationalUnitList);
        tx.commit();
        // Logged after the commit, so the number stands for units that were really kept.
        if (added > 0)
            log("Đã thêm " + std::to_string(added) + " đơn vị vào danh mục đơn vị toàn quốc");
        return added;
    } catch (const std::exception& e) {
        throw StructureUpdateError(std::string("Lỗi khi cập nhật danh mục đơn vị toàn quốc: ") + e.what());
    }
}

int StructureUpdate::checkStandardCatalogues() {
    log("Cập nhật danh mục chuẩn...");
    try {
        OwnerLogin login(options_.account);
        PgConnection live(login.owner().conninfo(options_.liveDatabase));
        OwnerTransaction tx(live);
        // One statement calls both functions and adds their results; the year travels as text and
        // is cast to integer by the query.
        auto added =
            live.scalar("SELECT kveth.pcheckchuan($1, $2::integer) + kveth.psysvarchuan($1, $2::integer)",
                        {options_.unit, std::to_string(options_.year)});
        tx.commit();
        // When scalar() gives no value the step reports 0.
        return added ? std::stoi(*added) : 0;
    } catch (const PgError& e) {
        throw StructureUpdateError(std::string("Lỗi khi cập nhật danh mục chuẩn: ") + e.what());
    }
}
