#pragma once
// Report output as text a reviewer reads, and its comparison with the golden files kept in
// tests/reports/golden. ZARED4_UPDATE_GOLDEN=1 rewrites the golden files from what the test produced instead
// of comparing.
#include "producedfiles.h"
#include "reportfonts.h"
#include "reportrenderer.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace golden_detail {

inline QString mm(double dots) {
    return QString::number(dots / ReportFonts::kDotsPerMm, 'f', 1);
}

inline QString escaped(QString text) {
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

inline QString alignment(Qt::Alignment align) {
    QString code = align & Qt::AlignHCenter   ? QStringLiteral("C")
                   : align & Qt::AlignRight   ? QStringLiteral("R")
                   : align & Qt::AlignJustify ? QStringLiteral("J")
                                              : QStringLiteral("L");
    if (align & Qt::AlignVCenter)
        code += QLatin1Char('m');
    else if (align & Qt::AlignBottom)
        code += QLatin1Char('b');
    return code;
}

inline QString describe(const ReportStyle& s) {
    QString text = s.font + QLatin1Char(' ') + QString::number(s.size);
    if (s.bold)
        text += QStringLiteral(" bold");
    if (s.italic)
        text += QStringLiteral(" italic");
    if (!s.frame.isEmpty())
        text += QStringLiteral(" frame=") + s.frame + (s.dottedFrame ? QStringLiteral(" dotted") : QString());
    return text;
}

// Items of a page in reading order: top to bottom, then left to right.
inline std::vector<const PlacedItem*> inReadingOrder(const RenderedPage& page) {
    std::vector<const PlacedItem*> items;
    for (const PlacedItem& item : page.items)
        items.push_back(&item);
    std::stable_sort(items.begin(), items.end(), [](const PlacedItem* a, const PlacedItem* b) {
        const qint64 ay = qRound64(a->rect.top() * 10 / ReportFonts::kDotsPerMm);
        const qint64 by = qRound64(b->rect.top() * 10 / ReportFonts::kDotsPerMm);
        return ay != by ? ay < by : a->rect.left() < b->rect.left();
    });
    return items;
}

} // namespace golden_detail

// The rendered document as the golden files hold it: the styles the pages use, then every page with its block
// (part) and every placed item in reading order with its place and size (mm), style, alignment and text.
inline QString renderedPages(const RenderedDocument& document) {
    using namespace golden_detail;
    std::map<int, int> partOfPage;
    for (const PlacedBand& band : document.bands)
        partOfPage.emplace(band.page, band.part);
    std::set<int> used;
    for (const RenderedPage& page : document.pages)
        for (const PlacedItem& item : page.items)
            used.insert(item.style);
    std::map<QString, QString> styles;
    for (int s : used)
        if (s >= 0)
            styles[document.styles[static_cast<std::size_t>(s)].name] =
                describe(document.styles[static_cast<std::size_t>(s)]);
    QStringList lines;
    for (const auto& [name, text] : styles)
        lines << QStringLiteral("style %1: %2").arg(name, text);
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        const RenderedPage& page = document.pages[p];
        lines << QStringLiteral("page %1/%2 part %3: %4 x %5 mm")
                     .arg(p + 1)
                     .arg(document.pages.size())
                     .arg(partOfPage[static_cast<int>(p)] + 1)
                     .arg(page.widthMm)
                     .arg(page.heightMm);
        for (const PlacedItem* item : inReadingOrder(page)) {
            const QString style = item->style < 0
                                      ? QStringLiteral("-")
                                      : document.styles[static_cast<std::size_t>(item->style)].name;
            QString line = QStringLiteral("  %1 %2 %3 %4 %5 %6 %7")
                               .arg(mm(item->rect.top()), 6)
                               .arg(mm(item->rect.left()), 6)
                               .arg(mm(item->rect.width()), 6)
                               .arg(mm(item->rect.height()), 5)
                               .arg(style, -12)
                               .arg(alignment(item->align), -2)
                               .arg(escaped(item->text));
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The pages as lines of text, as a reader sees them: the texts of the items that share a top, left to right,
// pages apart by a form feed. Amount checks run on this instead of the PDF.
inline QString renderedText(const RenderedDocument& document) {
    using namespace golden_detail;
    QStringList pages;
    for (const RenderedPage& page : document.pages) {
        QStringList rows;
        qint64 top = -1;
        QStringList row;
        for (const PlacedItem* item : inReadingOrder(page)) {
            const qint64 y = qRound64(item->rect.top() * 10 / ReportFonts::kDotsPerMm);
            if (y != top && !row.isEmpty()) {
                rows << row.join(QStringLiteral("   "));
                row.clear();
            }
            top = y;
            QString text = item->text;
            text.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
            if (!text.trimmed().isEmpty())
                row << text.trimmed();
        }
        if (!row.isEmpty())
            rows << row.join(QStringLiteral("   "));
        pages << rows.join(QLatin1Char('\n'));
    }
    return pages.join(QLatin1Char('\f'));
}

// The cells of a workbook's first sheet by row: "row 3: A=text | C=#123".
inline QString workbookRows(const QString& file) {
    std::map<int, std::vector<std::pair<QString, QString>>> rows;
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    for (const auto& [cell, value] : xlsxCells(file)) {
        const auto match = ref.match(cell);
        rows[match.captured(2).toInt()].emplace_back(match.captured(1), value);
    }
    QStringList lines;
    for (auto& [row, cells] : rows) {
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
        });
        QStringList texts;
        for (const auto& [column, value] : cells)
            texts << column + QLatin1Char('=') + golden_detail::escaped(value);
        lines << QStringLiteral("row %1: %2").arg(row).arg(texts.join(QStringLiteral(" | ")));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Compares `actual` with tests/reports/golden/<name>.txt, or writes it there when ZARED4_UPDATE_GOLDEN is
// set.
inline void expectGolden(const QString& name, const QString& actual) {
    const QString path = QStringLiteral(ZARED4_GOLDEN_DIR "/") + name + QStringLiteral(".txt");
    QFile file(path);
    if (qEnvironmentVariableIsSet("ZARED4_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << path.toStdString() << " is missing (ZARED4_UPDATE_GOLDEN=1 writes it)";
    const QStringList want = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    // The first line that differs says more than two whole documents.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = want.value(i, QStringLiteral("<end>"));
        const QString g = got.value(i, QStringLiteral("<end>"));
        if (w != g) {
            ADD_FAILURE() << name.toStdString() << ".txt line " << i + 1
                          << "\n  golden:   " << w.toStdString() << "\n  rendered: " << g.toStdString();
            return;
        }
    }
}
