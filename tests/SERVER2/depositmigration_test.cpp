// Deposits made before they carried their receiving unit go to the one unit whose catalogue lists the sender,
// which the national list then records as the sender's superior; the others are addressed to no unit, and no
// session reads them.
#include "databasemigrator.h"
#include "databasesetup.h"
#include "pgconnection.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kReceivingUnit = "schema/0016_deposit_receiving_unit.sql";

// The program's scripts in a folder of their own, whose load order can stop short.
class ScriptCopy {
public:
    ScriptCopy() : path_(fs::temp_directory_path() / ("zared4-deposit-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::copy(DatabaseMigrator::defaultDbDir(), path_, fs::copy_options::recursive);
        std::ifstream in(path_ / "LOADORDER");
        std::stringstream text;
        text << in.rdbuf();
        full_ = text.str();
    }
    ~ScriptCopy() { fs::remove_all(path_); }

    void stopBefore(const std::string& script) {
        std::ofstream(path_ / "LOADORDER", std::ios::trunc) << full_.substr(0, full_.find(script));
    }
    void whole() { std::ofstream(path_ / "LOADORDER", std::ios::trunc) << full_; }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
    std::string full_;
};

} // namespace

TEST(DepositMigration, EachOldDepositGoesToTheOneUnitListingItsSenderOrToNone) {
    auto& cluster = TestCluster::instance().cluster();
    const std::string name = "deposits_" + std::to_string(getpid());
    ScriptCopy scripts;
    scripts.stopBefore(kReceivingUnit);
    DatabaseSetup::ensureDatabase(cluster, name, scripts.path());
    {
        PgConnection owner(cluster.conninfo(name));
        // U1 is T1's alone (in two years); U2 is listed by two units; U3 by none.
        owner.exec("INSERT INTO public.dmdv(ma_dv2) VALUES ('U1'), ('U2'), ('U3')");
        owner.exec(
            "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('T1', 2024, 'U1'), ('T1', 2025, 'U1'), "
            "('T2', 2025, 'U2'), ('T3', 2024, 'U2')");
        owner.exec(
            "INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv) VALUES ('U1', 2025, '111'), ('U2', 2025, '111'), "
            "('U3', 2025, '111')");
        owner.exec(
            "INSERT INTO expdv.eb01tc(ma_dv, nam, ma_ct) VALUES ('U1', 2025, '01'), ('U2', 2025, '01')");
        owner.exec(
            "INSERT INTO expdv.tk_map(ma_dv, nam, ma_hieu_dv, ma_chuan) VALUES ('U1', 2025, '1111', '111'), "
            "('U2', 2025, '1111', '112')");
    }
    scripts.whole();
    DatabaseSetup::ensureDatabase(cluster, name, scripts.path());
    {
        PgConnection owner(cluster.conninfo(name));
        auto addressed = [&](const std::string& table) {
            return owner
                .scalar("SELECT string_agg(ma_dv || '>' || ma_dv2, ',' ORDER BY ma_dv) FROM expdv." + table)
                .value_or("");
        };
        EXPECT_EQ(addressed("ecdtk"), "U1>T1,U2>,U3>");
        EXPECT_EQ(addressed("eb01tc"), "U1>T1,U2>");
        EXPECT_EQ(addressed("tk_map"), "U1>T1,U2>");
        // The national list records that one unit as the sender's superior, and a unit's program that still
        // deposits without naming the receiving unit is addressed to it.
        EXPECT_EQ(
            owner.scalar("SELECT string_agg(ma_dv2 || '>' || coalesce(ma_cq1, ''), ',' ORDER BY ma_dv2) "
                         "FROM public.dmdv WHERE ma_dv2 LIKE 'U%'"),
            "U1>T1,U2>,U3>");
        owner.exec(
            "INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv) VALUES ('U1', 2026, '111'), ('U2', 2026, '111')");
        EXPECT_EQ(
            owner.scalar("SELECT string_agg(ma_dv || '>' || ma_dv2, ',' ORDER BY ma_dv) FROM expdv.ecdtk "
                         "WHERE nam = 2026"),
            "U1>T1,U2>");
    }
    PgConnection admin(cluster.conninfo("postgres"));
    admin.exec("DROP DATABASE " + admin.quoteIdentifier(name) + " WITH (FORCE)");
}
