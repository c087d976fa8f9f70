#pragma once
#include <functional>

class QWidget;

// The catalogues a data-entry form sends the user to fill when its pick list is empty (F5).
enum class EntryCatalogue { Units, Classifications, ExpenseItems, RevenueItems, FundingSources };

// How an entry form opens such a catalogue's form: the catalogues, which are built on top of the kit beside
// the entry forms, register the opener when the program starts. The opener shows the form modally over
// `owner`. Without one nothing opens.
using CatalogueOpener = std::function<void(EntryCatalogue catalogue, QWidget* owner)>;
void SetCatalogueOpener(CatalogueOpener opener);
void OpenEntryCatalogue(EntryCatalogue catalogue, QWidget* owner);
