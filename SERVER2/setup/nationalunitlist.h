#pragma once
#include "pgconnection.h"

#include <filesystem>

// The national unit list as it is published, which the structure update loads into public.dmdv: a CSV file in
// UTF-8, comma-separated, its first line naming columns of public.dmdv (ma_dv2, the unit's code, among
// them; ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2, ten_cq1e, ten_cq2e as the list has them, and ma_cq1, the code
// of the superior that receives the unit's deposits naming no receiving unit). Units the national list lacks
// are added, as nobody's creation; units it holds stay as they are, those the program's units created
// included, except that a held unit with no superior recorded takes the one the list gives.
class NationalUnitList {
public:
    // Adds the file's units that public.dmdv lacks (and the superiors of held units that have none),
    // inside the caller's transaction, and returns how many units it added; a
    // missing file adds nothing. A blank code is skipped, a code given twice taken once. Raises
    // std::runtime_error naming the file for a column public.dmdv has not, or a line COPY refuses.
    static int load(PgConnection& conn, const std::filesystem::path& file);
};
