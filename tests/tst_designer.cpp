// The template designer's page driven with the mouse and the keys as an administrator drives
// it, on copies of the shipped templates: selecting (a click, Ctrl+click, a rubber band, a
// band's caption, the tree), moving by a drag and by the arrows with the grid and with the
// other objects' edges, resizing by a handle, a band's height, a data column dropped on a band,
// aligning and distributing, creating with the toolbar, cutting, copying and pasting between
// templates, undo and redo; each checked in the saved template and, for the positions, in the
// PDF it prints. Then every shipped template saved unchanged, a template that cannot be read,
// and closing with unsaved changes.
#include "common/rowset.h"
#include "platform/messagebox.h"
#include "platform/report/designer.h"
#include "platform/report/output.h"
#include "platform/report/pagecanvas.h"
#include "testgui.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace rpt;

namespace {

// Bands are named by their kind. An object is addressed as a band plus an index into that band's
// object list, so every index below depends on the order of objects in the shipped receipt
// template.
const BandRef kTitle{BandKind::Title}, kHeader{BandKind::PageHeader}, kData{BandKind::Data},
    kFooter{BandKind::ColumnFooter};
// Objects of the receipt template (pri1.fr3).
const ObjRef kPriceTitle{kHeader, 10}; // "Cena / mj", x 142, w 22, right aligned
const ObjRef kPrice{kData, 4};         // [NC], x 142, w 22, right aligned
const ObjRef kTotal{kData, 5};         // [CENAR], x 164, w 26

// Three lines of a receipt with every column the receipt template prints.
RowSet receiptRows() {
    // A RowSet holds parallel lists, with one entry per column in fields, tables and types, and
    // rows whose values follow that same column order. The loops below keep the lists in step.
    RowSet rs;
    // Each pair is a column name and its QMetaType id, which becomes the column's type. DATUM is
    // the one date column; MNOZ, NC and CENAR are numbers, and the rest are strings.
    const QList<std::pair<const char *, int>> columns{
        {"ICO", QMetaType::QString},        {"NAZEVPODNI", QMetaType::QString}, {"SIDLO", QMetaType::QString},
        {"ULICECISLO", QMetaType::QString}, {"PSC", QMetaType::QString},        {"POSTA", QMetaType::QString},
        {"CISLODOKLA", QMetaType::QString}, {"DATUM", QMetaType::QDate},        {"JKPOV", QMetaType::QString},
        {"NAZEV", QMetaType::QString},      {"MNOZ", QMetaType::Double},        {"MJ", QMetaType::QString},
        {"NC", QMetaType::Double},          {"CENAR", QMetaType::Double}};
    // Every column is given the same table, prijemky. Index i of fields, tables and types
    // therefore describes column i of each row.
    for (const auto &[name, type] : columns) {
        rs.fields << QString::fromLatin1(name);
        rs.tables << QStringLiteral("prijemky");
        rs.types.push_back(type);
    }
    // Per row, NC is prices[i], MNOZ is 10 + i, and CENAR is their product; the second row, for
    // example, gives 67.8 × 11 = 745.8.
    const double prices[] = {123.45, 67.8, 9.1};
    // Three rows, i = 0 to 2, differ only in the item code and name suffix, the quantity and the
    // two prices. The supplier fields are identical in all of them.
    for (int i = 0; i < 3; ++i)
        rs.rows.push_back({QStringLiteral("12345678"), QStringLiteral("Pekárna Vlk s.r.o."),
                           QStringLiteral("Brno"), QStringLiteral("Dlouhá 5"), QStringLiteral("60200"),
                           QStringLiteral("Brno 2"), QStringLiteral("2267770001"), QDate(2026, 3, 5),
                           QStringLiteral("A%1").arg(i), QStringLiteral("Rohlík %1").arg(i), 10.0 + i,
                           QStringLiteral("ks"), prices[i], prices[i] * (10 + i)});
    return rs;
}

// This returns an empty QByteArray when the file cannot be opened, so a comparison against
// expected content fails instead of reading garbage.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Converts millimetres to PDF points at 72 points per inch and 25.4 mm per inch. For example, 5 mm
// is about 14.17 pt and the 0.1 mm tolerance used below is about 0.28 pt.
double pt(double mm) {
    return mm * 72 / 25.4;
}

// The right edge (points) of every word of the first page of a PDF, by its text.
QMultiMap<QString, double> wordRightEdges(const QString &pdf) {
    // Runs pdftotext with -bbox on page 1 only, writing to stdout. The output lists each word in a
    // word element carrying its bounding box.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // Waits at most 30 s. If the tool is missing or fails, stdout is empty and the returned map is
    // empty, so the callers' contains() checks fail.
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Group 1 captures xMax, the word's right edge, and group 2 captures the word's text. The
    // pattern is static so it is compiled once for all calls.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QMultiMap<QString, double> out;
    // A multi-map is used because the same word can occur more than once on a page; every
    // occurrence is kept under its text.
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        out.insert(w.captured(2), w.captured(1).toDouble());
    }
    return out;
}

// Press, a move to the midpoint, a move to the target, then release, all with the same modifiers.
// The canvas thus sees motion between press and release rather than one jump.
void drag(QWidget *w, const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(w, Qt::LeftButton, mods, from);
    QTest::mouseMove(w, from + (to - from) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, mods, to);
}

// A drag from elsewhere arriving at `at` and dropped there; true when the drop was taken.
bool dropOn(QWidget *w, const QPoint &at, const QMimeData *mime) {
    // The three drag-and-drop events are sent straight to the widget in the order a real drag
    // would deliver them, all carrying the same mime data and a copy action.
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(w, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(w, &drop);
    // The result is true only when the widget accepted the enter, the move and the drop events.
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

} // namespace

// The fixture shares a temporary directory for template copies, one receipt data set and a message
// responder across all tests. init() and cleanup() make each test start with no recorded boxes and
// end with no unanswered ones.
class TestDesigner : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Each Report receives a pointer to this RowSet. Keeping it as a member lets it outlive every
    // Report and designer a test creates.
    RowSet rows = receiptRows();
    // Every message the code under test raised during the current test, in the order raised. It is
    // cleared in init().
    QList<MessageRequest> boxes;
    // the answer to an expected box; without one, a box fails the test
    std::function<int(const MessageRequest &)> answer;
    // Counts messages raised while answer was empty; cleanup() requires this to be zero.
    int unexpected = 0;

    // Copies a shipped template from the source tree's fr3 folder into the temporary directory,
    // under its own name or under `as`. An earlier copy is removed first because QFile::copy does
    // not overwrite. The copy is made owner-writable so that saving can write it, and an empty
    // path is returned when copying fails.
    QString copy(const QString &name, const QString &as = {}) {
        const QString to = dir.filePath(as.isEmpty() ? name : as);
        QFile::remove(to);
        if (!QFile::copy(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/") + name, to)) return {};
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return to;
    }

    // The designer on a template, shown, at 100 % with the 2.5 mm grid.
    std::unique_ptr<ReportDesigner> open(Report &report, const QString &path) {
        // The report is loaded and given the receipt rows before the designer is built over it.
        report.loadFromFile(path);
        report.setData(&rows);
        auto d = std::make_unique<ReportDesigner>(report, path);
        d->show();
        // A fixed zoom and a 2.5 mm grid make the pixel offsets from mm() and the snapped results
        // in the tests predictable.
        d->setZoom(100);
        d->setGrid(2.5);
        d->activateWindow();
        // Key tests need an active window, but a window that does not become active only produces
        // a warning here, not a failure.
        if (!QTest::qWaitForWindowActive(d.get())) qWarning("the designer did not become active");
        return d;
    }

    // The template as it prints: the right edges of its words on page 1.
    QMultiMap<QString, double> printed(const QString &templatePath) {
        // A separate Report is read from the file on disk, so the printed positions reflect what
        // was saved, not the designer's memory. Each call overwrites the same tisk.pdf.
        Report report;
        report.loadFromFile(templatePath);
        report.setData(&rows);
        const QString pdf = dir.filePath(QStringLiteral("tisk.pdf"));
        exportPdf(report.prepare(), pdf);
        return wordRightEdges(pdf);
    }

    // Turns a displacement in millimetres into pixels using the canvas scale, which is pixels per
    // millimetre, rounded to whole pixels. At a scale of 4, for example, 5 mm becomes 20 px.
    static QPoint mm(PageCanvas *c, double dx, double dy) {
        return QPoint(qRound(dx * c->scale()), qRound(dy * c->scale()));
    }

    // A point of the design page, in millimetres from a band's corner.
    static QPoint inBand(ReportDesigner &d, const BandRef &band, double x, double y) {
        // The band's top comes from the editor's layout and x is shifted by the template's left
        // margin, both in page millimetres. The optional is dereferenced unchecked, so the band
        // must exist in the template.
        const std::optional<BandBox> b = d.editor()->bandBox(band);
        return d.canvas()->toPx(QPointF(d.templ().marginLeft + x, b->top + y)).toPoint();
    }

    // Keys go to the canvas widget, so every shortcut a test uses must be reachable from the
    // canvas.
    static void key(ReportDesigner &d, int k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(d.canvas(), Qt::Key(k), mods);
    }

    // Looks up an action by object name; the result is null when none has that name.
    static QAction *action(ReportDesigner &d, const QString &name) { return d.findChild<QAction *>(name); }

private slots:
    // One responder serves the whole run. It records each box; when a test has set answer, that
    // function gives the button number. Otherwise the box is counted as unexpected and button 0 is
    // returned.
    void initTestCase() {
        QVERIFY(dir.isValid());
        Messages::setResponder([this](const MessageRequest &r) {
            boxes << r;
            if (answer) return answer(r);
            ++unexpected;
            qWarning("unexpected message: %s", qPrintable(r.text));
            return 0;
        });
    }

    // Resets the recorded boxes, the answer and the count, so each test judges only its own
    // messages.
    void init() {
        boxes.clear();
        answer = nullptr;
        unexpected = 0;
    }

    // Any box raised without an answer fails the test that raised it.
    void cleanup() { QCOMPARE(unexpected, 0); }

    // The administrator's errand: the receipt's price column 5 mm to the right by dragging, undone,
    // done again and saved; no number typed.
    void priceColumnDraggedUndoneAndSaved() {
        // The original bytes and the printed word positions are taken before any edit, so they can
        // serve as baselines for the byte and position checks below.
        const QString path = copy(QStringLiteral("pri1.fr3"));
        const QByteArray original = readAll(path);
        const QMultiMap<QString, double> before = printed(path);
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        // A click then a Ctrl+click selects both objects; the selection lists them in the order
        // they were clicked.
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(kPrice));
        QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, c->objectCentre(kPriceTitle));
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{kPrice, kPriceTitle}));
        const QPoint from = c->objectCentre(kPrice);
        // Dragging one selected object moves both. The 5 mm drag is exactly two steps of the 2.5
        // mm grid, so x goes from 142 to 147 and nothing else changes.
        drag(c, from, from + mm(c, 5, 0));
        QCOMPARE(d->templ().data->objects[4].rect, QRectF(147, 0, 22, 5.5));
        QCOMPARE(d->templ().pageHeader->objects[10].rect, QRectF(147, 11, 22, 6));
        QVERIFY(d->isModified());

        // One undo reverts the whole drag for both objects. Returning to the saved state clears
        // the modified flag, and redo restores both the move and the selection.
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d->templ().data->objects[4].rect.x(), 142.0);
        QCOMPARE(d->templ().pageHeader->objects[10].rect.x(), 142.0);
        QVERIFY(!d->isModified());
        key(*d, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(d->templ().data->objects[4].rect.x(), 147.0);
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{kPrice, kPriceTitle}));
        // Ctrl+S is sent to the designer window itself, not to the canvas.
        QTest::keyClick(d.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!d->isModified());

        // The saved XML must hold both elements with x 147 and otherwise unchanged attributes.
        const QByteArray saved = readAll(path);
        QVERIFY(saved.contains(
            R"(<text x="147" y="11" w="22" h="6" font="Tahoma" size="10" align="right">Cena / mj)"));
        QVERIFY(saved.contains(R"(<text x="147" y="0" w="22" h="5.5" font="Tahoma" size="10" align="right" )"
                               R"(format="### ###.00">[frxDBDataset1."NC"])"));
        // nothing else of the file changed
        QCOMPARE(QString::fromUtf8(saved).replace(QStringLiteral("x=\"147\""), QStringLiteral("x=\"142\"")),
                 QString::fromUtf8(original));

        // printed: the title and the prices 5 mm further right, the totals where they were
        const QMultiMap<QString, double> after = printed(path);
        // Three words are checked: mj, the end of the column title, and the first two rows' prices
        // as printed with a decimal comma. Each right edge must move by 5 mm in points, within 0.1
        // mm.
        for (const QString &word :
             {QStringLiteral("mj"), QStringLiteral("123,45"), QStringLiteral("67,80")}) {
            QVERIFY2(before.contains(word) && after.contains(word), qPrintable(word));
            QVERIFY2(std::abs(after.value(word) - before.value(word) - pt(5)) <= pt(0.1), qPrintable(word));
        }
        // Celkem, which was not moved, must keep its right edge within 0.1 mm.
        QVERIFY(std::abs(after.value(QStringLiteral("Celkem")) - before.value(QStringLiteral("Celkem"))) <=
                pt(0.1));
    }

    // Checks that the tree and the property panel follow the page selection, and that the page
    // follows the tree.
    void selectByClickTreeRubberBandAndCaption() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        // a click: the tree and the properties follow
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(kTotal));
        QCOMPARE(d->editor()->selection(), QList<ObjRef>{kTotal});
        QVERIFY(d->tree()->currentItem()->text(0).contains(QStringLiteral("CENAR")));
        // The X spin box in the properties shows the selected total's x, 164 mm.
        QCOMPARE(d->properties()->findChild<QDoubleSpinBox *>(QStringLiteral("PropX"))->value(), 164.0);
        // Ctrl+click adds and takes away
        QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, c->objectCentre(kPrice));
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{kTotal, kPrice}));
        QCOMPARE(d->tree()->selectedItems().size(), 2);
        // A Shift+click on an already selected object removes it from the selection, leaving only
        // the price.
        QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, c->objectCentre(kTotal));
        QCOMPARE(d->editor()->selection(), QList<ObjRef>{kPrice});
        // the tree selects on the page
        QTreeWidgetItem *dataItem = nullptr;
        // Finds the data band's top-level tree item by its text. Its first child is the band's
        // object 0, [JKPOV].
        for (int i = 0; i < d->tree()->topLevelItemCount(); ++i)
            if (d->tree()->topLevelItem(i)->text(0) == QStringLiteral("Data"))
                dataItem = d->tree()->topLevelItem(i);
        QVERIFY(dataItem);
        QTreeWidgetItem *jkp = dataItem->child(0);
        // The click goes to the tree's viewport at the centre of the item's rectangle, which is in
        // viewport coordinates.
        const QRect itemRect = d->tree()->visualItemRect(jkp);
        QTest::mouseClick(d->tree()->viewport(), Qt::LeftButton, {}, itemRect.center());
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{ObjRef{kData, 0}}));
        // a rubber band over the column titles (page header, 11 to 17 mm) from the left margin
        drag(c, inBand(*d, kHeader, -5, 9), inBand(*d, kHeader, 195, 17.5));
        QList<ObjRef> titles;
        for (int i = 6; i <= 11; ++i)
            titles << ObjRef{kHeader, i};
        QCOMPARE(d->editor()->selection(), titles);
        // a band's caption selects the band, its properties show
        const std::optional<BandBox> footer = d->editor()->bandBox(kFooter);
        // The click lands at x 60 mm, halfway down the footer's caption strip; captionTop is in
        // page millimetres.
        QTest::mouseClick(c, Qt::LeftButton, {},
                          c->toPx(QPointF(60, footer->captionTop + PageEditor::kCaptionMm / 2)).toPoint());
        // Selecting a band leaves the object selection empty. The tree's current item names the
        // band and the height spin box shows its 9 mm.
        QVERIFY(d->editor()->selection().isEmpty());
        QCOMPARE(d->tree()->currentItem()->text(0), QStringLiteral("Zápatí sloupců"));
        QCOMPARE(d->properties()->findChild<QDoubleSpinBox *>(QStringLiteral("PropBandHeight"))->value(),
                 9.0);
        // Clicking, selecting and rubber-banding never mark the template modified.
        QVERIFY(!d->isModified());
    }

    // An arrow moves by one grid step, and Shift+arrow by 0.1 mm (144.5 to 144.6). After the grid
    // becomes 5 mm, Left moves by a full 5 mm to 139.6, not to a grid line. Down and Up change y
    // by 5.
    void moveByArrowsAndSnapping() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(kPrice));
        // Re-reads the object on every call rather than keeping a reference into the vector.
        auto x = [&] { return d->templ().data->objects[4].rect.x(); };
        key(*d, Qt::Key_Right);
        QCOMPARE(x(), 144.5); // one step of the 2.5 mm grid
        key(*d, Qt::Key_Right, Qt::ShiftModifier);
        // 144.5 + 0.1 is not exact in floating point, so a tolerance is used instead of QCOMPARE.
        QVERIFY(std::abs(x() - 144.6) < 1e-9);
        d->setGrid(5);
        key(*d, Qt::Key_Left);
        QVERIFY(std::abs(x() - 139.6) < 1e-9);
        key(*d, Qt::Key_Down);
        QCOMPARE(d->templ().data->objects[4].rect.y(), 5.0);
        key(*d, Qt::Key_Up);
        QCOMPARE(d->templ().data->objects[4].rect.y(), 0.0);
        // each step is undone by itself
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(std::abs(x() - 144.6) < 1e-9);
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(x(), 142.0);
        QVERIFY(!d->isModified());

        // a drag goes by whole grid steps: 3.6 mm on the 2.5 mm grid is 2.5 mm
        d->setGrid(2.5);
        QPoint from = c->objectCentre(kPrice);
        drag(c, from, from + mm(c, 3.6, 0));
        QCOMPARE(x(), 144.5);
        // The drag is undone so the next drag starts from 142 again.
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        // without the grid, near another object's edge it meets the edge: the left edge of MJ at 130
        d->setGrid(0);
        from = c->objectCentre(kPrice);
        // 142 − 11.6 = 130.4, which is close to the left edge of [MJ] at 130, so the object snaps
        // onto that edge.
        drag(c, from, from + mm(c, -11.6, 0));
        QCOMPARE(x(), 130.0);
        // save() is called without a check here; the file is checked directly instead.
        d->save();
        QVERIFY(readAll(path).contains(R"(<text x="130" y="0" w="22" h="5.5")"));
        // and without the grid and away from any edge it goes where it is dropped, to 0.1 mm
        from = c->objectCentre(kPrice);
        // −12.3 mm is rounded to whole pixels, so the real distance is left / scale, and the
        // expectation rounds that to 0.1 mm. At a scale of 4, for example, −49.2 px rounds to −49,
        // which is −12.25 mm; std::round(−122.5) is −123, giving −12.3 and x = 117.7.
        const int left = qRound(-12.3 * c->scale());
        drag(c, from, from + QPoint(left, 0));
        QCOMPARE(x(), 130 + std::round(left / c->scale() * 10) / 10);
    }

    void resizeByHandleAndBandHeight() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        const QMultiMap<QString, double> before = printed(path);
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        // A 1 mm grid lets the 8 mm and 2 mm handle drags land exactly.
        d->setGrid(1);
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(kPrice));
        // the right middle handle, 8 mm further
        const QPoint handle = inBand(*d, kData, 164, 2.75);
        drag(c, handle, handle + mm(c, 8, 0));
        QCOMPARE(d->templ().data->objects[4].rect, QRectF(142, 0, 30, 5.5));
        // the lower left handle: left edge 2 mm to the left
        const QPoint corner = inBand(*d, kData, 142, 5.5);
        drag(c, corner, corner + mm(c, -2, 0));
        QCOMPARE(d->templ().data->objects[4].rect, QRectF(140, 0, 32, 5.5));
        // the data band 2.5 mm higher by its lower edge
        const QPoint edge = c->bandEdge(kData, 60);
        drag(c, edge, edge + mm(c, 0, 2.5));
        QCOMPARE(d->templ().data->height, 8.0);
        QVERIFY(d->save());
        // loadTemplate reads the file on its own, which confirms what was written rather than what
        // the designer holds.
        const Template saved = loadTemplate(path);
        QCOMPARE(saved.data->height, 8.0);
        QCOMPARE(saved.data->objects[4].rect, QRectF(140, 0, 32, 5.5));
        QVERIFY(readAll(path).contains(R"(<data height="8">)"));
        // printed: the right aligned prices end 8 mm further right
        const QMultiMap<QString, double> after = printed(path);
        // The right-aligned price ends at the object's right edge, which moved from 164 to 140 +
        // 32 = 172, that is 8 mm further right.
        QVERIFY(std::abs(after.value(QStringLiteral("123,45")) - before.value(QStringLiteral("123,45")) -
                         pt(8)) <= pt(0.1));
        // the three changes undone one by one
        for (int i = 0; i < 3; ++i)
            key(*d, Qt::Key_Z, Qt::ControlModifier);
        // The three undos revert the band height, then the left-edge resize, then the right-handle
        // resize.
        QCOMPARE(d->templ().data->height, 5.5);
        QCOMPARE(d->templ().data->objects[4].rect, QRectF(142, 0, 22, 5.5));
    }

    // An object dragged across a band boundary leaves its band and is appended to the band it is
    // dropped in, keeping the same offset from the grabbed point.
    void objectDraggedIntoAnotherBand() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        const size_t footerObjects = d->templ().columnFooter->objects.size();
        const QPoint from = c->objectCentre(kTotal);
        // down from the data band into the column footer, 5 mm below its top
        const QPoint to = inBand(*d, kFooter, 164 + 13, 5 + 2.75);
        drag(c, from, to);
        // The data band had six objects, indices 0 to 5, and now has five.
        QCOMPARE(d->templ().data->objects.size(), size_t(5));
        QCOMPARE(d->templ().columnFooter->objects.size(), footerObjects + 1);
        const Obj &moved = d->templ().columnFooter->objects.back();
        QCOMPARE(moved.text, QStringLiteral("[frxDBDataset1.\"CENAR\"]"));
        QCOMPARE(moved.rect, QRectF(164, 5, 26, 5.5));
        // The moved object stays selected under its new reference: the footer band and its new
        // last index.
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{ObjRef{kFooter, int(footerObjects)}}));
        // One undo puts the object back at its old index 5 in the data band and removes it from
        // the footer.
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d->templ().data->objects.size(), size_t(6));
        QCOMPARE(d->templ().data->objects[5].text, QStringLiteral("[frxDBDataset1.\"CENAR\"]"));
        QCOMPARE(d->templ().columnFooter->objects.size(), footerObjects);
    }

    void columnDroppedOnTheDataBand() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        // The field list shows each column as the expression a text object prints, such as
        // [frxDBDataset1."MNOZ"].
        QListWidget *fields = d->fields();
        QList<QListWidgetItem *> found =
            fields->findItems(QStringLiteral("[frxDBDataset1.\"MNOZ\"]"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // what the list hands to a drag
        QMimeData *mime = fields->model()->mimeData({fields->indexFromItem(found.front())});
        QVERIFY(mime);
        QCOMPARE(mime->text(), QStringLiteral("[frxDBDataset1.\"MNOZ\"]"));
        // Dropped at 60.4 mm by 1 mm in the data band, the value snaps to the 2.5 mm grid at x 60,
        // y 0 and gets a 30 × 5 mm size. A bold title with the bare column name is added to the
        // page header at the same x.
        QVERIFY(dropOn(c, inBand(*d, kData, 60.4, 1), mime));
        delete mime;
        const Obj &value = d->templ().data->objects.back();
        QCOMPARE(value.text, QStringLiteral("[frxDBDataset1.\"MNOZ\"]"));
        QCOMPARE(value.rect, QRectF(60, 0, 30, 5));
        const Obj &title = d->templ().pageHeader->objects.back();
        QCOMPARE(title.text, QStringLiteral("MNOZ"));
        QVERIFY(title.bold);
        QCOMPARE(title.rect, QRectF(60, 14, 30, 5));
        // The new value is selected; the data band held objects 0 to 5, so it is number 6.
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{ObjRef{kData, 6}}));
        QVERIFY(d->save());
        const Template saved = loadTemplate(path);
        QCOMPARE(saved.data->objects.size(), size_t(7));
        QCOMPARE(saved.pageHeader->objects.back().text, QStringLiteral("MNOZ"));
        // one step: the value and its title go back together
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d->templ().data->objects.size(), size_t(6));
        QCOMPARE(d->templ().pageHeader->objects.size(), size_t(13));
        // a column dropped on another band: no title
        const QPoint inTitle = inBand(*d, kTitle, 50, 20);
        // The second mime object is held in a unique_ptr so it is deleted without an explicit
        // delete.
        const std::unique_ptr<QMimeData> again(
            fields->model()->mimeData({fields->indexFromItem(found.front())}));
        QVERIFY(dropOn(c, inTitle, again.get()));
        QCOMPARE(d->templ().title->objects.back().text, QStringLiteral("[frxDBDataset1.\"MNOZ\"]"));
        QCOMPARE(d->templ().pageHeader->objects.size(), size_t(13));
    }

    // The rows show that the reference is the first selected object, a. Align right moves b and c
    // so their right edges meet a's at 90; align bottom moves them so their bottoms meet a's at 6;
    // same width and same height copy a's 90 and 6.
    void arrange_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<QRectF>>("expected"); // PRODEJNA, Dodavatel, IČO
        const QRectF a(0, 0, 90, 6), b(0, 12, 40, 5), c(110, 6, 80, 5);
        QTest::newRow("left") << "Zarovnat vlevo" << QList<QRectF>{a, b, c.translated(-110, 0)};
        QTest::newRow("right") << "Zarovnat vpravo"
                               << QList<QRectF>{a, b.translated(50, 0), c.translated(-100, 0)};
        QTest::newRow("top") << "Zarovnat nahoru"
                             << QList<QRectF>{a, b.translated(0, -12), c.translated(0, -6)};
        QTest::newRow("bottom") << "Zarovnat dolů"
                                << QList<QRectF>{a, b.translated(0, -11), c.translated(0, -5)};
        QTest::newRow("same width") << "Stejná šířka"
                                    << QList<QRectF>{a, QRectF(0, 12, 90, 5), QRectF(110, 6, 90, 5)};
        QTest::newRow("same height") << "Stejná výška"
                                     << QList<QRectF>{a, QRectF(0, 12, 40, 6), QRectF(110, 6, 80, 6)};
        // by height: 0-6, 6-11, 12-17; the middle one so that the gaps are equal (0.5 mm)
        QTest::newRow("distribute vertically")
            << "Rozmístit svisle" << QList<QRectF>{a, b, c.translated(0, 0.5)};
    }
    // The three title objects are selected in index order, so object 0 is the reference. The
    // command is found by its visible text in the ButtonArrange menu, and the result is checked in
    // memory and in the saved file.
    void arrange() {
        QFETCH(QString, command);
        QFETCH(QList<QRectF>, expected);
        const QString path = copy(QStringLiteral("pri1.fr3"));
        const QByteArray original = readAll(path);
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        const QList<ObjRef> three{{kTitle, 0}, {kTitle, 1}, {kTitle, 2}};
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(three[0]));
        QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, c->objectCentre(three[1]));
        QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, c->objectCentre(three[2]));
        QCOMPARE(d->editor()->selection(), three);
        auto *button = d->findChild<QToolButton *>(QStringLiteral("ButtonArrange"));
        QAction *act = nullptr;
        for (QAction *a : button->menu()->actions())
            if (a->text() == command) act = a;
        QVERIFY(act);
        act->trigger();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(d->templ().title->objects[size_t(i)].rect, expected[i]);
        QVERIFY(d->save());
        const Template saved = loadTemplate(path);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(saved.title->objects[size_t(i)].rect, expected[i]);
        // One undo reverts the whole command, and saving again must reproduce the original bytes
        // exactly.
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(d->save());
        QCOMPARE(readAll(path), original);
    }

    // Distributing keeps the leftmost and rightmost objects where they are and moves the middle
    // one. Object 2 goes from 105 to 25 + 40 = 65.
    void distributeHorizontally() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        // [JKPOV] 0-25, [MNOZ] 105-130, [MJ] 130-142: 80 mm of gaps shared out, 40 mm each
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre({kData, 3}));
        QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, c->objectCentre({kData, 0}));
        QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, c->objectCentre({kData, 2}));
        d->editor()->arrange(Arrange::DistributeH);
        QCOMPARE(d->templ().data->objects[0].rect.x(), 0.0);
        QCOMPARE(d->templ().data->objects[2].rect.x(), 65.0);
        QCOMPARE(d->templ().data->objects[3].rect.x(), 130.0);
        QVERIFY(d->save());
        QVERIFY(readAll(path).contains(R"(<text x="65" y="0" w="25" h="5.5")"));
    }

    // Each row names a toolbar action, the object kind it creates, whether it is drawn by a drag
    // or placed by a click, and the rectangle the new object ends up with.
    void createWithTheToolbar_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<QRectF>("expected"); // in the column footer
        QTest::newRow("text by a click")
            << "ButtonAddText" << int(ObjKind::Text) << false << QRectF(20, 2.5, 30, 5);
        QTest::newRow("rectangle by a drag")
            << "ButtonAddRect" << int(ObjKind::Rect) << true << QRectF(20, 2.5, 40, 5);
        QTest::newRow("line by a drag")
            << "ButtonAddLine" << int(ObjKind::Line) << true << QRectF(20, 2.5, 40, 5);
        QTest::newRow("barcode by a click")
            << "ButtonAddBarcode" << int(ObjKind::Barcode) << false << QRectF(20, 2.5, 40, 15);
        QTest::newRow("picture by a click")
            << "ButtonAddImage" << int(ObjKind::Image) << false << QRectF(20, 2.5, 30, 20);
    }
    void createWithTheToolbar() {
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(bool, dragged);
        QFETCH(QRectF, expected);
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        const size_t count = d->templ().columnFooter->objects.size();
        // Triggering the tool action sets the canvas tool to that kind. After one placement the
        // tool is cleared and the action is unchecked again.
        action(*d, button)->trigger();
        QVERIFY(c->tool() == ObjKind(kind));
        const QPoint at = inBand(*d, kFooter, 20.4, 2.3);
        if (dragged)
            drag(c, at, inBand(*d, kFooter, 60.3, 7.6));
        else
            QTest::mouseClick(c, Qt::LeftButton, {}, at);
        QVERIFY(!c->tool());
        QVERIFY(!action(*d, button)->isChecked());
        QCOMPARE(d->templ().columnFooter->objects.size(), count + 1);
        const Obj &o = d->templ().columnFooter->objects.back();
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(o.rect, expected);
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{ObjRef{kFooter, int(count)}}));
        // Creating an object is one undo step, and redo brings it back.
        key(*d, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d->templ().columnFooter->objects.size(), count);
        key(*d, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(d->templ().columnFooter->objects.size(), count + 1);
    }

    void cutCopyPasteDeleteBetweenTemplates() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        const QString other = copy(QStringLiteral("zka1.fr3"));
        const QByteArray original = readAll(path);
        Report report, otherReport;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(kPrice));
        QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, c->objectCentre(kTotal));
        // The copy takes both selected objects.
        key(*d, Qt::Key_C, Qt::ControlModifier);
        // pasted into the same band: one grid step aside, so both are seen
        key(*d, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d->templ().data->objects.size(), size_t(8));
        QCOMPARE(d->templ().data->objects[6].rect, QRectF(144.5, 2.5, 22, 5.5));
        QCOMPARE(d->templ().data->objects[7].text, QStringLiteral("[frxDBDataset1.\"CENAR\"]"));
        QCOMPARE(d->editor()->selection(), (QList<ObjRef>{{kData, 6}, {kData, 7}}));
        // Delete takes the pasted ones away again
        key(*d, Qt::Key_Delete);
        QCOMPARE(d->templ().data->objects.size(), size_t(6));
        // cut: gone here ...
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(kTotal));
        key(*d, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(d->templ().data->objects.size(), size_t(5));
        // ... and into another template's band picked by its caption
        auto o = open(otherReport, other);
        const std::vector<BandBox> bands = o->editor()->bands();
        QVERIFY(!bands.empty());
        const BandBox target = bands.back();
        // resolve() gives the band's object list; its size before pasting is the baseline.
        const size_t count = resolve(o->templ(), target.ref)->objects.size();
        QTest::mouseClick(o->canvas(), Qt::LeftButton, {},
                          o->canvas()->toPx(QPointF(50, target.captionTop + 1)).toPoint());
        QTest::keyClick(o->canvas(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(resolve(o->templ(), target.ref)->objects.size(), count + 1);
        QCOMPARE(resolve(o->templ(), target.ref)->objects.back().text,
                 QStringLiteral("[frxDBDataset1.\"CENAR\"]"));
        QVERIFY(o->save());
        // The pasted object keeps its x 164, y 0 and its size and attributes in the other
        // template.
        QVERIFY(readAll(other).contains(
            R"(<text x="164" y="0" w="26" h="5.5" font="Tahoma" size="10" align="right")"));
        // every step of the receipt undone: the file as it was
        QCOMPARE(d->editor()->undoStack()->count(), 3);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        for (int i = 0; i < 3; ++i)
            key(*d, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!d->isModified());
        QVERIFY(d->save());
        // After undoing all three steps, saving must reproduce the original bytes.
        QCOMPARE(readAll(path), original);
    }

    void propertyEditsAreUndoneToo() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        // The price is selected so that the property panel edits its rectangle.
        QTest::mouseClick(c, Qt::LeftButton, {}, c->objectCentre(kPrice));
        auto *width = d->properties()->findChild<QDoubleSpinBox *>(QStringLiteral("PropW"));
        QVERIFY(width);
        // The spin box's text is replaced by typing "30", and the width changes while the user
        // types.
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("30"));
        QCOMPARE(d->templ().data->objects[4].rect.width(), 30.0);
        // typing into one field is one step
        d->undo();
        QCOMPARE(d->templ().data->objects[4].rect.width(), 22.0);
        QVERIFY(!d->isModified());
        // the panel shows the state undone to
        width = d->properties()->findChild<QDoubleSpinBox *>(QStringLiteral("PropW"));
        QVERIFY(width);
        QCOMPARE(width->value(), 22.0);
        d->redo();
        QCOMPARE(d->templ().data->objects[4].rect.width(), 30.0);
    }

    // Each shipped template is opened, must not count as modified, and is saved. The saved bytes
    // must equal the shipped file, so load and save reproduce every template exactly.
    void everyShippedTemplateSavedUnchanged() {
        const QStringList names =
            QDir(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3")).entryList({QStringLiteral("*.fr3")});
        // At least 18 templates must be found, so a wrong source folder cannot pass with an empty
        // loop.
        QVERIFY(names.size() >= 18);
        for (const QString &name : names) {
            const QString path = copy(name);
            const QByteArray original = readAll(path);
            Report report;
            auto d = open(report, path);
            QVERIFY2(!d->isModified(), qPrintable(name));
            QVERIFY2(d->save(), qPrintable(name));
            QVERIFY2(readAll(path) == original, qPrintable(name));
        }
    }

    // The template is unreadable because x="a" is not a number. The test checks that the file
    // stays unchanged on disk even after it is mended in the designer and closed unsaved.
    void unreadableTemplateIsNotOverwritten() {
        const QString path = dir.filePath(QStringLiteral("vadna.fr3"));
        const QByteArray broken("<report><data height=\"5\"><text x=\"a\">[JKPOV]</text></data></report>");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(broken);
        }
        // the messages are confirmed; closing the mended template without saving: "Neukládat"
        answer = [](const MessageRequest &r) {
            // The save-changes question is answered with button 2, the second button, which the
            // closing test's list shows as Neukládat. Every other box gets button 1.
            return r.text == QStringLiteral("Šablona byla změněna. Uložit změny?") ? 2 : 1;
        };
        // overrideDesignerSwitch is set to true for this test. The scope guard resets it to
        // nullopt however the test ends, so other tests see the default again.
        overrideDesignerSwitch(true);
        const auto reset = qScopeGuard([] { overrideDesignerSwitch(std::nullopt); });
        bool ran = false;
        {
            // whenDialog runs the callback when a dialog named frxDesigner appears. A failing
            // check inside the lambda only returns from the lambda, so ran confirms that the
            // callback ran to the point of setting it.
            const auto designer = testgui::whenDialog(QStringLiteral("frxDesigner"), [&](QDialog *dlg) {
                auto *d = qobject_cast<ReportDesigner *>(dlg);
                QVERIFY(d);
                ran = true;
                // The designer opens on tab 2, the XML view, showing the file's raw text, and
                // refuses to save.
                QCOMPARE(d->tabs()->currentIndex(), 2);
                auto *xml = d->findChild<QPlainTextEdit *>(QStringLiteral("EditXml"));
                QCOMPARE(xml->toPlainText(), QString::fromUtf8(broken));
                QVERIFY(!d->save());
                // mended in the XML view and applied: now it may be saved
                xml->setPlainText(
                    QString::fromUtf8(broken).replace(QStringLiteral("x=\"a\""), QStringLiteral("x=\"2\"")));
                // Applying the edited text reparses it into the template: the first data object's
                // x becomes 2.
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("ButtonApplyXml")),
                                  Qt::LeftButton);
                QCOMPARE(d->templ().data->objects.front().rect.x(), 2.0);
            });
            Report report;
            // The output is run on the broken file with the receipt rows. The dialog handler lives
            // only within this block.
            runReportOutput(nullptr, report, OutputRequest{path, &rows, {}, {}});
        }
        QVERIFY(ran);
        // the opening message names the fault and says the file stays
        QVERIFY(boxes.size() >= 2);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("Chyba v šabloně")) &&
                     boxes[0].text.contains(QStringLiteral("atribut x=\"a\" není číslo")) &&
                     boxes[0].text.contains(QStringLiteral("nepřepíše")),
                 qPrintable(boxes[0].text));
        QVERIFY2(boxes[1].text.contains(QStringLiteral("nepřepíše")), qPrintable(boxes[1].text));
        // closing the mended, unsaved template asked; "Neukládat": the file is as it was
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[2].text, QStringLiteral("Šablona byla změněna. Uložit změny?"));
        QCOMPARE(readAll(path), broken);
    }

    void closingWithUnsavedChangesAsks() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        const QByteArray original = readAll(path);
        Report report;
        auto d = open(report, path);
        QTest::mouseClick(d->canvas(), Qt::LeftButton, {}, d->canvas()->objectCentre(kPrice));
        // Right moves the price one 2.5 mm grid step, from 142 to 144.5, which is an unsaved
        // change.
        key(*d, Qt::Key_Right);
        // Esc: asked; "Zpět" keeps the designer open with the change
        answer = [](const MessageRequest &) { return 3; };
        QTest::keyClick(d->canvas(), Qt::Key_Escape);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].buttons, (QStringList{QStringLiteral("Uložit"), QStringLiteral("Neukládat"),
                                                QStringLiteral("Zpět")}));
        QVERIFY(d->isVisible());
        QCOMPARE(d->templ().data->objects[4].rect.x(), 144.5);
        // "Uložit": saved and closed
        answer = [](const MessageRequest &) { return 1; };
        // reject() asks the same question. Answer 1, Uložit, saves the file before the designer
        // closes, and the file then differs from the original.
        d->reject();
        QVERIFY(!d->isVisible());
        QCOMPARE(loadTemplate(path).data->objects[4].rect.x(), 144.5);
        QVERIFY(readAll(path) != original);
    }

    // Each row gives the button answered when leaving the edited XML view, the tab the designer
    // shows afterwards and the resulting data band height.
    void switchingFromEditedXmlAsks_data() {
        QTest::addColumn<int>("button"); // Použít, Zahodit, Zpět
        QTest::addColumn<int>("tab");    // where the designer is afterwards
        QTest::addColumn<double>("height");
        QTest::newRow("apply") << 1 << 0 << 7.5;
        QTest::newRow("throw away") << 2 << 0 << 5.5;
        QTest::newRow("stay") << 3 << 2 << 5.5;
    }
    void switchingFromEditedXmlAsks() {
        QFETCH(int, button);
        QFETCH(int, tab);
        QFETCH(double, height);
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        // Tab 2 is the XML view.
        d->tabs()->setCurrentIndex(2);
        auto *xml = d->findChild<QPlainTextEdit *>(QStringLiteral("EditXml"));
        // find() returns a cursor selecting the match, so insertText replaces it and changes the
        // data band's height from 5.5 to 7.5 in the text only.
        QTextCursor cursor = xml->document()->find(QStringLiteral("<data height=\"5.5\">"));
        QVERIFY(!cursor.isNull());
        cursor.insertText(QStringLiteral("<data height=\"7.5\">"));
        answer = [button](const MessageRequest &) { return button; };
        // Leaving tab 2 with changed text asks once. Answer 1 applies the text, making the
        // template modified with height 7.5. Answer 2 discards it and switches. Answer 3 stays on
        // tab 2, leaving the template at 5.5.
        d->tabs()->setCurrentIndex(0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Text XML byl změněn. Použít jej?"));
        QCOMPARE(d->tabs()->currentIndex(), tab);
        QCOMPARE(d->templ().data->height, height);
        QCOMPARE(d->isModified(), button == 1);
    }

    void escapeGivesUpADrag() {
        const QString path = copy(QStringLiteral("pri1.fr3"));
        Report report;
        auto d = open(report, path);
        PageCanvas *c = d->canvas();
        const QPoint from = c->objectCentre(kPrice);
        // Press and move without releasing; during the drag the object already follows the mouse.
        // On the 2.5 mm grid, 10 mm is four steps, giving 152.
        QTest::mousePress(c, Qt::LeftButton, {}, from);
        QTest::mouseMove(c, from + mm(c, 10, 0));
        QCOMPARE(d->templ().data->objects[4].rect.x(), 152.0);
        // Escape during the drag puts the object back at 142. Because no answer is set, any box
        // here would be unexpected, so the designer must neither ask nor close.
        QTest::keyClick(c, Qt::Key_Escape);
        QCOMPARE(d->templ().data->objects[4].rect.x(), 142.0);
        // The release after Escape applies nothing, so no undo step is added, the template stays
        // unmodified and the designer remains open.
        QTest::mouseRelease(c, Qt::LeftButton, {}, from + mm(c, 10, 0));
        QCOMPARE(d->templ().data->objects[4].rect.x(), 142.0);
        QVERIFY(!d->isModified());
        QVERIFY(d->isVisible());
    }
};

// QTEST_MAIN creates the application and runs every private slot, each between init() and
// cleanup(). The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
