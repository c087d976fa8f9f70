/*
 * Composes the fixed Vietnamese sentences of each notice form from the year or quarter and the
 * unit names. A switch on the form picks the wording, and small helpers supply the parts that
 * recur, each bringing its own leading blank so that the pieces can be joined directly. Nothing is
 * kept between calls, and the result depends only on the arguments and the constants below. Names
 * are joined as they come, without trimming or a check for empty ones.
 */
#include "noticesentences.h"

namespace {

// Basis sentences open with eight blanks, announcements with seven, as the notice templates indent them.
const QString kBasis = QStringLiteral("        Sau khi thẩm định báo cáo ");
// Only the indent is shared here, since the approving unit's name follows it directly; kBasis also
// holds the opening words because each basis starts with them.
const QString kAnnounce = QStringLiteral("       ");

// The leading blank belongs to the result: 2024 gives " năm 2024". Callers add none of their own,
// so removing it would run the words together.
QString yearWords(int year) {
    return QStringLiteral(" năm %1").arg(year);
}

// The name is appended, not put in through arg, so a percent sign followed by a digit in a unit's
// name is printed as it stands.
QString ofUnit(const QString& unit) {
    return QStringLiteral(" của ") + unit;
}

// Unlike yearWords this is a whole sentence, with no leading blank, ending in the colon that the
// amount in words follows.
QString yearCaption(int year) {
    return QStringLiteral("Ấn định số quyết toán năm %1 là (viết bằng chữ):").arg(year);
}

// Has no placeholder, so it reads the same for a quarter and for a whole year.
const QString kPeriodCaption = QStringLiteral("Ấn định số quyết toán chi kỳ này là (viết bằng chữ):");

// The B01.x notices other than B01.1 announce without naming the report, ending in a blank.
NoticeSentences plainAnnouncement(const QString& basis, int year, const QString& unit, const QString& ten2) {
    // The values follow the member order of NoticeSentences: basis, announcement, caption, second
    // caption. The first three are all plain strings, so a swap would still compile.
    return {kBasis + basis + yearWords(year) + ofUnit(unit) + QLatin1Char(';'),
            kAnnounce + ten2 + QStringLiteral(" thông báo phê duyệt quyết toán như sau: "), yearCaption(year),
            std::nullopt};
}

} // namespace

NoticeSentences noticeSentences(NoticeForm form, int quarter, int year, const QString& unit,
                                const QString& ten2, const QString& extraName) {
    // Quarter 2 of 2024 gives " quí 2 năm 2024", and quarter 0 gives " năm 2024". Both start with
    // a blank and can stand wherever yearWords could.
    const QString period =
        quarter != 0 ? QStringLiteral(" quí %1").arg(quarter) + yearWords(year) : yearWords(year);
    switch (form) {
    case NoticeForm::B011: {
        // Held once because the basis and the announcement must name the same funds; the basis
        // ends in a semicolon and the announcement in a colon.
        const QString what = QStringLiteral("chi nguồn kinh phí hoạt động thường xuyên");
        return {kBasis + QStringLiteral("quyết toán ") + what + yearWords(year) + ofUnit(unit) +
                    QLatin1Char(';'),
                kAnnounce + ten2 + QStringLiteral(" thông báo phê duyệt quyết toán ") + what +
                    yearWords(year) + ofUnit(unit) + QStringLiteral(" như sau:"),
                yearCaption(year),
                QStringLiteral(
                    "Ấn định giá trị nguyên liệu, vật liệu, công cụ, dụng cụ đã sử dụng năm %1 là (viết "
                    "bằng chữ):")
                    .arg(year)};
    }
    // The source's name goes between the fixed words and the year, so the basis reads "... nguồn
    // kinh phí", the name, then " năm 2024".
    case NoticeForm::B018:
        return plainAnnouncement(QStringLiteral("quyết toán chi nguồn kinh phí ") + extraName, year, unit,
                                 ten2);
    case NoticeForm::B014:
        return plainAnnouncement(QStringLiteral("quyết toán chi nguồn  phí, lệ phí: ") + extraName, year,
                                 unit, ten2);
    case NoticeForm::B013:
        return plainAnnouncement(QStringLiteral("quyết toán chi kinh phí mật phí"), year, unit, ten2);
    // Takes yearWords and not period, so a call for quarter 2 of 2024 still says " năm 2024".
    case NoticeForm::B06: {
        const QString what = QStringLiteral("kinh phí chi chế độ BHXH");
        return {kBasis + QStringLiteral("tổng hợp tình hình kinh phí và quyết toán ") + what +
                    yearWords(year) + ofUnit(unit) + QLatin1Char(';'),
                kAnnounce + ten2 + QStringLiteral(" thông báo phê duyệt quyết toán chi nguồn ") + what +
                    yearWords(year) + ofUnit(unit) + QStringLiteral(" như sau:"),
                kPeriodCaption, std::nullopt};
    }
    // Built like B06, but with period in both sentences, so a quarter shows in the basis and in
    // the announcement alike.
    case NoticeForm::B061: {
        const QString what = QStringLiteral("kinh phí chi quản lý BHXH");
        return {kBasis + QStringLiteral("tổng hợp tình hình kinh phí và quyết toán ") + what + period +
                    ofUnit(unit) + QLatin1Char(';'),
                kAnnounce + ten2 + QStringLiteral(" thông báo phê duyệt quyết toán chi nguồn ") + what +
                    period + ofUnit(unit) + QStringLiteral(" như sau:"),
                kPeriodCaption, std::nullopt};
    }
    // The period appears in the basis only. The caption changes with it: any quarter other than 0
    // takes the fixed quarter caption, which shows no number, and 0 takes the year's caption.
    case NoticeForm::B062:
        return {kBasis +
                    QStringLiteral(
                        "quyết toán chi kinh phí khám bệnh, chữa bệnh bảo hiểm y tế; kinh phí chăm sóc "
                        "sức khỏe ban đầu và kinh phí được cấp từ quỹ BHYT") +
                    period + ofUnit(unit) + QLatin1Char(';'),
                kAnnounce + ten2 + QStringLiteral(" thông báo phê duyệt quyết toán như sau:"),
                quarter != 0 ? QStringLiteral("Ấn định số quyết toán quí này là (viết bằng chữ):")
                             : yearCaption(year),
                std::nullopt};
    }
    // Reached only by a value outside the enumerators; it gives empty sentences and no second
    // caption. The switch has no default, which lets a compiler warn when a new form is not
    // handled.
    return {};
}
