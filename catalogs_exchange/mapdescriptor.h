#pragma once
#include <QString>

#include <vector>

// What sets one code-map dialog apart: its texts, its lookup's name and the columns of its map set.
struct MapDescriptor {
    struct Column {
        const char* field;
        QString caption;
        bool code = false; // the standard code, the one editable column
        int width = 14;    // characters
    };

    QString objectName;
    QString title;
    QString pickCaption;
    QString refusal;
    QString lookupName;
    std::vector<Column> columns;

    static const MapDescriptor& Classifications();
    static const MapDescriptor& ExpenseItems();
    static const MapDescriptor& Accounts();
};
