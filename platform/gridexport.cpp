/*
 * Gives a table view a copy key and a context menu with copy, copy all and CSV export, by
 * filtering the grid's and its viewport's events. Key presses and context menu events lead to
 * showMenu, whose chosen action runs copySelection, copyAll or exportCsv. Each builds a
 * TableExport from the visible columns and from either the selected rows or every row not hidden.
 * The export passes through chooseFile, which remembers the folder and asks before overwriting,
 * then writeFile. m_menuKeyHandled links a keyboard context menu event to the menu key press that
 * may follow it.
 */
#include "platform/gridexport.h"

#include "platform/busy.h"
#include "platform/hotkeys.h"
#include "platform/messagebox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTableView>
#include <set>

namespace {
const QString kCopy = QStringLiteral("Kopírovat");
const QString kCopyAll = QStringLiteral("Kopírovat vše");
const QString kExport = QStringLiteral("Export do CSV…");

// The folder the last export went to, for the next file dialog of the run.
QString &lastFolder() {
    // Function-local static: shared by every grid, empty until the first export, and kept for the
    // rest of the run.
    static QString folder;
    return folder;
}

bool isMenuKey(const QKeyEvent *e) {
    // Shift+F10 counts only with exactly Shift held.
    return e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
}

QString captionOf(const QWidget *w) {
    const QString title = w->window()->windowTitle();
    return title.isEmpty() ? QApplication::applicationName() : title;
}
} // namespace

GridExport::GridExport(QTableView *grid) : QObject(grid), m_grid(grid) {
    setObjectName(QStringLiteral("GridExport"));
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
}

// Found by the object name set in the constructor, among direct children only.
GridExport *GridExport::of(const QTableView *grid) {
    return grid ? grid->findChild<GridExport *>(QStringLiteral("GridExport"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QList<int> GridExport::visibleColumns() const {
    QList<int> out;
    const QHeaderView *header = m_grid->horizontalHeader();
    const QAbstractItemModel *model = m_grid->model();
    const int count = model ? model->columnCount() : 0;
    // Walks visual positions, so the list follows the on-screen order. Logical indexes beyond the
    // model, hidden sections and zero-width sections are left out. Example: with four model
    // columns, column 2 dragged to the front and column 1 hidden, the result is 2, 0, 3.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (logical < 0 || logical >= count || header->isSectionHidden(logical) ||
            header->sectionSize(logical) <= 0)
            continue;
        out << logical;
    }
    return out;
}

TableExport GridExport::shown() const {
    const QAbstractItemModel &model = *m_grid->model();
    QList<int> rows;
    // With no hidden row, all rows are taken without asking the view about each one.
    if (m_grid->verticalHeader()->hiddenSectionCount() == 0) {
        rows = TableExport::allRows(model);
    } else {
        for (int r = 0; r < model.rowCount(); ++r)
            if (!m_grid->isRowHidden(r)) rows << r;
    }
    return TableExport(model, visibleColumns(), rows);
}

TableExport GridExport::selection() const {
    const QAbstractItemModel &model = *m_grid->model();
    std::set<int> picked;
    // The std::set drops rows counted twice by overlapping ranges and orders them as in the model,
    // whatever order they were picked in. Hidden rows of the selection are skipped.
    if (const QItemSelectionModel *s = m_grid->selectionModel())
        for (const QItemSelectionRange &range : s->selection())
            for (int r = range.top(); r <= range.bottom(); ++r)
                if (!m_grid->isRowHidden(r)) picked.insert(r);
    // Without any selection, the current row stands in.
    if (picked.empty() && m_grid->currentIndex().isValid()) picked.insert(m_grid->currentIndex().row());
    QList<int> rows;
    rows.reserve(qsizetype(picked.size()));
    for (int r : picked)
        if (r >= 0 && r < model.rowCount()) rows << r;
    return TableExport(model, visibleColumns(), rows);
}

void GridExport::copySelection() {
    if (!m_grid->model()) return;
    const TableExport rows = selection();
    if (rows.rowCount() == 0) return; // nothing under the cursor: the clipboard stays as it was
    QApplication::clipboard()->setText(rows.clipboardText());
}

void GridExport::copyAll() {
    if (!m_grid->model()) return;
    const CursorScope hourglass;
    QApplication::clipboard()->setText(shown().clipboardText());
}

QString GridExport::suggestedFileName() const {
    QString name = m_grid->accessibleName();
    if (name.isEmpty()) name = m_grid->window()->windowTitle();
    if (name.isEmpty()) name = QStringLiteral("seznam");
    // Characters not allowed in Windows file names and control characters become underscores.
    // Example: "Kupci: A/B" gives "Kupci_ A_B.csv".
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 32) c = QLatin1Char('_');
    return name.trimmed() + QStringLiteral(".csv");
}

QString GridExport::chooseFile() {
    QWidget *window = m_grid->window();
    // A remembered folder that no longer exists is replaced by the documents folder, or by the
    // home folder when that is missing too.
    if (lastFolder().isEmpty() || !QFileInfo(lastFolder()).isDir()) {
        lastFolder() = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(lastFolder()).isDir()) lastFolder() = QDir::homePath();
    }
    // The dialog title is the menu text without its trailing ellipsis character.
    QFileDialog dialog(window, kExport.chopped(1));
    dialog.setObjectName(QStringLiteral("ExportCsvDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // the question about an existing file is asked below, in Czech
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("Soubory CSV (*.csv)"), QStringLiteral("Všechny soubory (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Složka:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Název souboru:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Typ souboru:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Uložit"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Zpět"));
    dialog.setDirectory(lastFolder());
    dialog.selectFile(suggestedFileName());
    // Cancel, or no file chosen, gives an empty path, and exportCsv then writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().constFirst();
    // The folder is remembered even if the overwrite question is then declined.
    lastFolder() = QFileInfo(path).absolutePath();
    if (QFileInfo(path).exists()) {
        const Dotaz dotaz(captionOf(m_grid));
        const int answer = dotaz.ask(
            window, QStringLiteral("Soubor „%1“ již existuje. Přepsat?").arg(QDir::toNativeSeparators(path)),
            {QStringLiteral("Přepsat"), QStringLiteral("Zpět")}, MsgIcon::Question);
        // Only answer 1 goes on to the write; any other answer returns an empty path.
        if (answer != 1) return {};
    }
    return path;
}

void GridExport::exportCsv() {
    if (!m_grid->model()) return;
    const QString path = chooseFile();
    if (!path.isEmpty()) writeFile(path);
}

bool GridExport::writeFile(const QString &path) {
    const TableExport rows = shown();
    TableExport::Outcome outcome;
    // Below kProgressFrom rows only the hourglass shows. From that count on, a window-modal
    // progress dialog appears at once and does not close or reset itself when its maximum is
    // reached.
    if (rows.rowCount() < kProgressFrom) {
        const CursorScope hourglass;
        outcome = rows.writeCsv(path);
    } else {
        QProgressDialog progress(QStringLiteral("Export do CSV: %1").arg(QFileInfo(path).fileName()),
                                 QStringLiteral("Zrušit"), 0, rows.rowCount(), m_grid->window());
        progress.setObjectName(QStringLiteral("ExportProgress"));
        progress.setWindowTitle(captionOf(m_grid));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.show();
        // The callback gets the rows written so far. Processing events keeps the dialog drawn and
        // "Zrušit" clickable, and returning false asks writeCsv to stop.
        outcome = rows.writeCsv(path, [&progress](int written) {
            progress.setValue(written);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    }
    // Only a failure brings a message; a cancelled export just returns false.
    if (outcome.kind == TableExport::Outcome::Failed)
        Dotaz(captionOf(m_grid)).ask(m_grid->window(), outcome.error, {QStringLiteral("OK")}, MsgIcon::Stop);
    return outcome.kind == TableExport::Outcome::Written;
}

QPoint GridExport::menuPositionForKeyboard() const {
    const QModelIndex current = m_grid->currentIndex();
    QRect cell = current.isValid() ? m_grid->visualRect(current) : QRect();
    // With no current cell, or with it scrolled out of view, the menu opens at the viewport's
    // top-left corner. Otherwise it opens at the bottom-left of the cell.
    if (!cell.isValid() || !m_grid->viewport()->rect().intersects(cell))
        return m_grid->viewport()->mapToGlobal(QPoint(0, 0));
    return m_grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom()));
}

void GridExport::showMenu(const QPoint &globalPos) {
    if (!m_grid->model()) return;
    // The pause lasts until showMenu returns, which includes the dialogs of the chosen action.
    const HotKeys::Pause keysHeldBack; // Enter, Esc and the rest belong to the menu and its dialogs
    QMenu menu(m_grid);
    menu.setObjectName(QStringLiteral("GridMenu"));
    QAction *copy = menu.addAction(kCopy);
    copy->setObjectName(QStringLiteral("GridCopy"));
    // Copy is disabled when neither the selection nor the current row yields a row.
    copy->setEnabled(selection().rowCount() > 0);
    QAction *copyAllAction = menu.addAction(kCopyAll);
    copyAllAction->setObjectName(QStringLiteral("GridCopyAll"));
    QAction *exportAction = menu.addAction(kExport);
    exportAction->setObjectName(QStringLiteral("GridExportCsv"));
    QAction *chosen = menu.exec(globalPos);
    if (chosen == copy)
        copySelection();
    else if (chosen == copyAllAction)
        copyAll();
    else if (chosen == exportAction)
        exportCsv();
}

bool GridExport::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // the grid's copy and menu keys before any short-cut of the window
        auto *ke = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver Ctrl+C and the menu keys to the grid as key
        // presses, instead of firing a window shortcut.
        if (watched == m_grid && (ke->matches(QKeySequence::Copy) || isMenuKey(ke))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        // Only the grid itself, not its viewport, handles keys.
        if (watched != m_grid) break;
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->matches(QKeySequence::Copy)) {
            m_menuKeyHandled = false;
            copySelection();
            return true;
        }
        if (isMenuKey(ke)) {
            // where the platform turns the menu key into a context menu event of its own, that
            // event came first and the menu has been shown already
            const bool handled = m_menuKeyHandled && ke->key() == Qt::Key_Menu;
            m_menuKeyHandled = false;
            if (!handled) showMenu(menuPositionForKeyboard());
            return true;
        }
        m_menuKeyHandled = false;
        break;
    }
    case QEvent::ContextMenu: {
        auto *ce = static_cast<QContextMenuEvent *>(event);
        const bool keyboard = ce->reason() == QContextMenuEvent::Keyboard;
        // A mouse menu clears the flag. A keyboard one sets it, so a menu key press that follows
        // does not open a second menu.
        m_menuKeyHandled = keyboard;
        showMenu(keyboard ? menuPositionForKeyboard() : ce->globalPos());
        return true;
    }
    default:
        break;
    }
    // Everything else goes on to the grid.
    return QObject::eventFilter(watched, event);
}
