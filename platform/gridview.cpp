/*
 * Sets a table view up as a read-only, row-selecting list of a RecordModel, with fixed row
 * heights, column widths from the model and a GridExport, and wraps it in ListGrid. ListGrid runs
 * double-click and title-click handlers through a WindowGuard. A title click can sort by that
 * column's field and then opens the search dialog on it. Optional hooks run before the search,
 * after it, and to move to a found row.
 */
#include "platform/gridview.h"

#include "common/rowset.h"
#include "platform/busy.h"
#include "platform/gridexport.h"
#include "platform/guard.h"
#include "platform/searchdialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {
// Cells drawn like a classic data grid: two pixels of margin, text clipped rather than elided,
// so the column widths given in pixels show whole dates and numbers.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // The style draws background, selection and focus with the text removed. The text is then
        // drawn by hand, two pixels in from each side, on one line and clipped to the cell.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect r = opt.rect.adjusted(2, 0, -2, 0);
        painter->save();
        painter->setClipRect(opt.rect);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                              selected ? QPalette::HighlightedText : QPalette::Text));
        QFont font = opt.font;
        // A row flagged through kBoldRole is drawn in bold.
        if (index.data(kBoldRole).toBool()) font.setBold(true);
        painter->setFont(font);
        painter->drawText(r, int(opt.displayAlignment) | Qt::TextSingleLine, text);
        painter->restore();
    }
};
} // namespace

void configureGrid(QTableView *grid, RecordModel *model) {
    grid->setModel(model);
    grid->setItemDelegate(new CellDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Shift with the arrows or a click, or Ctrl with a click, takes more rows for Ctrl+C
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font height plus four pixels and cannot be resized.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setStretchLastSection(false);
    const auto &columns = model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).width > 0) grid->setColumnWidth(i, columns.at(i).width);
    // Configuring the same grid twice does not add a second exporter.
    if (!GridExport::of(grid)) new GridExport(grid);
}

ListGrid::ListGrid(QTableView *grid, RecordModel *model, const WindowGuard &guard)
    : QObject(grid), m_guard(guard), m_grid(grid), m_model(model) {
    configureGrid(grid, model);
}

int ListGrid::currentRow() const {
    return m_grid->currentIndex().row();
}

void ListGrid::setCurrentRow(int row) {
    // An out-of-range row is ignored. The column stays where it was, or becomes the first when
    // there is no current index (column -1).
    if (row < 0 || row >= m_model->rowCount()) return;
    const QModelIndex idx = m_model->index(row, std::max(0, m_grid->currentIndex().column()));
    m_grid->setCurrentIndex(idx);
    m_grid->scrollTo(idx);
}

bool ListGrid::run(const std::function<void()> &handler) const {
    return m_guard.guard(handler);
}

void ListGrid::onDoubleClick(std::function<void()> action) {
    connect(m_grid, &QTableView::doubleClicked, this, [this, action = std::move(action)] { run(action); });
}

void ListGrid::searchOnTitleClick(TitleSearch options) {
    // Later calls only replace the options, so the header signal is connected once.
    const bool first = !m_search;
    m_search = options;
    if (!first) return;
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { run([this, column] { titleClick(column); }); });
}

void ListGrid::titleClick(int column) {
    // a list of every field of its result has no column list of its own
    if (!m_search || column < 0 || column >= m_model->columnCount()) return;
    // The field comes from the column list when the model has one, else from the model's field at
    // that position.
    const QString field =
        m_model->columns().isEmpty() ? m_model->fieldAt(column) : m_model->columns().at(column).field;
    if (beforeSearch) beforeSearch();
    // also when sorting failed; an error of its own is shown here, never thrown from the cleanup
    const auto after = qScopeGuard([this] {
        if (afterSearch) run(afterSearch);
    });
    if (m_search->sort) {
        const CursorScope hourglass;
        if (sortBy) {
            sortBy(field);
        } else {
            // The current record is kept across the sort by reading its source row before and
            // mapping it back after. Example: a record shown at row 2 with source row 7 may sit at
            // row 15 after sorting, and row 15 becomes current.
            const int source = m_model->sourceOfRow(currentRow());
            m_model->sortByField(field);
            if (source >= 0) setCurrentRow(m_model->rowOfSource(source));
        }
        m_grid->horizontalHeader()->setSortIndicatorShown(true);
        // The indicator shows ascending on the clicked column on every click.
        m_grid->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    }
    SearchDialog::run(
        *m_model, field, currentRow(), true, m_grid->window(),
        [this](int row) {
            // inside the dialog's own event loop: an error is shown here and "Hledat" stays open
            run([this, row] {
                // A moveTo hook replaces the plain move of the current row.
                if (moveTo)
                    moveTo(row);
                else
                    setCurrentRow(row);
            });
        },
        m_search->at, m_search->showSelection);
}
