/*
 * Draws one page of a prepared report into a target rectangle of a painter, scaling page
 * millimetres separately in x and y. Items are painted in their page order, each looking up its
 * style object by index, so later items cover earlier ones. Fonts are built once per style and
 * scaled to the target's size. When shaped glyph runs are passed and match the font the device
 * resolves, text is drawn from those glyphs, otherwise laid out by drawText; renderPage passes
 * none.
 */
#include "platform/report/paint.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <cmath>

namespace rpt {

namespace detail {

void paintPage(QPainter &painter, const PreparedReport &report, int page, const QRectF &target,
               const ShapedPage *shaped) {
    // A page outside the report draws nothing and leaves the painter untouched.
    if (page < 0 || page >= report.pageCount()) return;
    // Separate factors for x and y, so a target of another aspect ratio stretches the page.
    const double kx = target.width() / report.pageSize.width();
    const double ky = target.height() / report.pageSize.height();
    auto map = [&](const QRectF &r) {
        return QRectF(target.x() + r.x() * kx, target.y() + r.y() * ky, r.width() * kx, r.height() * ky);
    };
    // fonts are sized for the device; if the page is shown smaller or larger, scale them too
    const double deviceDpmm = painter.device()->logicalDpiY() / 25.4;
    // E.g. a target of 4 px per mm on a 96 dpi device (about 3.78 px per mm) gives about 1.06, so
    // point sizes follow the zoom.
    const double fontScale = ky / deviceDpmm;
    std::vector<std::optional<QFont>> fonts(report.styles.size()); // one font per template object
    const QFont *currentFont = nullptr;
    struct PaintFont {
        std::optional<QRawFont> raw;
        QString family, style;
        QGlyphRun glyphs; // used for each of its texts: a new one makes its own copy of the font
    };
    // Raw fonts are needed only when shaped runs are given.
    std::vector<PaintFont> rawFonts(shaped ? report.styles.size() : 0);
    painter.save();
    const std::vector<Item> &pageItems = report.pages[size_t(page)];
    for (size_t index = 0; index < pageItems.size(); ++index) {
        const Item &item = pageItems[index];
        const Obj &s = report.styles[size_t(item.style)];
        switch (item.kind) {
        case ObjKind::Text: {
            const QRectF r = map(item.rect);
            if (s.background.isValid()) painter.fillRect(r, s.background);
            // frame holds one letter per drawn side: l, t, r and b.
            if (!s.frame.isEmpty()) {
                painter.setPen(QPen(s.color, std::max(1.0, s.lineWidth * ky)));
                if (s.frame.contains(QLatin1Char('l'))) painter.drawLine(r.topLeft(), r.bottomLeft());
                if (s.frame.contains(QLatin1Char('t'))) painter.drawLine(r.topLeft(), r.topRight());
                if (s.frame.contains(QLatin1Char('r'))) painter.drawLine(r.topRight(), r.bottomRight());
                if (s.frame.contains(QLatin1Char('b'))) painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            // An empty text still gets its background and frame.
            if (item.text.isEmpty()) break;
            std::optional<QFont> &f = fonts[size_t(item.style)];
            // Built on the first text of its style and reused for every later item of that style
            // on this page.
            if (!f) {
                f = objectFont(s);
                f->setPointSizeF(f->pointSizeF() * fontScale);
            }
            // the cells of a row mostly share one font and colour: tell the engine only changes
            if (!currentFont || !(*currentFont == *f)) {
                painter.setFont(*f);
                currentFont = &*f;
            }
            // Frame and line pens may be thicker or of another colour; a plain pen of the text
            // colour is set only when the current one differs.
            if (painter.pen().color() != s.color || painter.pen().style() != Qt::SolidLine ||
                painter.pen().widthF() > 1)
                painter.setPen(s.color);
            // Padding applies only left and right, in millimetres scaled by kx.
            const QRectF inner = r.adjusted(kPaddingMm * kx, 0, -kPaddingMm * kx, 0);
            // Shaped entries are indexed like the page's items; an empty or unusable entry falls
            // through to drawText.
            if (shaped && (*shaped)[index] && (*shaped)[index]->usable) {
                const ShapedText &text = *(*shaped)[index];
                PaintFont &pf = rawFonts[size_t(item.style)];
                if (!pf.raw) {
                    // Resolved for the painter's device once per style.
                    pf.raw = QRawFont::fromFont(QFont(*f, painter.device()));
                    pf.family = pf.raw->familyName();
                    pf.style = pf.raw->styleName();
                    pf.glyphs.setRawFont(*pf.raw);
                }
                const std::optional<QRawFont> &raw = pf.raw;
                // Glyph indices and positions belong to the font they were shaped with; when the
                // device's family, style or pixel size differs, drawText lays the text out
                // instead.
                if (pf.family == text.family && pf.style == text.style &&
                    qFuzzyCompare(raw->pixelSize(), text.pixelSize)) {
                    if (text.clip) {
                        painter.save();
                        painter.setClipRect(inner, Qt::IntersectClip);
                    }
                    for (const ShapedRun &run : text.runs) {
                        QGlyphRun &glyphs = pf.glyphs;
                        glyphs.setGlyphIndexes(run.glyphs);
                        glyphs.setPositions(run.positions);
                        glyphs.setUnderline(run.underline);
                        glyphs.setOverline(run.overline);
                        glyphs.setStrikeOut(run.strikeOut);
                        // Run positions are offsets from the inner box's top-left corner.
                        painter.drawGlyphRun(wholePixels(inner.topLeft()), glyphs);
                    }
                    if (text.clip) painter.restore();
                    // This break leaves the switch, so the drawText below runs only when the
                    // glyphs were not drawn.
                    break;
                }
            }
            painter.drawText(inner, textFlags(s), item.text);
            break;
        }
        case ObjKind::Line:
            painter.setPen(QPen(s.color, std::max(1.0, s.lineWidth * ky)));
            // The rect is used unnormalised, from its stored top-left to bottom-right, so a
            // negative width or height gives a line slanting the other way.
            painter.drawLine(
                QPointF(target.x() + item.rect.left() * kx, target.y() + item.rect.top() * ky),
                QPointF(target.x() + item.rect.right() * kx, target.y() + item.rect.bottom() * ky));
            break;
        case ObjKind::Rect:
            painter.setPen(QPen(s.color, std::max(1.0, s.lineWidth * ky)));
            painter.setBrush(s.background.isValid() ? QBrush(s.background) : Qt::NoBrush);
            painter.drawRect(map(item.rect));
            // The brush is cleared again so only this rectangle is filled.
            painter.setBrush(Qt::NoBrush);
            break;
        case ObjKind::Image:
            if (!item.image.isNull()) painter.drawImage(map(item.rect), item.image);
            break;
        case ObjKind::Barcode: {
            painter.setPen(Qt::NoPen);
            for (const QRectF &bar : item.bars)
                painter.fillRect(map(bar), s.color);
            QFont f(QStringLiteral("DejaVu Sans"));
            currentFont = nullptr; // the bar texts set their own
            for (const BarText &bt : item.barTexts) {
                // The text size is scaled by ky to a whole pixel size of at least 1.
                f.setPixelSize(std::max(1, int(std::lround(bt.size * ky * 0.85))));
                painter.setFont(f);
                painter.setPen(s.color);
                const QPointF p(target.x() + bt.pos.x() * kx, target.y() + bt.pos.y() * ky);
                const double w = QFontMetricsF(f, painter.device()).horizontalAdvance(bt.text);
                // pos is the text's horizontal centre on its baseline; the measured width centres
                // it.
                painter.drawText(QPointF(p.x() - w / 2, p.y()), bt.text);
            }
            break;
        }
        }
    }
    painter.restore();
}

} // namespace detail

// Passes no shaped runs, so every text goes through drawText.
void renderPage(QPainter &painter, const PreparedReport &report, int page, const QRectF &target) {
    detail::paintPage(painter, report, page, target, nullptr);
}

} // namespace rpt
