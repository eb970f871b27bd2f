#pragma once
// Editing a template on its page: where each band lies on the design page, what lies at a point,
// the selected objects, the grid and snapping, and the changes (move, resize, band height,
// align, distribute, create, delete, copy and paste as template XML), each one a step of the
// undo history. The designer's canvas, tree and property panel all work through one PageEditor.

#include "platform/report/template.h"

#include <QList>
#include <QObject>
#include <QUndoStack>
#include <optional>

namespace rpt {

// Address of a band in a template.
struct BandRef {
    BandKind kind = BandKind::Data;
    int group = -1; // group headers and footers
    bool operator==(const BandRef &o) const { return kind == o.kind && group == o.group; }
};
Band *resolve(Template &t, const BandRef &ref);
const Band *resolve(const Template &t, const BandRef &ref);
std::optional<Band> *slotOf(Template &t, const BandRef &ref);

// Address of an object: its band and its place in the band's list.
struct ObjRef {
    BandRef band;
    int index = -1;
    bool operator==(const ObjRef &o) const { return band == o.band && index == o.index; }
};

// A band on the design page (millimetres from the page's top): a caption strip with its name,
// then the band itself at its height.
struct BandBox {
    BandRef ref;
    QString caption;
    double captionTop = 0;
    double top = 0;
    double height = 0;
    double bottom() const { return top + height; }
};

enum class Arrange { Left, Right, Top, Bottom, SameWidth, SameHeight, DistributeH, DistributeV };

class PageEditor : public QObject {
    Q_OBJECT
public:
    static constexpr double kCaptionMm = 5; // height of a band's caption strip

    PageEditor(Template &t, QObject *parent = nullptr);

    Template &templ() { return m_t; }
    const Template &templ() const { return m_t; }
    QUndoStack *undoStack() { return &m_undo; }

    // The design page: the bands one below the other, each below its caption strip.
    std::vector<BandBox> bands() const;
    QSizeF pageSize() const;
    std::optional<BandBox> bandBox(const BandRef &ref) const;
    // The band whose caption or body holds y (mm on the design page).
    std::optional<BandBox> bandAt(double y, bool captionToo = true) const;
    // The topmost object at p (mm on the design page); tolerance for thin lines.
    std::optional<ObjRef> objectAt(const QPointF &p, double tolerance = 0.8) const;
    // The objects lying entirely within r.
    QList<ObjRef> objectsIn(const QRectF &r) const;
    // An object's rectangle on the design page (normalised; a line's endpoints span it).
    QRectF pageRect(const ObjRef &ref) const;
    Obj *object(const ObjRef &ref);
    const Obj *object(const ObjRef &ref) const;
    QList<ObjRef> allObjects() const;
    // The template as the canvas paints it: one page, every object at its design position,
    // expressions shown as typed. Objects come in the order of allObjects().
    std::vector<std::pair<Obj, QRectF>> designItems() const;

    // Selection: objects; the first is the reference for aligning.
    const QList<ObjRef> &selection() const { return m_selection; }
    void setSelection(const QList<ObjRef> &refs);
    bool isSelected(const ObjRef &ref) const { return m_selection.contains(ref); }

    // Grid in millimetres; snapping rounds to it when on.
    double gridStep() const { return m_grid; }
    void setGridStep(double mm) { m_grid = mm; }
    bool gridOn() const { return m_gridOn; }
    void setGridOn(bool on) { m_gridOn = on; }
    bool snapToObjects() const { return m_snapObjects; }
    void setSnapToObjects(bool on) { m_snapObjects = on; }
    double snap(double v) const;

    // Snaps a moved rectangle (design page mm): to the other objects' edges within tolerance,
    // else its corner to the grid. Returns the shift to apply and the guide lines (x and y
    // positions on the design page) of the edges it met.
    struct Snapped {
        QPointF shift;
        QList<double> guidesX, guidesY;
    };
    Snapped snapRect(const QRectF &r, double tolerance, const QList<ObjRef> &ignore) const;
    // The same for a single moving edge position (resize): x or y.
    double snapEdge(double v, bool vertical, double tolerance, const QList<ObjRef> &ignore,
                    QList<double> *guides) const;

    // Records the template's state as one step of the history (nothing when unchanged). Steps
    // with the same merge key in a row become one (typing into one property).
    void commit(const QString &what, int mergeKey = -1);
    // Puts back the last recorded state (a drag given up).
    void revert();
    bool hasUncommitted() const;

    // Changes; each is one step.
    void moveSelection(double dx, double dy);
    // Records a drag of the selected objects: each whose middle now lies in another band moves
    // into that band, keeping its place on the page.
    void settleSelection(const QString &what);
    void arrange(Arrange how);
    void deleteSelection();
    ObjRef addObject(ObjKind kind, const BandRef &band, const QRectF &rect);
    // A text bound to the expression at p (mm within the band); over the data band its title
    // goes to the page header above (created when missing).
    ObjRef dropField(const QString &expression, const BandRef &band, const QPointF &p);
    // The selected objects as a template's XML (one data band holding them).
    QByteArray copySelection() const;
    // Adds the objects of a template's XML to band; false when it holds none or cannot be read.
    bool paste(const QByteArray &xml, const BandRef &band);

signals:
    // After every change of the template (a step, undo, redo).
    void changed();
    void selectionChanged();

private:
    friend class SnapshotStep;
    void restore(const Template &t, const QList<ObjRef> &selection);
    void shiftObject(Obj &o, double dx, double dy);

    Template &m_t;
    Template m_recorded; // the state of the last step
    QList<ObjRef> m_selection, m_recordedSelection;
    QUndoStack m_undo;
    double m_grid = 2.5;
    bool m_gridOn = true, m_snapObjects = true;
};

} // namespace rpt
