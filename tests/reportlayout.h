#pragma once
// A prepared report checked as a reader would look at it: every object inside the printable
// area, texts of at least 7 pt that fit their boxes (wrapping where they may), no two texts on
// top of each other. Returns the first fault found, empty when there is none.

#include "platform/report/engine.h"

#include <QFontMetricsF>
#include <QImage>

inline QString reportLayoutFault(const rpt::PreparedReport &p, const QRectF &printable, int pages) {
    using rpt::ObjKind;
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(47244); // 1200 dpi, as the engine measures
    device.setDotsPerMeterY(47244);
    const double pxPerMm = 1200.0 / 25.4;
    for (int page = 0; page < pages && page < p.pageCount(); ++page) {
        const auto &placed = p.pages[size_t(page)];
        for (const rpt::Item &i : placed) {
            const rpt::Obj &st = p.styles[size_t(i.style)];
            if (i.kind == ObjKind::Line) {
                if (!printable.contains(i.rect.topLeft()) || !printable.contains(i.rect.bottomRight()))
                    return QStringLiteral("a line outside the margins on page %1").arg(page + 1);
                continue;
            }
            if (!printable.contains(i.rect)) return QStringLiteral("outside the margins: ") + i.text;
            if (i.kind != ObjKind::Text || i.text.isEmpty()) continue;
            if (st.fontSize < 7) return QStringLiteral("smaller than 7 pt: ") + i.text;
            const QFontMetricsF fm(rpt::objectFont(st), &device);
            const double w = (i.rect.width() - 1.0) * pxPerMm; // less the padding
            const int flags = int(Qt::AlignLeft | Qt::AlignTop) |
                              (st.wrap || st.canGrow ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
            const QRectF need = fm.boundingRect(QRectF(0, 0, w, 1e7), flags, i.text);
            if (need.width() > w + 0.5) return QStringLiteral("too wide for its box: ") + i.text;
            if (need.height() > i.rect.height() * pxPerMm + 0.5)
                return QStringLiteral("too tall for its box: ") + i.text;
        }
        for (size_t a = 0; a < placed.size(); ++a)
            for (size_t b = a + 1; b < placed.size(); ++b) {
                const rpt::Item &ia = placed[a], &ib = placed[b];
                if (ia.kind != ObjKind::Text || ib.kind != ObjKind::Text) continue;
                const QRectF common = ia.rect.intersected(ib.rect);
                if (common.width() >= 0.01 && common.height() >= 0.01)
                    return QStringLiteral("texts over each other: ") + ia.text + QStringLiteral(" × ") +
                           ib.text;
            }
    }
    return {};
}
