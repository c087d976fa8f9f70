/*
 * Turns the wording of a notice record into finished sentences. noticeSentences() gathers the
 * values once and passes each text through fill(), which replaces the names in braces. The leading
 * blanks are added outside fill(), so the record's texts must come without them.
 */
#include "noticesentences.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<QLatin1String, QString>>;

// One pass over the text: a name's value is never read again for names, whatever a unit is called.
QString fill(const char* text, const Values& values) {
    const QString wording = QString::fromUtf8(text);
    QString filled;
    qsizetype from = 0;
    for (qsizetype open = wording.indexOf(QLatin1Char('{')); open >= 0;
         open = wording.indexOf(QLatin1Char('{'), from)) {
        // For "A {year} B" open is 2 and close is 7, so the name is the 4 characters from 3; "A "
        // and the value are appended, from becomes 8, and the tail " B" follows after the loop.
        const qsizetype close = wording.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            throw std::logic_error("unclosed brace in a notice's wording: " + std::string(text));
        const QStringView name = QStringView(wording).mid(open + 1, close - open - 1);
        // Names match exactly, case included.
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const auto& v) { return name.compare(v.first) == 0; });
        if (value == values.end())
            throw std::logic_error("unknown name in a notice's wording: " + std::string(text));
        filled += QStringView(wording).mid(from, open - from);
        filled += value->second;
        from = close + 1;
    }
    filled += QStringView(wording).mid(from);
    return filled;
}

} // namespace

NoticeSentences noticeSentences(const NoticeWording& wording, int quarter, int year, const QString& unit,
                                const QString& ten2, const QString& extraName) {
    const QString yearText = QString::number(year);
    const Values values = {
        {QLatin1String("unit"), unit},
        {QLatin1String("ten2"), ten2},
        {QLatin1String("extra"), extraName},
        {QLatin1String("year"), yearText},
        {QLatin1String("period"), quarter != 0 ? QStringLiteral("quí %1 năm %2").arg(quarter).arg(year)
                                               : QStringLiteral("năm ") + yearText},
    };
    // A quarter without a caption of its own falls back to the yearly one.
    const char* caption = quarter != 0 && wording.quarterCaption ? wording.quarterCaption : wording.caption;
    NoticeSentences sentences{QStringLiteral("        ") + fill(wording.basis, values),
                              QStringLiteral("       ") + fill(wording.announcement, values),
                              fill(caption, values), std::nullopt};
    // Left without a value, not set to an empty text, so a caller can tell that the notice has no
    // second caption.
    if (wording.caption2)
        sentences.tieuDeChu2 = fill(wording.caption2, values);
    return sentences;
}
