#pragma once
#include "reportkind.h"

#include <vector>

// A catalogue id's kind and variant; both null for ids no kind serves (separators, reports of no form).
struct ReportKindMatch {
    const ReportKind* kind = nullptr;
    const ReportVariant* variant = nullptr;
};

// Every report kind of the program, and the one serving a catalogue id.
const std::vector<ReportKind>& ReportKinds();
ReportKindMatch FindReportKind(int rid);
