#pragma once
#include <QString>

#include <vector>

class QWidget;
class TWzKbmMemTable;

// The catalogues the settlement forms take their codes from, as the user knows them from the menu: what to
// tell the user when one holds nothing a form can use, and how to open it for filling (F5 where the form
// has a picker). User-interface thread only.
enum class NeededCatalogue { Units, Classifications, ExpenseItems, RevenueItems, FeeItems, OtherSources };

namespace NeededCatalogues {

// The catalogue has nothing for the form: its name and the year ("Danh mục loại, khoản năm 2025 chưa có
// loại khoản nào."); the caller adds what to do.
QString EmptyMessage(NeededCatalogue catalogue, int year);
// What to do about it where F5 opens the catalogue.
QString F5Hint();
// The items of the rows (`muc`) that came without any sub-item row (`tieu_muc`) beside them, in the order
// of the rows, each once; rows are told apart by `loai_kp`, `loai_khoan`, `ma_dt` where the table has them.
std::vector<QString> ItemsWithoutSubItems(const TWzKbmMemTable& rows);
// Those items cannot take an amount: which catalogue gets their sub-items.
QString NoSubItemsMessage(const std::vector<QString>& items, NeededCatalogue catalogue, int year);
// Opens the catalogue's form modally over `owner`; the caller reads the catalogue again afterwards.
void Open(NeededCatalogue catalogue, QWidget* owner);

} // namespace NeededCatalogues
