#pragma once
#include "pgserveraccount.h"
#include "schemacompare.h"
#include "structureupdatesteps.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Brings the live database's structure and server functions up to the standard the program ships, in
// steps a form shows one by one: the live database gets the script versions it lacks; a standard database
// is built anew from the same scripts; the structures are compared and the additive repairs run on the
// live database in one transaction (and are left in khac.sql); every functions/ script is applied again
// and the functions of kveth and expdv that no script defines any more are dropped, without CASCADE, in
// one transaction; finally the published national unit list adds the units public.dmdv lacks
// (NationalUnitList), kveth.pcheckchuan adds the standard catalogue rows the working unit's year lacks and
// kveth.psysvarchuan its missing default system variables.
// Each step throws StructureUpdateError with the script or repair and the database's text; what an earlier
// step committed stays. Blocks the calling thread; one thread at a time.
class StructureUpdate : public StructureUpdateSteps {
public:
    struct Options {
        PgServerAccount account; // the cluster's superuser
        std::string liveDatabase = "zared4";
        std::string standardDatabase = "zared4_chuan";
        std::string dbDir;                           // the db/ folder with LOADORDER
        std::string scriptFolder;                    // where khac.sql is written
        std::string nationalUnitList;                // the published list (CSV); none when not there
        std::string unit;                            // pma_dv2 of the catalogue check
        int year = 0;                                // pnam of the catalogue check
        std::function<void(const std::string&)> log; // progress lines; also written to the daily log
    };

    explicit StructureUpdate(Options options);

    std::string loadOrderPath() const override;
    // False when LOADORDER is missing (the form says "Thiếu file: " and the path).
    bool scriptsPresent() const override;
    // False when the server does not answer (the form says "Có lỗi kết nối đến PostgreSQL").
    bool serverReachable() const override;

    std::vector<std::string> migrateLive() override;
    void buildStandard() override;
    // Writes khac.sql (empty when the structures match) and runs it; returns the comparison.
    SchemaDifference compareAndRepair() override;
    // Returns the functions it dropped.
    std::vector<std::string> replaceFunctions() override;
    int loadNationalUnits() override;
    int checkStandardCatalogues() override;

    std::string changeScriptPath() const override;

private:
    void log(const std::string& text) const;
    Options options_;
};

class StructureUpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
