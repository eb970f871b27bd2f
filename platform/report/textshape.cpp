/*
 * Turns a text object's font and text into positioned glyphs ahead of painting. objectFont builds
 * the QFont for an Obj, first installing the font substitutes once, and textFlags gives the
 * drawText flags. placeSimpleText places one line of plain characters straight from the raw font's
 * advances, and returns nothing when the text needs real shaping. shapeText runs a QTextLayout
 * over the box and copies the glyph runs of each line. Both align the block with alignedCorner,
 * round every glyph position to whole pixels, and mark the result clipped when the block leaves
 * its box.
 */
#include "platform/report/textshape.h"

#include "platform/report/engine.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace rpt {

namespace detail {

void installSubstitutes() {
    // once, whichever thread comes first
    [[maybe_unused]] static const bool done = [] {
        const QStringList families = QFontDatabase::families();
        auto substitute = [&](const QString &face, const QStringList &free) {
            // A substitution is added only when the named face is absent, so an installed office
            // font is still used as it is.
            if (!families.contains(face, Qt::CaseInsensitive)) QFont::insertSubstitutions(face, free);
        };
        substitute(QStringLiteral("Tahoma"),
                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        substitute(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
        substitute(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
        substitute(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans")});
        substitute(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
        substitute(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
        return true;
    }();
}

int textFlags(const Obj &s) {
    int flags = int(s.align);
    // canGrow alone also turns wrapping on, so a growing object wraps even when wrap is off.
    if (s.wrap || s.canGrow)
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextSingleLine;
    return flags;
}

QPointF wholePixels(const QPointF &p) {
    // Rounds each coordinate to the nearest whole unit, halves away from zero: (12.4, 7.5) becomes
    // (12, 8).
    return QPointF(std::round(p.x()), std::round(p.y()));
}

namespace {

// Where a block of text of this size starts in its box, by the alignment flags.
std::pair<qreal, qreal> alignedCorner(int flags, const QSizeF &box, qreal width, qreal height) {
    // Top and left are the defaults, so y stays 0 without AlignBottom or AlignVCenter. For
    // example, a box 10 high with a text 4 high and AlignVCenter gives y = 3. A text larger than
    // its box gets a negative offset.
    qreal x = 0, y = 0;
    if (flags & Qt::AlignBottom)
        y = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        y = (box.height() - height) / 2;
    if (flags & Qt::AlignRight)
        x = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        x = (box.width() - width) / 2;
    return {x, y};
}

} // namespace

std::optional<ShapedText> placeSimpleText(const QRawFont &raw, const QSizeF &box, int flags,
                                          const QString &text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Rejects control characters, C1 controls, combining diacritics and every code point from
        // U+0590 up, any of which may need shaping or bidi handling; what passes is placed one
        // glyph per character.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || (u >= 0x300 && u < 0x370) || u >= 0x590)
            return std::nullopt;
    }
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    // If the glyph count differs from the character count, as with surrogate pairs, or any glyph
    // is 0 (the missing glyph), the font cannot show the text one to one, and the caller must
    // shape it instead.
    if (glyphs.size() != text.size() || glyphs.contains(0u)) return std::nullopt;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    ShapedRun run;
    run.positions.reserve(glyphs.size());
    // The baseline lies one ascent below the top of the block, and the block is ascent plus
    // descent high, with no leading for a single line.
    const qreal ascent = raw.ascent(), height = raw.ascent() + raw.descent();
    // spaces take their room but paint nothing: the PDF gets no glyph for them
    QList<quint32> painted;
    painted.reserve(glyphs.size());
    qreal x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const ushort u = text.at(i).unicode();
        // Regular, no-break and narrow no-break spaces.
        if (u != ' ' && u != 0xa0 && u != 0x202f) {
            painted << glyphs[i];
            run.positions << QPointF(x, ascent);
        }
        // Every character, painted or not, advances by its width plus the letter spacing that
        // objectFont gives the QFont, so both paths space the letters alike.
        x += advances[i].x() + kLetterSpacing;
    }
    const qreal width = x;
    run.glyphs = painted;
    // A wrapping object wider than its box needs line breaks, and only shapeText makes them.
    // Without wrapping, the line simply overflows and is marked for clipping below.
    if ((flags & Qt::TextWordWrap) && width > box.width()) return std::nullopt; // it would wrap
    const auto [xoff, yoff] = alignedCorner(flags, box, width, height);
    for (QPointF &pos : run.positions)
        pos = wholePixels(pos + QPointF(xoff, yoff));
    ShapedText out;
    out.clip = !QRectF(QPointF(0, 0), box).contains(QRectF(xoff, yoff, width, height));
    out.usable = true;
    out.family = raw.familyName();
    out.style = raw.styleName();
    out.pixelSize = raw.pixelSize();
    out.width = width;
    // A text made only of spaces yields no run, yet it is still a usable result that carries its
    // width.
    if (!run.glyphs.isEmpty()) out.runs.push_back(std::move(run));
    return out;
}

ShapedText shapeText(const QFont &font, const QFontMetricsF &fm, const QSizeF &box, int flags,
                     const QString &input) {
    ShapedText out;
    const bool wordWrap = flags & Qt::TextWordWrap, singleLine = flags & Qt::TextSingleLine;
    QString text = input;
    for (QChar &c : text) {
        // Carriage returns become spaces. A newline becomes a line separator, which QTextLayout
        // breaks on, but only when the text may wrap; on a single line it is a space.
        if (c == u'\r' || (singleLine && c == u'\n'))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft); // aligned below, line by line
    option.setTextDirection(Qt::LeftToRight);
    if (!wordWrap) option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    // Without wrapping, the line width is huge (2^24), so a line breaks only at a line separator.
    const qreal lineWidth = wordWrap ? std::max<qreal>(0, box.width()) : qreal(0x01000000);
    const qreal leading = fm.leading();
    qreal height = -leading, width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // Lines stop once the box is full, but the line that overruns it is kept, so the text is
        // clipped rather than cut to whole lines.
        if (height >= box.height()) break;
    }
    layout.endLayout();
    const auto [xoff, yoff] = alignedCorner(flags, box, width, height);
    out.clip = !QRectF(QPointF(0, 0), box).contains(QRectF(xoff, yoff, width, height));
    out.usable = true;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // each line aligned on its own, as drawText does
        const qreal lineX =
            alignedCorner(flags & Qt::AlignHorizontal_Mask, box, line.horizontalAdvance(), 0).first;
        for (const QGlyphRun &run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            if (out.family.isEmpty()) {
                out.family = raw.familyName();
                out.style = raw.styleName();
                out.pixelSize = raw.pixelSize();
            } else if (raw.familyName() != out.family || raw.styleName() != out.style) {
                out.usable = false;
            }
            ShapedRun r;
            r.glyphs = run.glyphIndexes();
            r.positions = run.positions();
            for (QPointF &pos : r.positions)
                pos = wholePixels(pos + QPointF(lineX, yoff));
            r.underline = run.underline();
            r.overline = run.overline();
            r.strikeOut = run.strikeOut();
            out.runs.push_back(std::move(r));
        }
    }
    return out;
}

} // namespace detail

QFont objectFont(const Obj &o) {
    detail::installSubstitutes();
    QFont f(o.fontFamily);
    // A zero or negative size falls back to 10 points.
    f.setPointSizeF(o.fontSize > 0 ? o.fontSize : 10);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setLetterSpacing(QFont::AbsoluteSpacing, detail::kLetterSpacing);
    return f;
}

} // namespace rpt
