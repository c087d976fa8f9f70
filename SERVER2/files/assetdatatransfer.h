#pragma once
#include "bkrmfolder.h"
#include "filemessages.h"
#include "pgconnectionpool.h"

#include <string>
#include <vector>

// The file service's three server functions over the tables of the asset-management program (ts_dat, dmpb,
// ctpn_h and the others), which live in the schema `schema` of the same database beside a unit table `dmdv`
// (ma_dv2, ma_me the parent's code, ten_dv2):
// - backup(): one unit's rows and those of every unit below it, one CSV file per table (COPY with a header
//   line, UTF-8), zipped (deflate) into "TSQMR2<unit>.Z" in a new folder under "BKRM";
// - restore() and merge() ("GHEPDL"): such an archive into the staging tables (each table's name and "_exp"),
//   table by table, the archive removed afterwards.
// Table names come only from the fixed lists here; the unit code enters the statements as a quoted literal
// and CSV column names as quoted identifiers; password columns are never copied out. Every call works in the
// folder it is given (the session unit's part of "BKRM"). Thread-safe: each call takes a pooled connection of
// its own.
class AssetDataTransfer {
public:
    struct Options {
        std::string schema = "public";
        std::size_t maxFileSize = 192u << 20; // a file or archive entry handed over whole
    };

    static constexpr const char* kArchivePrefix = "TSQMR2";
    static constexpr const char* kArchiveSuffix = ".Z";
    static constexpr const char* kFileSuffix = ".bk";
    static constexpr const char* kStagingSuffix = "_exp";

    AssetDataTransfer(PgConnectionPool& pool, Options options);

    // "BACKUP": `result` the archive's path as the client names it ("BKRM\<word>\TSQMR2<unit>.Z"), `data` its
    // bytes. Raises on every failure; the work folder keeps what was written.
    FileMessages::FunctionResult backup(const BkrmFolder& folder, const std::string& unit) const;
    // "RESTORE": "1" every table loaded, "0" no such archive inside "BKRM" or no "ts_dat.bk" in it, otherwise
    // the message of the first failure (the tables loaded before it stay loaded). `withToolCatalogues` loads
    // dmnccdc and dmccdc first.
    // Every loaded row must belong to `unit` or a unit below it; a table with another's rows loads nothing.
    std::string restore(const BkrmFolder& folder, const std::string& unit, const std::string& archivePath,
                        bool withToolCatalogues) const;
    // "GHEPDL": like restore() for dmdvts, dmdt1, dmdt2, ts_dat, ts_nha, ts_oto and ts_khac.
    std::string merge(const BkrmFolder& folder, const std::string& unit,
                      const std::string& archivePath) const;

    // One step of backup(): the table's rows of the unit's subtree into "<table>.bk" in a new work folder;
    // returns its path as the client names it.
    std::string exportTable(const BkrmFolder& folder, const std::string& table,
                            const std::string& unit) const;
    // One step of restore(): a .bk file inside "BKRM" into the table's staging table; returns the rows
    // loaded.
    std::uint64_t importTable(const BkrmFolder& folder, const std::string& unit, const std::string& path,
                              const std::string& table) const;

    // The archive's entries (without kFileSuffix) in the order they are written.
    static const std::vector<std::string>& archiveOrder();

private:
    std::string load(const BkrmFolder& folder, const std::string& unit, const std::string& archivePath,
                     const std::vector<std::string>& tables) const;

    PgConnectionPool& pool_;
    Options options_;
};
