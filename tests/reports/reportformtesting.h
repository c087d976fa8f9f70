#pragma once
// Report forms as the chooser opens them, for the tests.
#include "reportform.h"
#include "reportkinds.h"
#include "reportlauncher.h"

#include <memory>
#include <stdexcept>
#include <string>

// The form of catalogue id `rid` set up from the catalogue row `row` (its rid is taken as `rid`).
inline std::unique_ptr<ReportForm> openReportForm(int rid, ReportSession session,
                                                  ReportForm::Catalogues catalogues = {},
                                                  CatalogueRow row = {}) {
    const ReportKindMatch match = FindReportKind(rid);
    if (!match.kind)
        throw std::runtime_error("no report kind serves id " + std::to_string(rid));
    auto form = std::make_unique<ReportForm>(*match.kind, std::move(session), catalogues);
    row.rid = rid;
    ApplyVariant(*form, *match.variant, row);
    return form;
}
