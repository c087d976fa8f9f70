/*
 * Draws the menu icons with QPainter instead of loading pictures. The table in glyphs() ties a
 * name to a tile colour and a sign, and draw paints the tile first and the sign over it. The
 * helpers before the table are shapes that the signs combine; they rely on the white pen and empty
 * brush that draw has set. Load finds the entry and renders it in four sizes. Since pixmaps are
 * created, a QGuiApplication must exist before Load is called.
 */
#include "menuglyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

#include <functional>
#include <map>

namespace {

// Pictures are drawn on a 24 × 24 grid: a rounded tile in the colour of the menu family and a white sign.
using Sign = std::function<void(QPainter&)>;

// The sign is the last thing painted, so it may change the painter's pen or font without restoring
// them.
struct Glyph {
    QColor tile;
    Sign sign;
};

// glyphs() copies these colours when it is first called, so that call must not come from another
// file's static initialiser, which might run before they are set.
const QColor kSystem("#4d6f9c"), kPeople("#1f8a8a"), kTime("#c07a12"), kData("#2f8f4e"), kStore("#5b6b7a"),
    kSettlement("#d0632b"), kCatalogue("#7a55a8"), kReport("#2c5aa0"), kHelp("#d19a10"), kExit("#c23b3b");

// The width is in grid units and grows with the icon: 1.8 becomes 3.6 pixels at size 48. The round
// cap also matters to drawPoint, which then gives a round dot as wide as the pen; several signs
// use such dots.
QPen signPen(qreal width = 1.8) {
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void document(QPainter& p) {
    QPainterPath page;
    page.moveTo(7, 4.5);
    page.lineTo(14, 4.5);
    page.lineTo(17.5, 8);
    page.lineTo(17.5, 19.5);
    page.lineTo(7, 19.5);
    page.closeSubpath();
    p.drawPath(page);
    // These two lines and the slanted edge of the page form the folded corner.
    p.drawLine(QPointF(14, 4.5), QPointF(14, 8));
    p.drawLine(QPointF(14, 8), QPointF(17.5, 8));
}

// The lines begin at y 11, below the fold that ends at y 8, and keep 2.5 units from both page
// edges.
void documentLines(QPainter& p) {
    document(p);
    for (qreal y : {11.0, 13.5, 16.0})
        p.drawLine(QPointF(9.5, y), QPointF(15, y));
}

// The text is centred in the page below the fold. pixelSize counts grid units, since the painter
// is already scaled, and loses its fraction: 4.5 is set as 4, which is 8 pixels high at size 48.
void documentText(QPainter& p, const QString& text, qreal pixelSize) {
    document(p);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(static_cast<int>(pixelSize));
    p.setFont(font);
    p.drawText(QRectF(7, 9, 10.5, 10), Qt::AlignCenter, text);
}

// cx is the middle and top the upper edge of the figure, which is 13 * scale high. With cx 12, top
// 5 and scale 1 the head is centred on (12, 8) and the shoulders end at y 18, from x 6.5 to 17.5.
void person(QPainter& p, qreal cx, qreal top, qreal scale) {
    p.drawEllipse(QPointF(cx, top + 3 * scale), 2.8 * scale, 2.8 * scale);
    QPainterPath body;
    body.moveTo(cx - 5.5 * scale, top + 13 * scale);
    // The curve does not reach its control points: it peaks at top + 8.875 * scale, clear of the
    // head, which ends at top + 5.8 * scale.
    body.cubicTo(cx - 5.5 * scale, top + 7.5 * scale, cx + 5.5 * scale, top + 7.5 * scale, cx + 5.5 * scale,
                 top + 13 * scale);
    p.drawPath(body);
}

void database(QPainter& p) {
    p.drawEllipse(QRectF(6, 4.5, 12, 4));
    p.drawLine(QPointF(6, 6.5), QPointF(6, 15.5));
    p.drawLine(QPointF(18, 6.5), QPointF(18, 15.5));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 180 degrees and spanning 180 therefore draws the lower half of the ellipse: first the
    // bottom rim, then the band in the middle.
    p.drawArc(QRectF(6, 13.5, 12, 4), 180 * 16, 180 * 16);
    p.drawArc(QRectF(6, 9, 12, 4), 180 * 16, 180 * 16);
}

// The two points must differ, because the direction is divided by their distance.
void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    // u points along the arrow and n across it. From (5, 12) to (14, 12), u is (1, 0) and n is (0,
    // 1), so the barbs run from the tip to (11, 14.5) and (11, 9.5).
    const QPointF u = d / length, n(-u.y(), u.x());
    p.drawLine(to, to - u * 3 + n * 2.5);
    p.drawLine(to, to - u * 3 - n * 2.5);
}

// Leaves the area below the header line at y 10 free for the marks that the callers add.
void calendar(QPainter& p) {
    p.drawRoundedRect(QRectF(5, 6.5, 14, 12.5), 1.5, 1.5);
    p.drawLine(QPointF(5, 10), QPointF(19, 10));
    p.drawLine(QPointF(9, 4.5), QPointF(9, 8));
    p.drawLine(QPointF(15, 4.5), QPointF(15, 8));
}

// Two arcs of 150 degrees leave gaps of 30 degrees between them. Each pair of short lines forms an
// arrowhead where an arc starts, at 30 and at 210 degrees.
void circularArrows(QPainter& p) {
    p.drawArc(QRectF(5.5, 5.5, 13, 13), 30 * 16, 150 * 16);
    p.drawArc(QRectF(5.5, 5.5, 13, 13), 210 * 16, 150 * 16);
    p.drawLine(QPointF(17.8, 8.5), QPointF(17.6, 4.8));
    p.drawLine(QPointF(17.8, 8.5), QPointF(14.2, 8.2));
    p.drawLine(QPointF(6.2, 15.5), QPointF(6.4, 19.2));
    p.drawLine(QPointF(6.2, 15.5), QPointF(9.8, 15.8));
}

void gear(QPainter& p) {
    // The teeth are one short line drawn eight times, with the grid turned 45 degrees about the
    // centre after each. Restoring brings back the plain grid; without it the circles below would
    // be drawn off centre.
    p.save();
    p.translate(12, 12);
    for (int i = 0; i < 8; ++i) {
        p.drawLine(QPointF(0, -5.5), QPointF(0, -7.8));
        p.rotate(45);
    }
    p.restore();
    p.drawEllipse(QPointF(12, 12), 5.2, 5.2);
    p.drawEllipse(QPointF(12, 12), 2, 2);
}

// The bars are single strokes ending at y 18; the width of the pen joins them to the base line at
// y 19.
void barChart(QPainter& p) {
    p.drawLine(QPointF(5, 19), QPointF(19, 19));
    p.drawLine(QPointF(8, 18), QPointF(8, 12));
    p.drawLine(QPointF(12, 18), QPointF(12, 7));
    p.drawLine(QPointF(16, 18), QPointF(16, 10));
}

// The table is built at the first call and shared from then on. Keys must be in capitals without
// outer spaces, because Load brings the requested name into that form, and of two equal keys only
// one would be kept.
const std::map<QString, Glyph>& glyphs() {
    static const std::map<QString, Glyph> all = {
        {"HETHONG", {kSystem, gear}},
        {"SETTINGS", {kSystem, gear}},
        {"LOGON",
         {kSystem,
          [](QPainter& p) {
              p.drawPolyline(QPolygonF({{13, 5}, {18.5, 5}, {18.5, 19}, {13, 19}}));
              arrow(p, {5, 12}, {14, 12});
          }}},
        {"LOGOUT",
         {kSystem,
          [](QPainter& p) {
              // Mirrors the LOGON frame: the opening is on the right and the arrow starts inside
              // it and leaves.
              p.drawPolyline(QPolygonF({{11, 5}, {5.5, 5}, {5.5, 19}, {11, 19}}));
              arrow(p, {10, 12}, {19, 12});
          }}},
        {"USERS", {kPeople, [](QPainter& p) { person(p, 12, 5, 1.0); }}},
        {"USERGROUPS",
         {kPeople,
          [](QPainter& p) {
              // At scale 0.85 the figures span x 4.3 to 13.7 and 10.8 to 20.2, so their shoulders
              // overlap.
              person(p, 9, 6, 0.85);
              person(p, 15.5, 5, 0.85);
          }}},
        {"PASSWORD",
         {kPeople,
          [](QPainter& p) {
              p.drawEllipse(QPointF(8.5, 12), 3.5, 3.5);
              p.drawLine(QPointF(12, 12), QPointF(19, 12));
              p.drawLine(QPointF(16.5, 12), QPointF(16.5, 15));
              p.drawLine(QPointF(19, 12), QPointF(19, 15));
          }}},
        {"TIMEOUT",
         {kTime,
          [](QPainter& p) {
              p.drawEllipse(QPointF(12, 12), 7, 7);
              p.drawLine(QPointF(12, 12), QPointF(12, 7.5));
              p.drawLine(QPointF(12, 12), QPointF(15, 13.5));
          }}},
        {"CALENDAR",
         {kTime,
          [](QPainter& p) {
              calendar(p);
              for (qreal x : {8.5, 12.0, 15.5})
                  for (qreal y : {13.0, 16.0})
                      p.drawPoint(QPointF(x, y));
          }}},
        {"NEWYEAR",
         {kTime,
          [](QPainter& p) {
              calendar(p);
              // A plus sign with equal arms of 2.7 units around (12, 14.5), inside the free area
              // of the calendar.
              p.drawLine(QPointF(12, 11.8), QPointF(12, 17.2));
              p.drawLine(QPointF(9.3, 14.5), QPointF(14.7, 14.5));
          }}},
        {"BACKUP",
         {kStore,
          [](QPainter& p) {
              database(p);
              arrow(p, {12, 9}, {12, 20});
          }}},
        {"RESTORE",
         {kStore,
          [](QPainter& p) {
              database(p);
              // The reverse of the BACKUP arrow: it points up into the database instead of down
              // out of it.
              arrow(p, {12, 20}, {12, 9.5});
          }}},
        {"DISC",
         {kStore,
          [](QPainter& p) {
              p.drawEllipse(QPointF(12, 12), 7, 7);
              p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
              p.drawArc(QRectF(7.5, 7.5, 9, 9), 100 * 16, 60 * 16);
          }}},
        {"DBUPDATE",
         {kStore,
          [](QPainter& p) {
              database(p);
              p.drawLine(QPointF(9, 14), QPointF(11.5, 16.5));
              p.drawLine(QPointF(11.5, 16.5), QPointF(15.5, 11.5));
          }}},
        {"UPDATE", {kSystem, circularArrows}},
        {"EXIT",
         {kExit,
          [](QPainter& p) {
              // The arc runs 300 degrees from 120, so it ends at 60 and leaves a gap at the top
              // for the upright stroke.
              p.drawArc(QRectF(5.5, 6, 13, 13), 120 * 16, 300 * 16);
              p.drawLine(QPointF(12, 4.5), QPointF(12, 11.5));
          }}},
        {"BCTC", {kData, barChart}},
        {"RECEIVE",
         {kData,
          [](QPainter& p) {
              p.drawPolyline(QPolygonF({{5, 13}, {5, 19}, {19, 19}, {19, 13}}));
              p.drawPolyline(QPolygonF({{5, 13}, {9, 13}, {10, 15}, {14, 15}, {15, 13}, {19, 13}}));
              arrow(p, {12, 4}, {12, 12});
          }}},
        {"STATEMENT", {kData, documentLines}},
        {"NOTES",
         {kData,
          [](QPainter& p) {
              documentLines(p);
              p.drawLine(QPointF(13.5, 19), QPointF(20, 12.5));
          }}},
        {"BALANCE",
         {kData,
          [](QPainter& p) {
              p.drawRect(QRectF(5, 6, 14, 12));
              p.drawLine(QPointF(5, 10), QPointF(19, 10));
              p.drawLine(QPointF(5, 14), QPointF(19, 14));
              p.drawLine(QPointF(10, 6), QPointF(10, 18));
          }}},
        {"CONSOLIDATE",
         {kData,
          [](QPainter& p) {
              p.drawRect(QRectF(9, 5, 10, 11));
              // The two sheets behind show just their left and bottom edges. Nothing is filled, so
              // full rectangles would show through the front sheet.
              p.drawPolyline(QPolygonF({{7, 8}, {7, 18}, {16, 18}}));
              p.drawPolyline(QPolygonF({{5, 10}, {5, 20}, {13, 20}}));
          }}},
        {"CHECK",
         {kData,
          [](QPainter& p) {
              document(p);
              p.drawPolyline(QPolygonF({{9.5, 13.5}, {11.5, 15.8}, {15.5, 10.5}}));
          }}},
        {"EXPORT",
         {kData,
          [](QPainter& p) {
              // The right side stays open between y 7 and 17, where the arrow passes at y 12.
              p.drawPolyline(QPolygonF({{13, 7}, {13, 5}, {5.5, 5}, {5.5, 19}, {13, 19}, {13, 17}}));
              arrow(p, {9.5, 12}, {19.5, 12});
          }}},
        {"BCQT", {kSettlement, barChart}},
        {"SETTLEMENT", {kSettlement, documentLines}},
        {"PART1", {kSettlement, [](QPainter& p) { documentText(p, "I", 8); }}},
        {"PART2", {kSettlement, [](QPainter& p) { documentText(p, "II", 7); }}},
        {"INSURANCE",
         {kSettlement,
          [](QPainter& p) {
              QPainterPath shield;
              shield.moveTo(12, 4.5);
              shield.lineTo(18.5, 7);
              shield.cubicTo(18.5, 13, 16, 17, 12, 19.5);
              // The left side repeats the right one mirrored about x 12, and closing the path
              // draws the remaining top edge.
              shield.cubicTo(8, 17, 5.5, 13, 5.5, 7);
              shield.closeSubpath();
              p.drawPath(shield);
              p.drawLine(QPointF(12, 9), QPointF(12, 15));
              p.drawLine(QPointF(9, 12), QPointF(15, 12));
          }}},
        {"DANHMUC",
         {kCatalogue,
          [](QPainter& p) {
              for (qreal y : {7.0, 12.0, 17.0}) {
                  p.drawPoint(QPointF(6.5, y));
                  p.drawLine(QPointF(9.5, y), QPointF(18.5, y));
              }
          }}},
        {"CATALOG",
         {kCatalogue,
          [](QPainter& p) {
              p.drawRoundedRect(QRectF(6, 4.5, 12.5, 15), 1.5, 1.5);
              p.drawLine(QPointF(9, 4.5), QPointF(9, 19.5));
              for (qreal y : {9.0, 12.5})
                  p.drawLine(QPointF(11, y), QPointF(16, y));
          }}},
        {"UNITS",
         {kCatalogue,
          [](QPainter& p) {
              p.drawRect(QRectF(7, 5, 10, 14));
              for (qreal y : {8.0, 11.0, 14.0}) {
                  p.drawPoint(QPointF(10, y));
                  p.drawPoint(QPointF(14, y));
              }
              p.drawLine(QPointF(4.5, 19), QPointF(19.5, 19));
          }}},
        {"BAOCAO", {kReport, barChart}},
        {"REPORT",
         {kReport,
          [](QPainter& p) {
              p.drawRect(QRectF(7.5, 4.5, 9, 5));
              p.drawRoundedRect(QRectF(4.5, 9.5, 15, 7), 1.5, 1.5);
              p.drawRect(QRectF(7.5, 14, 9, 5.5));
          }}},
        {"SIGNERS",
         {kReport,
          [](QPainter& p) {
              p.drawLine(QPointF(7, 17), QPointF(17, 7));
              p.drawLine(QPointF(15, 5), QPointF(19, 9));
              p.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
          }}},
        {"TROGIUP",
         {kHelp,
          [](QPainter& p) {
              QFont font = p.font();
              font.setBold(true);
              font.setPixelSize(16);
              p.setFont(font);
              p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, "?");
          }}},
        {"HELP",
         {kHelp,
          [](QPainter& p) {
              p.drawPolyline(QPolygonF({{12, 7}, {6, 5}, {6, 17}, {12, 19}, {18, 17}, {18, 5}, {12, 7}}));
              p.drawLine(QPointF(12, 7), QPointF(12, 19));
          }}},
        {"PDF", {kExit, [](QPainter& p) { documentText(p, "PDF", 4.5); }}},
        {"TIM",
         {kReport,
          [](QPainter& p) {
              p.drawEllipse(QPointF(10.5, 10.5), 4.8, 4.8);
              // The handle gets a thicker pen than the lens.
              p.setPen(signPen(2.6));
              p.drawLine(QPointF(14, 14), QPointF(18.5, 18.5));
          }}},
    };
    return all;
}

QPixmap draw(const Glyph& glyph, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; clearing it also keeps the area outside the rounded tile
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on coordinates are grid units, the gradient's included: the factor is 2 at size 48
    // and two thirds at size 16.
    p.scale(size / 24.0, size / 24.0);
    QLinearGradient shade(0, 1, 0, 23);
    shade.setColorAt(0, glyph.tile.lighter(125));
    shade.setColorAt(1, glyph.tile.darker(110));
    p.setPen(QPen(glyph.tile.darker(135), 0.8));
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
    p.setPen(signPen());
    // Without this the tile's gradient would fill the closed shapes of the sign, such as the page
    // or the circles.
    p.setBrush(Qt::NoBrush);
    glyph.sign(p);
    return pixmap;
}

} // namespace

QIcon MenuGlyphs::Load(const QString& name) {
    const auto found = glyphs().find(name.trimmed().toUpper());
    // An unknown name yields a null icon, not an error.
    if (found == glyphs().end())
        return {};
    QIcon icon;
    // Each size is drawn anew from the shapes, so QIcon has a sharp picture for these sizes and
    // need not enlarge a small one.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(draw(found->second, size));
    return icon;
}

// The names come in the map's sorted order, and each can be passed to Load.
QStringList MenuGlyphs::Names() {
    QStringList names;
    for (const auto& [name, glyph] : glyphs())
        names << name;
    return names;
}
