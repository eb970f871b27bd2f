/*
 * Exercises the receipt journal window TForm1 through Qt Test against a seeded test database, a
 * loopback HTTP server and, in one case, the installed program run as a separate process. Each
 * test slot builds a program folder from ini lines, constructs and shows a window on it, then
 * drives widgets found by object name and checks grids, menu actions, the ini files and the
 * fixture's collected `messages`. Dialogs block until answered, so each test registers a callback
 * with onModal or whenDialog before the action that opens the dialog, and keeps the returned
 * object alive until that action has run. init reseeds the same six receipts before every slot, so
 * the receipt numbers in the assertions always refer to that seed.
 */
#include "app/prij0.h"
#include "app/setup.h"
#include "common/inifile.h"
#include "common/vocabulary.h"
#include "masterdata/stredi.h"
#include "testdb.h"
#include "testgui.h"
#include "testhttp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QWindow>
#include <QtTest>

using testdb::Receipt;

namespace {
// Builds a timestamp at 10:00 on the given day. In the seed it is the optional sixth receipt
// field, and the tests treat receipts that carry it as posted. For example, 2147770001 with
// at(2012, 5, 3) is refused for correction as already posted.
QDateTime at(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(10, 0));
}

// Records each call the window makes to the receipt editor, so tests can check the mode and number
// it was opened with. The optional onShow hook can change the database and the number handed back,
// which simulates the user saving a receipt.
class FakeEditor : public ReceiptEditorContract {
public:
    // Counts the edit calls; the tests use it to check that refused or empty-journal corrections
    // never reach the editor.
    int shown = 0;
    EditMode seenMode = EditMode::New;
    qint64 seenNumber = -1;
    // Runs inside edit after the defaults are set, so it can overwrite documentNumber. It is
    // cleared again by assigning an empty function.
    std::function<void(FakeEditor &)> onShow;
    // Starts each call equal to the number passed in. In New mode that number is 0, so without a
    // hook the editor returns 0, which the tests treat as the user leaving with "Zpět".
    qint64 documentNumber = 0; // what the editor gives back
    // documentNumber must be set before onShow runs, so the hook's value wins. For example, New
    // with 0 and a hook setting 2267770001 returns 2267770001.
    qint64 edit(EditMode editMode, qint64 number, const QString &) override {
        ++shown;
        seenMode = editMode;
        seenNumber = number;
        documentNumber = number;
        if (onShow) onShow(*this);
        return documentNumber;
    }
};

// Runs fn on the next modal dialog once it is up; the test fails when none comes.
std::unique_ptr<testgui::ModalExpectation>
onModal(std::function<void(QWidget *)> fn, std::source_location where = std::source_location::current()) {
    // The predicate accepts any QDialog, so whichever modal appears next is handled. The caller's
    // source location is passed on to whenModal, and the callback only gets the dialog as a plain
    // QWidget.
    return testgui::whenModal([](QDialog *) { return true; }, [fn](QDialog *d) { fn(d); }, where);
}

// Returns the document numbers shown in DBGrid1, top to bottom. It reads them from the view's
// model, so the result reflects the current filter, sort and year choice.
QList<qint64> shownNumbers(TForm1 &w) {
    QList<qint64> out;
    auto *m = testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model();
    // The column is looked up through the journal's header set by col::CISLODOKLA rather than
    // fixed, so reordered columns still give the number column.
    const int c = w.journal().headers().columnOf(col::CISLODOKLA);
    // Cell text is converted with toLongLong, so an empty or non-numeric cell would appear as 0.
    // An empty grid yields an empty list, which several tests compare against QList<qint64>{}.
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString().toLongLong();
    return out;
}

// Simulates a user clicking a column title. The click lands in the header's viewport so that the
// window's own header handling (sorting and the search dialog) runs.
void clickTitle(QTableView *grid, int column) {
    QHeaderView *h = grid->horizontalHeader();
    // Aims at the horizontal middle of the section as currently laid out and at half the header
    // height. For example, a section starting at 400 and 180 wide is hit at x = 490.
    const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
}
} // namespace

// Fixture supplies start, db, messages, expectError and allowError. `dir` is one temporary folder
// shared by every slot, so prijem.ini written by one window is read by the next window in the same
// slot.
class TestMainWindow : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;

    // Every window gets the test server's connection lines first, and `extra` after them. The
    // returned path is what TForm1 is constructed with.
    QString folder(const QStringList &extra = {}) {
        return testdb::makeProgramFolder(dir, testdb::serverIni() + extra);
    }

private slots:
    // Runs once before all slots; the database connection in `db` and the message capture come
    // from it.
    void initTestCase() { start(); }

    // Resets everything a slot may have changed. Removing prijem.ini drops the remembered year and
    // the day stamp of the start-up version check, so results do not depend on slot order.
    void init() {
        messages.clear();
        // Only prijem.ini is removed; prodej.ini is rewritten by folder() for each window.
        QFile::remove(dir.filePath(QStringLiteral("prijem.ini")));
        testdb::clean(db);
        // Seed: five receipts of centre 777 and one of centre 100. 2147770001 (posted 2012) and
        // 2147770002 (posted 2005) carry posting times. IČO values are 12345678, 12345678, "123",
        // 87654321, empty and 12345678. The filter tests expect the "Vp" buttons to split 777's
        // receipts by these values, giving {2147770002, 2147770004} against the other three.
        testdb::insertReceipt(db, {2127770001, QStringLiteral("777"), QDate(2012, 2, 1),
                                   QStringLiteral("12345678"), QStringLiteral("Žabka s.r.o.")});
        testdb::insertReceipt(db,
                              {2147770001, QStringLiteral("777"), QDate(2014, 3, 1),
                               QStringLiteral("12345678"), QStringLiteral("Hrách s.r.o."), at(2012, 5, 3)});
        testdb::insertReceipt(db, {2147770002, QStringLiteral("777"), QDate(2014, 6, 1),
                                   QStringLiteral("123"), QStringLiteral("Cibule"), at(2005, 1, 1)});
        testdb::insertReceipt(db, {2147770003, QStringLiteral("777"), QDate(2014, 8, 1),
                                   QStringLiteral("87654321"), QStringLiteral("Čočka a syn")});
        testdb::insertReceipt(
            db, {2147770004, QStringLiteral("777"), QDate(2014, 9, 1), QString(), QStringLiteral("Bez IČO")});
        testdb::insertReceipt(db, {2151000001, QStringLiteral("100"), QDate(2015, 1, 5),
                                   QStringLiteral("12345678"), QStringLiteral("Hlavní")});
        // Only two receipts have lines: 2127770001 has one and 2147770003 has two. Moving the
        // cursor over the unposted list therefore gives line counts 1, 2, 0.
        testdb::insertLine(db, 2127770001, QStringLiteral("A1"), 1234.5, 10);
        testdb::insertLine(db, 2147770003, QStringLiteral("C1"), 2, 3.3);
        testdb::insertLine(db, 2147770003, QStringLiteral("C2"), 1, 1);
        // Three centres for the centre choice. The dialog is expected to list them as "100", "11",
        // "777", which is text order, not numeric order.
        for (const QString &c : {QStringLiteral("777"), QStringLiteral("100"), QStringLiteral("11")})
            testdb::insertCentre(db, c);
    }

    // Checks the window's state right after start-up: title, pane split, focus, context from the
    // ini, filter buttons, year box, journal columns and the lines grid following the cursor.
    void startUpShowsUnpostedReceiptsOfTheCentre() {
        // CisloPC and typprijemky are given as ini lines and must appear unchanged in w.context(),
        // with typprijemky parsed to qint16.
        TForm1 w(folder({QStringLiteral("CisloPC=07"), QStringLiteral("typprijemky=1")}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(messages.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Příjem"));
        const QList<int> panes = w.findChild<QSplitter *>()->sizes();
        // The left splitter pane must be about 28% of both panes, within one point of
        // integer-truncated percent. For example, panes 280 and 720 give 280*100/1000 = 28.
        QVERIFY2(qAbs(panes[0] * 100 / (panes[0] + panes[1]) - 28) <= 1,
                 qPrintable(QString::number(panes[0])));
        // The journal grid starts with focus, which is why the later Key_Down clicks move its
        // cursor without setting focus first.
        QVERIFY(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->hasFocus());
        QCOMPARE(w.context().CisloPC, QStringLiteral("07"));
        QCOMPARE(w.context().typprijemky, qint16(1));
        QCOMPARE(testgui::child<QLabel>(&w, QStringLiteral("LabelStredisko"))->text(), QStringLiteral("777"));
        QVERIFY(testgui::child<QLabel>(&w, QStringLiteral("LabelStredisko"))->font().bold());
        // The default view is centre 777, unposted only, all years. Those are the three seeded 777
        // receipts without a posting time, in number order.
        QCOMPARE(shownNumbers(w), (QList<qint64>{2127770001, 2147770003, 2147770004}));
        // In each button group the active filter's button is disabled. At start ButtonDL
        // (unposted) and ButtonVpVse are the active ones.
        QVERIFY(!testgui::child<QPushButton>(&w, QStringLiteral("ButtonDL"))->isEnabled());
        QVERIFY(testgui::child<QPushButton>(&w, QStringLiteral("ButtonFA"))->isEnabled() &&
                testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse"))->isEnabled());
        QVERIFY(!testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpVse"))->isEnabled());
        QVERIFY(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpFA"))->isEnabled() &&
                testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpVP"))->isEnabled());
        QCOMPARE(testgui::child<QPushButton>(&w, QStringLiteral("ButtonDL"))->toolTip(),
                 QStringLiteral("Pouze nezaúčtované"));
        QCOMPARE(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpVP"))->toolTip(),
                 QStringLiteral("Pouze příjem Vnitro"));
        QCOMPARE(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->currentText(),
                 QStringLiteral("Vše"));
        // The centre switch stays off without centrum=A in the ini.
        QVERIFY(!w.centreSwitchEnabled());

        // journal columns: captions and widths
        const QList<std::pair<QString, int>> columns{
            {QStringLiteral("Číslo dokladu"), -1}, {QStringLiteral("Středisko"), 50},
            {QStringLiteral("Datum"), 60},         {QStringLiteral("Č.dokl.dodav."), 60},
            {QStringLiteral("IČO"), 55},           {QStringLiteral("Název podniku"), 180},
            {QStringLiteral("Sídlo"), 180},        {QStringLiteral("Ulice"), 180},
            {QStringLiteral("PSČ"), -1},           {QStringLiteral("Pošta"), 150},
            {QStringLiteral("Vnitro doklad"), -1}, {QStringLiteral("Měsíc"), -1},
            {QStringLiteral("Rok"), -1},           {QStringLiteral("Zaúčtováno"), 110}};
        // Fourteen columns are expected. A width of -1 in the table above marks a column whose
        // caption is checked but not its width.
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->columnCount(),
                 columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
                         ->model()
                         ->headerData(i, Qt::Horizontal)
                         .toString(),
                     columns[i].first);
            if (columns[i].second > 0)
                QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->columnWidth(i),
                         columns[i].second);
        }
        // Dates are shown day.month.year without leading zeros: 2012-02-01 becomes "1.2.2012".
        QCOMPARE(
            testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->index(0, 2).data().toString(),
            QStringLiteral("1.2.2012"));
        // lines of the first receipt, Czech number formats
        auto *lines = testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model();
        // The cursor starts on 2127770001, whose single line was inserted with 1234.5 and 10.
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->headerData(1, Qt::Horizontal).toString(), QStringLiteral("   Název"));
        QCOMPARE(lines->headerData(3, Qt::Horizontal).toString(), QStringLiteral("MJ"));
        // Czech formatting with a space as the thousands separator and a comma as the decimal
        // mark. Column 2 keeps the stored value's own decimals, columns 4 and 5 show two, and
        // column 5 is 1234.5 × 10 = 12 345.
        QCOMPARE(lines->index(0, 2).data().toString(), QStringLiteral("1 234,5"));
        QCOMPARE(lines->index(0, 4).data().toString(), QStringLiteral("10,00"));
        QCOMPARE(lines->index(0, 5).data().toString(), QStringLiteral("12 345,00"));
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->columnWidth(1), 250);
        QCOMPARE(lines->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                     Qt::AlignRight,
                 Qt::AlignRight);

        // cursor moves: the lines follow
        QTest::keyClick(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")), Qt::Key_Down);
        // One row down is 2147770003, the second unposted receipt, and its two lines replace the
        // previous one.
        QCOMPARE(w.journal().currentNumber().value(), 2147770003LL);
        QCOMPARE(lines->rowCount(), 2);
        QTest::keyClick(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")), Qt::Key_Down);
        // The third row, 2147770004, has no lines, so the lines grid empties rather than keeping
        // stale rows.
        QCOMPARE(lines->rowCount(), 0);
    }

    // Checks the menu bar's order, the shortcuts and captions of the main items, which items are
    // enabled without a receipt editor or openers, and that "Opravdu" closes the window.
    void menuIsComplete() {
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList menus;
        for (QAction *a : w.menuBar()->actions())
            menus << a->text();
        // Top-level menu titles in exactly this order; an added or reordered menu fails here.
        QCOMPARE(menus,
                 (QStringList{QStringLiteral("Hlavní nabídka"), QStringLiteral("Sestavy"),
                              QStringLiteral("Centrum"), QStringLiteral("Servis"), QStringLiteral("Konec")}));
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("Novydoklad1"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("Opravitdoklad1"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("Tiskdokladu1"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+T")));
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("Inventuraterminal1"))->text(),
                 QStringLiteral("Inventura, terminál"));
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("Zakaznickekarty1"))->text(),
                 QStringLiteral("Zákaznické karty"));
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("Kontrolanoveverze1"))->text(),
                 QStringLiteral("Kontrola nové verze"));
        // N3 is the separator shown and hidden together with the version-check item (see
        // versionItemHidden).
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("N3"))->isSeparator());
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Tiskdokladu1"))->isEnabled());
        // without a receipt editor given: present and disabled
        for (QAction *a : {testgui::actionNamed(&w, QStringLiteral("Novydoklad1")),
                           testgui::actionNamed(&w, QStringLiteral("Opravitdoklad1"))})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        // These items are enabled even though no opener has been registered yet, unlike "Nový
        // doklad" and "Opravit doklad", which need setReceiptEditor.
        for (QAction *a : {testgui::actionNamed(&w, QStringLiteral("Dokumentace1")),
                           testgui::actionNamed(&w, QStringLiteral("Kontrolanoveverze1")),
                           testgui::actionNamed(&w, QStringLiteral("Adresar1")),
                           testgui::actionNamed(&w, QStringLiteral("Strediska1")),
                           testgui::actionNamed(&w, QStringLiteral("Zakaznickekarty1")),
                           testgui::actionNamed(&w, QStringLiteral("Seznam1")),
                           testgui::actionNamed(&w, QStringLiteral("Sklad1")),
                           testgui::actionNamed(&w, QStringLiteral("Prijemky1")),
                           testgui::actionNamed(&w, QStringLiteral("Inventuraterminal1"))})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Opravdu1"))->isEnabled());
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Kontrolanoveverze1"))->isVisible());
        // a registered window enables its item and opens from it
        int opened = 0;
        // setOpener replaces what the item opens with a callback. Triggering the action must call
        // it exactly once.
        w.setOpener(TForm1::Opens::Adresar, [&] { ++opened; });
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Adresar1"))->isEnabled());
        testgui::actionNamed(&w, QStringLiteral("Adresar1"))->trigger();
        QCOMPARE(opened, 1);
        // Konec -> Opravdu closes the window
        testgui::actionNamed(&w, QStringLiteral("Opravdu1"))->trigger();
        // close via "Opravdu" only hides the window, so isVisible is the observable result here.
        QVERIFY(!w.isVisible());
    }

    // The ini key testovatVerzi is compared case-sensitively: only an uppercase "X" hides the
    // version-check item, while "x" and "a" leave it visible.
    void versionItemHidden_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("visible");
        // Each row also shows that values other than "A" never run the start-up check.
        QTest::newRow("X") << "X" << false;
        QTest::newRow("lower x") << "x" << true;
        QTest::newRow("lower a") << "a" << true;
    }
    // A Verze opener is registered before show(), so a start-up check would be counted in
    // `checks`.
    void versionItemHidden() {
        QFETCH(QString, value);
        QFETCH(bool, visible);
        int checks = 0;
        TForm1 w(folder({QStringLiteral("testovatVerzi=") + value}));
        w.setOpener(TForm1::Opens::Verze, [&] { ++checks; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("Kontrolanoveverze1"))->isVisible(), visible);
        QCOMPARE(testgui::actionNamed(&w, QStringLiteral("N3"))->isVisible(), visible);
        QCOMPARE(checks, 0); // only "A" checks at start
        // A start without the check must not record today's date. prijem.ini is either absent or
        // has no Dnes/Datum entry, since that stamp is what limits the check to once a day.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("prijem.ini"))) ||
                !IniFile(dir.filePath(QStringLiteral("prijem.ini")))
                     .contains(QStringLiteral("Dnes"), QStringLiteral("Datum")));
    }

    // Two windows start one after the other on the same folder with testovatVerzi=A. init does not
    // run between them, so the second sees the day stamp the first wrote to prijem.ini.
    void versionCheckOnceADay() {
        int checks = 0;
        // Each window is destroyed at the end of its loop pass before the next one reads the ini.
        for (int run = 0; run < 2; ++run) {
            TForm1 w(folder({QStringLiteral("testovatVerzi=A")}));
            w.setOpener(TForm1::Opens::Verze, [&] { ++checks; });
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }
        // Only the first start of the day calls the Verze opener.
        QCOMPARE(checks, 1);
    }

    // The two button groups combine: one chooses posting state (DL, FA, Vse) and the other chooses
    // kind (VpVse, VpFA, VpVP). The journal shows the intersection of both choices.
    void filterButtons() {
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // FA with VpVse leaves only 2147770001 of the seed. The clicked button becomes disabled
        // and the other two of its group become enabled.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonFA")), Qt::LeftButton);
        QCOMPARE(shownNumbers(w), QList<qint64>{2147770001});
        QVERIFY(!testgui::child<QPushButton>(&w, QStringLiteral("ButtonFA"))->isEnabled() &&
                testgui::child<QPushButton>(&w, QStringLiteral("ButtonDL"))->isEnabled() &&
                testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse"))->isEnabled());
        // Vse with VpVse shows all five receipts of centre 777.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        QCOMPARE(shownNumbers(w).size(), 5);
        // VpVP with Vse: 2147770002 and 2147770004, the receipts seeded with IČO "123" and an
        // empty IČO.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpVP")), Qt::LeftButton);
        QCOMPARE(shownNumbers(w), (QList<qint64>{2147770002, 2147770004}));
        QVERIFY(!testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpVP"))->isEnabled() &&
                testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpFA"))->isEnabled() &&
                testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpVse"))->isEnabled());
        // VpFA with Vse: the three receipts with eight-digit IČO, 2127770001, 2147770001 and
        // 2147770003.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpFA")), Qt::LeftButton);
        QCOMPARE(shownNumbers(w), (QList<qint64>{2127770001, 2147770001, 2147770003}));
        // DL keeps VpFA: of those three, only the unposted 2127770001 and 2147770003 remain.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonDL")), Qt::LeftButton);
        QCOMPARE(shownNumbers(w), (QList<qint64>{2127770001, 2147770003}));
        QVERIFY(messages.isEmpty());
    }

    // The year box remembers its index in prijem.ini across windows, accepts a typed year whether
    // or not it is listed, and remembers a typed year too. The posting filter is not remembered
    // and starts as unposted again.
    void yearListIsRememberedAndTypedYearsWork() {
        {
            // First window in its own scope, so it is destroyed before the ini is read below.
            TForm1 w(folder());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);
            testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->setFocus();
            // From "Vše" at index 0, one step down is 2015 and the next is 2014; the tests rely on
            // years being listed newest first.
            QTest::keyClick(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1")),
                            Qt::Key_Down); // 2015
            QCOMPARE(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->currentText(),
                     QStringLiteral("2015"));
            // No 777 receipt is dated 2015, since 2151000001 belongs to centre 100. The journal is
            // empty and the lines dataset is then not open at all.
            QCOMPARE(shownNumbers(w), QList<qint64>{});
            QVERIFY(!w.journal().lines().isOpen());
            QTest::keyClick(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1")),
                            Qt::Key_Down); // 2014
            // 2014 with Vse shows all four 2014 receipts of centre 777.
            QCOMPARE(shownNumbers(w), (QList<qint64>{2147770001, 2147770002, 2147770003, 2147770004}));
            w.close();
        }
        // Index 2 ("Vše", 2015, 2014) is stored under [TForm1] in prijem.ini, and nothing is
        // written to prodej.ini.
        QCOMPARE(IniFile(dir.filePath(QStringLiteral("prijem.ini")))
                     .value(QStringLiteral("TForm1"), QStringLiteral("suiComboBox1_ItemIndex")),
                 QStringLiteral("2"));
        QVERIFY(!IniFile(dir.filePath(QStringLiteral("prodej.ini")))
                     .contains(QStringLiteral("TForm1"), QStringLiteral("suiComboBox1_ItemIndex")));
        // Second window on the same folder: the year comes back as 2014, but the filter is the
        // default unposted one.
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->currentText(),
                 QStringLiteral("2014"));
        // Unposted 777 receipts of 2014: 2147770003 and 2147770004; 2127770001 is from 2012.
        QCOMPARE(shownNumbers(w), (QList<qint64>{2147770003, 2147770004})); // NEz again after a restart
        // a year typed in, one of the list and one that is not
        auto type = [&](const QString &year) {
            // Typing replaces the whole edit text, and Return commits it as the year.
            testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->lineEdit()->selectAll();
            QTest::keyClicks(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->lineEdit(), year);
            QTest::keyClick(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->lineEdit(),
                            Qt::Key_Return);
        };
        // 2016 is not in the list, yet it becomes the current text and filters the journal to
        // nothing.
        type(QStringLiteral("2016"));
        QCOMPARE(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->currentText(),
                 QStringLiteral("2016"));
        QCOMPARE(shownNumbers(w), QList<qint64>{});
        {
            // a typed year is the one of the next start
            w.close();
            // w.close() runs before this second instance reads the ini, so the typed 2016 is
            // already stored by then.
            TForm1 again(folder());
            again.show();
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            QCOMPARE(testgui::child<QComboBox>(&again, QStringLiteral("suiComboBox1"))->currentText(),
                     QStringLiteral("2016"));
            QTest::mouseClick(testgui::child<QPushButton>(&again, QStringLiteral("ButtonVse")),
                              Qt::LeftButton);
            QCOMPARE(shownNumbers(again), QList<qint64>{});
            again.close();
        }
        // w is only closed, not destroyed, so it still reacts. A typed listed year, 2012, shows
        // its one unposted receipt 2127770001.
        type(QStringLiteral("2012"));
        QCOMPARE(shownNumbers(w), QList<qint64>{2127770001});
        // back to all years
        testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->setFocus();
        // Five steps up reach the top item from any listed year; extra steps at index 0 leave it
        // there.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1")), Qt::Key_Up);
        QCOMPARE(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->currentText(),
                 QStringLiteral("Vše"));
        // Back on all years with the unposted filter: the same three receipts as at start-up.
        QCOMPARE(shownNumbers(w), (QList<qint64>{2127770001, 2147770003, 2147770004}));
    }

    // "zobrazit výběr" in the journal's "Hledat": while ticked the journal shows only the receipts
    // whose supplier matches; "OK" brings every receipt back with the cursor, and the lines, on
    // the one found.
    void titleSearchShowsTheSelection() {
        // Tests "zobrazit výběr": ticking it filters the journal to the matches while the search
        // dialog is open, and confirming restores all rows with the cursor on the match.
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        const int nameColumn = w.journal().headers().columnOf(col::NAZEVPODNI);
        const int all = testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->rowCount();
        QStringList whileOpen;
        // Registered before clickTitle, which opens the dialog modally; every check inside runs
        // while the dialog is up.
        const auto dialogShown = onModal([&](QWidget *dlg) {
            auto *selection = dlg->findChild<QCheckBox *>(QStringLiteral("CheckVyber"));
            QVERIFY(selection && !selection->isChecked());
            // Clicked at x = 8 so the press lands on the check indicator rather than on the label
            // text.
            QTest::mouseClick(selection, Qt::LeftButton, {}, QPoint(8, selection->height() / 2));
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            // "s.r.o" matches Žabka and Hrách. The title click has already sorted by name, so the
            // filtered grid lists Hrách before Žabka.
            testgui::typeText(edit, QStringLiteral("s.r.o"));
            for (int r = 0;
                 r < testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->rowCount(); ++r)
                whileOpen << testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
                                 ->model()
                                 ->index(r, nameColumn)
                                 .data()
                                 .toString();
            QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->currentIndex().row(), 0);
            // "Další" moves to the next match, row 1 (Žabka), in the filtered grid.
            dlg->findChild<QPushButton *>(QStringLiteral("ButtonDalsi"))->click();
            QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->currentIndex().row(), 1);
            // Return in the search edit confirms the dialog like "OK".
            QTest::keyClick(edit, Qt::Key_Return);
        });
        clickTitle(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")), nameColumn);
        QCOMPARE(whileOpen, (QStringList{QStringLiteral("Hrách s.r.o."), QStringLiteral("Žabka s.r.o.")}));
        // Confirming drops the selection filter, so the row count is back to what Vse showed
        // before.
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->rowCount(), all);
        const int row = testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->currentIndex().row();
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
                     ->model()
                     ->index(row, nameColumn)
                     .data()
                     .toString(),
                 QStringLiteral("Žabka s.r.o."));
        // The journal's own current row must agree with the view's current index, not only the
        // grid's highlight.
        QCOMPARE(w.journal().current(), row);
        QCOMPARE(w.journal().headers().value(row, col::NAZEVPODNI).toString(),
                 QStringLiteral("Žabka s.r.o."));
        // the lines are those of the receipt found
        const qint64 number = w.journal().currentNumber().value();
        // Žabka is 2127770001, whose line count in prirad is 1. Comparing against the table keeps
        // the check valid if the seed changes.
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model()->rowCount(),
                 db.scalar(QStringLiteral("select count(*) from prirad where cislodokla = %1").arg(number))
                     .toInt());
    }

    // A title click sorts the journal by that column and opens the "Hledat" dialog; the search
    // moves the cursor, and the sort survives a filter change.
    void titleClickSortsAndSearches() {
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        const int nameColumn = w.journal().headers().columnOf(col::NAZEVPODNI);
        QString dialogTitle;
        bool linesHiddenWhileSearching = false;
        const auto dialogShown = onModal([&](QWidget *dlg) {
            dialogTitle = dlg->windowTitle();
            // Sampled while the dialog is open: the lines grid is empty during the search.
            linesHiddenWhileSearching =
                testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model()->rowCount() == 0;
            testgui::typeText(dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat")),
                              QStringLiteral("čočka"));
            QTest::keyClick(dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat")), Qt::Key_Return);
        });
        // Sorting by supplier name, then the typed "čočka" lower case finds "Čočka a syn", so
        // matching ignores letter case.
        clickTitle(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1")), nameColumn);
        QCOMPARE(dialogTitle, QStringLiteral("Hledat"));
        QVERIFY(linesHiddenWhileSearching);
        auto names = [&] { // the journal's names, top to bottom
            QStringList n;
            const QAbstractItemModel *m = testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model();
            for (int r = 0; r < m->rowCount(); ++r)
                n << m->index(r, nameColumn).data().toString();
            return n;
        };
        // Czech collation: Č after C, Ž at the end.
        QCOMPARE(names(), (QStringList{QStringLiteral("Bez IČO"), QStringLiteral("Cibule"),
                                       QStringLiteral("Čočka a syn"), QStringLiteral("Hrách s.r.o."),
                                       QStringLiteral("Žabka s.r.o.")}));
        // the search moved the cursor; the lines follow
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->currentIndex().row(), 2);
        // Row 2 is 2147770003, the receipt with two lines.
        QCOMPARE(w.journal().currentNumber().value(), 2147770003LL);
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model()->rowCount(), 2);
        // the sort survives a filter change
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonDL")), Qt::LeftButton);
        // With DL the three unposted receipts keep the name order: Bez IČO, Čočka a syn, Žabka
        // s.r.o.
        QCOMPARE(names(), (QStringList{QStringLiteral("Bez IČO"), QStringLiteral("Čočka a syn"),
                                       QStringLiteral("Žabka s.r.o.")}));
        // After the filter change the cursor is on the first row, 2147770004 (Bez IČO), which has
        // no lines.
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->currentIndex().row(), 0);
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model()->rowCount(), 0);
    }

    void centreSwitchAndCatalogueRule() {
        // centrum=A enables the switch. The start centre is 200, which has no receipts, and the
        // main centre is 100.
        TForm1 w(folder({QStringLiteral("centrum=A"), QStringLiteral("Stredisko=200"),
                         QStringLiteral("hlavniStredisko=100")}));
        // An opener for Seznam is registered, so when the item is disabled it is because of the
        // centre rule and not a missing opener.
        w.setOpener(TForm1::Opens::Seznam, [] {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.centreSwitchEnabled());
        // "Seznam" is enabled only while the current centre equals hlavniStredisko: disabled at
        // 200, enabled at 100, disabled again at 200.
        QVERIFY(!testgui::actionNamed(&w, QStringLiteral("Seznam1"))->isEnabled());
        QCOMPARE(shownNumbers(w), QList<qint64>{});
        QStringList offered;
        QString title;
        // Each call registers a fresh dialog callback, then triggers "Středisko", which opens the
        // choice dialog modally.
        auto choose = [&](const QString &code) {
            const auto dialogShown = onModal([&, code](QWidget *dlg) {
                title = dlg->windowTitle();
                auto *box = dlg->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
                offered.clear();
                for (int i = 0; i < box->count(); ++i)
                    offered << box->itemText(i);
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), code);
                dlg->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
            });
            testgui::actionNamed(&w, QStringLiteral("Stredisko1"))->trigger();
        };
        // Choosing 100 reloads the journal for that centre, showing its one receipt 2151000001,
        // and updates both context and label.
        choose(QStringLiteral("100"));
        QCOMPARE(title, QStringLiteral("Vyber číslo střediska"));
        // The choices come from the centres table, in text order.
        QCOMPARE(offered, (QStringList{QStringLiteral("100"), QStringLiteral("11"), QStringLiteral("777")}));
        QCOMPARE(w.context().Stredisko, QStringLiteral("100"));
        QCOMPARE(testgui::child<QLabel>(&w, QStringLiteral("LabelStredisko"))->text(), QStringLiteral("100"));
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Seznam1"))->isEnabled());
        QCOMPARE(shownNumbers(w), QList<qint64>{2151000001});
        // A code without a table row, such as 200, is still accepted.
        choose(QStringLiteral("200"));
        QVERIFY(!testgui::actionNamed(&w, QStringLiteral("Seznam1"))->isEnabled());
        // An unknown code is shown on the label and gives an empty journal without any message.
        choose(QStringLiteral("neexistuje"));
        QCOMPARE(testgui::child<QLabel>(&w, QStringLiteral("LabelStredisko"))->text(),
                 QStringLiteral("neexistuje"));
        QCOMPARE(shownNumbers(w), QList<qint64>{});
        QVERIFY(messages.isEmpty());
    }

    void centreSwitchDisabled() {
        // Lowercase "a" does not enable the switch, so the comparison is case-sensitive.
        TForm1 w(folder({QStringLiteral("centrum=a")}));
        w.setOpener(TForm1::Opens::Seznam, [] {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.centreSwitchEnabled());
        // Without hlavniStredisko there is no main centre to compare with, and the catalogue item
        // stays enabled.
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Seznam1"))
                    ->isEnabled()); // no main centre: the catalogue stays available
    }

    void quotedCentreCode() {
        // The centre code contains an apostrophe and a backslash, which would break a statement
        // built by plain text insertion.
        testdb::insertReceipt(db, {2150000009, QStringLiteral("O'B\\"), QDate(2015, 1, 5)});
        // The journal must load without an error message and show exactly the receipt of that
        // centre.
        TForm1 w(folder({QStringLiteral("Stredisko=O'B\\")}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(messages.isEmpty());
        QCOMPARE(shownNumbers(w), QList<qint64>{2150000009});
    }

    void correctionAndNewReceiptWithTheEditor() {
        // The editor is a stack object that outlives w, because w is declared after it and
        // destroyed first.
        FakeEditor editor;
        TForm1 w(folder());
        // Installing an editor enables "Nový doklad" and "Opravit doklad", which stay disabled
        // without one (see menuIsComplete).
        w.setReceiptEditor(&editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Novydoklad1"))->isEnabled() &&
                testgui::actionNamed(&w, QStringLiteral("Opravitdoklad1"))->isEnabled());
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);

        // posted (2012) and posted before 2011 (2005): refused
        for (qint64 n : {2147770001LL, 2147770002LL}) {
            messages.clear();
            // The row is found by document number through the journal's headers, so the selection
            // does not depend on display order.
            testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
                ->setCurrentIndex(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
                                      ->model()
                                      ->index(w.journal().headers().locate(col::CISLODOKLA, n), 0));
            // Ctrl+O is the "Opravit doklad" shortcut. Both posted receipts, including the one
            // posted in 2005, get one Stop box and never reach the editor.
            QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].caption, QStringLiteral("Prodejna příjem"));
            QCOMPARE(messages[0].text, QStringLiteral("Doklad nelze opravit. Je již zaúčtován."));
            QCOMPARE(messages[0].buttons, QStringList{QStringLiteral("OK")});
            QCOMPARE(messages[0].icon, MsgIcon::Stop);
            QCOMPARE(editor.shown, 0);
        }
        messages.clear();

        // an unposted one opens in correction mode; a double click does the same
        const int row = w.journal().headers().locate(col::CISLODOKLA, 2147770003LL);
        // The cell of the unposted receipt 2147770003 in column 1 is the target for the click and
        // the double click.
        const QRect cell =
            testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
                ->visualRect(
                    testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->index(row, 1));
        // A single click first makes the row current, then the double click opens it. The editor
        // must run once, in Correction mode, with that number.
        QTest::mouseClick(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->viewport(),
                          Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->viewport(),
                           Qt::LeftButton, {}, cell.center());
        QCOMPARE(editor.shown, 1);
        QCOMPARE(editor.seenMode, EditMode::Correction);
        QCOMPARE(editor.seenNumber, 2147770003LL);
        QCOMPARE(w.journal().currentNumber().value(), 2147770003LL);

        // a new receipt: the journal stands on it with its lines afterwards
        editor.onShow = [this](FakeEditor &e) {
            // Runs inside edit to simulate saving: a receipt dated 2026 of centre 777 with one
            // line, whose number is handed back.
            testdb::insertReceipt(db, {2267770001, QStringLiteral("777"), QDate(2026, 12, 11)});
            testdb::insertLine(db, 2267770001, QStringLiteral("N1"), 3, 4);
            e.documentNumber = 2267770001;
        };
        // Ctrl+N passes number 0 in New mode. The journal reloads and stands on the returned
        // number with that receipt's single line shown.
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(editor.shown, 2);
        QCOMPARE(editor.seenMode, EditMode::New);
        QCOMPARE(editor.seenNumber, 0LL);
        // The journal position follows the number the editor returns, not the row it was on
        // before.
        QCOMPARE(w.journal().currentNumber().value(), 2267770001LL);
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->currentIndex().row(),
                 w.journal().current());
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model()->rowCount(), 1);
        QVERIFY(messages.isEmpty());

        // "Zpět" in the editor: number stays 0, the journal refreshes and stays on its receipt
        editor.onShow = {};
        // No hook, so the editor returns 0. The journal refreshes but stays on 2267770001, which
        // is not its first row.
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(editor.shown, 3);
        QCOMPARE(w.journal().currentNumber().value(), 2267770001LL);
        QVERIFY(w.journal().current() != 0);
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->currentIndex().row(),
                 w.journal().current());
    }

    // An empty journal: the correction action must neither call the editor nor show a message.
    void correctionOnEmptyJournalDoesNothing() {
        FakeEditor editor;
        // A centre with no receipts, so DBGrid1 starts with zero rows.
        TForm1 w(folder({QStringLiteral("Stredisko=prazdne")}));
        w.setReceiptEditor(&editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->rowCount(), 0);
        // Triggered through the action, which is enabled because an editor is installed.
        testgui::actionNamed(&w, QStringLiteral("Opravitdoklad1"))->trigger();
        QCOMPARE(editor.shown, 0);
        QVERIFY(messages.isEmpty());
    }

    // Two connection failures: a port where nothing listens, and the test server's real port with
    // a wrong password. Each row expects a message containing the given server text.
    void failedConnection_data() {
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<QString>("text");
        // The wrong-password row uses the real server port, so the failure comes from the login
        // and not from the connection.
        const QString port = QStringLiteral("SQLport=%1").arg(testdb::settings().port);
        QTest::newRow("nothing listens")
            << QStringList{QStringLiteral("IP=127.0.0.1"), QStringLiteral("SQLport=1")}
            << QStringLiteral("Can't connect");
        QTest::newRow("wrong password")
            << QStringList{QStringLiteral("IP=127.0.0.1"), port, QStringLiteral("User=root"),
                           QStringLiteral("Password=spatne")}
            << QStringLiteral("Access denied");
    }
    // A connection failure is reported at start-up and again from each action that needs the
    // database, while the window stays usable.
    void failedConnection() {
        QFETCH(QStringList, ini);
        QFETCH(QString, text);
        // at start-up, then once more from an action that needs the database
        const auto refused = expectError(text, 2);
        // Built from these ini lines only, without serverIni, so the centre falls back to its
        // default 777.
        TForm1 w(testdb::makeProgramFolder(dir, ini));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Exactly one error box at start; expectError was told to allow two, and the second comes
        // from the button click.
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].error);
        QCOMPARE(messages[0].caption, QStringLiteral("Příjem"));
        QVERIFY2(messages[0].text.contains(text), qPrintable(messages[0].text));
        // With nothing listening, the message leads with the Czech explanation naming the host and
        // port, followed by the server's text.
        if (text == QLatin1String("Can't connect")) // said in Czech, the server's text as the detail
            QVERIFY2(
                messages[0].text.startsWith(QStringLiteral("K databázi na serveru 127.0.0.1, port 1, se "
                                                           "nelze připojit. Seznam dokladů zůstane prázdný")),
                qPrintable(messages[0].text));
        // The grid is empty and the headers dataset is closed, yet the label still shows the
        // centre.
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->rowCount(), 0);
        QVERIFY(!w.journal().headers().isOpen());
        QCOMPARE(testgui::child<QLabel>(&w, QStringLiteral("LabelStredisko"))->text(), QStringLiteral("777"));
        // the menu stays usable; actions that need the database report the same error
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonFA")), Qt::LeftButton);
        // ButtonFA needs the database and reports the same failure as a second error box.
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[1].error);
        // "Opravdu" still closes the window without a database.
        testgui::actionNamed(&w, QStringLiteral("Opravdu1"))->trigger();
        QVERIFY(!w.isVisible());
    }

    // A workstation number that cannot be part of a table name: said at start, naming the key
    // and the file, and the program ends before anything reaches the database.
    void workstationNumberRefused() {
        // The expected message names the key, the section [LogON] and the file prodej.ini.
        const auto refused = expectError(QStringLiteral("CisloPC v oddílu [LogON] souboru prodej.ini"));
        // "07 A" contains a space. The message quotes the value as given.
        TForm1 w(folder({QStringLiteral("CisloPC=07 A")}));
        w.show();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.startsWith(QStringLiteral("Číslo stanice „07 A“")),
                 qPrintable(messages[0].text));
        // configRefused is set and the window stays hidden even though show() was called.
        QVERIFY(w.configRefused());
        QVERIFY(!w.isVisible());
        QVERIFY(!w.journal().headers().isOpen());
        // No tmp07% table exists, so nothing was created from the refused workstation number.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp07%'")).rowCount(), 0);
    }

    void noConfigurationFile() {
        // the defaults point at a server on this machine's default port, which may not be there
        const auto noServer = allowError(QStringLiteral("se nelze připojit"));
        // A fresh empty folder instead of the shared `dir`, with no ini file written for it.
        QTemporaryDir empty;
        // The third argument false leaves out the ini file, so every setting takes its default.
        TForm1 w(testdb::makeProgramFolder(empty, {}, false));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Defaults when no ini exists: workstation "00", centre "777", no centre switch, version
        // item visible.
        QCOMPARE(w.context().CisloPC, QStringLiteral("00"));
        QCOMPARE(w.context().Stredisko, QStringLiteral("777"));
        QCOMPARE(testgui::child<QLabel>(&w, QStringLiteral("LabelStredisko"))->text(), QStringLiteral("777"));
        QVERIFY(!w.centreSwitchEnabled());
        QVERIFY(testgui::actionNamed(&w, QStringLiteral("Kontrolanoveverze1"))->isVisible());
        // Reading defaults must not create prodej.ini.
        QVERIFY(!QFile::exists(empty.filePath(QStringLiteral("prodej.ini")))); // never written
    }

    // A statement failing after a successful start shows an error box naming the table, closes the
    // journal, restores the cursor, and the window recovers once the table is back.
    void failingStatementReachesTheErrorBox() {
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Renaming the table makes the next journal query fail.
        db.exec(QStringLiteral("rename table prijem to prijem_stara"));
        // Renames the table back if a check below fails, so later slots still find prijem.
        auto back = qScopeGuard([&] { db.exec(QStringLiteral("rename table prijem_stara to prijem")); });
        const auto missing = expectError(QStringLiteral("prodej.prijem"));
        // The filter click reloads the journal, which hits the missing table.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonFA")), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].error);
        QVERIFY2(messages[0].text.contains(QStringLiteral("prodej.prijem")), qPrintable(messages[0].text));
        // After the failure the headers dataset is closed and the lines grid is empty.
        QVERIFY(!w.journal().headers().isOpen());
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->model()->rowCount(), 0);
        // No override cursor may be left behind after the failure.
        QVERIFY(!QApplication::overrideCursor());
        // On success the guard is dismissed and the rename is done explicitly, so the table exists
        // before the recovery click.
        back.dismiss();
        db.exec(QStringLiteral("rename table prijem_stara to prijem"));
        // The same window recovers on the next reload: Vse shows all five 777 receipts.
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        QCOMPARE(shownNumbers(w).size(), 5);
    }

    // Checks the names that assistive technology reads: the year box's accessible name, and
    // non-empty names on both grids.
    void fieldsCarryNamesForAssistiveTechnology() {
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The year box has no visible caption here, so its accessible name carries "Rok".
        QCOMPARE(testgui::child<QComboBox>(&w, QStringLiteral("suiComboBox1"))->accessibleName(),
                 QStringLiteral("Rok"));
        QCOMPARE(testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->objectName(),
                 QStringLiteral("DBGrid1"));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("ButtonVpFA")),
                 testgui::child<QPushButton>(&w, QStringLiteral("ButtonVpFA")));
        // Both grids must carry a non-empty accessible name.
        QVERIFY(!testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->accessibleName().isEmpty());
        QVERIFY(!testgui::child<QTableView>(&w, QStringLiteral("DBGrid2"))->accessibleName().isEmpty());
    }

    // "Kontrola nové verze" against the download folder on loopback.
    void versionCheckFromTheMenu_data() {
        // updater is the body served for "obnovar", where empty means no such route; stamp is the
        // date in the version list; handedOver says whether the window should close.
        QTest::addColumn<QByteArray>("updater");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("handedOver");
        // A shell script that writes an "updater-ran" file next to itself, so the test can see
        // that it ran.
        const QByteArray script = "#!/bin/sh\necho started > \"$(dirname \"$0\")/updater-ran\"\n";
        // An older stamp than the program's: "no new version" and nothing is downloaded.
        QTest::newRow("nothing newer") << script << "2000-01-01 00:00:00"
                                       << "Není nová verze." << int(MsgIcon::Information) << false;
        QTest::newRow("newer: the updater takes over")
            << script << "2099-01-01 00:00:00"
            << "Nyní bude aktualizovány programy Prodejny.\rBude proveden restart programu!"
            << int(MsgIcon::Information) << true;
        // A newer stamp but no updater to fetch: a Stop box "Chyba připojení" and the window stays
        // open.
        QTest::newRow("newer, updater missing") << QByteArray() << "2099-01-01 00:00:00"
                                                << "Chyba připojení." << int(MsgIcon::Stop) << false;
    }
    // Runs "Kontrola nové verze" against the loopback server and checks the single message box,
    // the log file, whether the window closed, and how many requests the server received.
    void versionCheckFromTheMenu() {
        QFETCH(QByteArray, updater);
        QFETCH(QString, stamp);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(bool, handedOver);
        // Serves the routes below on loopback; baseUrl is written into the ini as verzeURL.
        testhttp::Server server;
        // The version list: a first line, then "prijem.exe" with the stamp and ".000" appended.
        server.routes.insert("obnovar.ver", {200, "x\r\nprijem.exe " + stamp.toLatin1() + ".000\r\n"});
        // Without a body the route is not registered, so the updater download fails.
        if (!updater.isEmpty()) server.routes.insert("obnovar", {200, updater});
        QTemporaryDir program;
        // Its own folder, so verze.log and updater-ran from one row cannot satisfy the next.
        const QString f = testdb::makeProgramFolder(
            program, testdb::serverIni() + QStringList{QStringLiteral("verzeURL=") + server.baseUrl()});
        TForm1 w(f);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(messages.isEmpty());
        testgui::actionNamed(&w, QStringLiteral("Kontrolanoveverze1"))->trigger();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].caption, QStringLiteral("Prodejna příjem"));
        QCOMPARE(messages[0].text, message);
        QCOMPARE(int(messages[0].icon), icon);
        // verze.log is written to the program folder in every case, whatever the outcome.
        QVERIFY(QFile::exists(program.filePath(QStringLiteral("verze.log"))));
        // A newer version with the updater in place hides the window; every other case leaves it
        // open.
        QCOMPARE(w.isVisible(), !handedOver);
        // The script runs asynchronously, so its marker file is waited for with QTRY.
        if (handedOver) QTRY_VERIFY(QFile::exists(program.filePath(QStringLiteral("updater-ran"))));
        // the version list, and the updater only when something newer is offered
        QCOMPARE(server.requests.size(), stamp.startsWith(QLatin1String("2099")) ? 2 : 1);
    }

    // A downloaded updater that cannot be executed: an error box follows the hand-over notice, and
    // the program keeps running.
    void updaterThatCannotStart() {
        testhttp::Server server;
        server.routes.insert("obnovar.ver", {200, "x\r\nprijem.exe 2099-01-01 00:00:00.000\r\n"});
        // Plain text without a script header, so starting it fails.
        server.routes.insert("obnovar", {200, "this is no program\n"});
        QTemporaryDir program;
        TForm1 w(testdb::makeProgramFolder(
            program, testdb::serverIni() + QStringList{QStringLiteral("verzeURL=") + server.baseUrl()}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // expectError is registered after start-up, so only the failure from the menu is expected.
        const auto cannotStart = expectError(QStringLiteral("Aktualizační program "));
        testgui::actionNamed(&w, QStringLiteral("Kontrolanoveverze1"))->trigger();
        // messages[0] is the notice about the coming update and messages[1] the error about the
        // updater.
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[1].error);
        QVERIFY2(messages[1].text.startsWith(QStringLiteral("Aktualizační program ")),
                 qPrintable(messages[1].text));
        // The failed start must not close the window.
        QVERIFY(w.isVisible()); // the program goes on running
    }

    // The whole program as a process: once the updater is started after "OK", the process ends
    // (from the start-up check, before the event loop runs, as from the menu item).
    void updateHandOverEndsTheProcess_data() {
        // menuItem is empty for the start-up check; otherwise it names the action the program
        // triggers from PRIJEM_TEST_MENU.
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<QString>("menuItem");
        // "A" makes the start-up check run before the event loop starts; "N" leaves it to the menu
        // item.
        QTest::newRow("start-up check") << QStringList{QStringLiteral("testovatVerzi=A")} << QString();
        QTest::newRow("menu item") << QStringList{QStringLiteral("testovatVerzi=N")}
                                   << QStringLiteral("Kontrolanoveverze1");
    }
    // Runs the installed program as a child process and checks that it exits normally with code 0
    // after handing over to the updater, from either entry point.
    void updateHandOverEndsTheProcess() {
        QFETCH(QStringList, ini);
        QFETCH(QString, menuItem);
        testhttp::Server server;
        server.routes.insert("obnovar.ver", {200, "x\r\nprijem.exe 2099-01-01 00:00:00.000\r\n"});
        // The same marker-writing script as in versionCheckFromTheMenu.
        server.routes.insert("obnovar",
                             {200, "#!/bin/sh\necho started > \"$(dirname \"$0\")/updater-ran\"\n"});
        QTemporaryDir program;
        const QString f = testdb::makeProgramFolder(
            program, testdb::serverIni() + ini + QStringList{QStringLiteral("verzeURL=") + server.baseUrl()});
        // Puts the program executable into the folder, where it is started from below.
        testdb::installProgram(f);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // offscreen lets the child create windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Answers the program's question box with OK instead of waiting for a user.
        env.insert(QStringLiteral("PRIJEM_TEST_ANSWER"), QStringLiteral("1")); // "OK"
        if (!menuItem.isEmpty()) env.insert(QStringLiteral("PRIJEM_TEST_MENU"), menuItem);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(f);
        p.start(f + QStringLiteral("prijem"), {});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        // Kills a child still running at scope exit, so a failed check cannot leave a process
        // behind.
        const auto killed = qScopeGuard([&p] {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
        });
        // the download folder answers from this process's event loop: waited for by polling; a
        // program that never ends fails the test after a generous bound
        const QDeadlineTimer bound(60000);
        // qWait keeps this process's event loop turning, which is what lets the test server answer
        // the child. Polls every 20 ms for up to 60 s.
        while (p.state() != QProcess::NotRunning && !bound.hasExpired())
            QTest::qWait(20);
        // stderr is read once the child has ended or the bound expired; the message boxes appear
        // there, prefixed "dotaz:" or "chyba:".
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.state() == QProcess::NotRunning,
                 qPrintable(QStringLiteral("the program still runs after the hand-over; stderr: ") + err));
        // A crash would show as CrashExit even if the updater had run.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The question text from the version-check rows appears here with a space where those rows
        // have the carriage return.
        QVERIFY2(err.contains(QStringLiteral(
                     "dotaz: Nyní bude aktualizovány programy Prodejny. Bude proveden restart programu!")),
                 qPrintable(err));
        // Any error box in the child fails the test, even if it then exited cleanly.
        QVERIFY2(!err.contains(QStringLiteral("chyba:")), qPrintable(err));
        // The updater script runs after the child has gone, so its marker is waited for.
        QTRY_VERIFY(QFile::exists(program.filePath(QStringLiteral("updater-ran"))));
        QCOMPARE(server.requests.size(), 2); // the version list, the updater
    }

    // With testovatVerzi "A" the first start of a day checks, before the journal opens.
    void versionCheckAtTheFirstStartOfADay() {
        // Serves an older version, so the check ends with "no new version" and the program goes on
        // starting.
        testhttp::Server server;
        // The stamp 2000-01-01 is older than the program, so nothing is downloaded.
        server.routes.insert("obnovar.ver", {200, "x\r\nprijem.exe 2000-01-01 00:00:00.000\r\n"});
        QTemporaryDir program;
        const QString f = testdb::makeProgramFolder(
            program, testdb::serverIni() + QStringList{QStringLiteral("verzeURL=") + server.baseUrl(),
                                                       QStringLiteral("testovatVerzi=A")});
        // Two starts on one folder: the second finds today's stamp and skips the check.
        for (int run = 0; run < 2; ++run) {
            TForm1 w(f);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.journal().headers().isOpen()); // the journal opened after the check
        }
        // One request and one message over both starts, so the check ran only on the first.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Není nová verze."));
    }

    // "Dokumentace" with no manual to be found must stay silent instead of showing an error.
    void manualMissingSaysNothing() {
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        // The current directory becomes an empty folder, so nothing relative to it can be found.
        QDir::setCurrent(elsewhere.path());
        // Restores the previous current directory even when a check fails.
        const auto back = qScopeGuard([before] { QDir::setCurrent(before); });
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Opening the documentation must show no message box.
        testgui::actionNamed(&w, QStringLiteral("Dokumentace1"))->trigger();
        QVERIFY(messages.isEmpty());
    }

    // "Servis" opens the master-data windows and the catalogue.
    void masterDataFromTheMenu_data() {
        // item is the action name, window the object name of the dialog it opens, title that
        // dialog's caption.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        // One row per item; the caption is checked exactly.
        QTest::newRow("Adresář") << "Adresar1"
                                 << "TFadre"
                                 << "Adresář partnerů";
        QTest::newRow("Střediska") << "Strediska1"
                                   << "TFstredi"
                                   << "Střediska";
        QTest::newRow("Zákaznické karty") << "Zakaznickekarty1"
                                          << "TFzakakarty"
                                          << "Seznam zákaznických karet";
        QTest::newRow("Seznam") << "Seznam1"
                                << "TFseznam"
                                << "Seznam zboží";
        QTest::newRow("Sklad") << "Sklad1"
                               << "TFsest1"
                               << "Sestavy sklad";
        QTest::newRow("Příjemky") << "Prijemky1"
                                  << "TFsest2"
                                  << "Sestavy příjem";
        QTest::newRow("Inventura") << "Inventuraterminal1"
                                   << "TFsest5"
                                   << "Sestava inventura - terminál";
    }
    // Triggers one "Servis"/"Sestavy" item with no opener registered and checks that its own
    // dialog appears with the expected caption and no message.
    void masterDataFromTheMenu() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, title);
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString seen;
        // Matches the dialog by the object name from the row, so a different dialog would leave
        // `seen` empty.
        const auto shown = testgui::whenDialog(window, [&](QDialog *d) { seen = d->windowTitle(); });
        // Looked up with findChild rather than testgui::actionNamed.
        w.findChild<QAction *>(item)->trigger();
        QCOMPARE(seen, title);
        QVERIFY(messages.isEmpty());
    }

    // Without any centre the choice offers nothing and takes a typed code.
    void centreChoiceWithoutCentres() {
        // Only this slot's data is affected; init inserts the three centres again before the next
        // slot.
        db.exec(QStringLiteral("delete from strediska"));
        // centrum=A enables the "Středisko" item without a main centre configured.
        TForm1 w(folder({QStringLiteral("centrum=A")}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int offered = -1;
        // Counts the choices, then types 100 into the editable combo box and confirms with
        // Button1.
        const auto shown = onModal([&](QWidget *dlg) {
            auto *box = dlg->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
            offered = box->count();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), QStringLiteral("100"));
            dlg->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        testgui::actionNamed(&w, QStringLiteral("Stredisko1"))->trigger();
        // No centres means an empty list, yet the typed code is still accepted.
        QCOMPARE(offered, 0);
        QCOMPARE(w.context().Stredisko, QStringLiteral("100"));
        // Centre 100 holds exactly the seeded receipt 2151000001.
        QCOMPARE(shownNumbers(w), QList<qint64>{2151000001});
    }

    // Window titles are the windows' captions exactly: no application name is appended. (Last:
    // it sets the program's own face for the rest of the run.)
    void titlesAreTheCaptions() {
        // Applies the program's own application setup to the shared QApplication. This lasts for
        // the rest of the run, hence this slot comes last.
        setUpApplication(*qApp);
        // The display name equals the plain application name.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        TForm1 w(folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Příjem"));
        // The native window's title must equal the caption, with nothing appended.
        QCOMPARE(w.windowHandle()->title(), QStringLiteral("Příjem"));
        QString choice;
        // Prefers the native window title when the dialog has a window handle, otherwise the
        // widget caption.
        const auto dialogShown = onModal([&](QWidget *dlg) {
            choice = dlg->windowHandle() ? dlg->windowHandle()->title() : dlg->windowTitle();
        });
        // Opens the centre choice directly through its static helper, with 777 as the only choice
        // and the current value.
        TFvybstredi::choose(&w, {QStringLiteral("777")}, QStringLiteral("777"));
        QCOMPARE(choice, QStringLiteral("Vyber číslo střediska"));
    }
};

// Generates main() for this test class. The moc include below is required because a Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
