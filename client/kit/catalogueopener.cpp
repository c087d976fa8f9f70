/*
 * Keeps one program-wide opener in a function-local static, created on first use; setting an empty
 * function turns opening off again.
 */
#include "catalogueopener.h"

namespace {
CatalogueOpener& registered() {
    static CatalogueOpener opener;
    return opener;
}
} // namespace

void SetCatalogueOpener(CatalogueOpener opener) {
    registered() = std::move(opener);
}

void OpenEntryCatalogue(EntryCatalogue catalogue, QWidget* owner) {
    if (registered())
        registered()(catalogue, owner);
}
