// The catalogue build stops at a statement that writes without the menu right of the command that runs it,
// as it stops at one that reaches report figures without a right.
#include "processrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The cmake the build runs, found on the PATH.
std::string cmakeProgram() {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    std::string folder;
    while (std::getline(path, folder, ':')) {
        std::error_code ec;
        if (!folder.empty() && fs::is_regular_file(fs::path(folder) / "cmake", ec))
            return (fs::path(folder) / "cmake").string();
    }
    return "cmake";
}

// The catalogue generator run over one statements file against the program's functions; its output when it
// stopped, "" when it went through.
std::string buildStops(const std::string& statements) {
    const fs::path folder = fs::path(std::getenv("ZARED4_STATE_DIR")) / "catalogue-build";
    fs::remove_all(folder);
    fs::create_directories(folder / "statements");
    std::ofstream(folder / "statements" / "case.sql") << statements;
    const std::string source = ZARED4_SOURCE_DIR;
    const ProcessResult r = ProcessRunner::run(
        cmakeProgram(),
        {"-DDIR=" + (folder / "statements").string(), "-DFUNCTIONS=" + source + "/db/functions",
         "-DOUTPUT=" + (folder / "catalogue.cpp").string(), "-DHEADER=" + (folder / "statements.h").string(),
         "-P", source + "/cmake/EmbedStatements.cmake"});
    fs::remove_all(folder);
    return r.exitCode == 0 ? "" : r.output.empty() ? "(no output)" : r.output;
}

} // namespace

TEST(StatementCatalogueBuild, AWriterWithoutAMenuRightStopsTheBuild) {
    const struct {
        const char* statements;
        const char* refusal; // "" when the build goes through
    } cases[] = {
        {"-- @name Rcv: a receipt\nSELECT kveth.pnhanb01tc(:pma_dv2, :pnam, :pma_dv) AS n\n",
         "Rcv (calls pnhanb01tc)"},
        {"-- @name Rcv: a receipt\n-- @rid 50060\nSELECT kveth.pnhanb01tc(:pma_dv2, :pnam, :pma_dv) AS n\n",
         "Rcv (calls pnhanb01tc)"},
        {"-- @name Del: a deletion\nDELETE FROM kveth.dmkhoi WHERE ma_dv2 = :pma_dv2\n", "Del (delete from)"},
        {"-- @name Upd: a change\nUPDATE kveth.dmdv d\n   SET ten_hieu = :pten WHERE ma_dv2 = :pma_dv2\n",
         "Upd (update)"},
        {"-- @name Rcv: a receipt\n-- @menu htchuyendulieuKVEClick\n"
         "SELECT kveth.pnhanb01tc(:pma_dv2, :pnam, :pma_dv) AS n\n",
         ""},
        // Reads: a stable function, a report function (its writes are its temporary tables, guarded as a
        // read of figures), a sequence, a lock.
        {"-- @name Map: a lookup\nSELECT expdv.fdv_nhan(:pma_dv) AS ma_dv2\n"
         "-- @name Fill: a report\n-- @rid 50060\nSELECT kveth.pb01tc(:pnam, :pma_dv2, :pma_dv, 0) AS n\n"
         "-- @name Ids: new ids\nSELECT nextval('kveth.g_id') AS id\n"
         "-- @name Lock: a row\nSELECT * FROM kveth.dmdv WHERE ma_dv2 = :pma_dv2 FOR UPDATE\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        const std::string output = buildStops(c.statements);
        if (*c.refusal == '\0') {
            EXPECT_EQ(output, "");
        } else {
            EXPECT_NE(output.find("Statements that write without a right"), std::string::npos) << output;
            EXPECT_NE(output.find(c.refusal), std::string::npos) << output;
        }
    }
}
