/*
 * Puts the total of a part II settlement report into words for the layout. The step reads the
 * first row of the fetched total and stores the words as a report variable.
 */
#include "settlementreports.h"

#include "lineamount.h"
#include "reportform.h"
#include "reportpipeline.h"
#include "wznumbers.h"

#include <limits>
#include <stdexcept>

namespace SettlementReports {

namespace {

bool amountInWords(ReportRun& run) {
    const TWzKbmMemTable& total = run.Need("qdTongTien");
    const int field = total.FindField("TONG_TIEN");
    // A missing field or an empty result leaves a null value, so the report still prints, with the
    // words for 0.
    const Value amount = field >= 0 && total.RecordCount() > 0 ? total.RowAt(0)[field] : Value();
    run.form.rpData.variables[QStringLiteral("VTIEN_CHU")] = TotalInWords(amount);
    return true;
}

} // namespace

QString TotalInWords(const Value& total) {
    long long whole = 0;
    try {
        whole = LineAmount(total).toInt64();
    } catch (const std::exception&) {
        // beyond a 64-bit integer: the words say the amount is too large
        whole = std::numeric_limits<long long>::max();
    }
    return AmountInWords(true, whole);
}

ReportStep AmountInWordsStep() {
    return {StepPoint::AfterFetch, "VTIEN_CHU", amountInWords, {"qdTongTien"}};
}

} // namespace SettlementReports
