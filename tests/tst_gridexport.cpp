// Lists to a spreadsheet: the copy (Ctrl+C, "Kopírovat", "Kopírovat vše") and the CSV export of
// every grid, read back by a strict RFC 4180 reader and compared cell by cell with what the grid
// shows; the text and file format itself; cancel and failures leave no file.
//
// Mouse events go through the window system's path, so a right click brings the context menu as
// it does for a person.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/prij0.h"
#include "catalogue/seznam.h"
#include "catalogue/seznamean.h"
#include "common/numfmt.h"
#include "common/rowset.h"
#include "common/tableexport.h"
#include "common/vocabulary.h"
#include "masterdata/adre.h"
#include "masterdata/strediska.h"
#include "masterdata/zakakarty.h"
#include "platform/dateedit.h"
#include "platform/gridexport.h"
#include "platform/gridview.h"
#include "platform/guard.h"
#include "platform/hotkeys.h"
#include "receipt/histo.h"
#include "receipt/nabadre.h"
#include "receipt/nabcen.h"
#include "receipt/nesparovane.h"
#include "receipt/prij1.h"
#include "testdb.h"
#include "testgui.h"

#include "platform/dateedit.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using testgui::child;
using testgui::whenDialog;

namespace {
using Table = QList<QStringList>;

// A strict RFC 4180 reader: records end with `lineEnd`, fields are separated by `sep`; a field
// is either plain (no separator, quote or line break in it) or in quotes with its quotes
// doubled. Anything else is an error; every record must have as many fields as the first.
std::optional<Table> readStrict(const QString &text, QChar sep, const QString &lineEnd, QString *error) {
    // out holds the finished records, record the one being read and field its current cell; i is
    // the read position, which fail writes into the error so a message such as "unterminated
    // quoted field at 12" points at where reading stopped.
    Table out;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The lambda returns std::nullopt, so every error path is a plain `return fail(...)`; error
    // must point at a string, because it is written without a check.
    auto fail = [&](const QString &why) {
        *error = QStringLiteral("%1 at %2").arg(why).arg(i);
        return std::nullopt;
    };
    // Empty text is an empty table with no records, whereas any other text must end with lineEnd:
    // "a;b" alone fails, "a;b\r\n" gives one record.
    if (n == 0) return out;
    // Each pass reads one field; after it a separator continues the same record and lineEnd closes
    // it, so neither an empty line nor a trailing separator is skipped.
    while (true) {
        field.clear();
        // A field counts as quoted only when the quote is its very first character; a quote met
        // later in a plain field is an error.
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            while (true) {
                if (i >= n) return fail(QStringLiteral("unterminated quoted field"));
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote: the text "a""b" in
                    // quotes gives the field a"b, and reading moves past both characters.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    // A single quote closes the field; what follows must be the separator or
                    // lineEnd, so text such as "a"x in quotes fails as a record not ended by the
                    // line end.
                    ++i;
                    break;
                }
                // Inside quotes every character is taken as it is, separators and CR/LF included,
                // so a cell "Řádek\ndruhý" survives in either format.
                field += text[i++];
            }
        } else {
            // lineEnd is matched as a whole string, so with "\r\n" a lone CR or LF is not a record
            // end but a character, and the check below rejects it.
            while (i < n && text[i] != sep && !QStringView(text).mid(i).startsWith(lineEnd)) {
                const QChar c = text[i];
                // With the clipboard's "\n" an LF ends the record before this check sees it, but a
                // CR is still refused; a plain field may hold a tab in CSV and a semicolon on the
                // clipboard.
                if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    return fail(QStringLiteral("quote or line break in a plain field"));
                field += c;
                ++i;
            }
        }
        // The field is stored even when empty, so "a;;b" gives three fields and "a;" followed by
        // the line end gives two, the second empty.
        record << field;
        if (i < n && text[i] == sep) {
            ++i;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(lineEnd)) {
            i += lineEnd.size();
            // Every record is measured against the first, the title row: a cell that loses its
            // quotes and splits in two shows up here as a record one field longer.
            if (!out.isEmpty() && record.size() != out.first().size())
                return fail(QStringLiteral("record of %1 fields, the first has %2")
                                .arg(record.size())
                                .arg(out.first().size()));
            out << record;
            record.clear();
            // Reading stops only when the line end is the last thing in the text, so the final
            // record needs its own line end.
            if (i == n) return out;
            continue;
        }
        // Reached when a field is followed by neither the separator nor lineEnd, e.g. text running
        // out after a field or a character after a closing quote.
        return fail(QStringLiteral("a record not ended by the line end"));
    }
}

// An export on disk must start with the three bytes of the UTF-8 byte-order mark; they are cut off
// before decoding, and the rest is read as semicolon fields with CRLF record ends.
Table readCsvFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // qFail records the failure, and the empty table returned then also differs from any
        // expected table, so the caller's comparison fails too instead of reading stale data.
        QTest::qFail(qPrintable(QStringLiteral("no file %1").arg(path)), __FILE__, __LINE__);
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        QTest::qFail("the file does not begin with the UTF-8 byte-order mark", __FILE__, __LINE__);
        return {};
    }
    QString error;
    const auto table =
        readStrict(QString::fromUtf8(bytes.mid(3)), QLatin1Char(';'), QStringLiteral("\r\n"), &error);
    if (!table) QTest::qFail(qPrintable(QStringLiteral("not RFC 4180: ") + error), __FILE__, __LINE__);
    return table.value_or(Table{});
}

// The clipboard format is tab-separated with LF record ends; a clipboard that was cleared and
// never filled gives an empty table, which differs from any grid's titles.
Table readClipboard() {
    QString error;
    const auto table =
        readStrict(QGuiApplication::clipboard()->text(), QLatin1Char('\t'), QStringLiteral("\n"), &error);
    if (!table) QTest::qFail(qPrintable(QStringLiteral("clipboard: ") + error), __FILE__, __LINE__);
    return table.value_or(Table{});
}

// Only these metatype ids count as numbers, the ones whose cells shownCells strips of spaces;
// dates, strings and the rest keep their text.
bool isNumberType(int type) {
    return type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
           type == QMetaType::UInt || type == QMetaType::LongLong || type == QMetaType::ULongLong ||
           type == QMetaType::Short || type == QMetaType::UShort;
}

// What the grid shows: the titles of the columns not hidden (nor narrowed to nothing) in their
// order on screen, then the given rows' texts; numbers without the spaces between thousands.
Table shownCells(const QTableView *grid, const QList<int> &rows) {
    // Visual positions are walked in order and mapped to logical columns, so the titles follow
    // what is on screen after a moveSection; a hidden column or one narrowed to width 0 is left
    // out, as the export leaves it out.
    const QHeaderView *h = grid->horizontalHeader();
    // The grid's model must be a RecordModel, because the field lookups below need its rowSet and
    // fieldAt.
    const auto *model = qobject_cast<const RecordModel *>(grid->model());
    QList<int> columns;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical) && h->sectionSize(logical) > 0) columns << logical;
    }
    Table out;
    QStringList titles;
    for (int c : columns)
        titles << model->headerData(c, Qt::Horizontal).toString();
    out << titles;
    for (int r : rows) {
        QStringList cells;
        for (int c : columns) {
            // The display text is taken as the grid shows it, so an empty or NULL value gives an
            // empty cell.
            QString text = model->index(r, c).data().toString();
            // fieldAt gives the column's field name and fieldIndex its place in the row set; a
            // column with no field gives -1 and keeps its text unchanged.
            const int f = model->rowSet().fieldIndex(model->fieldAt(c));
            // Only numeric fields lose spaces: "1 234 567,50" becomes "1234567,50", while a text
            // such as " mezery " keeps its spaces.
            if (f >= 0 && isNumberType(model->rowSet().types[size_t(f)])) text.remove(QLatin1Char(' '));
            cells << text;
        }
        out << cells;
    }
    return out;
}

// Every row of the model in model order, i.e. after any sort, for comparing with "Kopírovat vše"
// and the file.
Table shownCells(const QTableView *grid) {
    QList<int> rows;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        rows << r;
    return shownCells(grid, rows);
}

// Rows joined by " | " and separated by newlines, only for failure messages and for contains
// checks on a whole table.
QString describe(const Table &t) {
    QStringList lines;
    for (const QStringList &r : t)
        lines << r.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n'));
}

// On a mismatch the failure text shows both tables in full, so the first differing cell can be
// found by eye.
#define COMPARE_TABLES(actual, expected)                                                                     \
    QVERIFY2((actual) == (expected),                                                                         \
             qPrintable(                                                                                     \
                 QStringLiteral("\nactual:\n%1\nexpected:\n%2").arg(describe(actual), describe(expected))))

// Runs body on the next popup menu once it is open; the test fails when none comes.
class MenuExpectation {
public:
    // The timer starts at construction, so the expectation is created before the key or click that
    // opens the menu and is already polling when the menu appears; every 10 ms it looks for a
    // visible popup that is a QMenu.
    MenuExpectation(std::function<void(QMenu *)> body, int line) : m_line(line) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, body = std::move(body)] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            // The timer is stopped before body runs: body sends key and mouse events that process
            // events, and a timeout during them must not run body a second time.
            m_timer.stop();
            m_ran = true;
            // The body's choice can close or delete the menu; the QPointer lets the menu be closed
            // afterwards only if it still exists and is still shown, so a body that leaves it open
            // does not block the next step.
            QPointer<QMenu> guard(menu);
            body(menu);
            if (guard && guard->isVisible()) guard->close();
        });
        m_timer.start();
    }
    // The scope that ends the expectation is where a test waits: up to 10 s for the menu, then a
    // failure reported at the creating line; when the test already failed it does not wait.
    ~MenuExpectation() {
        if (!m_ran && !QTest::currentTestFailed()) {
            const QDeadlineTimer deadline(10000);
            while (!m_ran && !deadline.hasExpired())
                QTest::qWait(10);
            if (!m_ran) QTest::qFail("the context menu was never shown", __FILE__, m_line);
        }
        m_timer.stop();
    }
    bool ran() const { return m_ran; }

private:
    QTimer m_timer;
    bool m_ran = false;
    int m_line;
};

// The first action whose text matches exactly; on none it records a failure and returns null,
// which the caller checks.
QAction *actionNamed(QMenu *menu, const QString &text) {
    for (QAction *a : menu->actions())
        if (a->text() == text) return a;
    QTest::qFail(qPrintable(QStringLiteral("no menu item %1").arg(text)), __FILE__, __LINE__);
    return nullptr;
}

// Picks the menu item with the mouse, or with the arrows and Enter.
std::unique_ptr<MenuExpectation> choose(const QString &text, bool byKeyboard, int line) {
    // Every context menu of a grid must hold exactly three items in this order, whichever is then
    // chosen; a failing QCOMPARE only leaves the lambda, so the expectation still counts as having
    // run.
    return std::make_unique<MenuExpectation>(
        [text, byKeyboard](QMenu *menu) {
            QCOMPARE(menu->actions().size(), 3);
            QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Kopírovat"));
            QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Kopírovat vše"));
            QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("Export do CSV…"));
            QAction *a = actionNamed(menu, text);
            if (!a) return;
            if (byKeyboard) {
                // Down is pressed until the wanted item is active; four presses are more than
                // three items need from any starting item, and the QCOMPARE after shows a wrong
                // count as a failure.
                for (int i = 0; i < 4 && menu->activeAction() != a; ++i)
                    QTest::keyClick(menu, Qt::Key_Down);
                QCOMPARE(menu->activeAction(), a);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                // A left click at the centre of the item's rectangle picks it as a mouse user
                // would.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            }
        },
        line);
}

// The file dialog of the export: the path typed as the file name, Enter.
std::unique_ptr<testgui::ModalExpectation>
saveAs(const QString &path, std::source_location where = std::source_location::current()) {
    // Any modal QFileDialog is taken; it must carry the object name ExportCsvDialog and offer a
    // name ending in ".csv", and the test's path then replaces that name before Enter accepts it.
    return testgui::whenModal([](QDialog *d) { return qobject_cast<QFileDialog *>(d) != nullptr; },
                              [path](QDialog *d) {
                                  QCOMPARE(d->objectName(), QStringLiteral("ExportCsvDialog"));
                                  auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                                  QVERIFY(name);
                                  QVERIFY2(name->text().endsWith(QStringLiteral(".csv")),
                                           qPrintable(name->text()));
                                  name->setText(path);
                                  QTest::keyClick(name, Qt::Key_Return);
                              },
                              where);
}

// A point inside the grid's current row, in a column that is shown.
QPoint currentCell(QTableView *grid) {
    // The first column in visual order that is shown; column stays 0 when none is shown.
    const QHeaderView *h = grid->horizontalHeader();
    int column = 0;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical) && h->sectionSize(logical) > 0) {
            column = logical;
            break;
        }
    }
    // With no current index the row is -1, which std::max turns into row 0.
    const int row = std::max(0, grid->currentIndex().row());
    // Scrolled first, so the cell's rectangle lies inside the viewport and a click at its centre
    // lands on the cell.
    grid->scrollTo(grid->model()->index(row, column));
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// The grids' number display as it was written first, on Qt's text conversion of the digits:
// the reference the faster display must match digit for digit.
QString referenceFormat(double value, const QString &pattern) {
    // A pattern splits at its dot: "00.###" gives the whole part "00" and the fractional part
    // "###".
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? pattern : pattern.left(dot);
    const QString frac = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Both # and 0 allow a decimal; minDecimals counts only the leading zeros after the dot, so
    // "0.0" keeps one decimal and "00.###" keeps none.
    const int maxDecimals = int(frac.count(QLatin1Char('#')) + frac.count(QLatin1Char('0')));
    int minDecimals = 0;
    for (QChar c : frac) {
        if (c != QLatin1Char('0')) break;
        ++minDecimals;
    }
    // Grouping is on when the whole part holds an inner space, as in "### ###"; minWhole is the
    // number of zeros there, at least 1, so "###" still shows "0" for zero.
    const bool grouping = whole.trimmed().contains(QLatin1Char(' '));
    const int minWhole = std::max<int>(1, int(whole.count(QLatin1Char('0'))));
    // The digits come from the absolute value rounded by Qt to maxDecimals; the sign is added at
    // the end, once it is known whether the rounded number is zero.
    const QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    QString intPart = digits, fracPart;
    if (const qsizetype d = digits.indexOf(QLatin1Char('.')); d >= 0) {
        intPart = digits.left(d);
        fracPart = digits.mid(d + 1);
    }
    // Trailing zeros beyond the minimum go: 1.5 with "00.###" gives "1.500", the fraction shrinks
    // to "5", the whole part is padded to "01", and the result is "01,5".
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    while (intPart.size() < minWhole)
        intPart.prepend(QLatin1Char('0'));
    // Spaces go in every three digits from the right: "1234567" gets one after position 4 ("1234
    // 567"), then one after position 1, giving "1 234 567".
    if (grouping)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(' '));
    QString out = intPart;
    if (!fracPart.isEmpty()) out += QLatin1Char(',') + fracPart;
    // True when every digit left after rounding is 0, spaces aside; then no minus sign is written,
    // so -0.004 with "0.0" gives "0,0" and -0.0 gives "0".
    const bool isZero =
        (intPart.count(QLatin1Char('0')) + intPart.count(QLatin1Char(' '))) == intPart.size() &&
        fracPart.count(QLatin1Char('0')) == fracPart.size();
    if (value < 0 && !isZero) out.prepend(QLatin1Char('-'));
    return out;
}

// A list in memory with the values a spreadsheet trips over.
RowSet awkwardRows(int count = 0) {
    // Five fields of string, string, double, date and string types, filled with separators,
    // quotes, tabs, CR/LF, leading and trailing spaces and typed NULLs made from
    // QVariant(QMetaType).
    RowSet rs;
    rs.fields = {QStringLiteral("KOD"), QStringLiteral("NAZEV"), QStringLiteral("CENA"),
                 QStringLiteral("DATUM"), QStringLiteral("POZN")};
    rs.types = {QMetaType::QString, QMetaType::QString, QMetaType::Double, QMetaType::QDate,
                QMetaType::QString};
    // Four fixed rows; the third has a NULL date and the fourth a NULL name and price, which the
    // export and the grid show as empty cells.
    rs.rows = {
        {QStringLiteral("A;1"), QStringLiteral("Žluťoučký kůň"), 1234567.5, QDate(2026, 3, 5),
         QStringLiteral("")},
        {QStringLiteral("B\"2"), QStringLiteral("Řádek\ndruhý"), -0.5, QDate(2026, 12, 31),
         QStringLiteral("\"v uvozovkách\"")},
        {QStringLiteral("C\t3"), QStringLiteral("čárka, tečka. středník;"), 0.0,
         QVariant(QMetaType(QMetaType::QDate)), QStringLiteral("CR\r\nLF")},
        {QStringLiteral("D4"), QVariant(QMetaType(QMetaType::QString)),
         QVariant(QMetaType(QMetaType::Double)), QDate(2000, 1, 1), QStringLiteral(" mezery ")},
    };
    // count extra rows follow the four: awkwardRows(30000) has 30004 rows, 30005 records with the
    // titles. Codes are padded to six digits (i = 7 gives "R000007"), dates cycle over 365 days
    // from 1.1.2026, and the note "x;y" must be quoted in every CSV row.
    for (int i = 0; i < count; ++i)
        rs.rows.push_back({QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')),
                           QStringLiteral("Položka %1").arg(i), i * 1.25, QDate(2026, 1, 1).addDays(i % 365),
                           QStringLiteral("x;y")});
    return rs;
}

QList<ColumnSpec> awkwardColumns() {
    // The titles hold a separator and quotes too, so the title row needs quoting as well; only the
    // price is right-aligned and uses the money pattern.
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("KOD"), QStringLiteral("Kód"), 60},
            {QStringLiteral("NAZEV"), QStringLiteral("Název; zboží"), 150},
            {QStringLiteral("CENA"), QStringLiteral("Cena \"s DPH\""), 80, right, right, fmt::money},
            {QStringLiteral("DATUM"), QStringLiteral("Datum"), 70},
            {QStringLiteral("POZN"), QStringLiteral("Poznámka"), 100}};
}

// A window with one grid over an in-memory list.
struct ListWindow {
    // The window's title is the caption expected on export messages, and the grid is a child of
    // the window; its object name and accessible name are what the application's grids use and
    // what checkGrid prints in failure texts.
    QDialog window;
    RecordModel model;
    QTableView *grid;
    explicit ListWindow(RowSet rows) {
        window.setWindowTitle(QStringLiteral("Zkušební seznam"));
        model.setColumns(awkwardColumns());
        model.setRowSet(std::move(rows));
        grid = new QTableView(&window);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->setAccessibleName(QStringLiteral("Zkouška"));
        configureGrid(grid, &model);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        window.resize(600, 300);
    }
};
} // namespace

// Each test slot builds its own windows; the fields below are shared across slots: the temporary
// folder, the application context opened in initTestCase and the counter behind freshPath.
class TestGridExport : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<AppContext> ctx;
    // Counts the exports so freshPath hands out a new file each time; a name already used would
    // bring the overwrite question, which only existingFile and cancelLeavesNothing expect.
    int fileNumber = 0;

    // The name holds a space and "č", so each export also passes a non-ASCII path with a space
    // through the file dialog; the first call gives "seznam-1 č.csv".
    QString freshPath() { return dir.filePath(QStringLiteral("seznam-%1 č.csv").arg(++fileNumber)); }

    // Ctrl+C on the current row, "Kopírovat vše" from a right click, "Export do CSV…" from the menu
    // key: each compared cell by cell with what the grid shows. Returns the exported table.
    Table checkGrid(QTableView *grid, int line) {
        // Appended to failure texts, so a failure in a helper shared by many grids names the
        // calling line and the grid's accessible name.
        const QString where = QStringLiteral(" (line %1, %2)").arg(line).arg(grid->accessibleName());
        // QVERIFY and QCOMPARE return from the function they are in; this immediately called void
        // lambda lets them be used in a function that returns a Table, and the currentTestFailed
        // check right after it stops the rest.
        [&] {
            QVERIFY2(GridExport::of(grid), qPrintable(where));
            QVERIFY2(grid->model()->rowCount() > 0, qPrintable(QStringLiteral("an empty list") + where));
            grid->setFocus();
            // Without a current index there is no row for Ctrl+C to copy, so the first cell is
            // made current.
            if (!grid->currentIndex().isValid()) grid->setCurrentIndex(grid->model()->index(0, 0));
            const int row = grid->currentIndex().row();
            // Ctrl+C: the current row with the titles
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
            COMPARE_TABLES(readClipboard(), shownCells(grid, {row}));
            // a right click on the row, "Kopírovat vše" with the mouse
            QGuiApplication::clipboard()->clear();
            {
                const auto menu = choose(QStringLiteral("Kopírovat vše"), false, line);
                QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, currentCell(grid));
            }
            // A right click on the current row must leave the current row where it was.
            QCOMPARE(grid->currentIndex().row(), row);
            COMPARE_TABLES(readClipboard(), shownCells(grid));
        }();
        if (QTest::currentTestFailed()) return {};
        // the menu key, "Export do CSV…" with the arrows and Enter, the file dialog
        const QString path = freshPath();
        {
            const auto dialog = saveAs(path);
            const auto menu = choose(QStringLiteral("Export do CSV…"), true, line);
            QTest::keyClick(grid, Qt::Key_Menu);
        }
        if (QTest::currentTestFailed()) return {};
        const Table file = readCsvFile(path);
        const Table shown = shownCells(grid);
        // The failure is reported at the caller's line, where the grid was set up, rather than
        // inside this helper.
        if (file != shown)
            QTest::qFail(qPrintable(QStringLiteral("the file differs from the grid%1\nfile:\n%2\ngrid:\n%3")
                                        .arg(where, describe(file), describe(shown))),
                         __FILE__, line);
        // Any message shown during the three actions counts as a failure, so a warning the export
        // raised on its own is not missed.
        if (!messages.isEmpty()) QTest::qFail(qPrintable(messageTexts()), __FILE__, line);
        return file;
    }

    // The cells under a title, title row excluded; with no such title each row gives a "<no column
    // …>" text, so the comparison fails with a readable list. A table with no rows gives an empty
    // list.
    static QStringList columnOf(const Table &t, const QString &title) {
        QStringList out;
        const qsizetype c = t.value(0).indexOf(title);
        for (qsizetype r = 1; r < t.size(); ++r)
            out << (c >= 0 ? t[r].value(c) : QStringLiteral("<no column %1>").arg(title));
        return out;
    }

    // The loop has no break, so with two equal titles the last column is clicked; the click lands
    // 5 px inside the left edge of its section, halfway down the header.
    void clickTitle(QTableView *grid, const QString &title) {
        QHeaderView *h = grid->horizontalHeader();
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) column = c;
        QVERIFY2(column >= 0, qPrintable(title));
        // A SearchDialog, should one come up from the title click, is closed with Escape, so only
        // the click's effect on the list remains.
        const auto search = whenDialog(QStringLiteral("SearchDialog"),
                                       [](QDialog *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); });
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    }

private slots:
    void initTestCase() {
        // The program's paths are relative, so the working folder is moved into the temporary
        // folder; the context is built on that folder with a trailing slash, and its centre "777"
        // is the one the inserted receipts and items use.
        start();
        QDir::setCurrent(dir.path());
        ctx = std::make_unique<AppContext>(dir.path() + QLatin1Char('/'), QStringLiteral("windows"));
        ctx->db().open(testdb::settings());
        ctx->CisloPC = QStringLiteral("07");
        ctx->Stredisko = QStringLiteral("777");
    }

    void init() {
        // Messages and the answer callback are reset before each slot, so message checks see only
        // this test's messages and an overwrite answer does not carry over.
        messages.clear();
        answer = {};
    }

    // The fields of the two formats, one by one.
    void fields_data() {
        // Each format quotes the fields holding its own separator, a quote, CR or LF: "a;b" is
        // quoted only in CSV and "a\tb" only on the clipboard; an apostrophe is left alone in
        // both.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("plain") << "Mléko 1,5 %"
                               << "Mléko 1,5 %"
                               << "Mléko 1,5 %";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("separator") << "a;b"
                                   << "\"a;b\""
                                   << "a;b";
        QTest::newRow("tab") << "a\tb"
                             << "a\tb"
                             << "\"a\tb\"";
        QTest::newRow("quote") << "Pekárna \"U mlýna\""
                               << "\"Pekárna \"\"U mlýna\"\"\""
                               << "\"Pekárna \"\"U mlýna\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\""
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\""
                                         << "\"a\rb\"";
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "O'Brien"
                                    << "O'Brien";
    }
    // Each row of the table above is run through both field writers; the rows' texts are compared
    // byte for byte.
    void fields() {
        QFETCH(QString, value);
        QFETCH(QString, csv);
        QFETCH(QString, clipboard);
        QCOMPARE(TableExport::csvField(value), csv);
        QCOMPARE(TableExport::clipboardField(value), clipboard);
    }

    // The numbers of a list, formatted once per column pattern, read exactly as the grid shows
    // them: exact halves (0,125 → 0,13), values near a half, carries, large and negative
    // values; without grouping only the spaces go.
    void numbersAsTheGridShowsThem() {
        // Twenty fixed values: exact halves, values near a half, carries such as 999.995, a value
        // beyond the double's fractional precision, and tiny and negative values.
        std::vector<double> values{0.0,
                                   -0.0,
                                   0.5,
                                   1.5,
                                   2.5,
                                   99.5,
                                   999.5,
                                   9.995,
                                   999.995,
                                   0.125,
                                   0.375,
                                   12653.625,
                                   -12653.625,
                                   0.15,
                                   0.05,
                                   1e15 + 0.5,
                                   123456789012.345,
                                   -0.004,
                                   -0.005,
                                   1e-300};
        // k/16 gives values exact in binary; k·3.7/1000 and k·0.00005 give values that are not.
        // 40001 values of k times three plus the twenty fixed ones make 120023 values per pattern.
        for (int k = -20000; k <= 20000; ++k) {
            values.push_back(k / 16.0);
            values.push_back(k / 1000.0 * 3.7);
            values.push_back(k * 0.00005);
        }
        int checked = 0;
        for (const QString &pattern : {fmt::money, fmt::quantity, QStringLiteral("0"), QStringLiteral("0.0"),
                                       QStringLiteral("### ###"), QStringLiteral("00.###")}) {
            const NumberPattern parsed(pattern);
            for (double v : values) {
                const QString expected = referenceFormat(v, pattern);
                QString grouped, plain;
                // The grouped text must equal the reference, the ungrouped one the reference
                // without spaces, and formatPattern the reference too, for every value and
                // pattern.
                parsed.append(grouped, v);
                parsed.append(plain, v, false);
                if (grouped != expected || plain != QString(expected).remove(QLatin1Char(' ')) ||
                    formatPattern(v, pattern) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 with %2: %3 / %4, expected %5")
                                         .arg(v, 0, 'g', 17)
                                         .arg(pattern, grouped, plain, expected)));
                ++checked;
            }
        }
        // Six patterns times 120023 values is 720138, so the count shows the loops ran in full.
        QVERIFY(checked > 700000);
        QCOMPARE(formatPattern(12653.625, fmt::money), QStringLiteral("12 653,63"));
        // 99.5 with pattern "0" rounds up and carries into a new digit: "100".
        QCOMPARE(formatPattern(99.5, QStringLiteral("0")), QStringLiteral("100"));
    }

    // The list as written: titles, on-screen columns, numbers with a decimal comma and without
    // grouping, Czech dates, NULL as nothing; both formats read back to the same cells.
    void formats() {
        ListWindow w(awkwardRows());
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // shown() takes the grid's list as it is at that moment, the same for both formats below.
        const TableExport all = GridExport::of(w.grid)->shown();
        const Table expected{
            {"Kód", "Název; zboží", "Cena \"s DPH\"", "Datum", "Poznámka"},
            {"A;1", "Žluťoučký kůň", "1234567,50", "5.3.2026", ""},
            {"B\"2", "Řádek\ndruhý", "-0,50", "31.12.2026", "\"v uvozovkách\""},
            {"C\t3", "čárka, tečka. středník;", "0,00", "", "CR\r\nLF"},
            {"D4", "", "", "1.1.2000", " mezery "},
        };
        // The grid groups thousands on screen, while the expected cells and both exports show
        // "1234567,50".
        QCOMPARE(w.model.index(0, 2).data().toString(),
                 QStringLiteral("1 234 567,50")); // as the grid shows it
        COMPARE_TABLES(shownCells(w.grid), expected);
        const QByteArray csv = all.csv();
        // The first bytes of the file: the byte-order mark, then the start of the title row in
        // UTF-8.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                               "K\xC3\xB3"
                               "d;\"N\xC3\xA1zev; zbo\xC5\xBE\xC3\xAD\";")); // BOM, UTF-8
        // The file ends with the last record's CRLF; " mezery " keeps its spaces without quotes.
        QVERIFY(csv.endsWith("1.1.2000; mezery \r\n"));
        QString error;
        // mid(3) drops the byte-order mark before decoding.
        const auto back =
            readStrict(QString::fromUtf8(csv.mid(3)), QLatin1Char(';'), QStringLiteral("\r\n"), &error);
        QVERIFY2(back, qPrintable(error));
        COMPARE_TABLES(*back, expected);
        const auto pasted = readStrict(all.clipboardText(), QLatin1Char('\t'), QStringLiteral("\n"), &error);
        QVERIFY2(pasted, qPrintable(error));
        COMPARE_TABLES(*pasted, expected);

        // a column moved, one hidden, one narrowed to nothing; sorted by the name
        QHeaderView *h = w.grid->horizontalHeader();
        // Poznámka moves to the front, Kód is hidden and Datum narrowed to width 0, so the
        // expected table has three columns; after the sort by name the row with no name comes
        // first.
        h->moveSection(h->visualIndex(4), 0); // Poznámka first
        h->hideSection(0);                    // Kód
        w.grid->setColumnWidth(3, 0);         // Datum
        w.model.sortByField(QStringLiteral("NAZEV"));
        const Table reordered = readStrict(QString::fromUtf8(GridExport::of(w.grid)->shown().csv().mid(3)),
                                           QLatin1Char(';'), QStringLiteral("\r\n"), &error)
                                    .value_or(Table{});
        COMPARE_TABLES(reordered, (Table{{"Poznámka", "Název; zboží", "Cena \"s DPH\""},
                                         {" mezery ", "", ""},
                                         {"CR\r\nLF", "čárka, tečka. středník;", "0,00"},
                                         {"\"v uvozovkách\"", "Řádek\ndruhý", "-0,50"},
                                         {"", "Žluťoučký kůň", "1234567,50"}}));
        // The reordered file must also agree with shownCells, which reads the header the same way.
        COMPARE_TABLES(reordered, shownCells(w.grid));
    }

    // Ctrl+C with several rows selected by Shift and the arrows, the menu by the menu key and by
    // a right click, the hot keys of the window held back meanwhile, Ctrl+C in a cell being edited.
    void keysAndMenu() {
        // Twenty extra rows give room for the selections and the click on row 6.
        ListWindow w(awkwardRows(20));
        int hotKeyPresses = 0;
        // Return and Escape become the window's hot keys; each press that reaches them is counted,
        // so a count of 0 shows that the grid and its menu kept the keys.
        const WindowGuard guard(&w.window, nullptr);
        HotKeys keys(guard);
        keys.add(QKeyCombination(Qt::Key_Return), [&] { ++hotKeyPresses; });
        keys.add(QKeyCombination(Qt::Key_Escape), [&] { ++hotKeyPresses; });
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        keys.setActive(true);
        w.grid->setFocus();
        // From row 1 two Shift+Down presses select rows 1 to 3, which Ctrl+C copies with the
        // titles.
        w.grid->setCurrentIndex(w.model.index(1, 1));
        QTest::keyClick(w.grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(w.grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(w.grid, Qt::Key_C, Qt::ControlModifier);
        COMPARE_TABLES(readClipboard(), shownCells(w.grid, {1, 2, 3}));
        QCOMPARE(hotKeyPresses, 0);

        // the menu key: "Kopírovat" copies the same rows, Enter and the arrows belong to the menu
        QGuiApplication::clipboard()->clear();
        {
            const auto menu = choose(QStringLiteral("Kopírovat"), true, __LINE__);
            QTest::keyClick(w.grid, Qt::Key_Menu);
        }
        COMPARE_TABLES(readClipboard(), shownCells(w.grid, {1, 2, 3}));
        QCOMPARE(hotKeyPresses, 0);
        // Esc closes the menu and nothing else
        {
            const MenuExpectation menu([](QMenu *m) { QTest::keyClick(m, Qt::Key_Escape); }, __LINE__);
            // Shift+F10 opens the same menu; Escape closes only the menu, and the window stays
            // open.
            QTest::keyClick(w.grid, Qt::Key_F10, Qt::ShiftModifier);
        }
        QCOMPARE(hotKeyPresses, 0);
        QVERIFY(w.window.isVisible());
        // With the menu gone, Return reaches the window's hot key again: the count becomes 1.
        QTest::keyClick(w.grid, Qt::Key_Return); // the window's keys again
        QCOMPARE(hotKeyPresses, 1);

        // a platform that turns the menu key into a context menu event itself: one menu only
        int menus = 0;
        {
            // The keyboard context menu event arrives first, as such a platform would send it; the
            // Key_Menu press that follows must bring no second menu.
            const MenuExpectation menu(
                [&](QMenu *m) {
                    ++menus;
                    QTest::keyClick(m, Qt::Key_Escape);
                },
                __LINE__);
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    w.grid->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w.grid, &event);
        }
        QTimer stray;
        // Any popup that appears during the key press is counted and closed at once, so a second
        // menu cannot hold up the test and shows up as menus == 2.
        connect(&stray, &QTimer::timeout, this, [&] {
            if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                ++menus;
                m->close();
            }
        });
        stray.start(10);
        QTest::keyClick(w.grid, Qt::Key_Menu);
        stray.stop();
        QCOMPARE(menus, 1);

        // a right click on another row takes that row
        QGuiApplication::clipboard()->clear();
        {
            // Right-clicking row 6 makes it the row that "Kopírovat" copies, in place of rows 1 to
            // 3.
            const auto menu = choose(QStringLiteral("Kopírovat"), false, __LINE__);
            QTest::mouseClick(w.grid->viewport(), Qt::RightButton, {},
                              w.grid->visualRect(w.model.index(6, 1)).center());
        }
        COMPARE_TABLES(readClipboard(), shownCells(w.grid, {6}));

        // Ctrl+C in a cell being edited copies the field's text
        w.model.setCellWriter([](int, const QString &, const QVariant &) { return true; });
        w.grid->setEditTriggers(QAbstractItemView::EditKeyPressed);
        w.grid->setCurrentIndex(w.model.index(0, 1));
        QTest::keyClick(w.grid, Qt::Key_F2);
        auto *editor = w.grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Žluťoučký kůň"));
        // Inside the editor Ctrl+A and Ctrl+C copy the editor's own selected text, not the row
        // with its titles.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Žluťoučký kůň"));
        QVERIFY(messages.isEmpty());
        // The hot keys are switched off before the window and the keys go out of scope.
        keys.setActive(false);
    }

    // An existing file: the question, "Zpět" keeps it; "Přepsat" replaces it.
    void existingFile() {
        // The file holds "staré" before the two exports.
        ListWindow w(awkwardRows());
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QString path = freshPath();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("staré");
        }
        // The first round answers the overwrite question with 2 and the second with 1; any other
        // question gets 0. After both, the file must match the grid, so one round kept the old
        // file and the next replaced it.
        for (int answerGiven : {2, 1}) {
            answer = [&](const MessageRequest &r) {
                return r.text.contains(QStringLiteral("již existuje. Přepsat?")) ? answerGiven : 0;
            };
            const auto dialog = saveAs(path);
            const auto menu = choose(QStringLiteral("Export do CSV…"), true, __LINE__);
            QTest::keyClick(w.grid, Qt::Key_Menu);
        }
        // Exactly two messages: one overwrite question per round, and nothing else.
        QCOMPARE(messages.size(), 2);
        COMPARE_TABLES(readCsvFile(path), shownCells(w.grid));
    }

    // A long list: the progress bar with "Zrušit"; cancelled, no file and no temporary file is
    // left, and an older file of that name stays as it was.
    void cancelLeavesNothing() {
        // 30004 rows, so the export takes long enough to show the progress dialog.
        ListWindow w(awkwardRows(30000));
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTemporaryDir folder;
        // Two rounds with the same name: first with no file there, then over an older file with
        // overwrite answered 1.
        for (const bool older : {false, true}) {
            const QString path = folder.filePath(QStringLiteral("dlouhý.csv"));
            if (older) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("staré");
                answer = [](const MessageRequest &) { return 1; }; // overwrite
            }
            bool cancelled = false;
            QString label;
            QTimer watch;
            // The watch timer, with interval 0, runs on every pass of the event loop and clicks
            // the first button of a shown progress dialog once, remembering its text.
            connect(&watch, &QTimer::timeout, this, [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    auto *p = qobject_cast<QProgressDialog *>(top);
                    // cancelled stops any further clicks after the first.
                    if (!p || !p->isVisible() || cancelled) continue;
                    auto *button = p->findChild<QPushButton *>();
                    if (!button) continue;
                    label = button->text();
                    cancelled = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            });
            watch.start(0);
            {
                const auto dialog = saveAs(path);
                const auto menu = choose(QStringLiteral("Export do CSV…"), true, __LINE__);
                QTest::keyClick(w.grid, Qt::Key_Menu);
            }
            watch.stop();
            QVERIFY(cancelled);
            QCOMPARE(label, QStringLiteral("Zrušit"));
            if (older) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), QByteArray("staré"));
            } else {
                // A cancelled export with no older file leaves no file of that name, and the
                // folder listing shows no other file either.
                QVERIFY(!QFile::exists(path));
            }
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                     older ? QStringList{"dlouhý.csv"} : QStringList{});
        }
        // The only messages allowed are overwrite questions: a cancel shows no error.
        QVERIFY(std::all_of(messages.cbegin(), messages.cend(), [](const MessageRequest &r) {
            return r.text.contains(QStringLiteral("Přepsat?"));
        }));
        // not cancelled: the whole list
        const QString path = folder.filePath(QStringLiteral("celý.csv"));
        {
            const auto dialog = saveAs(path);
            const auto menu = choose(QStringLiteral("Export do CSV…"), true, __LINE__);
            QTest::keyClick(w.grid, Qt::Key_Menu);
        }
        const Table file = readCsvFile(path);
        // 30005 records: the titles, the four fixed rows and 30000 generated ones.
        QCOMPARE(file.size(), 30005);
        COMPARE_TABLES(file, shownCells(w.grid));
    }

    // Progress and cancel of the writer itself.
    void writerProgress() {
        // 2504 rows; the window is not shown, since the writer is called directly.
        ListWindow w(awkwardRows(2500));
        const TableExport all = GridExport::of(w.grid)->shown();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.csv"));
        QList<int> asked;
        // The callback gets the count of rows written, titles not counted: 0 first, then every
        // 1000, then the total of 2504.
        auto outcome = all.writeCsv(path, [&](int written) {
            asked << written;
            return true;
        });
        QCOMPARE(outcome.kind, TableExport::Outcome::Written);
        QCOMPARE(asked, (QList<int>{0, 1000, 2000, 2504}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file on disk must equal csv() byte for byte.
        QCOMPARE(f.readAll(), all.csv());
        f.close();
        // Returning false when 2000 is reached cancels the write; the folder listing then shows
        // that b.csv was not left behind.
        outcome = all.writeCsv(folder.filePath(QStringLiteral("b.csv")),
                               [](int written) { return written < 2000; });
        QCOMPARE(outcome.kind, TableExport::Outcome::Cancelled);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"a.csv"});
    }

    // Failures are Czech messages and leave nothing: a folder that is not there (its "parent" is a
    // file, which stops root too), and a write that fails half-way (the process may write only
    // 64 kB into a file, as a full disk would stop it).
    void failures() {
        // 5004 rows, enough for a CSV of over 200000 bytes.
        ListWindow w(awkwardRows(5000));
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTemporaryDir folder;
        // An empty regular file whose path is then used as a folder, so that folder can never
        // exist.
        const QString notAFolder = folder.filePath(QStringLiteral("soubor.txt"));
        {
            QFile f(notAFolder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            const auto dialog = saveAs(notAFolder + QStringLiteral("/seznam.csv"));
            const auto menu = choose(QStringLiteral("Export do CSV…"), false, __LINE__);
            QTest::mouseClick(w.grid->viewport(), Qt::RightButton, {}, currentCell(w.grid));
        }
        // One message: the window title as caption, the Stop icon, the folder in native
        // separators.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].caption, QStringLiteral("Zkušební seznam"));
        QCOMPARE(messages[0].icon, MsgIcon::Stop);
        QCOMPARE(messages[0].text, QStringLiteral("Export do CSV se nepodařil: složka „%1“ neexistuje.")
                                       .arg(QDir::toNativeSeparators(notAFolder)));
        // The failed export left no file beside soubor.txt.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"soubor.txt"});

        // the writer alone: a write cut short
        const TableExport all = GridExport::of(w.grid)->shown();
        // The CSV must be larger than the 64 kB limit set below, so the write is cut off part-way.
        QVERIFY(all.csv().size() > 200000);
        const QString path = folder.filePath(QStringLiteral("plný.csv"));
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored,
        // the write fails with an error, which the writer must turn into Failed.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const TableExport::Outcome outcome = all.writeCsv(path);
        // The limit and the signal are restored right after the one write, before any check can
        // return from the test.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        QCOMPARE(outcome.kind, TableExport::Outcome::Failed);
        QCOMPARE(outcome.error,
                 QStringLiteral("Export do CSV se nepodařil: soubor „%1“ nelze zapsat (plný disk nebo "
                                "chyba zařízení). Nic nebylo uloženo.")
                     .arg(QDir::toNativeSeparators(path)));
        // Even the part written before the limit was reached does not remain.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"soubor.txt"});
    }

    // The journal: title click order, and its lines; the receipt editor's lines.
    void journalAndEditor() {
        testdb::clean(db);
        // Three receipts of centre "777" from different suppliers and dates; the first gets two
        // lines and items with a separator and quotes in their names.
        testdb::insertReceipt(db, {2147770001, QStringLiteral("777"), QDate(2014, 3, 1),
                                   QStringLiteral("12345678"), QStringLiteral("Pekárna \"U mlýna\"; Brno")});
        testdb::insertReceipt(db, {2147770002, QStringLiteral("777"), QDate(2014, 6, 1),
                                   QStringLiteral("87654321"), QStringLiteral("Čočka a syn")});
        testdb::insertReceipt(db, {2147770003, QStringLiteral("777"), QDate(2014, 8, 1),
                                   QStringLiteral("11111111"), QStringLiteral("Áčko")});
        testdb::insertItem(db, {QStringLiteral("A1"), QStringLiteral("Rohlík; tukový")});
        testdb::insertItem(db, {QStringLiteral("C1"), QStringLiteral("Chléb \"Šumava\"")});
        // 1234.5 at 10.25 is 12653.625, which the editor must show as "12653,63" without grouping.
        testdb::insertLine(db, 2147770001, QStringLiteral("A1"), 1234.5, 10.25);
        testdb::insertLine(db, 2147770001, QStringLiteral("C1"), -2, 3.3);
        TForm1 w(
            testdb::makeProgramFolder(dir, testdb::serverIni() + QStringList{QStringLiteral("CisloPC=07")}));
        TFprijem ed(&w, w.context());
        TFnabcen picker(&w, w.context());
        TFnabadre addresses(&w);
        ed.setItemPicker(&picker);
        ed.setAddressPicker(&addresses);
        w.setReceiptEditor(&ed);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With ButtonVse clicked and the journal sorted by the title click on the supplier's name,
        // the order is Áčko, Čočka a syn, Pekárna, and the dates follow it: 1.8., 1.6., 1.3.2014.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        clickTitle(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")),
                   QStringLiteral("Název podniku"));
        const Table journal = checkGrid(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")), __LINE__);
        QCOMPARE(columnOf(journal, QStringLiteral("Název podniku")),
                 (QStringList{"Áčko", "Čočka a syn", "Pekárna \"U mlýna\"; Brno"}));
        QCOMPARE(columnOf(journal, QStringLiteral("Datum")),
                 (QStringList{"1.8.2014", "1.6.2014", "1.3.2014"}));
        // the lines of the receipt under the cursor
        testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
            ->setCurrentIndex(
                testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->index(2, 0));
        // Row 2 after the sort is the Pekárna receipt, the one with two lines.
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model()->rowCount(), 2);
        const Table lines = checkGrid(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2")), __LINE__);
        QVERIFY2(describe(lines).contains(QStringLiteral("1234,5")), qPrintable(describe(lines)));
        // the editor's lines of that receipt
        const auto editor = whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            auto *grid = child<QTableView>(&ed, QStringLiteral("DBGrid1"));
            QCOMPARE(grid->model()->rowCount(), 2);
            const Table edited = checkGrid(grid, __LINE__);
            QVERIFY2(describe(edited).contains(QStringLiteral("12653,63")), qPrintable(describe(edited)));
        });
        // The main window must be active again so Ctrl+O reaches the journal grid.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")), Qt::Key_O,
                        Qt::ControlModifier);
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
    }

    // The address picker, the item picker ("Nákup.cena" only when ticked) and the history (filtered).
    void pickersAndHistory() {
        testdb::clean(db);
        // Two suppliers with a separator and a doubled SQL apostrophe in their names, and three
        // receipts a month apart with quantities 1000, 1001 and 1002.
        db.exec(QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI, SIDLO, PSC) values "
                               "(0, '12345678', 'Mlékárna; Zlín', 'Zlín', '760 01'), "
                               "(0, '87654321', 'Pekárna \"O''Brien\"', 'Brno', '602 00')"));
        testdb::insertItem(db, {QStringLiteral("MLEKO1"), QStringLiteral("Mléko 1,5 %; krabice")});
        testdb::insertItem(db, {QStringLiteral("ROHLIK"), QStringLiteral("Rohlík")});
        for (int i = 0; i < 3; ++i) {
            testdb::insertReceipt(db, {2147770001 + i, QStringLiteral("777"), QDate(2014, 3 + i, 1),
                                       QStringLiteral("12345678"), QStringLiteral("Mlékárna; Zlín")});
            testdb::insertLine(db, 2147770001 + i, QStringLiteral("MLEKO1"), 1000 + i, 12.5);
        }
        TForm1 w(
            testdb::makeProgramFolder(dir, testdb::serverIni() + QStringList{QStringLiteral("CisloPC=07")}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        TFnabadre addresses(&w);
        addresses.setList(db.select(QStringLiteral("select * from adresar order by ico")));
        const auto addressPicker = whenDialog(QStringLiteral("TFnabadre"), [&](QDialog *d) {
            const Table t = checkGrid(child<QTableView>(d, QStringLiteral("DBGrid1")), __LINE__);
            QVERIFY2(describe(t).contains(QStringLiteral("Pekárna \"O'Brien\"")), qPrintable(describe(t)));
            QVERIFY(addresses.keysActive());
        });
        // The expectation ends the picker without a choice, so pick returns false.
        QVERIFY(!addresses.pick()); // closed by the expectation: nothing taken

        TFnabcen picker(&w, w.context());
        picker.setList(QStringLiteral("777"));
        const auto itemPicker = whenDialog(QStringLiteral("TFnabcen"), [&](QDialog *d) {
            auto *grid = child<QTableView>(d, QStringLiteral("DBGrid1"));
            Table t = checkGrid(grid, __LINE__);
            QVERIFY(!t.value(0).contains(QStringLiteral("Nákup.cena")));
            QCOMPARE(t.value(0), (QStringList{"JKP", "Název", "MJ", "Prodejní cena", "Stav"}));
            // Ticking suiCheckBox1 adds "Nákup.cena" before "Stav"; it is unticked again before
            // the picker closes.
            QTest::mouseClick(child<QCheckBox>(d, QStringLiteral("suiCheckBox1")), Qt::LeftButton);
            t = checkGrid(grid, __LINE__);
            QCOMPARE(t.value(0), (QStringList{"JKP", "Název", "MJ", "Prodejní cena", "Nákup.cena", "Stav"}));
            QCOMPARE(columnOf(t, QStringLiteral("Nákup.cena")), (QStringList{"10,50", "10,50"}));
            QTest::mouseClick(child<QCheckBox>(d, QStringLiteral("suiCheckBox1")), Qt::LeftButton);
        });
        QVERIFY(!picker.pick(false));

        TFhisto history(&w, w.context(), QStringLiteral("MLEKO1"), QStringLiteral("Mléko"),
                        QStringLiteral("777"));
        const auto historyShown = whenDialog(QStringLiteral("TFhisto"), [&](QDialog *d) {
            auto *grid = child<QTableView>(d, QStringLiteral("DBGrid1"));
            Table t = checkGrid(grid, __LINE__);
            // Four records: the titles and the three receipts' lines.
            QCOMPARE(t.size(), 4);
            QCOMPARE(columnOf(t, QStringLiteral("Množství")), (QStringList{"1000", "1001", "1002"}));
            // With CheckOdData ticked and the date from 1.4.2014, only the April and May lines
            // remain.
            child<QCheckBox>(d, QStringLiteral("CheckOdData"))->click();
            child<DateEdit>(d, QStringLiteral("DateOd"))->setDate(QDate(2014, 4, 1));
            t = checkGrid(grid, __LINE__);
            QCOMPARE(columnOf(t, QStringLiteral("Datum")), (QStringList{"1.4.2014", "1.5.2014"}));
        });
        history.exec();
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
    }

    // The catalogue: a column hidden and one moved as the operator left them, the active items
    // only, a title click; the EAN aliases of an item.
    void catalogueAndAliases() {
        testdb::clean(db);
        testdb::insertItem(db, {QStringLiteral("10001"), QStringLiteral("Mléko; polotučné"),
                                QStringLiteral("777"), QStringLiteral("8590000000011")});
        testdb::insertItem(db, {QStringLiteral("10002"), QStringLiteral("Áčko \"bio\""),
                                QStringLiteral("777"), QStringLiteral("8590000000028")});
        // The third item differs in its last fields and does not show in the list as it opens;
        // only with the combo box set to index 0 does it show, last of the three.
        testdb::insertItem(db, {QStringLiteral("10003"),
                                QStringLiteral("Staré"),
                                QStringLiteral("777"),
                                {},
                                0,
                                21,
                                QStringLiteral("N")});
        db.exec(QStringLiteral("insert into seznamean (JKPOV, STREDISKO, EAN) values "
                               "('10002', '777', '2000000000022'), ('10002', '777', '2000000000039')"));
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            auto *grid = child<QTableView>(&w, QStringLiteral("DBGrid1"));
            QHeaderView *h = grid->horizontalHeader();
            // The hidden price column and the name moved to the front must carry into the export
            // as into the grid.
            h->hideSection(w.list().columnOf(QStringLiteral("PNC")));                      // poNC
            h->moveSection(h->visualIndex(w.list().columnOf(QStringLiteral("NAZEV"))), 0); // NAZEV first
            clickTitle(grid, QStringLiteral("NAZEV"));
            const Table t = checkGrid(grid, __LINE__);
            QCOMPARE(t.value(0).value(0), QStringLiteral("NAZEV"));
            QCOMPARE(t.value(0).value(1), QStringLiteral("JKP"));
            QVERIFY(!t.value(0).contains(QStringLiteral("poNC")));
            QCOMPARE(columnOf(t, QStringLiteral("NAZEV")), (QStringList{"Áčko \"bio\"", "Mléko; polotučné"}));
            QCOMPARE(columnOf(t, QStringLiteral("PCsD")), (QStringList{"16,94", "16,94"}));
            // every item
            child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->setCurrentIndex(0);
            QCOMPARE(columnOf(checkGrid(grid, __LINE__), QStringLiteral("JKP")),
                     (QStringList{"10002", "10001", "10003"}));
            // the aliases of "Áčko"
            grid->setCurrentIndex(w.list().index(0, 0));
            const auto aliases = whenDialog(QStringLiteral("TFseznamEAN"), [&](QDialog *d) {
                const Table a = checkGrid(child<QTableView>(d, QStringLiteral("DBGrid1")), __LINE__);
                QCOMPARE(a.size(), 3);
                QVERIFY2(describe(a).contains(QStringLiteral("2000000000039")), qPrintable(describe(a)));
            });
            // After the three button clicks, w.exec() must return for the test to go on.
            QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("ButtonOpravit")), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("suiButton2")), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("Button4")), Qt::LeftButton);
        });
        w.exec();
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
    }

    // The address book (sorted by a title click), the centres and the customer cards.
    void masterData() {
        testdb::clean(db);
        // Three suppliers, two centres and two customer cards with separators, quotes and a
        // doubled SQL apostrophe; the second card's date has a time that the grid must show.
        db.exec(QStringLiteral(
            "insert into adresar (id, ICO, NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA, SLEVA) values "
            "(0, '12345678', 'Mlékárna; Zlín', 'Zlín', 'Dlouhá 1', '760 01', 'Zlín', 2.5), "
            "(0, '87654321', 'Pekárna \"O''Brien\"', 'Brno', 'Husova 2', '602 00', 'Brno 2', 0), "
            "(0, '55555555', 'Ávéčko', 'Aš', 'Krátká 3', '352 01', 'Aš', 1234)"));
        db.exec(
            QStringLiteral("insert into strediska (id, STREDISKO, FIRMA, ADR2) values "
                           "(0, '777', 'Prodejna; Zlín', 'Dlouhá 1'), (0, '100', 'Sklad \"Jih\"', 'Brno')"));
        db.exec(QStringLiteral(
            "insert into zakarty (id, CISLOKARTY, ICO, NAZEVPODNI, SLEVA, DATUMZAL, PLATI) values "
            "(0, '20900001', '12345678', 'Novák; Jan', 5, '2014-03-05 00:00:00', 'A'), "
            "(0, '20900002', '', 'Černá \"Eva\"', 12.5, '2015-12-31 10:20:30', 'N')"));
        {
            // Each window sits in its own block, so it is gone before the next one opens.
            TFadre w(nullptr, *ctx);
            const auto shown = whenDialog(QStringLiteral("TFadre"), [&](QDialog *) {
                auto *grid = child<QTableView>(&w, QStringLiteral("DBGrid1"));
                // The title click sorts by ICO, so 12345678, 55555555, 87654321 come in that
                // order.
                clickTitle(grid, QStringLiteral("ICO"));
                const Table t = checkGrid(grid, __LINE__);
                QCOMPARE(columnOf(t, QStringLiteral("ICO")),
                         (QStringList{"12345678", "55555555", "87654321"}));
            });
            w.exec();
        }
        {
            TFstredi w(nullptr, *ctx);
            const auto shown = whenDialog(QStringLiteral("TFstredi"), [&](QDialog *) {
                const Table t = checkGrid(child<QTableView>(&w, QStringLiteral("DBGrid1")), __LINE__);
                QVERIFY2(describe(t).contains(QStringLiteral("Sklad \"Jih\"")), qPrintable(describe(t)));
            });
            w.exec();
        }
        {
            TFzakakarty w(nullptr, *ctx);
            const auto shown = whenDialog(QStringLiteral("TFzakakarty"), [&](QDialog *) {
                const Table t = checkGrid(child<QTableView>(&w, QStringLiteral("DBGrid1")), __LINE__);
                QVERIFY2(describe(t).contains(QStringLiteral("Černá \"Eva\"")), qPrintable(describe(t)));
                QVERIFY2(describe(t).contains(QStringLiteral("31.12.2015 10:20:30")),
                         qPrintable(describe(t)));
            });
            w.exec();
        }
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
    }

    // The lines of an e-invoice without an item: texts as the supplier wrote them.
    void unmatchedLines() {
        // Three supplier lines with quantities 1234.5 × 1, 2 and 3: 1234.5, 2469 and 3703.5, shown
        // as "1234,5", "2469" and "3703,5", without trailing zeros.
        QVector<ImportLine> lines(3);
        const QStringList descriptions{QStringLiteral("Jogurt; bílý \"Řecký\""), QStringLiteral("Dvě\nřádky"),
                                       QStringLiteral("Šunka")};
        for (int i = 0; i < 3; ++i) {
            lines[i].source.number = i + 1;
            lines[i].source.description = descriptions[i];
            lines[i].source.ean = QStringLiteral("859000000%1").arg(i);
            lines[i].source.quantity = 1234.5 * (i + 1);
            lines[i].source.unit = QStringLiteral("ks");
            lines[i].source.unitPrice = 12.5;
            lines[i].reason = QStringLiteral("EAN není v seznamu");
        }
        // The callback returns an empty string for every line.
        TFnesparovane w(nullptr, &db, lines, [](ImportLine &, const QString &) { return QString(); });
        const auto shown = whenDialog(QStringLiteral("TFnesparovane"), [&](QDialog *) {
            const Table t = checkGrid(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")), __LINE__);
            QCOMPARE(columnOf(t, QStringLiteral("Popis")), descriptions);
            QCOMPARE(columnOf(t, QStringLiteral("Množství")), (QStringList{"1234,5", "2469", "3703,5"}));
        });
        w.showModal();
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
    }
};

// QTEST_MAIN makes a QApplication, needed for the widgets and the clipboard, and runs every
// private slot of TestGridExport in order.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
