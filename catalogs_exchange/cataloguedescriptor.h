#pragma once
#include <QString>
#include <QStringList>

#include <vector>

class TTHDMDF;
class TWzClientQuery;

// How an edit box of a catalogue form takes its value.
enum class CatalogueBoxKind {
    Text,     // free text
    Code,     // upper case
    Letter,   // one upper-case letter of `allowed`
    Digit,    // one digit of `allowed`
    ReadOnly, // shows a name the form fills
    Choice,   // radio group over the values 0 .. choices-1
};

struct CatalogueBox {
    const char* field;
    QString label;
    CatalogueBoxKind kind = CatalogueBoxKind::Text;
    bool toggled = true;    // switched on and off with the form's edit state (EnableEdits)
    QString allowed;        // Letter and Digit boxes
    QStringList choices;    // Choice boxes
    int maxLength = 0;      // 0: as long as the field
    bool beside = false;    // stands to the right of the box before it
    bool mouseOnly = false; // the keyboard's focus passes it by
};

// A code box checked against a catalogue of the data module when it is left.
enum class CatalogueLookupKind {
    NationalUnit, // the unit's name becomes the national list's ten_cq2; a code new to the list makes a new
                  // unit of it on saving
    Block,        // a read-only box beside it shows the block's name; then on to Post
    ParentItem,   // a top-level item or nothing; the parent's name goes to TEN_HIEU1
};

struct CatalogueLookup {
    CatalogueLookupKind kind;
    const char* field;
    TWzClientQuery TTHDMDF::*source;
    const char* keyField;
    QString caption;
};

struct RequiredField {
    const char* field;
    QString message;
};

// What sets one catalogue form apart from the others: its catalogue, boxes, checks and behaviour. The one
// catalogue editor builds itself from it.
struct CatalogueDescriptor {
    QString objectName;
    QString caption;
    TWzClientQuery TTHDMDF::*query = nullptr;
    QString page; // when set, the boxes stand on one page of that caption
    std::vector<CatalogueBox> boxes;
    // Checked at Post in this order; null or an empty text fails (blanks pass).
    std::vector<RequiredField> required;
    bool accountLetters = false;    // the chart of accounts' three letter checks follow
    const char* lastBox = nullptr;  // leaving it forwards goes to the navigator's Post
    bool enableEdits = true;        // boxes follow the catalogue's state (disabled on open and when empty)
    bool baseKeys = true;           // the catalogue keys of the base form (F2, F3, F4 ...) act
    bool takesId = false;           // a new row takes ID from the program's sequence first
    bool detailOnInsert = false;    // a new row starts with CHITIET "C"
    bool editBeforePost = false;    // Post calls Edit first
    bool unitResolve = false;       // a refused write is shown by the data module itself
    bool closeQueryOnClose = false; // closing the form closes the catalogue
    std::vector<CatalogueLookup> lookups;
    std::vector<TWzClientQuery TTHDMDF::*> reopened; // lookup sources reopened with the form

    static const CatalogueDescriptor& Units();
    static const CatalogueDescriptor& Activities();
    static const CatalogueDescriptor& FundingSources();
    static const CatalogueDescriptor& CapitalSources();
    static const CatalogueDescriptor& Classifications();
    static const CatalogueDescriptor& Blocks();
    static const CatalogueDescriptor& Accounts();
    static const CatalogueDescriptor& ExpenseItems();
    static const CatalogueDescriptor& RevenueItems();
};
