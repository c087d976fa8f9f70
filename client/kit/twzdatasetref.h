#pragma once
#include <cstddef>

class TWzClientQuery;
class TWzKbmMemTable;

// A data set as forms hand it over: a memory table, or a client query (whose changes the navigator's save
// sends to the server and which opens by fetching). The table has no run-time type of its own, so a client
// query must be passed as such: handed over as a plain memory table it is saved on the client only.
struct TWzDataSetRef {
    TWzKbmMemTable* table = nullptr;
    TWzClientQuery* query = nullptr; // the same object as table when it is a client query

    TWzDataSetRef() = default;
    TWzDataSetRef(std::nullptr_t) {}
    TWzDataSetRef(TWzKbmMemTable* memoryTable) : table(memoryTable) {}
    TWzDataSetRef(TWzClientQuery* clientQuery);

    explicit operator bool() const { return table != nullptr; }
    friend bool operator==(const TWzDataSetRef&, const TWzDataSetRef&) = default;
};

// Opens a closed data set: a client query with a connection fetches its rows, anything else just opens.
void OpenDataSet(const TWzDataSetRef& dataSet);
