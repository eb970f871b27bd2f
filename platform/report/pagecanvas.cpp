/*
 * Draws the template's page in the designer and turns mouse, key and drag-and-drop input into
 * edits through the PageEditor. Millimetre positions become pixels through the zoom, the screen
 * DPI and a fixed border. The editor's objects are rebuilt into one-page PreparedReport layers,
 * which the report engine paints. The page and its still objects are cached in a pixmap, so a
 * selection change or a drag repaints only the frames or the moving layer. A press picks a mode
 * (create, resize, band height, move or rubber band), moves carry it out, and the release commits
 * it to the editor.
 */
#include "platform/report/pagecanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace rpt {

namespace {
// Barcodes show their type and text; anything else reaching here is a picture whose file did not
// load, shown by its text.
QString placeholderCaption(const Obj &o) {
    if (o.kind == ObjKind::Barcode) return QStringLiteral("Čárový kód %1: %2").arg(o.barcodeType, o.text);
    return QStringLiteral("Obrázek: %1").arg(o.text);
}
} // namespace

PageCanvas::PageCanvas(PageEditor &editor, QWidget *parent) : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("DesignCanvas"));
    setAccessibleName(QStringLiteral("Stránka šablony"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An edit can change objects and page size, so the layers are rebuilt and the widget resized;
    // a selection change only needs a repaint, because frames are drawn over the cache.
    connect(&m_editor, &PageEditor::changed, this, [this] {
        rebuildItems();
        relayout();
    });
    connect(&m_editor, &PageEditor::selectionChanged, this, qOverload<>(&QWidget::update));
    rebuildItems();
    relayout();
}

double PageCanvas::scale() const {
    // Pixels per millimetre: at 100% and 96 dpi this is 96 / 25.4 ≈ 3.78.
    return m_zoom / 100.0 * logicalDpiX() / 25.4;
}

void PageCanvas::setZoom(double percent) {
    m_zoom = std::clamp(percent, 50.0, 400.0);
    relayout();
}

double PageCanvas::zoomForWidth(int width) const {
    // The border is taken off both sides. For example, 810 px at 96 dpi on a 210 mm page gives 786
    // / 793.7 ≈ 99%.
    const double px = width - 2 * kBorder;
    return std::clamp(100.0 * px / (m_editor.pageSize().width() * logicalDpiX() / 25.4), 50.0, 400.0);
}

QPointF PageCanvas::toPx(const QPointF &mm) const {
    return {kBorder + mm.x() * scale(), kBorder + mm.y() * scale()};
}

QPointF PageCanvas::toMm(const QPointF &px) const {
    return {(px.x() - kBorder) / scale(), (px.y() - kBorder) / scale()};
}

QRectF PageCanvas::pxRect(const QRectF &mm) const {
    // Maps the corners one by one, so a line's rect keeps its direction and can have negative
    // size.
    return {toPx(mm.topLeft()), toPx(mm.bottomRight())};
}

QPoint PageCanvas::objectCentre(const ObjRef &ref) const {
    return toPx(m_editor.pageRect(ref).center()).toPoint();
}

QPoint PageCanvas::bandEdge(const BandRef &ref, double xMm) const {
    const std::optional<BandBox> b = m_editor.bandBox(ref);
    // An unknown band gives a null point.
    if (!b) return {};
    return toPx(QPointF(m_editor.templ().marginLeft + xMm, b->bottom())).toPoint();
}

void PageCanvas::setTool(std::optional<ObjKind> kind) {
    m_tool = kind;
    setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

void PageCanvas::setCurrentBand(std::optional<BandRef> band) {
    if (m_currentBand == band) return;
    m_currentBand = band;
    invalidate();
}

QSize PageCanvas::sizeHint() const {
    const QSizeF page = m_editor.pageSize();
    return QSize(int(std::ceil(page.width() * scale())) + 2 * kBorder,
                 int(std::ceil(page.height() * scale())) + 2 * kBorder);
}

void PageCanvas::relayout() {
    // The cached pixmap has the old size and zoom, so it is dropped before resizing.
    m_cache = QPixmap();
    resize(sizeHint());
    update();
}

void PageCanvas::rebuildItems() {
    const Template &t = m_editor.templ();
    const QDir folder = QFileInfo(t.fileName).dir();
    // the data set's name is left out of the expressions shown: [NAZEV] for [frxDBDataset1."NAZEV"]
    const QRegularExpression dataSet(QStringLiteral("\\b") + QRegularExpression::escape(t.dataSetName) +
                                     QStringLiteral("\\.\"?([^\"\\]\\)]+)\"?"));
    // Only move and resize split the objects into still and moving layers; a band-height drag
    // keeps one layer.
    const bool dragging = m_dragging && (m_mode == Mode::Move || m_mode == Mode::Resize);
    // refs is indexed by the position in designItems, so both must list the objects in the same
    // order.
    const QList<ObjRef> refs = m_editor.allObjects();
    const std::vector<std::pair<Obj, QRectF>> objects = m_editor.designItems();
    Layer *layers[] = {&m_all, &m_still, &m_moving};
    for (Layer *layer : layers) {
        // Every layer becomes an empty report of one page the size of the design page.
        layer->items = PreparedReport();
        layer->items.pageSize = m_editor.pageSize();
        layer->items.pages.resize(1);
        layer->placeholders.clear();
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto &[obj, rect] = objects[i];
        Layer &layer = !dragging ? m_all : m_editor.isSelected(refs[qsizetype(i)]) ? m_moving : m_still;
        if (obj.kind == ObjKind::Barcode) {
            layer.placeholders.emplace_back(rect, placeholderCaption(obj));
            continue;
        }
        Item item;
        item.kind = obj.kind;
        // The style index is the count before the push below, so item and style stay paired;
        // placeholders push no style, so they do not shift it.
        item.style = int(layer.items.styles.size());
        item.rect = rect;
        if (obj.kind == ObjKind::Text) item.text = QString(obj.text).replace(dataSet, QStringLiteral("\\1"));
        if (obj.kind == ObjKind::Image) {
            // Picture paths are taken relative to the template's folder; a picture that does not
            // load becomes a placeholder.
            item.image = QImage(folder.filePath(obj.text));
            if (item.image.isNull()) {
                layer.placeholders.emplace_back(rect, placeholderCaption(obj));
                continue;
            }
        }
        layer.items.styles.push_back(obj);
        layer.items.pages[0].push_back(std::move(item));
    }
    // While dragging, the cache holds the page with the still layer, which this rebuild does not
    // change, so it is kept.
    if (!dragging) m_cache = QPixmap();
}

void PageCanvas::invalidate() {
    m_cache = QPixmap();
    update();
}

std::vector<QRectF> PageCanvas::handles(const ObjRef &ref) const {
    const Obj *o = m_editor.object(ref);
    const std::optional<BandBox> box = m_editor.bandBox(ref.band);
    if (!o || !box) return {};
    // Object rects are relative to their band, whose origin on the page is the left margin and the
    // band's top.
    const QPointF origin(m_editor.templ().marginLeft, box->top);
    auto at = [](const QPointF &p) {
        return QRectF(p.x() - kHandle / 2.0, p.y() - kHandle / 2.0, kHandle, kHandle);
    };
    if (o->kind == ObjKind::Line)
        return {at(toPx(o->rect.topLeft() + origin)), at(toPx(o->rect.bottomRight() + origin))};
    const QRectF r = pxRect(o->rect.normalized().translated(origin));
    const QPointF c = r.center();
    // Eight handles clockwise from the top-left: 0 corner, 1 top middle, 2 top-right, 3 right
    // middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. dragResize and the
    // cursor choice rely on these indices.
    return {at(r.topLeft()),     at({c.x(), r.top()}),    at(r.topRight()),   at({r.right(), c.y()}),
            at(r.bottomRight()), at({c.x(), r.bottom()}), at(r.bottomLeft()), at({r.left(), c.y()})};
}

std::optional<std::pair<ObjRef, int>> PageCanvas::handleAt(const QPointF &px) const {
    for (const ObjRef &ref : m_editor.selection()) {
        const std::vector<QRectF> hs = handles(ref);
        for (int i = 0; i < int(hs.size()); ++i)
            if (hs[size_t(i)].adjusted(-2, -2, 2, 2).contains(px)) return std::pair{ref, i};
    }
    return std::nullopt;
}

std::optional<BandRef> PageCanvas::bandEdgeAt(const QPointF &px) const {
    const Template &t = m_editor.templ();
    const QPointF mm = toMm(px);
    // A band edge is only grabbed between the margins.
    if (mm.x() < t.marginLeft || mm.x() > t.pageSize().width() - t.marginRight) return std::nullopt;
    for (const BandBox &b : m_editor.bands())
        if (std::abs(toPx({0, b.bottom()}).y() - px.y()) <= 3) return b.ref;
    return std::nullopt;
}

void PageCanvas::paintBase(QPainter &p) {
    p.fillRect(rect(), QColor(0x9a, 0xa0, 0xa6));
    const Template &t = m_editor.templ();
    const QSizeF page = m_editor.pageSize();
    const QRectF pagePx = pxRect(QRectF(QPointF(0, 0), page));
    p.fillRect(pagePx.translated(3, 3), QColor(0x70, 0x74, 0x78));
    p.fillRect(pagePx, Qt::white);
    // the printable area
    p.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1, Qt::DotLine));
    p.drawRect(pxRect(QRectF(QPointF(t.marginLeft, t.marginTop),
                             QPointF(t.pageSize().width() - t.marginRight, page.height() - t.marginBottom))));

    QFont captionFont = font();
    // The caption font follows the zoom only up to 150% and never goes below 6 pt: 7.5 pt at 100%,
    // 11.25 pt at 200%, 6 pt at 50%.
    captionFont.setPointSizeF(std::max(6.0, 7.5 * std::min(m_zoom, 150.0) / 100.0));
    p.setFont(captionFont);
    const double left = t.marginLeft, right = t.pageSize().width() - t.marginRight;
    const double s = scale();
    for (const BandBox &b : m_editor.bands()) {
        const QRectF caption = pxRect(QRectF(QPointF(left, b.captionTop), QPointF(right, b.top)));
        const bool current = m_currentBand && *m_currentBand == b.ref;
        p.fillRect(caption, current ? QColor(0xb4, 0xcb, 0xee) : QColor(0xe4, 0xea, 0xf2));
        p.setPen(QColor(0x30, 0x40, 0x60));
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1  (%2 mm)").arg(b.caption, QString::number(b.height, 'g', 4)));
        const QRectF body = pxRect(QRectF(QPointF(left, b.top), QPointF(right, b.bottom())));
        if (m_editor.gridOn() && m_editor.gridStep() > 0) {
            double step = m_editor.gridStep();
            // The grid step is doubled until dots lie at least 6 px apart; for example, 1 mm at
            // 3.78 px/mm becomes 2 mm.
            while (step * s < 6)
                step *= 2;
            QPolygonF dots;
            // The 1e-6 tolerance keeps the last row and column despite sums that fall a little
            // short.
            for (double y = 0; y <= b.height + 1e-6; y += step)
                for (double x = 0; x <= right - left + 1e-6; x += step)
                    dots << toPx({left + x, b.top + y});
            p.setPen(QPen(QColor(0xb8, 0xc0, 0xcc), 1));
            p.drawPoints(dots);
        }
        p.setPen(QPen(QColor(0x80, 0x90, 0xa8), 1, Qt::DashLine));
        p.drawLine(body.bottomLeft(), body.bottomRight());
    }
}

void PageCanvas::paintLayer(QPainter &p, const Layer &layer) {
    // The engine paints the layer's single page into the page rectangle in pixels.
    renderPage(p, layer.items, 0, pxRect(QRectF(QPointF(0, 0), m_editor.pageSize())));
    // what the print does not show: the frames of texts and pictures, barcodes as a frame
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (const Item &item : layer.items.pages[0])
        if (item.kind == ObjKind::Text || item.kind == ObjKind::Image) p.drawRect(pxRect(item.rect));
    for (const auto &[rect, caption] : layer.placeholders) {
        const QRectF r = pxRect(rect.normalized());
        p.fillRect(r, QBrush(QColor(0xb0, 0xb8, 0xc4), Qt::BDiagPattern));
        p.setPen(QColor(0x50, 0x58, 0x68));
        p.drawRect(r);
        p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
}

void PageCanvas::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    // the page with its objects is painted once into a picture of the visible part; a selection
    // change paints only its frames over it, a drag only what moves
    const bool dragging = m_dragging && (m_mode == Mode::Move || m_mode == Mode::Resize);
    // The cache is repainted when dropped or when the exposed area lies outside it. It covers the
    // whole visible part, so later repaints inside it reuse the pixmap.
    if (m_cache.isNull() || !m_cacheRect.contains(e->rect())) {
        m_cacheRect = visibleRegion().boundingRect().united(e->rect());
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels for high-DPI screens, then translated so painting uses widget
        // coordinates.
        m_cache = QPixmap(m_cacheRect.size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        QPainter cp(&m_cache);
        cp.translate(-m_cacheRect.topLeft());
        paintBase(cp);
        paintLayer(cp, dragging ? m_still : m_all);
    }
    p.drawPixmap(m_cacheRect.topLeft(), m_cache);
    // During a drag only the moving objects are painted each time, over the cached page.
    if (dragging) paintLayer(p, m_moving);

    // the selection and its handles
    const QColor blue(0x1a, 0x5f, 0xd0);
    for (const ObjRef &ref : m_editor.selection()) {
        // The first selected object gets a solid frame and the others dashed ones.
        p.setPen(QPen(blue, 1, ref == m_editor.selection().front() ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(pxRect(m_editor.pageRect(ref)).adjusted(-1, -1, 1, 1));
        p.setPen(Qt::white);
        p.setBrush(blue);
        for (const QRectF &h : handles(ref))
            p.drawRect(h);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xe0, 0x20, 0x60), 1));
    const QSizeF page = m_editor.pageSize();
    for (double x : m_guidesX)
        p.drawLine(toPx({x, 0}), toPx({x, page.height()}));
    for (double y : m_guidesY)
        p.drawLine(toPx({0, y}), toPx({page.width(), y}));
    if ((m_mode == Mode::Rubber || m_mode == Mode::Create) && m_dragging) {
        p.setPen(QPen(blue, 1, Qt::DashLine));
        p.setBrush(QColor(0x1a, 0x5f, 0xd0, 0x20));
        p.drawRect(m_rubber);
    }
}

void PageCanvas::mousePressEvent(QMouseEvent *e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) return;
    m_pressPx = e->position();
    m_dragging = false;
    m_guidesX.clear();
    m_guidesY.clear();
    m_startRects.clear();
    const QPointF mm = toMm(m_pressPx);
    // With a tool, a press outside any band body leaves the mode at None, so the release creates
    // nothing.
    if (m_tool) {
        if (const std::optional<BandBox> b = m_editor.bandAt(mm.y(), false)) {
            m_mode = Mode::Create;
            m_band = b->ref;
            m_rubber = QRectF(m_pressPx, m_pressPx);
        }
        return;
    }
    // Handles are tested before objects, so pressing a selected object's handle resizes instead of
    // moving.
    if (const auto h = handleAt(m_pressPx)) {
        m_mode = Mode::Resize;
        m_grabbed = h->first;
        m_handle = h->second;
        // A resize keeps its start rect under key 0; a move keys start rects by selection
        // position.
        m_startRects[0] = m_editor.object(m_grabbed)->rect;
        return;
    }
    if (const std::optional<BandRef> edge = bandEdgeAt(m_pressPx)) {
        m_mode = Mode::BandHeight;
        m_band = *edge;
        m_bandStartHeight = resolve(m_editor.templ(), *edge)->height;
        return;
    }
    const bool adding = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // The 3 px hit tolerance is turned into millimetres.
    if (const std::optional<ObjRef> hit = m_editor.objectAt(mm, 3 / scale())) {
        QList<ObjRef> selection = m_editor.selection();
        if (adding) {
            if (selection.contains(*hit))
                selection.removeAll(*hit);
            else
                selection.append(*hit);
        } else if (!selection.contains(*hit)) {
            selection = {*hit};
        }
        m_editor.setSelection(selection);
        // An object just toggled off is not dragged.
        if (!m_editor.isSelected(*hit)) {
            m_mode = Mode::None;
            return;
        }
        m_mode = Mode::Move;
        m_grabbed = *hit;
        const QList<ObjRef> &sel = m_editor.selection();
        for (int i = 0; i < sel.size(); ++i)
            m_startRects[i] = m_editor.object(sel[i])->rect;
        return;
    }
    // A press on an empty place clears the selection (unless Shift or Ctrl is held), reports the
    // band and starts a rubber band.
    if (!adding) m_editor.setSelection({});
    if (const std::optional<BandBox> b = m_editor.bandAt(mm.y())) emit bandClicked(b->ref);
    m_mode = Mode::Rubber;
    m_rubber = QRectF(m_pressPx, m_pressPx);
}

void PageCanvas::mouseMoveEvent(QMouseEvent *e) {
    const QPointF px = e->position();
    if (m_mode == Mode::None) {
        if (m_tool)
            setCursor(Qt::CrossCursor);
        else if (const auto h = handleAt(px)) {
            static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                     Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            // Opposite handles share a shape: 0 and 4 diagonal, 1 and 5 vertical, 2 and 6 the
            // other diagonal, 3 and 7 horizontal. Line ends get a cross.
            setCursor(m_editor.object(h->first)->kind == ObjKind::Line ? Qt::CrossCursor
                                                                       : shapes[h->second % 4]);
        } else if (bandEdgeAt(px))
            setCursor(Qt::SizeVerCursor);
        else if (m_editor.objectAt(toMm(px), 3 / scale()))
            setCursor(Qt::SizeAllCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    // The pointer must move 3 px (Manhattan distance) before a press becomes a drag; less stays a
    // click.
    if (!m_dragging && (px - m_pressPx).manhattanLength() < 3) return;
    if (!m_dragging) {
        m_dragging = true;
        // The cache is dropped so the next paint splits the still objects from the moving ones.
        m_cache = QPixmap();
    }
    switch (m_mode) {
    case Mode::Move:
        dragMove(px, e->modifiers());
        break;
    case Mode::Resize:
        dragResize(px, e->modifiers());
        break;
    case Mode::BandHeight: {
        // Height is the start height plus the pointer's travel in millimetres, snapped unless Alt
        // is held. It is at least 1 mm and is written straight into the template until the release
        // commits it.
        double h = m_bandStartHeight + (px.y() - m_pressPx.y()) / scale();
        if (!(e->modifiers() & Qt::AltModifier)) h = m_editor.snap(h);
        resolve(m_editor.templ(), m_band)->height = std::max(1.0, h);
        rebuildItems();
        relayout();
        break;
    }
    case Mode::Rubber:
    case Mode::Create:
        m_rubber = QRectF(m_pressPx, px).normalized();
        update();
        break;
    case Mode::None:
        break;
    }
}

void PageCanvas::dragMove(const QPointF &px, Qt::KeyboardModifiers mods) {
    const QPointF raw = (px - m_pressPx) / scale();
    // tenth rounds to 0.1 mm: 3.14159 becomes 3.1.
    auto tenth = [](double v) { return std::round(v * 10) / 10; };
    // without snapping (Alt, or no grid) the distance is kept to tenths of a millimetre
    double dx = tenth(raw.x()), dy = tenth(raw.y());
    m_guidesX.clear();
    m_guidesY.clear();
    const QList<ObjRef> &sel = m_editor.selection();
    // If the grabbed object is no longer in the selection, the index is -1 and no snapping is
    // done.
    const int grabbed = int(sel.indexOf(m_grabbed));
    if (!(mods & Qt::AltModifier) && grabbed >= 0) {
        // the distance moves by whole grid steps, unless an edge meets another object's edge;
        // into another band, the place in that band goes by its grid
        const std::optional<BandBox> box = m_editor.bandBox(m_grabbed.band);
        const QRectF start =
            m_startRects[grabbed].normalized().translated(m_editor.templ().marginLeft, box ? box->top : 0);
        const QRectF moved = start.translated(raw);
        const PageEditor::Snapped s = m_editor.snapRect(moved, kSnapPx / scale(), sel);
        const bool grid = m_editor.gridOn();
        // Edge snapping wins over the grid; the shift from snapRect is added to the raw distance.
        if (!s.guidesX.isEmpty())
            dx = raw.x() + s.shift.x();
        else if (grid)
            dx = m_editor.snap(raw.x());
        const std::optional<BandBox> into = m_editor.bandAt(moved.center().y(), false);
        if (!s.guidesY.isEmpty())
            dy = raw.y() + s.shift.y();
        else if (grid && into && box && !(into->ref == box->ref))
            dy = into->top + m_editor.snap(moved.top() - into->top) - start.top();
        else if (grid)
            dy = m_editor.snap(raw.y());
        m_guidesX = s.guidesX;
        m_guidesY = s.guidesY;
    }
    for (int i = 0; i < sel.size(); ++i)
        if (Obj *o = m_editor.object(sel[i])) o->rect = m_startRects[i].translated(dx, dy);
    rebuildItems();
    update();
}

void PageCanvas::dragResize(const QPointF &px, Qt::KeyboardModifiers mods) {
    Obj *o = m_editor.object(m_grabbed);
    const std::optional<BandBox> box = m_editor.bandBox(m_grabbed.band);
    if (!o || !box) return;
    const QPointF origin(m_editor.templ().marginLeft, box->top);
    const QPointF mm = toMm(px);
    const bool free = mods & Qt::AltModifier;
    m_guidesX.clear();
    m_guidesY.clear();
    const double tol = kSnapPx / scale();
    auto sx = [&](double v) {
        // The pointer is snapped to the page edges of other objects (the grabbed one excluded),
        // unless Alt is held, then turned into band coordinates.
        return free ? v - origin.x() : m_editor.snapEdge(v, false, tol, {m_grabbed}, &m_guidesX) - origin.x();
    };
    auto sy = [&](double v) {
        return free ? v - origin.y() : m_editor.snapEdge(v, true, tol, {m_grabbed}, &m_guidesY) - origin.y();
    };
    // Resizing always starts from the rect at the press, so each move replaces the last one.
    QRectF r = m_startRects[0];
    if (o->kind == ObjKind::Line) {
        const QPointF p(sx(mm.x()), sy(mm.y()));
        // Handle 0 moves a line's first end; the other handle moves its second end.
        if (m_handle == 0)
            r.setTopLeft(p);
        else
            r.setBottomRight(p);
    } else {
        r = r.normalized();
        const int h = m_handle;
        // Each moved edge stays at least 0.5 mm from the opposite edge, so the rect cannot flip.
        if (h == 0 || h == 6 || h == 7) r.setLeft(std::min(sx(mm.x()), r.right() - 0.5));
        if (h == 2 || h == 3 || h == 4) r.setRight(std::max(sx(mm.x()), r.left() + 0.5));
        if (h == 0 || h == 1 || h == 2) r.setTop(std::min(sy(mm.y()), r.bottom() - 0.5));
        if (h == 4 || h == 5 || h == 6) r.setBottom(std::max(sy(mm.y()), r.top() + 0.5));
    }
    o->rect = r;
    rebuildItems();
    update();
}

void PageCanvas::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    const Mode mode = m_mode;
    // The mode and drag flag are reset before acting, so the rebuild below puts everything back
    // into the single layer.
    m_mode = Mode::None;
    const bool dragged = m_dragging;
    m_dragging = false;
    if (dragged) {
        m_cache = QPixmap();
        rebuildItems();
    }
    m_guidesX.clear();
    m_guidesY.clear();
    switch (mode) {
    case Mode::Move:
        // A press without a drag changes nothing, so nothing is committed.
        if (dragged) m_editor.settleSelection(QStringLiteral("Posun"));
        break;
    case Mode::Resize:
        if (dragged) m_editor.commit(QStringLiteral("Změna velikosti"));
        break;
    case Mode::BandHeight:
        if (dragged) m_editor.commit(QStringLiteral("Výška pásu"));
        break;
    case Mode::Rubber:
        if (dragged) {
            QList<ObjRef> selection;
            if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) selection = m_editor.selection();
            // The rubber band is kept in pixels and turned into millimetres here. With Shift or
            // Ctrl its objects are added to the selection without duplicates.
            for (const ObjRef &r :
                 m_editor.objectsIn(QRectF(toMm(m_rubber.topLeft()), toMm(m_rubber.bottomRight()))))
                if (!selection.contains(r)) selection << r;
            m_editor.setSelection(selection);
        }
        break;
    case Mode::Create:
        // Called for a plain click too, which places an object of the usual size.
        finishCreate(e->position());
        break;
    case Mode::None:
        break;
    }
    update();
}

void PageCanvas::finishCreate(const QPointF &px) {
    const std::optional<BandBox> box = m_editor.bandBox(m_band);
    if (!m_tool || !box) return;
    const ObjKind kind = *m_tool;
    const QPointF origin(m_editor.templ().marginLeft, box->top);
    auto snapped = [&](const QPointF &p) {
        // Both points are snapped in the band's coordinates.
        const QPointF b = toMm(p) - origin;
        return QPointF(m_editor.snap(b.x()), m_editor.snap(b.y()));
    };
    const QPointF a = snapped(m_pressPx);
    QRectF r;
    if ((px - m_pressPx).manhattanLength() < 3) {
        // a click: the usual size at that place
        const QSizeF size = kind == ObjKind::Line      ? QSizeF(50, 0)
                            : kind == ObjKind::Barcode ? QSizeF(40, 15)
                            : kind == ObjKind::Image   ? QSizeF(30, 20)
                            : kind == ObjKind::Rect    ? QSizeF(30, 10)
                                                       : QSizeF(30, 5);
        r = QRectF(a, size);
    } else {
        const QPointF b = snapped(px);
        // A line is not normalized, so its ends follow the press and the release.
        r = kind == ObjKind::Line ? QRectF(a, b) : QRectF(a, b).normalized();
    }
    if (kind != ObjKind::Line) {
        // The top is kept inside the band, and each side is at least 1 mm.
        r.moveTop(std::max(0.0, r.top()));
        if (r.width() < 1) r.setWidth(1);
        if (r.height() < 1) r.setHeight(1);
    }
    // The tool is cleared before the object is added, so the next click selects again.
    setTool(std::nullopt);
    m_editor.addObject(kind, m_band, r);
    emit toolUsed();
}

void PageCanvas::keyPressEvent(QKeyEvent *e) {
    const bool fine = e->modifiers() & Qt::ShiftModifier;
    // Shift moves by 0.1 mm; otherwise by the grid step, or 1 mm when the step is not positive.
    const double step = fine ? 0.1 : (m_editor.gridStep() > 0 ? m_editor.gridStep() : 1);
    QPointF d;
    switch (e->key()) {
    case Qt::Key_Left:
        d = {-step, 0};
        break;
    case Qt::Key_Right:
        d = {step, 0};
        break;
    case Qt::Key_Up:
        d = {0, -step};
        break;
    case Qt::Key_Down:
        d = {0, step};
        break;
    case Qt::Key_Escape:
        if (m_mode != Mode::None) {
            // a drag given up: everything back where it was
            m_mode = Mode::None;
            m_dragging = false;
            m_cache = QPixmap();
            m_guidesX.clear();
            m_guidesY.clear();
            m_editor.revert();
            update();
            return;
        }
        if (m_tool) {
            setTool(std::nullopt);
            // Dropping the tool sends the same signal as placing an object.
            emit toolUsed();
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Ignored arrows go on to the parent widget, when nothing is selected or a mouse action is
    // running.
    if (m_editor.selection().isEmpty() || m_mode != Mode::None) {
        e->ignore();
        return;
    }
    m_editor.moveSelection(d.x(), d.y());
    e->accept();
}

void PageCanvas::dragEnterEvent(QDragEnterEvent *e) {
    // Only text starting with '[' is accepted.
    if (e->mimeData()->hasText() && e->mimeData()->text().startsWith(QLatin1Char('[')))
        e->acceptProposedAction();
}

void PageCanvas::dragMoveEvent(QDragMoveEvent *e) {
    // A drop is only offered over a band body.
    if (m_editor.bandAt(toMm(e->position()).y(), false))
        e->acceptProposedAction();
    else
        e->ignore();
}

void PageCanvas::dropEvent(QDropEvent *e) {
    const QPointF mm = toMm(e->position());
    const std::optional<BandBox> b = m_editor.bandAt(mm.y(), false);
    if (!b || !e->mimeData()->hasText()) return;
    // The drop point is handed over in the band's coordinates; focus returns so the arrow keys
    // work at once.
    m_editor.dropField(e->mimeData()->text(), b->ref, mm - QPointF(m_editor.templ().marginLeft, b->top));
    e->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
}

} // namespace rpt
