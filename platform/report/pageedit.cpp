/*
 * Lays out a report template's bands one below another on a design page, finds objects by point
 * and area, snaps positions to object edges, band edges and a grid, and applies edits to the
 * referenced Template. Positions on the design page come from bands(), which is rebuilt from the
 * template on each call, so band tops follow any height change at once. Objects are addressed by
 * band and list index, so edits that remove or move objects rewrite the selection's indices. Each
 * edit changes the template in place and then calls commit(). commit() compares the template with
 * the last recorded copy and pushes a SnapshotStep holding both states and both selections onto
 * the undo stack. Undo and redo go back through restore().
 */
#include "platform/report/pageedit.h"

#include <QRegularExpression>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>

namespace rpt {

// Returns the template member that holds the band, present or not; null for a group header or
// footer whose group index lies outside groups (such as -1, the default) and for a kind outside
// the enumerators.
std::optional<Band> *slotOf(Template &t, const BandRef &ref) {
    switch (ref.kind) {
    case BandKind::Title:
        return &t.title;
    case BandKind::PageHeader:
        return &t.pageHeader;
    case BandKind::Data:
        return &t.data;
    case BandKind::ColumnFooter:
        return &t.columnFooter;
    case BandKind::PageFooter:
        return &t.pageFooter;
    case BandKind::Summary:
        return &t.summary;
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        if (ref.group < 0 || ref.group >= int(t.groups.size())) return nullptr;
        return ref.kind == BandKind::GroupHeader ? &t.groups[size_t(ref.group)].header
                                                 : &t.groups[size_t(ref.group)].footer;
    }
    return nullptr;
}

// Null both when the address is unknown and when the template has no such band, so callers need
// only one check.
Band *resolve(Template &t, const BandRef &ref) {
    std::optional<Band> *slot = slotOf(t, ref);
    return slot && slot->has_value() ? &**slot : nullptr;
}

// Reuses the non-const lookup and hands its result back as const.
const Band *resolve(const Template &t, const BandRef &ref) {
    return resolve(const_cast<Template &>(t), ref);
}

// One step of the history: the template and the selection before and after.
class SnapshotStep : public QUndoCommand {
public:
    // Holds full template copies before and after the change together with both selections; key is
    // the merge key given to commit().
    SnapshotStep(PageEditor *editor, const QString &text, int key, Template before, Template after,
                 QList<ObjRef> selBefore, QList<ObjRef> selAfter)
        : QUndoCommand(text), m_editor(editor), m_key(key), m_before(std::move(before)),
          m_after(std::move(after)), m_selBefore(std::move(selBefore)), m_selAfter(std::move(selAfter)) {}
    // QUndoStack asks mergeWith only of a step whose id equals the newer step's id.
    int id() const override { return m_key; }
    bool mergeWith(const QUndoCommand *other) override {
        // Keeps its own before-state and takes the newer step's after-state, so a run of edits
        // with one key undoes back to the state before the first of them.
        if (other->id() != m_key || m_key < 0) return false;
        const auto *o = static_cast<const SnapshotStep *>(other);
        m_after = o->m_after;
        m_selAfter = o->m_selAfter;
        return true;
    }
    // restore() also resets the editor's recorded state, so hasUncommitted() is false right after
    // an undo or redo.
    void undo() override { m_editor->restore(m_before, m_selBefore); }
    void redo() override {
        // the first redo is the push: the template is already in this state
        if (m_pushed) m_editor->restore(m_after, m_selAfter);
        m_pushed = true;
    }

private:
    PageEditor *m_editor;
    int m_key;
    Template m_before, m_after;
    QList<ObjRef> m_selBefore, m_selAfter;
    bool m_pushed = false;
};

namespace {
// A line's rect may have a negative width or height for its direction; hit tests and clipboard
// heights need the positive form.
QRectF normal(const QRectF &r) {
    return r.normalized();
}
} // namespace

// The recorded copy starts equal to the template, so nothing counts as uncommitted until the first
// edit.
PageEditor::PageEditor(Template &t, QObject *parent) : QObject(parent), m_t(t), m_recorded(t) {
    // QUndoStack drops the oldest steps beyond 500.
    m_undo.setUndoLimit(500);
}

// Stacks the present bands from the top margin down, each a caption strip of kCaptionMm followed
// by its body; absent bands take no room. With marginTop 10 and a title 20 high, the title's
// caption is at 10, its body spans 15 to 35, and the next caption starts at 35.
std::vector<BandBox> PageEditor::bands() const {
    std::vector<BandBox> out;
    double y = m_t.marginTop;
    auto add = [&](const BandRef &ref, const QString &caption) {
        const Band *b = resolve(m_t, ref);
        if (!b) return;
        BandBox box;
        box.ref = ref;
        box.caption = caption;
        box.captionTop = y;
        box.top = y + kCaptionMm;
        box.height = b->height;
        y = box.bottom();
        out.push_back(box);
    };
    add({BandKind::Title}, bandKindCaption(BandKind::Title));
    add({BandKind::PageHeader}, bandKindCaption(BandKind::PageHeader));
    // Group headers come outermost first and their footers in reverse order below the data band,
    // so each group's header and footer enclose those of the inner groups.
    for (int g = 0; g < int(m_t.groups.size()); ++g)
        add({BandKind::GroupHeader, g},
            QStringLiteral("Záhlaví skupiny %1: %2").arg(g + 1).arg(m_t.groups[size_t(g)].condition));
    add({BandKind::Data}, bandKindCaption(BandKind::Data));
    for (int g = int(m_t.groups.size()) - 1; g >= 0; --g)
        add({BandKind::GroupFooter, g}, QStringLiteral("Zápatí skupiny %1").arg(g + 1));
    add({BandKind::ColumnFooter}, bandKindCaption(BandKind::ColumnFooter));
    add({BandKind::PageFooter}, bandKindCaption(BandKind::PageFooter));
    add({BandKind::Summary}, bandKindCaption(BandKind::Summary));
    return out;
}

QSizeF PageEditor::pageSize() const {
    const QSizeF page = m_t.pageSize();
    const std::vector<BandBox> all = bands();
    // The design page is at least the template's page height and grows when the stacked bands plus
    // the bottom margin need more; with no bands only the two margins count.
    const double used = (all.empty() ? m_t.marginTop : all.back().bottom()) + m_t.marginBottom;
    return {page.width(), std::max(page.height(), used)};
}

// Rebuilds the whole layout on each call; empty for a band the template lacks.
std::optional<BandBox> PageEditor::bandBox(const BandRef &ref) const {
    for (const BandBox &b : bands())
        if (b.ref == ref) return b;
    return std::nullopt;
}

// Each range is half-open, so a y on a boundary belongs to the band below; with captionToo false a
// y over a caption strip finds no band.
std::optional<BandBox> PageEditor::bandAt(double y, bool captionToo) const {
    for (const BandBox &b : bands())
        if (y >= (captionToo ? b.captionTop : b.top) && y < b.bottom()) return b;
    return std::nullopt;
}

// Lists objects band by band in layout order and by list index within a band, the same order
// designItems() follows; b is never null because bands() lists only present bands.
QList<ObjRef> PageEditor::allObjects() const {
    QList<ObjRef> out;
    for (const BandBox &box : bands()) {
        const Band *b = resolve(m_t, box.ref);
        for (int i = 0; i < int(b->objects.size()); ++i)
            out.append(ObjRef{box.ref, i});
    }
    return out;
}

// Null for a missing band or an index outside its list, so a stale reference left after a deletion
// is caught here.
Obj *PageEditor::object(const ObjRef &ref) {
    Band *b = resolve(m_t, ref.band);
    if (!b || ref.index < 0 || ref.index >= int(b->objects.size())) return nullptr;
    return &b->objects[size_t(ref.index)];
}

const Obj *PageEditor::object(const ObjRef &ref) const {
    return const_cast<PageEditor *>(this)->object(ref);
}

// Object rectangles are stored relative to the band's body, starting at the left margin; an empty
// rectangle comes back when the object or its band is not found.
QRectF PageEditor::pageRect(const ObjRef &ref) const {
    const Obj *o = object(ref);
    const std::optional<BandBox> box = bandBox(ref.band);
    if (!o || !box) return {};
    return normal(o->rect).translated(m_t.marginLeft, box->top);
}

std::optional<ObjRef> PageEditor::objectAt(const QPointF &p, double tolerance) const {
    const QList<ObjRef> all = allObjects();
    // the last painted lies on top; the selected ones win (so a selected object under another
    // can still be dragged)
    std::optional<ObjRef> hit;
    // Pass 0 looks only at selected objects, pass 1 at all; each walks from the last painted
    // backwards and stops at the first hit, so the second pass runs only when no selected object
    // lies under p.
    for (int pass = 0; pass < 2 && !hit; ++pass)
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (pass == 0 && !isSelected(*it)) continue;
            // tolerance widens the rectangle on every side, so a line of zero height still offers
            // a strip 1.6 high with the default 0.8.
            const QRectF r = pageRect(*it).adjusted(-tolerance, -tolerance, tolerance, tolerance);
            if (r.contains(p)) {
                hit = *it;
                break;
            }
        }
    return hit;
}

QList<ObjRef> PageEditor::objectsIn(const QRectF &r) const {
    QList<ObjRef> out;
    // The dragged area is normalised so a drag in any direction works; an object counts only when
    // its whole rectangle lies inside.
    const QRectF area = r.normalized();
    for (const ObjRef &ref : allObjects())
        if (area.contains(pageRect(ref))) out.append(ref);
    return out;
}

// Unlike pageRect(), the rectangles are not normalised, so a line keeps the direction of its
// endpoints.
std::vector<std::pair<Obj, QRectF>> PageEditor::designItems() const {
    std::vector<std::pair<Obj, QRectF>> out;
    for (const BandBox &box : bands()) {
        const Band *b = resolve(m_t, box.ref);
        for (const Obj &o : b->objects)
            out.emplace_back(o, o.rect.translated(m_t.marginLeft, box.top));
    }
    return out;
}

void PageEditor::setSelection(const QList<ObjRef> &refs) {
    QList<ObjRef> valid;
    for (const ObjRef &r : refs)
        if (object(r) && !valid.contains(r)) valid.append(r);
    // a step undone comes back with the selection it was made on
    if (!hasUncommitted()) m_recordedSelection = valid;
    if (valid == m_selection) return;
    m_selection = valid;
    emit selectionChanged();
}

// Rounds to the nearest multiple of the grid step counted from zero, e.g. 3.7 with step 2.5 gives
// 2.5; with the grid off or a non-positive step v comes back as is.
double PageEditor::snap(double v) const {
    if (!m_gridOn || m_grid <= 0) return v;
    return std::round(v / m_grid) * m_grid;
}

PageEditor::Snapped PageEditor::snapRect(const QRectF &r, double tolerance,
                                         const QList<ObjRef> &ignore) const {
    Snapped s;
    // Candidate x edges are the printable area's left and right, candidate y edges every band
    // body's top and bottom, plus the other objects' edges when object snapping is on, skipping
    // those in ignore.
    QList<double> xs{m_t.marginLeft, m_t.pageSize().width() - m_t.marginRight}, ys;
    if (m_snapObjects)
        for (const ObjRef &ref : allObjects()) {
            if (ignore.contains(ref)) continue;
            const QRectF o = pageRect(ref);
            xs << o.left() << o.right();
            ys << o.top() << o.bottom();
        }
    for (const BandBox &b : bands())
        ys << b.top << b.bottom();
    // For either edge of r, picks the shift to the nearest candidate within tolerance, e.g. left
    // 10.4, right 30.4 and a candidate at 30 give -0.4; then every candidate that either edge
    // reaches after that shift becomes a guide, once each.
    auto best = [tolerance](const QList<double> &edges, double a, double b, QList<double> &guides) {
        std::optional<double> shift;
        for (double e : edges)
            for (double v : {a, b})
                if (std::abs(e - v) <= tolerance && (!shift || std::abs(e - v) < std::abs(*shift)))
                    shift = e - v;
        if (shift)
            for (double e : edges)
                for (double v : {a, b})
                    if (std::abs(e - v - *shift) < 1e-6 && !guides.contains(e)) guides << e;
        return shift;
    };
    const std::optional<double> dx = best(xs, r.left(), r.right(), s.guidesX);
    const std::optional<double> dy = best(ys, r.top(), r.bottom(), s.guidesY);
    // An axis with no candidate in reach gets no shift; r is not rounded to the grid here.
    s.shift = QPointF(dx.value_or(0), dy.value_or(0));
    return s;
}

// Picks the candidate nearest v within tolerance and appends it to guides when given; vertical
// means v is a y, where the page margins are not candidates.
double PageEditor::snapEdge(double v, bool vertical, double tolerance, const QList<ObjRef> &ignore,
                            QList<double> *guides) const {
    QList<double> edges;
    if (!vertical) edges << m_t.marginLeft << m_t.pageSize().width() - m_t.marginRight;
    if (m_snapObjects)
        for (const ObjRef &ref : allObjects()) {
            if (ignore.contains(ref)) continue;
            const QRectF o = pageRect(ref);
            if (vertical)
                edges << o.top() << o.bottom();
            else
                edges << o.left() << o.right();
        }
    std::optional<double> hit;
    for (double e : edges)
        if (std::abs(e - v) <= tolerance && (!hit || std::abs(e - v) < std::abs(*hit - v))) hit = e;
    if (hit) {
        if (guides) *guides << *hit;
        return *hit;
    }
    // the grid counts from the band's corner
    double origin = m_t.marginLeft;
    if (vertical) {
        const std::optional<BandBox> b = bandAt(v, false);
        // For y the origin is the top of the band body under v, or the page top outside every
        // band. E.g. band top 17, step 2.5, v 21: 17 + round(1.6) * 2.5 = 22.
        origin = b ? b->top : 0;
    }
    return origin + snap(v - origin);
}

void PageEditor::commit(const QString &what, int mergeKey) {
    // With nothing to record, only the selection becomes the new starting point, so the next
    // step's undo brings back this selection.
    if (!hasUncommitted()) {
        if (m_selection != m_recordedSelection) m_recordedSelection = m_selection;
        return;
    }
    // The step takes the recorded state and selection as its before and the present ones as its
    // after; then the present ones become the recorded ones.
    auto *step = new SnapshotStep(this, what, mergeKey, m_recorded, m_t, m_recordedSelection, m_selection);
    m_recorded = m_t;
    m_recordedSelection = m_selection;
    // push() calls redo() once, which SnapshotStep skips, and may merge the step into the previous
    // one; the stack owns the step.
    m_undo.push(step);
    emit changed();
}

bool PageEditor::hasUncommitted() const {
    // Compares the serialised XML of both states, so only what saveTemplate writes counts as a
    // change.
    return saveTemplate(m_t) != saveTemplate(m_recorded);
}

void PageEditor::revert() {
    // Goes back to the last recorded template but keeps the present selection, filtered to objects
    // that still exist.
    restore(m_recorded, m_selection);
}

void PageEditor::restore(const Template &t, const QList<ObjRef> &selection) {
    // fileName is carried over from the present template, so undo and redo never change it.
    const QString file = m_t.fileName;
    m_t = t;
    m_t.fileName = file;
    // The restored state becomes the recorded one; otherwise hasUncommitted() would be true and
    // the next commit would record the undo itself as a new step.
    m_recorded = m_t;
    QList<ObjRef> valid;
    for (const ObjRef &r : selection)
        if (object(r)) valid.append(r);
    m_selection = valid;
    m_recordedSelection = valid;
    emit changed();
    emit selectionChanged();
}

void PageEditor::shiftObject(Obj &o, double dx, double dy) {
    o.rect.translate(dx, dy);
}

void PageEditor::moveSelection(double dx, double dy) {
    if (m_selection.isEmpty()) return;
    for (const ObjRef &r : m_selection)
        if (Obj *o = object(r)) shiftObject(*o, dx, dy);
    // No merge key, so every call is a step of its own and undoes separately.
    commit(QStringLiteral("Posun"));
}

// Moves each selected object whose centre lies over another band's body into that band, keeping
// its page position by shifting y by the difference of band tops. E.g. from a band at top 40 to
// one at 70, an object at y 35 (page 75) becomes y 5, still page 75.
void PageEditor::settleSelection(const QString &what) {
    struct Moving {
        ObjRef from;
        BandRef to;
        Obj obj;
    };
    std::vector<Moving> moving;
    for (const ObjRef &r : m_selection) {
        const Obj *o = object(r);
        const std::optional<BandBox> from = bandBox(r.band);
        if (!o || !from) continue;
        // A centre over a caption strip or outside all bands leaves the object in its band.
        const std::optional<BandBox> to = bandAt(pageRect(r).center().y(), false);
        if (!to || to->ref == r.band) continue;
        Obj copy = *o;
        shiftObject(copy, 0, from->top - to->top);
        moving.push_back({r, to->ref, copy});
    }
    if (moving.empty()) {
        commit(what);
        return;
    }
    auto moves = [&](const ObjRef &r) {
        return std::any_of(moving.begin(), moving.end(), [&](const Moving &m) { return m.from == r; });
    };
    QList<ObjRef> selection;
    for (const ObjRef &r : m_selection) {
        if (moves(r)) continue;
        // the objects taken out before it in its band make its place smaller
        ObjRef now = r;
        for (const Moving &m : moving)
            if (m.from.band == r.band && m.from.index < r.index) --now.index;
        selection << now;
    }
    std::vector<ObjRef> order;
    for (const Moving &m : moving)
        order.push_back(m.from);
    // Erasing from the highest index down keeps the lower indices still pending valid; indices of
    // different bands are sorted together, which keeps each band's own order descending.
    std::sort(order.begin(), order.end(), [](const ObjRef &a, const ObjRef &b) { return a.index > b.index; });
    for (const ObjRef &r : order) {
        Band *b = resolve(m_t, r.band);
        b->objects.erase(b->objects.begin() + r.index);
    }
    // Moved objects are appended, so they paint above the target band's own objects, and are
    // selected at their new indices.
    for (const Moving &m : moving) {
        Band *b = resolve(m_t, m.to);
        b->objects.push_back(m.obj);
        selection << ObjRef{m.to, int(b->objects.size()) - 1};
    }
    m_selection = selection;
    commit(what);
    emit selectionChanged();
}

void PageEditor::arrange(Arrange how) {
    struct Entry {
        Obj *obj;
        QRectF rect;
    };
    std::vector<Entry> list;
    // Rectangles are the normalised page ones, so objects in different bands line up on the page;
    // the shift is then applied to each object's own rect.
    for (const ObjRef &r : m_selection)
        if (Obj *o = object(r)) list.push_back({o, pageRect(r)});
    const bool distribute = how == Arrange::DistributeH || how == Arrange::DistributeV;
    // Aligning needs two objects and distributing three; with fewer nothing changes and no step is
    // made.
    if (list.size() < (distribute ? 3u : 2u)) return;
    // The first selected object is the reference; its own shift comes out as zero when aligning.
    const QRectF ref = list.front().rect;
    auto shift = [this](Entry &e, double dx, double dy) { shiftObject(*e.obj, dx, dy); };
    switch (how) {
    case Arrange::Left:
        for (Entry &e : list)
            shift(e, ref.left() - e.rect.left(), 0);
        break;
    case Arrange::Right:
        for (Entry &e : list)
            shift(e, ref.right() - e.rect.right(), 0);
        break;
    case Arrange::Top:
        for (Entry &e : list)
            shift(e, 0, ref.top() - e.rect.top());
        break;
    case Arrange::Bottom:
        for (Entry &e : list)
            shift(e, 0, ref.bottom() - e.rect.bottom());
        break;
    case Arrange::SameWidth:
        for (Entry &e : list) {
            QRectF &r = e.obj->rect;
            // A negative width keeps its right end and its sign, so a reference 20 wide turns a
            // width of -5 into -20.
            if (r.width() >= 0)
                r.setWidth(ref.width());
            else
                r.setLeft(r.right() + ref.width());
        }
        break;
    case Arrange::SameHeight:
        for (Entry &e : list) {
            QRectF &r = e.obj->rect;
            if (r.height() >= 0)
                r.setHeight(ref.height());
            else
                r.setTop(r.bottom() + ref.height());
        }
        break;
    case Arrange::DistributeH:
    case Arrange::DistributeV: {
        const bool h = how == Arrange::DistributeH;
        auto start = [h](const QRectF &r) { return h ? r.left() : r.top(); };
        auto size = [h](const QRectF &r) { return h ? r.width() : r.height(); };
        // Sorted by start, the first object stays, the last keeps its place and the gaps between
        // neighbours become equal. E.g. widths 10, 10, 10 at x 0, 15, 50: span 0 to 60, used 30,
        // gap 15, new x 0, 25, 50.
        std::sort(list.begin(), list.end(),
                  [&](const Entry &a, const Entry &b) { return start(a.rect) < start(b.rect); });
        double used = 0;
        for (const Entry &e : list)
            used += size(e.rect);
        const double from = start(list.front().rect);
        const double to = std::max(from, start(list.back().rect) + size(list.back().rect));
        // When the objects together are wider than the span, the gap is negative and they overlap
        // evenly.
        const double gap = (to - from - used) / double(list.size() - 1);
        double pos = from;
        for (Entry &e : list) {
            const double d = pos - start(e.rect);
            shift(e, h ? d : 0, h ? 0 : d);
            pos += size(e.rect) + gap;
        }
        break;
    }
    }
    commit(QStringLiteral("Zarovnání"));
}

void PageEditor::deleteSelection() {
    std::vector<ObjRef> order(m_selection.cbegin(), m_selection.cend());
    if (order.empty()) return;
    // Erases from the highest index down so earlier erasures in a band don't shift those still
    // pending; references already out of range are passed over.
    std::sort(order.begin(), order.end(), [](const ObjRef &a, const ObjRef &b) { return a.index > b.index; });
    for (const ObjRef &r : order)
        if (Band *b = resolve(m_t, r.band); b && r.index < int(b->objects.size()))
            b->objects.erase(b->objects.begin() + r.index);
    m_selection.clear();
    commit(QStringLiteral("Smazání"));
    emit selectionChanged();
}

// An absent band gives back a default ObjRef (index -1); otherwise the new object is appended,
// becomes the only selection and is one step.
ObjRef PageEditor::addObject(ObjKind kind, const BandRef &band, const QRectF &rect) {
    Band *b = resolve(m_t, band);
    if (!b) return {};
    Obj o;
    o.kind = kind;
    o.rect = rect;
    // Texts and barcodes get sample content so a new object shows something.
    if (kind == ObjKind::Text) o.text = QStringLiteral("Text");
    if (kind == ObjKind::Barcode) {
        o.barcodeType = QStringLiteral("ean13");
        o.text = QStringLiteral("8590000000000");
    }
    b->objects.push_back(o);
    const ObjRef ref{band, int(b->objects.size()) - 1};
    m_selection = {ref};
    commit(QStringLiteral("Nový objekt"));
    emit selectionChanged();
    return ref;
}

ObjRef PageEditor::dropField(const QString &expression, const BandRef &band, const QPointF &p) {
    Band *b = resolve(m_t, band);
    if (!b) return {};
    Obj o;
    o.kind = ObjKind::Text;
    o.text = expression;
    // The field is 30 wide and as high as the band but between 1 and 5, e.g. a band 3.2 high gives
    // 3.2, one 12 high gives 5.
    const double h = std::max(1.0, std::min(5.0, b->height));
    const double x = std::max(0.0, snap(p.x()));
    // x is snapped and kept non-negative; y is snapped and clamped so the field stays within the
    // band's height.
    const double y = std::clamp(snap(p.y()), 0.0, std::max(0.0, b->height - h));
    o.rect = QRectF(x, y, 30, h);
    if (band.kind == BandKind::Data) {
        // the column's title above it, in the page header
        static const QRegularExpression column(QStringLiteral("^\\[(?:[^.\\]]+\\.)?\"?([^\"\\]]+)\"?\\]$"));
        // The caption is the last name inside brackets with quotes around it dropped, e.g.
        // [Orders.Price] gives Price; any other expression is its own caption.
        const QRegularExpressionMatch m = column.match(expression);
        // A missing page header is created 8 high and empty.
        if (!m_t.pageHeader) m_t.pageHeader = Band{BandKind::PageHeader, 8, false, false, {}};
        Band &header = *m_t.pageHeader;
        Obj title = o;
        title.text = m.hasMatch() ? m.captured(1) : expression;
        title.bold = true;
        // The caption takes the field's x and size and ends 1 above the header's bottom, clamped
        // to the header's top; it is added in the same step as the field.
        title.rect = QRectF(x, std::max(0.0, header.height - h - 1), 30, h);
        header.objects.push_back(title);
    }
    b->objects.push_back(o);
    const ObjRef ref{band, int(b->objects.size()) - 1};
    m_selection = {ref};
    commit(QStringLiteral("Vložení sloupce"));
    emit selectionChanged();
    return ref;
}

QByteArray PageEditor::copySelection() const {
    if (m_selection.isEmpty()) return {};
    Template clip;
    clip.dataSetName = m_t.dataSetName;
    // One data band at least 1 high, grown to the lowest object's bottom so every copied object
    // fits; rectangles keep their band-relative positions.
    Band band{BandKind::Data, 1, false, false, {}};
    for (const ObjRef &r : m_selection)
        if (const Obj *o = object(r)) {
            band.objects.push_back(*o);
            band.height = std::max(band.height, normal(o->rect).bottom());
        }
    clip.data = band;
    return saveTemplate(clip);
}

bool PageEditor::paste(const QByteArray &xml, const BandRef &band) {
    Band *target = resolve(m_t, band);
    // Nothing is pasted into an absent band or from empty data.
    if (!target || xml.isEmpty()) return false;
    Template clip;
    try {
        // A parse failure reported as ReportError gives false and leaves the template untouched.
        clip = parseTemplate(xml, QStringLiteral("schránka"));
    } catch (const ReportError &) {
        return false;
    }
    std::vector<Obj> objects;
    // Objects are taken from every band of the parsed template and all land in band.
    for (Band *b : clip.bands())
        objects.insert(objects.end(), b->objects.begin(), b->objects.end());
    if (objects.empty()) return false;
    // pasted onto the very objects they were copied from: one grid step aside, to be seen
    const bool onTop = std::any_of(objects.begin(), objects.end(), [&](const Obj &o) {
        return std::any_of(target->objects.begin(), target->objects.end(),
                           [&](const Obj &t) { return t.kind == o.kind && t.rect == o.rect; });
    });
    // One grid step, or 1 when the step is not positive, taken whether or not grid snapping is on.
    const double step = m_grid > 0 ? m_grid : 1;
    QList<ObjRef> selection;
    // Each object is copied, shifted when needed, appended and selected at its new index; the
    // whole paste is one step.
    for (Obj o : objects) {
        if (onTop) shiftObject(o, step, step);
        target->objects.push_back(o);
        selection << ObjRef{band, int(target->objects.size()) - 1};
    }
    m_selection = selection;
    commit(QStringLiteral("Vložení"));
    emit selectionChanged();
    return true;
}

} // namespace rpt
