#pragma once
#include <string>
#include <vector>

// What makes a live structure like the standard one: the additive repairs (missing tables, columns,
// defaults, not-null marks, constraints, indexes, sequences and views, each as the standard defines it)
// in an order that can run as one script, and the differences that would need a drop or a type change,
// which are only reported.
struct SchemaDifference {
    std::vector<std::string> repairs;
    std::vector<std::string> notApplied;
};

// The steps of the database-structure update as the form runs them one by one, so that the form need not
// know where the database is: the program's own cluster, or a test's. Each step throws with the script or
// repair and the database's text; what an earlier step committed stays. One thread at a time.
class StructureUpdateSteps {
public:
    virtual ~StructureUpdateSteps() = default;

    virtual std::string loadOrderPath() const = 0;
    // False when LOADORDER is missing.
    virtual bool scriptsPresent() const = 0;
    // False when the server does not answer.
    virtual bool serverReachable() const = 0;

    // The live database gets the script versions it lacks; returns them.
    virtual std::vector<std::string> migrateLive() = 0;
    // A standard database built anew from the same scripts.
    virtual void buildStandard() = 0;
    // Writes the change script (empty when the structures match) and runs it; returns the comparison.
    virtual SchemaDifference compareAndRepair() = 0;
    // Applies every functions/ script again; returns the functions it dropped.
    virtual std::vector<std::string> replaceFunctions() = 0;
    // The units of the published national unit list that the database lacks; returns how many were added.
    virtual int loadNationalUnits() = 0;
    // The standard catalogue rows the working unit's year lacks; returns how many were added.
    virtual int checkStandardCatalogues() = 0;

    virtual std::string changeScriptPath() const = 0;
};
