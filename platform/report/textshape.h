#pragma once
// Text of the engine's pages: the font substitutes, the padding and letter spacing of text
// objects, and texts laid out beforehand as glyphs (for measuring and for painting them fast).

#include "platform/report/template.h"

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <optional>
#include <vector>

class QFont;
class QFontMetricsF;

namespace rpt::detail {

inline constexpr double kPaddingMm = 0.5;
// a letter spacing turns the ligatures off: "fi" stays two letters a PDF reader can find
inline constexpr double kLetterSpacing = 0.02;

// Free faces in place of the usual office ones that the system lacks; installed once.
void installSubstitutes();

// A text laid out beforehand, as QPainter::drawText(rect, flags, text) lays it out: glyphs of the
// style's own font, positioned from the inner rectangle's corner.
struct ShapedRun {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    bool underline = false, overline = false, strikeOut = false;
};
struct ShapedText {
    std::vector<ShapedRun> runs;
    bool clip = false;     // the text leaves its rectangle: painted clipped to it
    bool usable = false;   // false: another font stood in for some letters, paint it the usual way
    QString family, style; // of the font the glyphs belong to
    double pixelSize = 0;
    double width = 0; // of the one line of a plain text
};
using ShapedPage = std::vector<std::optional<ShapedText>>; // by item; none: not a text

// The flags QPainter::drawText lays a text object out with.
int textFlags(const Obj &s);
// Glyphs are placed on whole device pixels (a 600th of an inch): the page's content then holds
// short whole numbers, which the PDF writer stores and compresses in a fraction of the time.
QPointF wholePixels(const QPointF &p);

// Most texts of a list are one short line of plain letters and digits of the style's own font:
// their glyphs are placed by the font's advances, without shaping. Empty when the text needs more.
std::optional<ShapedText> placeSimpleText(const QRawFont &raw, const QSizeF &box, int flags,
                                          const QString &text);

// Lays a text out as QPainter::drawText(rect, flags, text) would, in the font's glyphs.
ShapedText shapeText(const QFont &font, const QFontMetricsF &fm, const QSizeF &box, int flags,
                     const QString &input);

} // namespace rpt::detail
