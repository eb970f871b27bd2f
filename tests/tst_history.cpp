// The item picker and the movement history against the database.
#include "app/prij0.h"
#include "common/vocabulary.h"
#include "platform/report/preview.h"
#include "receipt/histo.h"
#include "receipt/nabcen.h"
#include "receipt/prij1.h"
#include "testdb.h"
#include "testgui.h"

#include "platform/dateedit.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using testgui::whenDialog;

using testgui::child;

// Qt test class for the item history and the item picker. It uses the fixture's database handle
// `db`, its collected `messages`, and `start`, `expectError` and `messageTexts`. `dir` becomes the
// working directory, so every file the code writes or reads by a relative name (such as a.txt) is
// kept inside it.
class TestHistory : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;

    // With `drop`, the stock procedure gone until the returned guard ends (as on a database
    // the procedure was never installed in).
    std::shared_ptr<void> dropStockProcedure(bool drop) {
        // Without `drop` the returned guard is empty and has no deleter, so nothing is recreated
        // when it ends.
        if (!drop) return nullptr;
        // The third column (index 2) of `show create procedure` is the full create statement. It
        // is read before the drop so the procedure can be rebuilt from it.
        const QString body =
            db.select(QStringLiteral("show create procedure seznam_stav")).rows[0][2].toString();
        db.exec(QStringLiteral("drop procedure seznam_stav"));
        // A shared_ptr made from nullptr and a deleter still calls the deleter when its last copy
        // dies. So the procedure comes back when the guard goes out of scope, and the guard must
        // not outlive the fixture whose `db` it captures.
        return std::shared_ptr<void>(nullptr, [this, body](void *) { db.exec(body); });
    }

private slots:
    void initTestCase() {
        start();
        // Runs after `start()`, so the relative files the tests read later (a.txt, the statement
        // log) land in the temporary directory.
        QDir::setCurrent(dir.path());
    }

    void init() {
        messages.clear();
        // Each test starts from a wiped database with the same rows, so counts and totals below do
        // not depend on the order tests run in.
        testdb::clean(db);
        // Every item exists in two centres. The second code holds a quote and a backslash, so any
        // statement that builds SQL around a centre code must quote it correctly.
        for (const QString &c : {QStringLiteral("777"), QStringLiteral("O'B\\")}) {
            // MLEKO1 is active ("A"). Its last figure, 99, is the STAV the picker shows until the
            // stock is recomputed.
            testdb::insertItem(db, {QStringLiteral("MLEKO1"),
                                    QStringLiteral("Mléko"),
                                    c,
                                    {},
                                    0,
                                    21,
                                    QStringLiteral("A"),
                                    10,
                                    0,
                                    20,
                                    0,
                                    0,
                                    99});
            // STARE9 is marked "N". The picker tests expect 2 rows for a centre, so this is the
            // item the picker leaves out.
            testdb::insertItem(db, {QStringLiteral("STARE9"),
                                    QStringLiteral("Staré"),
                                    c,
                                    {},
                                    0,
                                    21,
                                    QStringLiteral("N"),
                                    1,
                                    0,
                                    1});
            testdb::insertItem(db, {QStringLiteral("CHLEB2"),
                                    QStringLiteral("Chléb"),
                                    c,
                                    {},
                                    0,
                                    21,
                                    QStringLiteral("A"),
                                    5,
                                    0,
                                    9});
        }
        // One receipt on 31.12.2014 and two in 2015. The dates separate rows when the history is
        // filtered "from 1.1.2015".
        testdb::insertReceipt(db, {2147770001, QStringLiteral("777"), QDate(2014, 12, 31),
                                   QStringLiteral("12345678"), QStringLiteral("Mlékárna")});
        testdb::insertReceipt(db, {2157770001, QStringLiteral("777"), QDate(2015, 1, 1),
                                   QStringLiteral("12345678"), QStringLiteral("Mlékárna")});
        testdb::insertReceipt(db, {2157770002, QStringLiteral("777"), QDate(2015, 2, 1),
                                   QStringLiteral("123"), QStringLiteral("Vratka")});
        // Receipt lines for MLEKO1 in 777: 10 + 5 − 2 gives the receipt total of 13 checked below.
        testdb::insertLine(db, 2147770001, QStringLiteral("MLEKO1"), 10, 10);
        testdb::insertLine(db, 2157770001, QStringLiteral("MLEKO1"), 5, 10);
        testdb::insertLine(db, 2157770002, QStringLiteral("MLEKO1"), -2, 10); // a return
        // The quantity 100, with the extra argument, must stay out of the history: the receipt
        // total remains 13, and P2157770001 appears only once in the expected rows.
        testdb::insertLine(db, 2157770001, QStringLiteral("MLEKO1"), 100, 10, QStringLiteral("101"));
        // Till sales: 1.5 and 1 in 777, summed as "2,5", and 7 in the quoted centre. The C++
        // literal 'O''B\\\\' becomes 'O''B\\' in SQL, which stores O'B\.
        db.exec(QStringLiteral(
            "insert into uctenky (cisuctenky, STREDISKO, DATUM, JKPOV, NAZEV, MNOZ, NC) values "
            "(1, '777', '2015-01-01 08:00:00', 'MLEKO1', 'Mléko', 1.5, 20), (2, '777', '2014-12-31 "
            "23:59:00', 'MLEKO1', 'Mléko', 1, 20), "
            "(3, 'O''B\\\\', '2015-01-02', 'MLEKO1', 'Mléko', 7, 20)"));
        // One delivery note on 1.3.2015 with 3 of MLEKO1. It gives the delivery total of 3 and,
        // after a recompute, stock 13 − 3 = 10.
        db.exec(QStringLiteral("insert into dl (CISLODOKLA, STREDISKO, DATUM, NAZEVPODNI) values "
                               "(2157775001, '777', '2015-03-01', 'Odběratel')"));
        db.exec(QStringLiteral("insert into dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MNOZ, NC) values "
                               "(2157775001, '777', 'MLEKO1', 'Mléko', 3, 10)"));
    }

    // p, v and u tick receipts (TYP P), deliveries (V) and till sales (U). `fromDate` turns on the
    // date limit.
    void historyRowsAndTotals_data() {
        QTest::addColumn<bool>("p");
        QTest::addColumn<bool>("v");
        QTest::addColumn<bool>("u");
        QTest::addColumn<bool>("fromDate");
        QTest::addColumn<QStringList>(
            "rows"); // TYP + number; the table keeps dates only, so a sale at 8:00 sorts by its number
        // Sorted by date, then number: on 31.12.2014 the sale U2 (number 2) comes before
        // P2147770001, and on 1.1.2015 U1 comes before P2157770001.
        QTest::newRow("all kinds") << true << true << true << false
                                   << QStringList{"U2",          "P2147770001", "U1",
                                                  "P2157770001", "P2157770002", "V2157775001"};
        QTest::newRow("receipts only")
            << true << false << false << false << QStringList{"P2147770001", "P2157770001", "P2157770002"};
        QTest::newRow("nothing ticked") << false << false << false << false << QStringList{};
        // The limit from 1.1.2015 drops both rows dated 31.12.2014, including the sale at 23:59.
        QTest::newRow("from 1.1.2015 00:00")
            << true << true << true << true << QStringList{"U1", "P2157770001", "P2157770002", "V2157775001"};
    }
    void historyRowsAndTotals() {
        QFETCH(bool, p);
        QFETCH(bool, v);
        QFETCH(bool, u);
        QFETCH(bool, fromDate);
        QFETCH(QStringList, rows);
        // "07" is the station number. The window test later expects the table tmp07histo to be
        // gone, so the history table is tied to it.
        ItemHistory h(db, QStringLiteral("07"), QStringLiteral("MLEKO1"), QStringLiteral("777"));
        // `build` must run before `total` and `filter`. The totals are taken over all movements,
        // whatever is ticked later.
        h.build();
        QCOMPARE(h.total(ItemHistory::Kind::Receipt),
                 QStringLiteral("13")); // 10 + 5 - 2: returns with their sign
        // 1.5 + 1 with a decimal comma. The 7 sold in the other centre is not counted.
        QCOMPARE(h.total(ItemHistory::Kind::Till), QStringLiteral("2,5"));
        QCOMPARE(h.total(ItemHistory::Kind::Delivery), QStringLiteral("3"));
        // The list must match, row by row, what the statement returned by `filterStatement` gives
        // for the same arguments.
        h.filter(p, v, u, fromDate, QDate(2015, 1, 1));
        // the same rows, in the same order, as the statement gives
        const RowSet direct = db.select(h.filterStatement(p, v, u, fromDate, QDate(2015, 1, 1)));
        QCOMPARE(direct.rowCount(), h.list().rowCount());
        for (int r = 0; r < direct.rowCount(); ++r)
            QCOMPARE(direct.value(r, col::CISLODOKLA), h.list().value(r, col::CISLODOKLA));
        QStringList got;
        for (int r = 0; r < h.list().rowCount(); ++r)
            got << h.list().value(r, QStringLiteral("TYP")).toString() +
                       h.list().value(r, col::CISLODOKLA).toString();
        QCOMPARE(got, rows);
        // a.txt in the working directory must end with the sort clause, so the statement written
        // there orders by date, then number.
        QFile a(QStringLiteral("a.txt"));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromLatin1(a.readAll()).endsWith(QStringLiteral(" ORDER BY DATUM,cislodokla")));
        // Drops the history table after each data row.
        h.drop();
    }

    void quotedCodesAndNoMovement() {
        ItemHistory h(db, QStringLiteral("07"), QStringLiteral("MLEKO1"), QStringLiteral("O'B\\"));
        h.build();
        // The quoted centre's single sale of 7 is found, so the code is quoted correctly in the
        // statement. With no receipts there, the total is "0", not an empty string.
        QCOMPARE(h.total(ItemHistory::Kind::Till), QStringLiteral("7"));
        QCOMPARE(h.total(ItemHistory::Kind::Receipt), QStringLiteral("0"));
        // An item code with a quote and a backslash that matches nothing: the history must still
        // build, and give an empty list and zero totals.
        ItemHistory none(db, QStringLiteral("07"), QStringLiteral("CH'LEB\\"), QStringLiteral("777"));
        none.build();
        // With `fromDate` false the empty date is never used.
        none.filter(true, true, true, false, {});
        QCOMPARE(none.list().rowCount(), 0);
        QCOMPARE(none.total(ItemHistory::Kind::Delivery), QStringLiteral("0"));
    }

    void historyWindowFiltersAndPrints() {
        // The history report is read from fr3/his1.fr3 under the program path, so it is copied
        // into a temporary program folder.
        QTemporaryDir program;
        QDir().mkpath(program.filePath(QStringLiteral("fr3")));
        QFile::copy(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/his1.fr3"),
                    program.filePath(QStringLiteral("fr3/his1.fr3")));
        AppContext context(program.path() + QLatin1Char('/'), QStringLiteral("history"));
        context.db().open(testdb::settings());
        context.CisloPC = QStringLiteral("07");
        TFhisto w(nullptr, context, QStringLiteral("MLEKO1"), QStringLiteral("Mléko"), QStringLiteral("777"));
        // The handler runs once a dialog named TFhisto appears, here inside `w.exec()` below. All
        // checks therefore run while the window is modal.
        const auto historyShown = whenDialog(QStringLiteral("TFhisto"), [&](QDialog *) {
            auto *receipts = child<QCheckBox>(&w, QStringLiteral("CheckPrijem"));
            auto *deliveries = child<QCheckBox>(&w, QStringLiteral("CheckVydej"));
            auto *tills = child<QCheckBox>(&w, QStringLiteral("CheckUctenky"));
            auto *grid = child<QTableView>(&w, QStringLiteral("DBGrid1"));
            auto *date = child<DateEdit>(&w, QStringLiteral("DateOd"));
            QCOMPARE(w.windowTitle(), QStringLiteral("Historie zboží"));
            QCOMPARE(child<QLabel>(&w, QStringLiteral("Label1"))->text(), QStringLiteral("MLEKO1"));
            QCOMPARE(child<QLabel>(&w, QStringLiteral("LabelPrijem"))->text(), QStringLiteral("13"));
            QVERIFY(receipts->isChecked() && deliveries->isChecked() && tills->isChecked());
            // The "from date" field starts 30 days back. Because all 6 rows still show, the date
            // limit is off by default.
            QCOMPARE(date->date(), QDate::currentDate().addDays(-30));
            QCOMPARE(grid->model()->rowCount(), 6);
            QCOMPARE(grid->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("      Podnik"));
            // Unticking all three kinds empties the grid but leaves the totals as they are.
            for (QCheckBox *c : {receipts, deliveries, tills})
                c->click();
            QCOMPARE(grid->model()->rowCount(), 0);
            QCOMPARE(child<QLabel>(&w, QStringLiteral("LabelUctenky"))->text(),
                     QStringLiteral("2,5")); // totals stay
            tills->click();
            // Only tills ticked and the limit from 1.1.2015: only the 8:00 sale U1 remains.
            child<QCheckBox>(&w, QStringLiteral("CheckOdData"))->click();
            date->setDate(QDate(2015, 1, 1));
            QCOMPARE(grid->model()->rowCount(), 1);
            QStringList texts;
            // Collects the texts of the first prepared page when the report preview opens.
            const auto previewShown = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                texts = qobject_cast<rpt::ReportPreview *>(d)->prepared().pageTexts(0);
            });
            QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("suiButton1")), Qt::LeftButton);
            QVERIFY2(texts.contains(QStringLiteral("MLEKO1")) && texts.contains(QStringLiteral("Mléko")),
                     qPrintable(texts.join(QLatin1Char('|'))));
            QVERIFY(texts.contains(QStringLiteral("13")) && texts.contains(QStringLiteral("2,5")));
            // 1.5 is the quantity of the one listed sale, so the printout follows the filtered
            // list.
            QVERIFY(texts.contains(QStringLiteral("1,5")));
            // "od data" typed key by key: Enter and Tab leave it with the whole date, the list follows
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            date->setFocus(Qt::TabFocusReason);
            // A two-digit year gives 31.12.2014. The list then holds both 777 sales, U2 and U1.
            testgui::typeIntoFocus(QStringLiteral("31.12.14"));
            QTest::keyClick(date, Qt::Key_Return);
            QCOMPARE(date->date(), QDate(2014, 12, 31));
            QVERIFY(QApplication::focusWidget() != date);
            QCOMPARE(grid->model()->rowCount(), 2);
            date->setFocus(Qt::TabFocusReason);
            // Digits without separators read as 2.1.2015. This is after both 777 sales, so the
            // list becomes empty.
            testgui::typeIntoFocus(QStringLiteral("02012015"));
            QTest::keyClick(date, Qt::Key_Tab);
            QCOMPARE(date->date(), QDate(2015, 1, 2));
            QCOMPARE(grid->model()->rowCount(), 0);
            // a day that does not exist: refused in the field, the list stays
            date->setFocus(Qt::TabFocusReason);
            testgui::typeIntoFocus(QStringLiteral("31.2.2015"));
            QTest::keyClick(date, Qt::Key_Tab);
            // Focus stays in the field with a note, and the last valid date and its list are kept.
            QCOMPARE(QApplication::focusWidget(), date);
            QCOMPARE(date->property("dateNote").toString(), QStringLiteral("Datum 31.2.2015 neexistuje."));
            QCOMPARE(date->date(), QDate(2015, 1, 2));
            QCOMPARE(grid->model()->rowCount(), 0);
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        });
        w.exec();
        // Once the window has closed, its history table must no longer exist.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp07histo'")).rowCount(), 0);
        QVERIFY(messages.isEmpty());
    }

    void itemPickerInTheEditor() {
        // Main window built from a program folder whose settings add CisloPC=07.
        TForm1 w(
            testdb::makeProgramFolder(dir, testdb::serverIni() + QStringList{QStringLiteral("CisloPC=07")}));
        TFprijem ed(&w, w.context());
        TFnabcen picker(&w, w.context());
        // The editor is given this picker, so the test can reach the picker's widgets and list
        // from the dialog handlers.
        ed.setItemPicker(&picker);
        w.setReceiptEditor(&ed);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The editor handler runs when Ctrl+N, at the end of the method, opens the editor. The
        // picker handlers nest inside it.
        const auto editorShown = whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            QTest::keyClick(&ed, Qt::Key_P, Qt::ControlModifier);
            QVERIFY(testgui::child<QPushButton>(&ed, QStringLiteral("suitempButton3"))->isEnabled());
            // Esc: the line stays as it was, the focus on the entry field
            const auto pickerShown = whenDialog(QStringLiteral("TFnabcen"), [&](QDialog *) {
                auto *grid = child<QTableView>(&picker, QStringLiteral("DBGrid1"));
                QCOMPARE(picker.windowTitle(), QStringLiteral("Zboží"));
                QVERIFY2(picker.isListOpen(), qPrintable(messageTexts()));
                QCOMPARE(picker.list().rowCount(), 2); // the inactive item is not offered
                // Column 4 is hidden (width 0) until suiCheckBox1 is ticked, which widens it to
                // 65.
                QCOMPARE(grid->columnWidth(4), 0);
                QTest::mouseClick(child<QCheckBox>(&picker, QStringLiteral("suiCheckBox1")), Qt::LeftButton);
                QCOMPARE(grid->columnWidth(4), 65);
                QTest::keyClick(grid, Qt::Key_Escape);
            });
            QTest::keyClick(&ed, Qt::Key_F3);
            // After Esc nothing was taken: the item code stays empty and focus returns to Edit1.
            QCOMPARE(testgui::child<QLineEdit>(&ed, QStringLiteral("DBEditJKP"))->text(), QString());
            QCOMPARE(ed.focusWidget(), testgui::child<QLineEdit>(&ed, QStringLiteral("Edit1")));
            // stock recomputed, then the item taken with Enter
            const auto pickerShownAgain = whenDialog(QStringLiteral("TFnabcen"), [&](QDialog *) {
                auto *grid = child<QTableView>(&picker, QStringLiteral("DBGrid1"));
                // The same picker object is reused, so the box ticked on the first opening is
                // still ticked.
                QVERIFY(child<QCheckBox>(&picker, QStringLiteral("suiCheckBox1"))->isChecked()); // kept
                const int row = picker.list().locate(col::JKPOV, QStringLiteral("MLEKO1"));
                grid->setCurrentIndex(picker.list().index(row, 0));
                // Before the recompute, the list shows the stored stock of 99.
                QCOMPARE(picker.list().value(row, QStringLiteral("STAV")).toDouble(), 99.0);
                // suiButton1 recomputes the stock. The current row stays on MLEKO1 afterwards, so
                // Enter takes the same item.
                QTest::mouseClick(child<QPushButton>(&picker, QStringLiteral("suiButton1")), Qt::LeftButton);
                QCOMPARE(picker.currentCode(), QStringLiteral("MLEKO1"));
                QCOMPARE(picker.list().value(picker.currentRow(), QStringLiteral("STAV")).toDouble(),
                         10.0); // 13 received, 3 delivered
                QTest::keyClick(grid, Qt::Key_Return);
            });
            QTest::keyClick(&ed, Qt::Key_F3);
            QCOMPARE(testgui::child<QLineEdit>(&ed, QStringLiteral("Edit1"))->text(),
                     QStringLiteral("MLEKO1"));
            QCOMPARE(testgui::child<QLineEdit>(&ed, QStringLiteral("DBEditJKP"))->text(),
                     QStringLiteral("MLEKO1"));
            // Taking an item fills both code fields and moves focus on to DBEdit5.
            QCOMPARE(ed.focusWidget(), testgui::child<QLineEdit>(&ed, QStringLiteral("DBEdit5")));
        });
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
    }

    // With prepocitatStav=A the picker recomputes the stock before its list is read, and reads
    // the list once; a refused recompute leaves the list with the figures it has.
    void pickerRecomputesBeforeShowing_data() {
        // `recompute` is passed to `pick`. `procedureMissing` drops seznam_stav, and `calls` is
        // how often its call must appear in the log.
        QTest::addColumn<bool>("recompute");
        QTest::addColumn<bool>("procedureMissing");
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("calls");
        QTest::newRow("without the recompute") << false << false << 99.0 << 0;
        QTest::newRow("recomputed first") << true << false << 10.0 << 1; // 13 received, 3 delivered
        // The call is still made once, fails, and the list keeps the 99 it had.
        QTest::newRow("recompute refused") << true << true << 99.0 << 1;
    }
    void pickerRecomputesBeforeShowing() {
        QFETCH(bool, recompute);
        QFETCH(bool, procedureMissing);
        QFETCH(double, stock);
        QFETCH(int, calls);
        TForm1 w(testdb::makeProgramFolder(dir, testdb::serverIni()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TFnabcen picker(&w, w.context());
        // The centre must be set before `pick`, which reads the list for it.
        picker.setList(QStringLiteral("777"));
        // Declared before the expected error, the log and the handler, so it is destroyed after
        // them and the procedure comes back only once the test is over.
        const auto restore = dropStockProcedure(procedureMissing);
        std::unique_ptr<testgui::ExpectedError> missing;
        // Marks the error naming seznam_stav as expected, so the fixture does not treat it as a
        // failure.
        if (procedureMissing) missing = expectError(QStringLiteral("seznam_stav"));
        const QString log = dir.filePath(QStringLiteral("picker.log"));
        // Removing the old log makes the counts below start from zero.
        QFile::remove(log);
        StatementLog::setFile(log);
        // Turns logging off even when a failed check returns from the method early.
        auto logOff = qScopeGuard([] { StatementLog::setFile(QString()); });
        const auto pickerShown = whenDialog(QStringLiteral("TFnabcen"), [&](QDialog *) {
            const int row = picker.list().locate(col::JKPOV, QStringLiteral("MLEKO1"));
            QVERIFY(row >= 0);
            QCOMPARE(picker.list().value(row, QStringLiteral("STAV")).toDouble(), stock);
            QTest::keyClick(child<QTableView>(&picker, QStringLiteral("DBGrid1")), Qt::Key_Escape);
        });
        // Esc closes the picker, so `pick` returns false and nothing is taken.
        QVERIFY(!picker.pick(recompute));
        StatementLog::setFile(QString());
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString statements = QString::fromUtf8(f.readAll());
        // The list is selected exactly once, whether or not the stock was recomputed first.
        QCOMPARE(statements.count(QStringLiteral("\nselect * from seznam\n where STREDISKO=")), 1);
        QCOMPARE(statements.count(QStringLiteral("\ncall seznam_stav()")), calls);
        if (calls) // before the list is read
            QVERIFY(statements.indexOf(QStringLiteral("\ncall seznam_stav()")) <
                    statements.indexOf(QStringLiteral("\nselect * from seznam\n where STREDISKO=")));
    }

    void missingStockProcedure() {
        TForm1 w(testdb::makeProgramFolder(dir, testdb::serverIni()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TFnabcen picker(&w, w.context());
        picker.setList(QStringLiteral("777"));
        const auto restore = dropStockProcedure(true);
        const auto missing = expectError(QStringLiteral("seznam_stav"));
        const auto pickerShown = whenDialog(QStringLiteral("TFnabcen"), [&](QDialog *) {
            // The button asks for a recompute, which fails here on the missing procedure.
            QTest::mouseClick(child<QPushButton>(&picker, QStringLiteral("suiButton1")), Qt::LeftButton);
            // Exactly one error, naming the procedure, and the list read earlier stays in place.
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].error);
            QVERIFY2(messages[0].text.contains(QStringLiteral("seznam_stav")), qPrintable(messages[0].text));
            QCOMPARE(picker.list().rowCount(), 2); // still usable
        });
        QVERIFY(!picker.pick(false)); // nothing taken
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
