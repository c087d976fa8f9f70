/*
 * Opens data sets on demand; one that is already active is left alone, so its rows are not fetched
 * again.
 */
#include "twzdatasetref.h"

#include "twzclientquery.h"

// Both pointers name one object; turning it into a TWzKbmMemTable* needs the complete class, hence
// the definition here.
TWzDataSetRef::TWzDataSetRef(TWzClientQuery* clientQuery) : table(clientQuery), query(clientQuery) {}

void OpenDataSet(const TWzDataSetRef& dataSet) {
    if (!dataSet.table || dataSet.table->Active())
        return;
    if (dataSet.query && dataSet.query->Connection())
        dataSet.query->Fetch();
    else
        dataSet.table->Open();
}
