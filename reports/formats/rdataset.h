#pragma once
#include <QString>

class TWzKbmMemTable;

// A data set offered to spreadsheet templates under a table name (not owned).
struct RDataset {
    QString fName;
    TWzKbmMemTable* fDataset = nullptr;
};
