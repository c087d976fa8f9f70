/*
 * Composes the heading, unit and signature texts of a report and adjusts the matching styles and
 * boxes of a loaded layout. The text functions work from their arguments and return strings or
 * pairs of memo name and text, which the caller puts into the layout. ChangeStyles and
 * EqualizeUnitNames edit the layout in place. EqualizeUnitNames measures the texts and fonts as
 * they stand, so it belongs after the unit names are filled in and the styles changed.
 */
#include "reportheadings.h"

#include "reportlayout.h"
#include "wztext.h"

#include <QDate>

#include <algorithm>

namespace ReportHeadings {

QString Title(const QString& title1, const QString& title2) {
    QString title;
    if (!TrimText(title1).isEmpty())
        title = UpperText(title1);
    // Trimming only decides whether a line is blank; the text itself goes in untrimmed. "a" and
    // "b" give "A", CR, "B", and two blank lines give an empty title.
    if (!TrimText(title2).isEmpty())
        title = title.isEmpty() ? UpperText(title2) : title + QLatin1Char('\r') + UpperText(title2);
    return title;
}

QString Period(int quarter, int year) {
    return quarter != 0 ? QStringLiteral("Quí %1 năm %2").arg(quarter).arg(year)
                        : QStringLiteral("Năm: %1").arg(year);
}

QString PositionDate(int quarter, int year) {
    // The month is the quarter's last: quarter 2 gives 6 and so day 30. Any number outside 1 to 4
    // is taken as the whole year, month 12.
    const int month = quarter >= 1 && quarter <= 4 ? quarter * 3 : 12;
    return QStringLiteral("Tại ngày %1 tháng %2 năm %3")
        .arg(QDate(year, month, 1).daysInMonth())
        .arg(month)
        .arg(year);
}

QString ClosingHeading(int quarter) {
    // The fourth quarter closes on the same day as the year, so it shares the year's wording.
    return quarter == 0 || quarter == 4 ? QStringLiteral("Số dư cuối năm") : QString();
}

QString Object(const std::vector<ObjectLine>& lines) {
    QString text;
    for (const ObjectLine& line : lines) {
        // The code alone decides: a line with a name but a blank code is dropped, even when
        // withCode is false and the code would not be printed.
        if (TrimText(line.code).isEmpty())
            continue;
        const QString part =
            line.withCode ? line.label + TrimText(line.code) + QStringLiteral(" - ") + TrimText(line.name)
                          : line.label + TrimText(line.name);
        text = text.isEmpty() ? part : text + QLatin1Char('\r') + part;
    }
    return text;
}

std::vector<std::pair<QString, QString>> LevelLines(int level, const QString& ten1, const QString& ten2,
                                                    const QString& tenCap1) {
    const QString cap1 = QStringLiteral("ĐƠN VỊ DỰ TOÁN CẤP 1: ");
    const QString tg1 = QStringLiteral("ĐƠN VỊ KT TRUNG GIAN 1: ");
    const QString tg2 = QStringLiteral("ĐƠN VỊ KT TRUNG GIAN 2: ");
    // ten2 fills the deepest line of the level and ten1 the line above it; tenCap1 is needed only
    // at level 3, where two names no longer reach the top.
    switch (level) {
    case 1:
        return {{"txtTEN_CAP1", UpperText(cap1 + ten2)}};
    case 2:
        return {{"txtTEN_CAP1", UpperText(cap1 + ten1)}, {"txtTEN_TG1", UpperText(tg1 + ten2)}};
    case 3:
        return {{"txtTEN_CAP1", UpperText(cap1 + tenCap1)},
                {"txtTEN_TG1", UpperText(tg1 + ten1)},
                {"txtTEN_TG2", UpperText(tg2 + ten2)}};
    default:
        return {};
    }
}

std::vector<std::pair<QString, QString>> Signatures(const QString& ten1, const QString& ten2,
                                                    const QString& userFullName,
                                                    const std::function<QString(const QString&)>& sysvar) {
    std::vector<std::pair<QString, QString>> memos{{"txtTEN_CQ1", UpperText(ten1)}, {"txtTEN_CQ2", ten2}};
    const QString nlb = sysvar("NLB"), ktt = sysvar("KTT"), tenKtt = sysvar("TEN_KTT");
    const QString ttdv = sysvar("TTDV"), tenTtdv = sysvar("TEN_TTDV"), tenTq = sysvar("TEN_TQ");
    // A title the unit has not set leaves the layout's own ("NGƯỜI LẬP BIỂU" ...): a signature is never
    // without its title.
    const auto title = [&memos](const QString& memo, const QString& text) {
        if (!TrimText(text).isEmpty())
            memos.emplace_back(memo, text);
    };
    // A layout may hold the same signature memo under several names, such as "txtNLB" and
    // "txtNLB2", so each text is given for every suffix. People's names are added even when blank,
    // unlike the titles.
    for (const QString& suffix : {QString(), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}) {
        title("txtNLB" + suffix, nlb);
        memos.emplace_back("txtTEN_NLB" + suffix, userFullName);
        title("txtKTT" + suffix, ktt);
        memos.emplace_back("txtTEN_KTT" + suffix, tenKtt);
        title("txtTTDV" + suffix, ttdv);
        memos.emplace_back("txtTEN_TTDV" + suffix, tenTtdv);
        // This memo has no suffixed forms, so it is added in the first round only.
        if (suffix.isEmpty())
            memos.emplace_back("txtTEN_TQ", tenTq);
    }
    return memos;
}

void ChangeStyles(ReportLayout& layout) {
    for (const char* name :
         {"stlTIEUDE", "stlTHOIGIAN", "stlTEN_CQ1", "stlTEN_CQ2", "stlHEADER", "stlDOITUONG", "stlDETAILS"}) {
        ReportStyle* style = layout.style(QString::fromLatin1(name));
        if (!style)
            continue;
        style->font = QStringLiteral("Times New Roman");
        // The style was found without regard to case, so its own spelling may differ from the
        // list's and the comparison must ignore case too.
        if (style->name.compare(QLatin1String("stlTEN_CQ1"), Qt::CaseInsensitive) == 0)
            style->size = 12, style->bold = true;
        else if (style->name.compare(QLatin1String("stlTEN_CQ2"), Qt::CaseInsensitive) == 0)
            style->size = 13, style->bold = true;
        else if (style->name.compare(QLatin1String("stlDETAILS"), Qt::CaseInsensitive) == 0) {
            // The check keeps a second 'b' out of the frame when the layout already has a bottom
            // rule.
            if (!style->hasFrame(QLatin1Char('b')))
                style->frame += QLatin1Char('b');
            style->dottedFrame = true;
        }
    }
}

void EqualizeUnitNames(ReportLayout& layout) {
    // Both texts are measured before either box changes. A memo the layout lacks measures 0, so
    // the other one sets the width.
    const double width = std::max(layout.NaturalWidth("txtTEN_CQ1"), layout.NaturalWidth("txtTEN_CQ2"));
    for (const char* name : {"txtTEN_CQ1", "txtTEN_CQ2"})
        if (ReportItem* item = layout.item(QString::fromLatin1(name))) {
            // The centre is read first because setWidth keeps the left edge and would shift it. A
            // box at 40 mm, 60 wide, has its centre at 70; widened to 100 it moves to 20. A left
            // edge that would fall below 0 is held at 0, and the box is then off its old centre.
            const double center = item->rect.center().x();
            item->rect.setWidth(width);
            item->rect.moveLeft(std::max(0.0, center - width / 2)); // stays centred where the layout put it
            // Only the horizontal part is replaced: a vertical alignment set on the item is kept,
            // and an item with no alignment of its own goes to the top.
            item->align =
                Qt::AlignHCenter | (item->align ? item->align & Qt::AlignVertical_Mask : Qt::AlignTop);
        }
}

} // namespace ReportHeadings
