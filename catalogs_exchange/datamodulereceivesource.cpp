/*
 * Runs the receiving steps against the server and gives access to the sending unit's code maps and
 * the matching pick lists. One query object, qChuan, is reused for the function calls, with its
 * statement and parameters set anew each time, while each map has a query of its own that is
 * opened, edited and written back. The year comes from the data module and the unit from the
 * caller. The data module is held by reference and must outlive this object.
 */
#include "datamodulereceivesource.h"

#include "statements.h"
#include "tthdmdf.h"

DataModuleReceiveSource::DataModuleReceiveSource(TTHDMDF& dm) : dm_(dm) {
    // The four queries join the data module's connection pool here, before any of them is fetched.
    dm_.setCnnPool({&qChuan, &qLk_Map, &qTK_MAP, &qMUC_MAP});
    qLk_Map.SetStatement(Statements::ReceiveClassificationMap);
    qLk_Map.SetTableName("expdv.lk_map");
    qTK_MAP.SetStatement(Statements::ReceiveAccountMap);
    qTK_MAP.SetTableName("expdv.tk_map");
    qMUC_MAP.SetStatement(Statements::ReceiveItemMap);
    qMUC_MAP.SetTableName("expdv.muc_map");
    // The three maps share one key: both unit columns, the year and the unit's own code. Updates
    // find their row by it.
    for (TWzClientQuery* map : {&qLk_Map, &qTK_MAP, &qMUC_MAP})
        map->SetKeyFields("ma_dv2;ma_dv;nam;ma_hieu_dv");
}

void DataModuleReceiveSource::reopenCatalogues(const std::string&) {
    // The pick lists and the standard names both come from the working unit's catalogues.
    dm_.SetQueryParams();
    // Fetched after SetQueryParams(), so that the rows follow the parameters just set.
    for (TWzClientQuery* catalogue : {&dm_.qdDMTK, &dm_.qdDMLK, &dm_.qdDMMUCCHI, &dm_.qdDMPLP})
        catalogue->Fetch();
}

std::vector<ReceiveMerge> DataModuleReceiveSource::call(ReceiveCall call, const std::string& unit) {
    // Indexed by the numeric value of ReceiveCall, so the entries must stand in the enumerators'
    // order; a step added to one has to be added at the same place in the other.
    static const StatementName statements[] = {
        Statements::ReceiveCheckAccounts,
        Statements::ReceiveCheckClassifications,
        Statements::ReceiveStandardiseClassifications,
        Statements::ReceiveCheckItems,
        Statements::ReceiveStandardiseAccounts,
        Statements::ReceiveTrialBalance,
        Statements::ReceiveB01tc,
        Statements::ReceiveB02tc,
        Statements::ReceiveB03tc,
        Statements::ReceiveB03btc,
        Statements::ReceiveB04tc,
        Statements::ReceiveB04atc,
        Statements::ReceiveB05tc,
        Statements::ReceiveB01qt,
        Statements::ReceiveStandardiseItems,
        Statements::ReceiveF0101qt,
    };
    // qChuan still carries the previous call's statement, so it is closed before the new one is
    // set; the parameters follow because they belong to that statement.
    qChuan.Close();
    qChuan.SetStatement(statements[static_cast<int>(call)]);
    qChuan.ParamByName("pnam").setValue(dm_.M_Nam);
    qChuan.ParamByName("pma_dv").setValue(unit);
    // The trial balance takes a quarter-like extra parameter, pqui, that the other calls are not
    // given.
    if (call == ReceiveCall::TrialBalance)
        qChuan.ParamByName("pqui").setValue(0);
    std::vector<ReceiveMerge> merges;
    // These calls are fetched for what they do on the server: the result is dropped and an empty
    // list returned. The three steps named in the condition go on to collect merged codes.
    if (call != ReceiveCall::TrialBalance && call != ReceiveCall::B01qt && call != ReceiveCall::F0101qt) {
        qChuan.Fetch();
        qChuan.Close();
        return merges;
    }
    // The summed codes live in a temporary table of the receipt's own transaction: read them in the same
    // request.
    TWzKbmMemTable merged;
    merged.SetStatement(Statements::ReceiveMergedCodes);
    // The order in the list matters: qChuan has to run first, as it fills the table that `merged`
    // then reads.
    dm_.qMDS.GetMultiQueryData({&qChuan, &merged});
    qChuan.Close();
    for (merged.First(); !merged.Eof(); merged.Next())
        merges.push_back({merged.FieldValue("loai_ma").toText(), merged.FieldValue("ma_chuan").toText(),
                          merged.FieldValue("ma_goc").toText()});
    return merges;
}

TWzClientQuery& DataModuleReceiveSource::query(ReceiveMap map) {
    switch (map) {
    case ReceiveMap::Classifications:
        return qLk_Map;
    case ReceiveMap::Accounts:
        return qTK_MAP;
    case ReceiveMap::Items:
        break;
    }
    return qMUC_MAP;
}

// Opens the map for one unit and the data module's year, and tells whether it holds anything to
// work on. The query is closed first, so a second call with another unit starts afresh.
bool DataModuleReceiveSource::openMap(ReceiveMap map, const std::string& unit) {
    TWzClientQuery& q = query(map);
    q.Close();
    q.ParamByName("pma_dv").setValue(unit);
    q.ParamByName("pnam").setValue(dm_.M_Nam);
    q.Fetch();
    dm_.SetFldFlag(q);
    q.First();
    // An empty set is tested first, so the field is read only when there is a row. A first row
    // whose rcount is null also counts as nothing to map.
    return !q.IsEmpty() && !q.FieldValue("rcount").isNull();
}

void DataModuleReceiveSource::resolveMap(ReceiveMap map) {
    query(map).ApplyUpdates();
}

// The pointer refers to a member of this object; the caller must not delete it or keep it longer
// than the source.
TWzKbmMemTable* DataModuleReceiveSource::mapSet(ReceiveMap map) {
    return &query(map);
}

// Pairs each map with the data module's catalogue from which its standard codes are picked. The
// list remains the data module's own.
TWzKbmMemTable* DataModuleReceiveSource::pickList(ReceiveMap map) {
    switch (map) {
    case ReceiveMap::Classifications:
        return &dm_.qdDMLK;
    case ReceiveMap::Accounts:
        return &dm_.qdDMTK;
    case ReceiveMap::Items:
        break;
    }
    return &dm_.qdDMMUCCHI;
}
