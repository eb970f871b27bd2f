/*
 * Checks the Journal class against one shared test database: initTestCase opens it and loads a
 * fixture of ten receipts and three lines, and every later slot reads those rows. Each slot builds
 * its own Journal on that database and sets the public filter fields. It then calls reopen(),
 * setCurrent(), sortBy() or refreshAndLocate() before reading headers(), lines() or the statement
 * texts. QtTest runs the slots in declaration order. refreshAndLocate deletes the receipt it adds
 * and failingStatementLeavesJournalClosed renames its table back, so the receipts stay as the
 * fixture left them for the slots that follow.
 */
#include "app/journal.h"
#include "common/vocabulary.h"
#include "testdb.h"

#include <QtTest>

using testdb::Receipt;

namespace {
// Minutes are always zero and the hour defaults to 10, so only the boundary cases pass an hour, as
// at(2011, 11, 11, 23) does for 23:00.
QDateTime at(int y, int m, int d, int h = 10) {
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// Collects the receipt numbers in the row order of headers(), so a comparison with an expected
// list also checks the sort order.
QList<qint64> numbers(const Journal &j) {
    QList<qint64> out;
    for (int r = 0; r < j.headers().rowCount(); ++r)
        out << j.headers().value(r, col::CISLODOKLA).toLongLong();
    return out;
}
} // namespace

class TestJournal : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("test")};

    // Cleans first so that a rerun starts from the same rows. The IČO values are empty, 3, 4 and 8
    // characters long to exercise the internal/invoice split. Two receipts lie outside centre 777
    // and must never show in a 777 list.
    void fixture() {
        testdb::clean(db);
        // number, date, IČO, posting time
        testdb::insertReceipt(db, {2127770001, QStringLiteral("777"), QDate(2012, 2, 1),
                                   QStringLiteral("12345678"), QStringLiteral("Chmel a.s.")});
        // Posted 2012-05-03, the only receipt that the Posted filter lists.
        testdb::insertReceipt(db,
                              {2147770001, QStringLiteral("777"), QDate(2014, 3, 1),
                               QStringLiteral("12345678"), QStringLiteral("Hrách s.r.o."), at(2012, 5, 3)});
        // Posted 2005-01-01 00:00; it appears only under Posting::All, in neither the Posted nor
        // the Unposted rows.
        testdb::insertReceipt(db, {2147770002, QStringLiteral("777"), QDate(2014, 6, 1),
                                   QStringLiteral("87654321"), QStringLiteral("Cibule v.o.s."),
                                   at(2005, 1, 1, 0)});
        testdb::insertReceipt(db, {2137770001, QStringLiteral("777"), QDate(2013, 7, 1),
                                   QStringLiteral("11111111"), QStringLiteral("Čočka"), at(2001, 1, 1)});
        testdb::insertReceipt(
            db, {2147770003, QStringLiteral("777"), QDate(2014, 8, 1), QString(), QStringLiteral("Bez IČO")});
        testdb::insertReceipt(db, {2147770004, QStringLiteral("777"), QDate(2014, 9, 1),
                                   QStringLiteral("123"), QStringLiteral("Vnitro 123")});
        testdb::insertReceipt(db, {2147770005, QStringLiteral("777"), QDate(2014, 10, 1),
                                   QStringLiteral("1234"), QStringLiteral("Krátké IČO")});
        // Dated 2015-01-05 and posted 2011-11-11 23:00; like the 2005 receipt, it shows only under
        // Posting::All.
        testdb::insertReceipt(db, {2157770001, QStringLiteral("777"), QDate(2015, 1, 5),
                                   QStringLiteral("12345678"), QStringLiteral("Hraniční den"),
                                   at(2011, 11, 11, 23)});
        // Same date and IČO as the receipt above but in centre 101, so the stredisko filter alone
        // must drop it.
        testdb::insertReceipt(db, {2151010001, QStringLiteral("101"), QDate(2015, 1, 5),
                                   QStringLiteral("12345678"), QStringLiteral("Jiné středisko")});
        // The centre code holds an apostrophe and a backslash, which statementText needs escaped
        // in the SQL literal.
        testdb::insertReceipt(db, {2150001001, QStringLiteral("O'B\\"), QDate(2015, 2, 5),
                                   QStringLiteral("12345678"), QStringLiteral("Uvozovky")});
        // Two lines belong to the first receipt and one to 2147770003; the A2 line (1.5 and 3.3)
        // drives the display checks in linesFollowTheCursor.
        testdb::insertLine(db, 2127770001, QStringLiteral("A1"), 2, 10);
        testdb::insertLine(db, 2127770001, QStringLiteral("A2"), 1.5, 3.3);
        testdb::insertLine(db, 2147770003, QStringLiteral("B1"), 7, 1);
    }

private slots:
    // Runs once before every other slot, so all slots share this connection and this fixture.
    void initTestCase() {
        db.open(testdb::settings());
        fixture();
    }

    // Rows with yearIndex 0 and the text "Vše" apply no year filter; every row runs on centre 777.
    void filters_data() {
        QTest::addColumn<Journal::Posting>("posting");
        QTest::addColumn<Journal::Source>("source");
        QTest::addColumn<int>("yearIndex");
        QTest::addColumn<QString>("yearText");
        QTest::addColumn<QList<qint64>>("expected");
        const QString all = QStringLiteral("Vše");
        // Unposted keeps the receipts with a null posting time (2127770001, 2147770003/4/5) and
        // 2137770001, posted 2001-01-01.
        QTest::newRow("start-up: unposted, all sources")
            << Journal::Posting::Unposted << Journal::Source::All << 0 << all
            << QList<qint64>{2127770001, 2137770001, 2147770003, 2147770004, 2147770005};
        QTest::newRow("posted after 2011-11-11")
            << Journal::Posting::Posted << Journal::Source::All << 0 << all << QList<qint64>{2147770001};
        QTest::newRow("everything") << Journal::Posting::All << Journal::Source::All << 0 << all
                                    << QList<qint64>{2127770001, 2137770001, 2147770001, 2147770002,
                                                     2147770003, 2147770004, 2147770005, 2157770001};
        // The empty IČO and "123" count as internal; "1234" already falls on the invoice side in
        // the next row.
        QTest::newRow("internal: IČO up to 3 characters, empty included")
            << Journal::Posting::All << Journal::Source::Internal << 0 << all
            << QList<qint64>{2147770003, 2147770004};
        QTest::newRow("from invoices: 4 characters and more")
            << Journal::Posting::All << Journal::Source::Invoice << 0 << all
            << QList<qint64>{2127770001, 2137770001, 2147770001, 2147770002, 2147770005, 2157770001};
        // 1 + 1 is index 2, paired with the text "2014", and it selects the five receipts dated
        // 2014.
        QTest::newRow("2014 from the list")
            << Journal::Posting::All << Journal::Source::All << 1 + 1 << QStringLiteral("2014")
            << QList<qint64>{2147770001, 2147770002, 2147770003, 2147770004, 2147770005};
        QTest::newRow("2014 unposted internal")
            << Journal::Posting::Unposted << Journal::Source::Internal << 2 << QStringLiteral("2014")
            << QList<qint64>{2147770003, 2147770004};
        // Index -1 with typed text: the year comes from yearText, and "2012" leaves only
        // 2127770001.
        QTest::newRow("year typed in") << Journal::Posting::All << Journal::Source::All << -1
                                       << QStringLiteral("2012") << QList<qint64>{2127770001};
        // "20" gives the same list as the invoice row with no year, so typed text that is not a
        // year filters nothing.
        QTest::newRow("typed text that is no year")
            << Journal::Posting::All << Journal::Source::Invoice << -1 << QStringLiteral("20")
            << QList<qint64>{2127770001, 2137770001, 2147770001, 2147770002, 2147770005, 2157770001};
        QTest::newRow("last item of the list") << Journal::Posting::All << Journal::Source::All << 4
                                               << QStringLiteral("2012") << QList<qint64>{2127770001};
    }
    // A fresh Journal for each row, so no filter carries over from the previous row.
    void filters() {
        QFETCH(Journal::Posting, posting);
        QFETCH(Journal::Source, source);
        QFETCH(int, yearIndex);
        QFETCH(QString, yearText);
        QFETCH(QList<qint64>, expected);
        Journal j(db);
        j.stredisko = QStringLiteral("777");
        j.postingFilter = posting;
        j.sourceFilter = source;
        j.yearIndex = yearIndex;
        j.yearText = yearText;
        // The fields are read here; headers() is compared only after this call.
        j.reopen();
        QCOMPARE(numbers(j), expected);
    }

    // The expected text doubles the quote and the backslash of O'B\, and with the posting filter
    // left at its default it carries the datumzauct condition, which lets null posting times
    // through.
    void statementText() {
        Journal j(db);
        j.stredisko = QStringLiteral("O'B\\");
        j.yearIndex = 2;
        j.yearText = QStringLiteral("2014");
        // The statement is read without reopen(), so its text follows the fields as they are set.
        QCOMPARE(j.journalStatement().text(),
                 QStringLiteral("select * from prijem\n"
                                " where stredisko = 'O''B\\\\'\n"
                                " AND year(datum) = '2014'\n"
                                " AND (DATE(datumzauct) < \"2002-11-11\" or datumzauct is null)\n"
                                " order by cislodokla"));
        j.yearIndex = 0;
        j.postingFilter = Journal::Posting::All;
        j.reopen();
        QCOMPARE(numbers(j), QList<qint64>{2150001001});
    }

    // With the default fields, row 0 is 2127770001, the receipt that has two lines.
    void linesFollowTheCursor() {
        Journal j(db);
        j.reopen();
        QCOMPARE(j.current(), 0);
        QCOMPARE(j.lines().rowCount(), 2);
        QCOMPARE(j.lines().value(0, col::JKPOV).toString(), QStringLiteral("A1"));
        // Quantities and prices are shown with a decimal comma; the price takes two decimals, so
        // 3.3 reads "3,30".
        QCOMPARE(j.lines().displayText(1, j.lines().columnOf(col::MNOZ)), QStringLiteral("1,5"));
        QCOMPARE(j.lines().displayText(1, j.lines().columnOf(col::NC)), QStringLiteral("3,30"));
        // 4,95 is 1.5 × 3.3 from the A2 line.
        QCOMPARE(j.lines().displayText(1, j.lines().columnOf(col::CENAR)), QStringLiteral("4,95"));
        j.setCurrent(2); // 2147770003
        QCOMPARE(j.lines().rowCount(), 1);
        QCOMPARE(j.lines().value(0, col::JKPOV).toString(), QStringLiteral("B1"));
        // A receipt without lines leaves lines() open with zero rows, while an empty header list
        // (see emptyJournal) leaves it closed.
        j.setCurrent(1); // no lines
        QVERIFY(j.lines().isOpen());
        QCOMPARE(j.lines().rowCount(), 0);
        QCOMPARE(j.linesStatement().text(),
                 QStringLiteral("select * from prirad\n where cislodokla = '2137770001'"));
        // With suppressLines set, moving the cursor no longer opens the lines at all.
        j.suppressLines = true;
        j.setCurrent(0);
        QVERIFY(!j.lines().isOpen());
    }

    // No receipt has this centre code: headers() opens with zero rows, there is no current number,
    // and the lines statement quotes an empty number.
    void emptyJournal() {
        Journal j(db);
        j.stredisko = QStringLiteral("neni");
        j.reopen();
        QVERIFY(j.headers().isOpen());
        QCOMPARE(j.headers().rowCount(), 0);
        QVERIFY(!j.lines().isOpen());
        QVERIFY(!j.currentNumber().has_value());
        QCOMPARE(j.linesStatement().text(), QStringLiteral("select * from prirad\n where cislodokla = ''"));
    }

    // Starts from all eight 777 receipts, unfiltered by posting.
    void sortSurvivesReopening() {
        Journal j(db);
        j.postingFilter = Journal::Posting::All;
        j.reopen();
        // locate() gives the row index of the number, and setCurrent() puts the cursor on it.
        j.setCurrent(j.headers().locate(col::CISLODOKLA, 2147770004LL));
        j.sortBy(col::NAZEVPODNI);
        // the cursor stays on its receipt
        QCOMPARE(j.currentNumber().value(), 2147770004LL);
        auto names = [&] {
            QStringList out;
            for (int r = 0; r < j.headers().rowCount(); ++r)
                out << j.headers().value(r, col::NAZEVPODNI).toString();
            return out;
        };
        // Czech order: C, Č, H, Ch ("ch" is one letter, after "h")
        QCOMPARE(names(), (QStringList{QStringLiteral("Bez IČO"), QStringLiteral("Cibule v.o.s."),
                                       QStringLiteral("Čočka"), QStringLiteral("Hrách s.r.o."),
                                       QStringLiteral("Hraniční den"), QStringLiteral("Chmel a.s."),
                                       QStringLiteral("Krátké IČO"), QStringLiteral("Vnitro 123")}));
        // The name order survives reopen(), but the cursor goes back to row 0.
        j.sourceFilter = Journal::Source::Invoice;
        j.reopen();
        QCOMPARE(names(), (QStringList{QStringLiteral("Cibule v.o.s."), QStringLiteral("Čočka"),
                                       QStringLiteral("Hrách s.r.o."), QStringLiteral("Hraniční den"),
                                       QStringLiteral("Chmel a.s."), QStringLiteral("Krátké IČO")}));
        // Row 0 is now Cibule v.o.s. (2147770002), because the internal receipts Bez IČO and
        // Vnitro 123 have left the list.
        QCOMPARE(j.current(), 0);
        QCOMPARE(j.currentNumber().value(), 2147770002LL);
        j.sortBy(col::DATUM);
        QCOMPARE(j.currentNumber().value(), 2147770002LL);
        // The earliest date among the invoice receipts is 2012-02-01, receipt 2127770001.
        QCOMPARE(j.headers().value(0, col::CISLODOKLA).toLongLong(), 2127770001LL);
        // Traced order: the nulls (2127770001, then 2147770005), then 2001, 2005 and 2011-11-11,
        // and last 2147770001 at 2012-05-03, which is row 5.
        j.sortBy(col::DATUMZAUCT); // NULL first
        QCOMPARE(j.headers().value(0, col::CISLODOKLA).toLongLong(), 2127770001LL);
        QCOMPARE(j.headers().value(5, col::CISLODOKLA).toLongLong(), 2147770001LL);
    }

    void refreshAndLocate() {
        Journal j(db);
        j.postingFilter = Journal::Posting::All;
        j.reopen();
        // A receipt with only a number, a centre and a date: no IČO, no posting time and no lines.
        testdb::insertReceipt(db, {2147770009, QStringLiteral("777"), QDate(2014, 12, 1)});
        j.refreshAndLocate(2147770009);
        QCOMPARE(j.currentNumber().value(), 2147770009LL);
        // Lines are open after locating it, even though the new receipt has none.
        QVERIFY(j.lines().isOpen());
        j.setCurrent(2);
        j.refreshAndLocate(99); // not listed: the cursor stays on the first row
        QCOMPARE(j.current(), 0);
        // Removes the added receipt so the slots after this one see the fixture unchanged.
        db.exec(QStringLiteral("delete from prijem where CISLODOKLA = 2147770009"));
    }

    // The boundary lies between 1999-11-11 23:00 (not posted) and 1999-11-12 00:00 (posted); a
    // null value is never posted.
    void postedForCorrection_data() {
        QTest::addColumn<QVariant>("zauct");
        QTest::addColumn<bool>("posted");
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("2012-05-03") << QVariant(at(2012, 5, 3)) << true;
        QTest::newRow("2005-01-01") << QVariant(at(2005, 1, 1)) << true;
        QTest::newRow("1999-11-11 evening") << QVariant(at(1999, 11, 11, 23)) << false;
        QTest::newRow("1999-11-12") << QVariant(at(1999, 11, 12, 0)) << true;
        QTest::newRow("1998") << QVariant(at(1998, 1, 1)) << false;
    }
    void postedForCorrection() {
        QFETCH(QVariant, zauct);
        QFETCH(bool, posted);
        // A static check on the value alone, with no database involved.
        QCOMPARE(Journal::isPostedForCorrection(zauct), posted);
    }

    // Replaces every centre with four codes; the expected order is text order, so "11" comes
    // before "7" and the apostrophe code is kept verbatim.
    void centreCodesInTextOrder() {
        db.exec(QStringLiteral("truncate strediska"));
        for (const QString &c :
             {QStringLiteral("7"), QStringLiteral("11"), QStringLiteral("777"), QStringLiteral("O'B")})
            testdb::insertCentre(db, c);
        Journal j(db);
        QCOMPARE(j.centreCodes(), (QStringList{QStringLiteral("11"), QStringLiteral("7"),
                                               QStringLiteral("777"), QStringLiteral("O'B")}));
    }

    // An empty main centre allows any current centre; otherwise only a current centre equal to the
    // main one is allowed.
    void catalogueRule_data() {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no main centre") << ""
                                        << "200" << true;
        QTest::newRow("main centre") << "100"
                                     << "100" << true;
        QTest::newRow("other centre") << "100"
                                      << "200" << false;
    }
    void catalogueRule() {
        QFETCH(QString, main);
        QFETCH(QString, current);
        QFETCH(bool, allowed);
        QCOMPARE(Journal::catalogueAllowed(main, current), allowed);
    }

    // The first reopen() succeeds, so the failure comes only from the table vanishing in between.
    void failingStatementLeavesJournalClosed() {
        Journal j(db);
        j.reopen();
        db.exec(QStringLiteral("rename table prijem to prijem_x"));
        // A failed QVERIFY returns from the slot early, so the scope guard is what renames the
        // table back in every case.
        auto back = qScopeGuard([&] { db.exec(QStringLiteral("rename table prijem_x to prijem")); });
        QVERIFY_THROWS_EXCEPTION(DbError, j.reopen());
        // After the throw, both models are closed rather than left holding the earlier rows.
        QVERIFY(!j.headers().isOpen());
        QVERIFY(!j.lines().isOpen());
    }
};

// No widgets are created, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
