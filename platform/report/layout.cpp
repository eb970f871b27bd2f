/*
 * Lays a template out in one pass over the data rows. Preparer first compiles every object's text
 * and each group condition once. Then, row by row, it closes the groups whose value changed, opens
 * the new groups' headers and places the data band, starting a new page when the next band would
 * pass the data area's bottom. Bands go at a running y in millimetres; startPage and endPage add
 * the title, page header, column footer and page footer around them. Once the last page exists,
 * the total-pages marker is replaced in the text items.
 */
#include "platform/report/layout.h"

#include "platform/report/barcode.h"
#include "platform/report/expression.h"
#include "platform/report/textshape.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <optional>
#include <unordered_map>

namespace rpt::detail {

namespace {

// Reference device for measuring text: 1200 dpi.
const QImage &measureDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_Mono);
        // 47244 dots per metre is 1200 / 0.0254, the same scale as kMeasurePxPerMm, so the metrics
        // come out in pixels that textHeight divides back into millimetres.
        i.setDotsPerMeterX(47244);
        i.setDotsPerMeterY(47244);
        return i;
    }();
    return img;
}
constexpr double kMeasurePxPerMm = 1200.0 / 25.4;

class Preparer {
public:
    Preparer(const Template &templ, const RowSet *rows, const QMap<QString, QVariant> &variables)
        : t(templ), expr(templ, rows, variables), rowCount(rows ? rows->rowCount() : 0) {
        installSubstitutes();
    }

    PreparedReport run() {
        compileAll();
        out.pageSize = t.pageSize();
        // The first page opens before any row, so the title and page header are placed even when
        // there are no rows.
        startPage();
        std::vector<int> groupStart(t.groups.size(), 0);
        for (int r = 0; r < rowCount; ++r) {
            // the outermost group whose value changes at this row
            size_t changed = t.groups.size();
            for (size_t g = 0; g < t.groups.size(); ++g)
                if (r == 0 || groupValue(g, r) != groupValue(g, r - 1)) {
                    changed = g;
                    break;
                }
            if (r > 0)
                for (size_t g = t.groups.size(); g-- > changed;)
                    printFooter(g, groupStart[g], r);
            for (size_t g = changed; g < t.groups.size(); ++g) {
                groupStart[g] = r;
                if (t.groups[g].header)
                    printBand(*t.groups[g].header, Ctx{r, Scope{nullptr, r, groupEnd(g, r)}, 0});
            }
            // footers that close after this row and want to stay with it
            double keep = 0;
            size_t closing = t.groups.size();
            for (size_t g = 0; g < t.groups.size(); ++g)
                if (r + 1 == rowCount || groupValue(g, r + 1) != groupValue(g, r)) {
                    closing = g;
                    break;
                }
            for (size_t g = closing; g < t.groups.size(); ++g)
                if (t.groups[g].footer && t.groups[g].footer->keepTogether)
                    keep +=
                        bandHeight(*t.groups[g].footer, Ctx{r, Scope{nullptr, groupStart[g], r + 1}, page()});
            if (t.data) {
                const Ctx ctx{r, Scope{nullptr, r, r + 1}, page()};
                // The break is judged on the row's height plus keep, but only the data band is
                // placed here. The footers follow at the next row or after the loop.
                ensure(bandHeight(*t.data, ctx) + keep);
                place(*t.data, Ctx{r, Scope{nullptr, r, r + 1}, page()});
            }
            pageRows.push_back(r);
            lastRow = r;
        }
        if (rowCount > 0)
            for (size_t g = t.groups.size(); g-- > 0;)
                printFooter(g, groupStart[g], rowCount);
        // the last page's column footer follows the data directly, before the summary
        endOfData();
        if (t.summary) printBand(*t.summary, Ctx{lastRow, Scope{nullptr, 0, rowCount}, 0});
        endPage();
        const QString total = QString::number(out.pages.size());
        for (auto &p : out.pages)
            for (Item &i : p)
                if (i.kind == ObjKind::Text && i.text.contains(kTotalPagesToken))
                    i.text.replace(kTotalPagesToken, total);
        return std::move(out);
    }

private:
    int page() const { return int(out.pages.size()); }
    double pageBottom() const { return t.pageSize().height() - t.marginBottom; }
    // Room for the page footer and the column footer is held back on every page.
    double dataBottom() const {
        return pageBottom() - (t.pageFooter ? t.pageFooter->height : 0) -
               (t.columnFooter ? t.columnFooter->height : 0);
    }

    [[noreturn]] void fail(const Band *band, const Obj *o, const QString &reason) const {
        failAt(t, band, o, reason);
    }

    void compileAll() {
        // Each object gets a style index into the copies that painting uses. Only Text and Barcode
        // objects are compiled. Images are loaded once, with relative paths taken against the
        // template file's folder, and an unreadable image fails the report.
        auto compileBand = [&](const Band &b) {
            for (const Obj &o : b.objects) {
                styleIndex[&o] = int(out.styles.size());
                out.styles.push_back(o);
                if (o.kind == ObjKind::Text || o.kind == ObjKind::Barcode)
                    compiled[&o] = expr.compileText(o.text, &b, &o);
                if (o.kind == ObjKind::Image && !o.text.isEmpty()) {
                    const QString path = QFileInfo(o.text).isAbsolute()
                                             ? o.text
                                             : QFileInfo(t.fileName).absoluteDir().filePath(o.text);
                    QImage img(path);
                    if (img.isNull()) fail(&b, &o, QStringLiteral("obrázek „%1“ nelze načíst").arg(path));
                    images[&o] = img;
                }
            }
        };
        for (const Band *b : const_cast<Template &>(t).bands())
            compileBand(*b);
        for (const Group &g : t.groups)
            groupConditions.push_back(expr.compileText(QLatin1Char('[') + g.condition + QLatin1Char(']'),
                                                       g.header ? &*g.header : nullptr, nullptr));
        // Each group's value is cached per row and filled lazily by groupValue. run and groupEnd
        // compare neighbouring rows, and the cache keeps that at one evaluation per row and group.
        groupCache.assign(t.groups.size(), std::vector<QString>(size_t(rowCount)));
        groupCached.assign(t.groups.size(), std::vector<char>(size_t(rowCount), 0));
    }

    const QString &groupValue(size_t g, int row) {
        if (!groupCached[g][size_t(row)]) {
            groupCache[g][size_t(row)] = expr.evaluate(groupConditions[g], nullptr, Ctx{row, {}, 0});
            groupCached[g][size_t(row)] = 1;
        }
        return groupCache[g][size_t(row)];
    }

    // Finds the first later row where any group from the outermost down to g differs, so an inner
    // group also ends where an outer one does. Returns rowCount at the end of the data.
    int groupEnd(size_t g, int row) {
        int r = row + 1;
        while (r < rowCount) {
            bool same = true;
            for (size_t k = 0; k <= g && same; ++k)
                same = groupValue(k, r) == groupValue(k, row);
            if (!same) break;
            ++r;
        }
        return r;
    }

    // --- layout ------------------------------------------------------------------------
    // The height a growing text needs. A band's texts are measured for the page break and again
    // when placed: the last answer of each object is kept, and so is its font's measure.
    double textHeight(const Obj &o, const QString &text) {
        Measured &m = measured[&o];
        // The wrap width is the object's width less padding on both sides, in measuring pixels. It
        // is at least 1, so a zero-width object still measures.
        const double w = std::max(1.0, (o.rect.width() - 2 * kPaddingMm) * kMeasurePxPerMm);
        auto measure = [&](const QString &sample) {
            const QRectF r = m.metrics->boundingRect(
                QRectF(0, 0, w, 1e7), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), sample);
            return r.height() / kMeasurePxPerMm + 0.4;
        };
        if (!m.metrics) {
            const QFont font(objectFont(o), &measureDevice());
            m.metrics.emplace(font, &measureDevice());
            m.raw = QRawFont::fromFont(font);
            m.oneLine = measure(QStringLiteral("X"));
        }
        // bandHeight and place measure the same row's text in turn, so a repeated text returns the
        // kept height.
        if (m.valid && m.text == text) return m.height;
        m.text = text;
        m.valid = true;
        // a plain text well within one line is one line high, as measured once
        const std::optional<ShapedText> simple = placeSimpleText(m.raw, QSizeF(w, 1e7), 0, text);
        // A text that shapes as one simple run under 90% of the width takes the one-line height
        // measured once, which skips a word-wrap layout. Other texts, empty ones included, are
        // measured in full.
        if (simple && !text.isEmpty() && simple->width < 0.9 * w)
            m.height = m.oneLine;
        else
            m.height = measure(text);
        return m.height;
    }

    // Only texts with canGrow can raise the height. A 5 mm band with a growing text at y 2 that
    // needs 8 mm measures 10 mm.
    double bandHeight(const Band &b, const Ctx &ctx) {
        double h = b.height;
        for (const Obj &o : b.objects) {
            if (o.kind != ObjKind::Text || !o.canGrow) continue;
            const double need = textHeight(o, expr.evaluate(compiled[&o], &o, ctx));
            h = std::max(h, o.rect.y() + std::max(o.rect.height(), need));
        }
        return h;
    }

    void place(const Band &b, const Ctx &ctxIn) {
        Ctx ctx = ctxIn;
        ctx.page = page();
        double grow = 0;
        std::vector<Item> &items = out.pages.back();
        const double x0 = t.marginLeft;
        for (const Obj &o : b.objects) {
            Item item;
            item.kind = o.kind;
            item.style = styleIndex[&o];
            item.rect = o.rect.translated(x0, y);
            switch (o.kind) {
            case ObjKind::Text:
                item.text = expr.evaluate(compiled[&o], &o, ctx);
                if (o.canGrow) {
                    const double need = textHeight(o, item.text);
                    if (need > item.rect.height()) item.rect.setHeight(need);
                }
                grow = std::max(grow, item.rect.bottom() - y);
                break;
            case ObjKind::Barcode: {
                item.text = expr.evaluate(compiled[&o], &o, ctx);
                if (item.text.isEmpty()) break;
                if (const QString error = encodeBarcode(o, item); !error.isEmpty()) fail(&b, &o, error);
                break;
            }
            case ObjKind::Image:
                item.image = images.value(&o);
                break;
            default:
                break;
            }
            items.push_back(std::move(item));
        }
        // Either way y moves by max(b.height, grow), where grow is the lowest text bottom below
        // the band's top, so even without canGrow a grown text pushes the next band down.
        y += std::max(b.height, b.canGrow || grow > b.height ? grow : b.height);
    }

    void ensure(double h) {
        // The page breaks only when the band would pass the data bottom and something is already
        // below the headers. A band taller than the data area is therefore placed on a fresh page
        // and overflows, rather than opening one empty page after another.
        if (y + h > dataBottom() + 1e-6 && y > contentTop + 1e-6) {
            endPage();
            startPage();
        }
    }

    void printBand(const Band &b, const Ctx &ctx) {
        ensure(bandHeight(b, Ctx{ctx.row, ctx.scope, page()}));
        place(b, ctx);
    }

    void printFooter(size_t g, int begin, int end) {
        if (t.groups[g].footer) printBand(*t.groups[g].footer, Ctx{end - 1, Scope{nullptr, begin, end}, 0});
    }

    void startPage() {
        out.pages.emplace_back();
        y = t.marginTop;
        pageRows.clear();
        if (out.pages.size() == 1 && t.title)
            place(*t.title, Ctx{rowCount ? 0 : -1, Scope{nullptr, 0, rowCount}, 1});
        if (t.pageHeader) {
            // the header shows the row that opens the page
            const int row = rowCount == 0 ? -1 : std::min(lastRow + 1, rowCount - 1);
            // pageRows was just cleared, so the header's aggregates see no rows.
            place(*t.pageHeader, Ctx{row, Scope{&pageRows}, page()});
        }
        contentTop = y;
    }

    void endOfData() {
        // On the last page the column footer follows the data at the current y, and dataFinished
        // stops endPage from placing it a second time.
        if (t.columnFooter) place(*t.columnFooter, Ctx{lastRow, Scope{&pageRows}, page()});
        dataFinished = true;
    }

    void endPage() {
        const Ctx ctx{lastRow, Scope{&pageRows}, page()};
        if (t.columnFooter && !dataFinished) place(*t.columnFooter, ctx);
        if (t.pageFooter) {
            y = pageBottom() - t.pageFooter->height;
            place(*t.pageFooter, ctx);
        }
    }

    const Template &t;
    const Expressions expr;
    const int rowCount;
    PreparedReport out;
    QHash<const Obj *, Compiled> compiled;
    struct Measured {
        std::optional<QFontMetricsF> metrics;
        QRawFont raw;
        double oneLine = 0;
        QString text;
        double height = 0;
        bool valid = false;
    };
    std::unordered_map<const Obj *, Measured> measured;
    QHash<const Obj *, int> styleIndex;
    QHash<const Obj *, QImage> images;
    std::vector<Compiled> groupConditions;
    std::vector<std::vector<QString>> groupCache;
    std::vector<std::vector<char>> groupCached;
    std::vector<int> pageRows;
    int lastRow = -1;
    bool dataFinished = false;
    double y = 0;
    double contentTop = 0;
};

} // namespace

PreparedReport layOut(const Template &templ, const RowSet *rows, const QMap<QString, QVariant> &variables) {
    return Preparer(templ, rows, variables).run();
}

} // namespace rpt::detail
