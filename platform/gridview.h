#pragma once
// The grids of the windows: a read-only grid over a RecordModel (the model's column widths,
// whole-row selection, the copy and CSV export of GridExport), and the list-window helper
// built on it.

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QTableView;
class RecordModel;
class WindowGuard;

void configureGrid(QTableView *grid, RecordModel *model);

// The grid of a list window: set up by configureGrid, a double click runs the window's action,
// and a click on a column title sorts the list by that column (where the window wants it) and
// opens "Hledat" on it, the list following every row found (and showing only the matching rows
// while "zobrazit výběr" is ticked).
class ListGrid : public QObject {
    Q_OBJECT
public:
    struct TitleSearch {
        bool sort = true;           // sort by the clicked column before searching
        std::optional<QPoint> at;   // where "Hledat" appears on the screen; centred otherwise
        bool showSelection = false; // "Hledat" opens with "zobrazit výběr" ticked
    };

    // Double clicks, title clicks and every row "Hledat" moves to run under the window's guard.
    ListGrid(QTableView *grid, RecordModel *model, const WindowGuard &guard);

    QTableView *grid() const { return m_grid; }
    RecordModel *model() const { return m_model; }
    // The grid's current row, -1 without one.
    int currentRow() const;
    void setCurrentRow(int row);

    void onDoubleClick(std::function<void()> action);
    void searchOnTitleClick(TitleSearch options);
    // The title click of this column (also for a hot key that searches by name).
    void titleClick(int column);

    // For a list that keeps its own cursor (the journal): how it sorts and moves. By default
    // the model is sorted with the grid staying on its row, and a move sets the grid's row.
    std::function<void(const QString &field)> sortBy;
    std::function<void(int row)> moveTo;
    // Around the whole title click, e.g. hot keys off and on, the journal's lines closed.
    std::function<void()> beforeSearch, afterSearch;
    // Runs a handler under the window's guard; false when an error stopped it.
    bool run(const std::function<void()> &handler) const;

private:
    const WindowGuard &m_guard;

    QTableView *m_grid;
    RecordModel *m_model;
    std::optional<TitleSearch> m_search;
};
