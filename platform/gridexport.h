#pragma once
// A grid's list to a spreadsheet. Every grid set up by configureGrid has one:
// - Ctrl+C copies the selected rows (or the current row) with the titles of the visible columns
//   as tab-separated text; a cell being edited keeps its own Ctrl+C (it copies the field's text);
// - the context menu (right click, the menu key, Shift+F10) offers "Kopírovat" (the same),
//   "Kopírovat vše" (the whole list) and "Export do CSV…": a file dialog, then the whole list as
//   it is filtered and ordered on screen, written through a temporary file with a progress bar
//   and "Zrušit" when it is long; a failure is a Czech message and leaves no file.
// Visible columns are those not hidden and not narrowed to nothing, in their on-screen order.
// While the menu or a dialog of it is open, the windows' hot keys are held back.

#include "common/tableexport.h"

#include <QObject>
#include <QPoint>

class QTableView;

class GridExport : public QObject {
    Q_OBJECT
public:
    explicit GridExport(QTableView *grid);
    // The grid's own, or nullptr for a grid not set up by configureGrid.
    static GridExport *of(const QTableView *grid);

    // What the grid shows: the visible columns in their order on screen, every row not hidden.
    TableExport shown() const;
    // The same columns for the selected rows, in list order; without a selection the current row.
    TableExport selection() const;

    void copySelection();
    void copyAll();
    void exportCsv();
    // The export after the file dialog: the shown list into this file, with the progress bar on a
    // long list and the message of a failure; true when the file was written.
    bool writeFile(const QString &path);
    // The context menu at a global position, run until it closes.
    void showMenu(const QPoint &globalPos);

    // From this many rows on, the export shows its progress and can be cancelled.
    static constexpr int kProgressFrom = 5000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<int> visibleColumns() const;
    QPoint menuPositionForKeyboard() const;
    QString suggestedFileName() const;
    QString chooseFile();

    QTableView *m_grid;
    bool m_menuKeyHandled = false; // the platform already opened the menu for the menu key
};
