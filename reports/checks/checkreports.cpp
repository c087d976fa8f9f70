/*
 * Finds the names of the two sides of a reconciliation and puts them on the layout, as a pipeline
 * step that runs after the fetch because it reads the fetched qdMa.
 */
#include "checkreports.h"

#include "reportform.h"
#include "reportpipeline.h"
#include "twzkbmmemtable.h"

namespace CheckReports {

namespace {

bool sideNames(ReportRun& run) {
    const auto [first, second] = SideNames(run.form.lLoai_Bc, run.Need("qdMa"));
    run.form.rp.SetText(QStringLiteral("txtMA1"), first);
    run.form.rp.SetText(QStringLiteral("txtMA2"), second);
    return true;
}

} // namespace

std::pair<QString, QString> SideNames(int loaiBc, const TWzKbmMemTable& sides) {
    if (loaiBc == 10)
        return {QStringLiteral("Phải thu nội bộ"), QStringLiteral("Phải trả nội bộ")};
    // Without a row to read both names stay empty, and the step still writes them to the memos.
    if (!sides.Active() || sides.RecordCount() == 0)
        return {};
    const auto row = sides.RowAt(0);
    const auto text = [&](const char* name) {
        const int f = sides.FindField(name);
        // A missing field gives an empty name.
        return f < 0 ? QString() : QString::fromStdString(row[f].toText());
    };
    return {text("TEN_MA1"), text("TEN_MA2")};
}

ReportStep SideNamesStep() {
    return {StepPoint::AfterFetch, "reconciliation side names", sideNames, {"qdMa"}};
}

} // namespace CheckReports
