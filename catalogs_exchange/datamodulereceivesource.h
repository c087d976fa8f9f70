#pragma once
#include "receivesource.h"
#include "twzclientquery.h"

class TTHDMDF;

// The receiving run's server side over the data module's pool: one-row function calls (qChuan), the three
// map sets of the sending unit (qLk_Map, qTK_MAP, qMUC_MAP) written back by their own keys, and the data
// module's catalogues as pick lists. Calls may run on the wait dialog's worker; the rest on the UI thread.
class DataModuleReceiveSource : public ReceiveSource {
public:
    explicit DataModuleReceiveSource(TTHDMDF& dm);

    void reopenCatalogues(const std::string& unit) override;
    std::vector<ReceiveMerge> call(ReceiveCall call, const std::string& unit) override;
    bool openMap(ReceiveMap map, const std::string& unit) override;
    void resolveMap(ReceiveMap map) override;
    TWzKbmMemTable* mapSet(ReceiveMap map) override;
    TWzKbmMemTable* pickList(ReceiveMap map) override;

    TWzClientQuery qChuan, qLk_Map, qTK_MAP, qMUC_MAP;

private:
    TWzClientQuery& query(ReceiveMap map);

    TTHDMDF& dm_;
};
