#pragma once
// The designer's page: the bands as strips below their captions, the objects where they print
// (painted by the report engine itself), and the mouse and keys that select, move, resize,
// create and drop. Everything it changes goes through the PageEditor.

#include "platform/report/engine.h"
#include "platform/report/pageedit.h"

#include <QPixmap>
#include <QWidget>
#include <map>
#include <optional>

namespace rpt {

class PageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PageCanvas(PageEditor &editor, QWidget *parent = nullptr);

    // Zoom in percent (50 to 400).
    void setZoom(double percent);
    double zoom() const { return m_zoom; }
    // The zoom at which the page fills a view this wide.
    double zoomForWidth(int width) const;
    // Pixels per millimetre at the current zoom.
    double scale() const;
    QPointF toPx(const QPointF &mm) const;
    QPointF toMm(const QPointF &px) const;
    // Where an object's centre and a band's lower edge lie (pixels), for tests and automation.
    QPoint objectCentre(const ObjRef &ref) const;
    QPoint bandEdge(const BandRef &ref, double xMm) const;

    // The object the next click or drag places; none: selecting.
    void setTool(std::optional<ObjKind> kind);
    std::optional<ObjKind> tool() const { return m_tool; }
    // The band chosen in the tree (its caption shows it).
    void setCurrentBand(std::optional<BandRef> band);

    QSize sizeHint() const override;
    // Paints the page anew (after a change of the grid).
    void invalidate();

signals:
    // A click on a band's caption or an empty place of it.
    void bandClicked(const rpt::BandRef &band);
    // The tool placed its object.
    void toolUsed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    enum class Mode { None, Move, Resize, BandHeight, Rubber, Create };
    static constexpr int kBorder = 12;   // pixels around the page
    static constexpr int kHandle = 6;    // size of a resize handle
    static constexpr double kSnapPx = 3; // how near (pixels) an edge snaps to another

    void relayout();
    void rebuildItems();
    std::vector<QRectF> handles(const ObjRef &ref) const; // pixels
    std::optional<std::pair<ObjRef, int>> handleAt(const QPointF &px) const;
    std::optional<BandRef> bandEdgeAt(const QPointF &px) const;
    void dragMove(const QPointF &px, Qt::KeyboardModifiers mods);
    void dragResize(const QPointF &px, Qt::KeyboardModifiers mods);
    void finishCreate(const QPointF &px);
    QRectF pxRect(const QRectF &mm) const;

    PageEditor &m_editor;
    double m_zoom = 100;
    std::optional<ObjKind> m_tool;
    std::optional<BandRef> m_currentBand;
    // Objects as one page for the engine to paint, and those it cannot show (barcodes, missing
    // pictures) as a frame with a caption.
    struct Layer {
        PreparedReport items;
        std::vector<std::pair<QRectF, QString>> placeholders;
    };
    void paintBase(QPainter &p);
    void paintLayer(QPainter &p, const Layer &layer);
    Layer m_all, m_still, m_moving; // everything; while dragging, what stays and what moves
    QPixmap m_cache;                // while dragging: the page with what stays
    QRect m_cacheRect;

    Mode m_mode = Mode::None;
    QPointF m_pressPx;
    bool m_dragging = false;
    ObjRef m_grabbed;
    int m_handle = -1;
    BandRef m_band;
    double m_bandStartHeight = 0;
    std::map<int, QRectF> m_startRects; // by position in the selection
    QRectF m_rubber;                    // pixels
    QList<double> m_guidesX, m_guidesY; // mm on the design page
};

} // namespace rpt
