// The stock, receipts and stock-taking reports against the database. The stock report's chains: the worked
// example, the bounds of the range (a till sale late on the last day included), the average price, work
// items, items outside the catalogue, the card list, the check of the recorded balances, values that SQL
// text would misread, and a chain stopped while its lanes run.
#include "common/helpers.h"
#include "common/vocabulary.h"
#include "reports/chain.h"
#include "reports/receipts.h"
#include "reports/runner.h"
#include "reports/stock.h"
#include "reports/stocktaking.h"
#include "roundrobin.h"
#include "testdb.h"

#include <QtTest>

using testdb::Item;

namespace {
// Reads of a cluster node wait until it has applied what the others committed.
struct CausalReadsForTest {
    explicit CausalReadsForTest(Db &db) {
        try {
            db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        } catch (const DbError &) {
            // a server without a cluster has nothing to wait for
        }
    }
};
} // namespace
using Type = StockReport::Type;

namespace {
const QDate kFrom(2026, 3, 1), kTo(2026, 3, 31);

StockReport::Params params(Type type, const QString &centre = QStringLiteral("777")) {
    StockReport::Params p;
    p.from = kFrom;
    p.to = kTo;
    p.centre = centre;
    p.type = type;
    return p;
}
} // namespace

class TestStockReport : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("stock")};
    qint64 m_number = 2157770000;

    // One receipt of one line.
    void receipt(const QDate &day, const QString &jkpov, double mnoz, double nc,
                 const QString &centre = QStringLiteral("777")) {
        ++m_number;
        testdb::insertReceipt(db, {.cislo = m_number, .stredisko = centre, .datum = day});
        testdb::insertLine(db, m_number, jkpov, mnoz, nc, centre);
    }
    void tillSale(const QDateTime &when, const QString &jkpov, double mnoz, double nc,
                  const QString &centre = QStringLiteral("777")) {
        db.exec(QStringLiteral(
                    "INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, DATUM, JKPOV, NAZEV, MJ, MNOZ, NC, "
                    "CENAR, VOCASEK) VALUES (1, %1, %2, %3, %4, 'ks', %5, %6, %7, 0)")
                    .arg(quoted(centre), quoted(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                         quoted(jkpov), quoted(QStringLiteral("Zboží ") + jkpov), sqlNumber(mnoz),
                         sqlNumber(nc), sqlNumber(mnoz * nc)));
    }
    void delivery(const QDate &day, const QString &jkpov, double mnoz, double nc, double extra = 0,
                  const QString &centre = QStringLiteral("777")) {
        ++m_number;
        db.exec(QStringLiteral("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, %2, %3)")
                    .arg(m_number)
                    .arg(quoted(centre), quoted(DateToSqlText(day))));
        db.exec(QStringLiteral(
                    "INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK) "
                    "VALUES (%1, %2, %3, %4, 'ks', %5, %6, %7, %8)")
                    .arg(m_number)
                    .arg(quoted(centre), quoted(jkpov), quoted(QStringLiteral("Zboží ") + jkpov),
                         sqlNumber(mnoz), sqlNumber(nc), sqlNumber(mnoz * nc), sqlNumber(extra)));
    }
    // The result's row of an item, by the columns asked for.
    QStringList row(const RowSet &rs, const QString &jkpov, const QStringList &columns) {
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, col::JKPOV).toString() == jkpov) {
                QStringList out;
                for (const QString &c : columns) {
                    const QVariant v = rs.value(r, c);
                    out << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
                }
                return out;
            }
        return {};
    }

private slots:
    void initTestCase() { db.open(testdb::settings()); }
    void init() {
        testdb::clean(db);
        m_number = 2157770000;
    }
    void cleanupTestCase() { StockReport(db, QStringLiteral("41")).drop(); }

    // 10 received, 3 sold and 2 delivered before the range, 5 received and 4 sold within it.
    void workedExample() {
        testdb::insertItem(db, Item{.jkpov = "A1000", .nazev = "Mléko"});
        receipt(QDate(2026, 1, 10), "A1000", 10, 10);
        tillSale(QDateTime(QDate(2026, 2, 1), QTime(10, 0)), "A1000", 3, 10);
        delivery(QDate(2026, 2, 2), "A1000", 2, 10, 0.5);
        receipt(QDate(2026, 3, 5), "A1000", 5, 12);
        tillSale(QDateTime(QDate(2026, 3, 6), QTime(9, 0)), "A1000", 4, 11);
        StockReport report(db, QStringLiteral("41"));
        std::vector<int> positions;
        const RowSet rs = report.run(params(Type::Turnover), [&](int p) { positions.push_back(p); });
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(row(rs, "A1000", {"STREDISKO", "NAZEV", "POC", "PRI", "VYD", "ZUS"}),
                 (QStringList{"777", "Mléko", "5", "5", "4", "6"}));
        // values: 100 - 30 - (20 + 0.5) opening, 60 in, 44 out
        QCOMPARE(row(rs, "A1000", {"POCNC", "PRINC", "VYDNC", "ZUSNC"}),
                 (QStringList{"49.5", "60", "44", "65.5"}));
        QCOMPARE(positions.front(), 15);
        QCOMPARE(positions.back(), 100);
        // the bar never goes back, however many of the sums the second connection took (the
        // positions of its steps are not shown)
        QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        // the sums' holding tables are gone, the result stays for the template
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp41sest%'")).rowCount(), 1);
        QCOMPARE(db.scalar(QStringLiteral("show tables like 'tmp41sest%'")).toString(),
                 QStringLiteral("tmp41sest2"));
    }

    // Closing the window drops every scratch table of the workstation, also those a stopped
    // chain leaves behind (the holding tables of the sums, the copy of the catalogue's rows, the
    // split of the totals and their upper half).
    void dropLeavesNothing() {
        testdb::insertItem(db, Item{.jkpov = "A1000", .nazev = "Mléko"});
        receipt(QDate(2026, 3, 5), "A1000", 5, 12);
        StockReport report(db, QStringLiteral("41"));
        report.run(params(Type::Cards));
        for (const char *left :
             {"tmp41sest1p", "tmp41sest1u", "tmp41sest1d", "tmp41sest1s", "tmp41sest1x", "tmp41sest1b"})
            db.exec(QStringLiteral("CREATE TABLE %1 (n INT) ENGINE=MyISAM").arg(QLatin1String(left)));
        QVERIFY(db.select(QStringLiteral("show tables like 'tmp41sest%'")).rowCount() >= 6);
        report.drop();
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp41sest%'")).rowCount(), 0);
    }

    // The bounds: the first and the last day belong to the range, a sale late on the last day too.
    void rangeBounds_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("where"); // POC, VYD or none
        QTest::newRow("day before") << QDateTime(QDate(2026, 2, 28), QTime(23, 59)) << "POC";
        QTest::newRow("first day") << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << "VYD";
        QTest::newRow("last day 16:30") << QDateTime(QDate(2026, 3, 31), QTime(16, 30)) << "VYD";
        QTest::newRow("last day 23:59:59") << QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)) << "VYD";
        QTest::newRow("day after") << QDateTime(QDate(2026, 4, 1), QTime(0, 0)) << "none";
    }
    void rangeBounds() {
        QFETCH(QDateTime, when);
        QFETCH(QString, where);
        testdb::insertItem(db, Item{.jkpov = "A1000"});
        receipt(QDate(2026, 1, 1), "A1000", 100, 1);
        tillSale(when, "A1000", 7, 1);
        const RowSet rs = StockReport(db, QStringLiteral("41")).run(params(Type::Turnover));
        const QStringList got = row(rs, "A1000", {"POC", "VYD"});
        if (where == QLatin1String("POC"))
            QCOMPARE(got, (QStringList{"93", "0"}));
        else if (where == QLatin1String("VYD"))
            QCOMPARE(got, (QStringList{"100", "7"}));
        else
            QCOMPARE(got, (QStringList{"100", "0"}));
        // the same day's receipt is in the range as well
        receipt(kTo, "A1000", 1, 1);
        const RowSet again = StockReport(db, QStringLiteral("41")).run(params(Type::Turnover));
        QCOMPARE(row(again, "A1000", {"PRI"}), QStringList{"1"});
    }

    // A range whose last days are most of their month (10.1.-24.3.2026): those days are the
    // month's totals less the days after the range. A line after the range is neither a movement
    // of the range nor the first line whose name and price the item shows; both with an opening
    // of the months before (a history from 2026 on) and of everything less what came after (a
    // history from 2020 on).
    void rangeLastDaysFromTheMonth_data() {
        QTest::addColumn<bool>("longHistory");
        QTest::newRow("months before") << false;
        QTest::newRow("everything less what came after") << true;
    }
    void rangeLastDaysFromTheMonth() {
        QFETCH(bool, longHistory);
        for (const char *code : {"T1", "T2", "T3", "T4"})
            testdb::insertItem(db, Item{.jkpov = code});
        if (longHistory) receipt(QDate(2020, 5, 4), "T4", 1, 1);
        // delivered within the range, sold only after it: the delivery note's line is the first
        delivery(QDate(2026, 3, 20), "T1", 2, 10);
        tillSale(QDateTime(QDate(2026, 3, 28), QTime(9, 0)), "T1", 5, 99);
        // received before the range, sold within and after it
        receipt(QDate(2026, 1, 5), "T2", 100, 3);
        tillSale(QDateTime(QDate(2026, 3, 20), QTime(9, 0)), "T2", 3, 4);
        tillSale(QDateTime(QDate(2026, 3, 24), QTime(23, 59, 59)), "T2", 1, 4);
        tillSale(QDateTime(QDate(2026, 3, 25), QTime(0, 0)), "T2", 4, 4);
        // received only after the range
        receipt(QDate(2026, 3, 26), "T3", 7, 2);
        StockReport::Params p = params(Type::Turnover);
        p.from = QDate(2026, 1, 10);
        p.to = QDate(2026, 3, 24);
        const RowSet rs = StockReport(db, QStringLiteral("41")).run(p);
        const QStringList columns{"POC", "PRI", "VYD", "NC"};
        QCOMPARE(row(rs, "T1", columns), (QStringList{"0", "0", "2", "10"}));
        QCOMPARE(row(rs, "T2", columns), (QStringList{"100", "0", "4", "3"}));
        QCOMPARE(row(rs, "T3", columns), QStringList());
    }

    // The edge cases of the lists, each as a fixture and what the report gives.
    void listings() {
        testdb::insertItem(db, Item{.jkpov = "INV1", .nazev = "Sýr"});
        testdb::insertItem(db, Item{.jkpov = "WORK1", .nazev = "Práce", .povaha = "P"});
        testdb::insertItem(db, Item{.jkpov = "OLD1", .nazev = "Staré"});
        testdb::insertItem(db, Item{.jkpov = "ZERO1", .nazev = "Nula"});
        db.exec(QStringLiteral("update seznam set SKUPINA='S''1' where JKPOV in ('INV1','OLD1')"));
        receipt(QDate(2026, 3, 2), "INV1", 3, 10.0 / 3); // ZUS 3, ZUSNC 10.00
        receipt(QDate(2026, 3, 2), "WORK1", 1, 50);
        receipt(QDate(2025, 5, 1), "OLD1", 4, 2);
        receipt(QDate(2026, 3, 3), "OUT1", 2, 5); // not in the catalogue
        receipt(QDate(2026, 3, 3), "ZERO1", 1, 5);
        tillSale(QDateTime(QDate(2026, 3, 4), QTime(8, 0)), "ZERO1", 1, 4); // 0 left, 1,00 value left

        const RowSet turnover = StockReport(db, QStringLiteral("41")).run(params(Type::Turnover));
        QCOMPARE(row(turnover, "OLD1", {"POC", "PRI", "VYD", "ZUS", "SKUPINA"}),
                 (QStringList{"4", "0", "0", "4", "S'1"}));
        QCOMPARE(row(turnover, "OUT1", {"NAZEV", "SKUPINA", "ZUS"}), (QStringList{"Zboží OUT1", "", "2"}));
        QVERIFY(row(turnover, "WORK1", {"ZUS"}).isEmpty());

        const RowSet inventory = StockReport(db, QStringLiteral("41")).run(params(Type::Inventory));
        QCOMPARE(row(inventory, "INV1", {"ZUS", "ZUSNC", "NC"}), (QStringList{"3", "10", "3.33"}));
        QCOMPARE(row(inventory, "ZERO1", {"ZUS", "ZUSNC"}), (QStringList{"0", "1"}));
        QVERIFY(row(inventory, "WORK1", {"ZUS"}).isEmpty());

        // a group with a quote: the catalogue's group, items outside the catalogue excluded
        StockReport::Params grouped = params(Type::Inventory);
        grouped.group = QStringLiteral("S'1");
        grouped.groupTotals = true;
        StockReport report(db, QStringLiteral("41"));
        const RowSet byGroup = report.run(grouped);
        QStringList codes;
        for (int r = 0; r < byGroup.rowCount(); ++r)
            codes << byGroup.value(r, col::JKPOV).toString();
        QCOMPARE(codes, (QStringList{"INV1", "OLD1"}));
        // the count by which a long result is read in parts counts the group's rows only
        QCOMPARE(db.scalar(report.resultCount(grouped)).toInt(), 2);
        QCOMPARE(StockReport::templateName(grouped), QStringLiteral("fr3/sest21.fr3"));

        // the card list: every active row, the work item with 0, nothing outside the catalogue;
        // of a code held twice the first row's kind counts (an inactive work item first: 0)
        testdb::insertItem(db, Item{.jkpov = "TWICE1", .aktivni = "N", .povaha = "P"});
        testdb::insertItem(db, Item{.jkpov = "TWICE1"});
        testdb::insertItem(db, Item{.jkpov = "TWICE2", .aktivni = "N"});
        testdb::insertItem(db, Item{.jkpov = "TWICE2", .povaha = "P"});
        receipt(QDate(2026, 3, 2), "TWICE1", 5, 1);
        receipt(QDate(2026, 3, 2), "TWICE2", 6, 1);
        const RowSet cards = report.run(params(Type::Cards));
        QCOMPARE(cards.rowCount(), 6);
        QCOMPARE(db.scalar(report.resultCount(params(Type::Cards))).toInt(), 6);
        QCOMPARE(row(cards, "WORK1", {"MNOZ"}), QStringList{"0"});
        QCOMPARE(row(cards, "OLD1", {"MNOZ"}), QStringList{"4"});
        QCOMPARE(row(cards, "TWICE1", {"MNOZ", "POVAHA"}), (QStringList{"0", "K"}));
        QCOMPARE(row(cards, "TWICE2", {"MNOZ", "POVAHA"}), (QStringList{"6", "P"}));
        QVERIFY(row(cards, "OUT1", {"MNOZ"}).isEmpty());
    }

    // The item code text matches anywhere and literally.
    void itemCodeText_data() {
        QTest::addColumn<QString>("jkp");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("12 anywhere") << "12" << QStringList{"120", "A123"};
        QTest::newRow("a percent sign") << "5%" << QStringList{"5%OFF"};
        QTest::newRow("an underscore") << "B_1" << QStringList{"B_1"};
        QTest::newRow("a quote and a backslash") << "O'\\" << QStringList{"O'\\X"};
        QTest::newRow("none") << "" << QStringList{"120", "5%OFF", "5XOFF", "A123", "B_1", "BX1", "O'\\X"};
    }
    void itemCodeText() {
        QFETCH(QString, jkp);
        QFETCH(QStringList, found);
        found.sort();
        for (const char *code : {"A123", "120", "5%OFF", "5XOFF", "B_1", "BX1", "O'\\X"})
            receipt(QDate(2026, 3, 2), QString::fromUtf8(code), 1, 1);
        StockReport::Params p = params(Type::Turnover);
        p.jkp = jkp;
        const RowSet rs = StockReport(db, QStringLiteral("41")).run(p);
        QStringList codes;
        for (int r = 0; r < rs.rowCount(); ++r)
            codes << rs.value(r, col::JKPOV).toString();
        codes.sort(); // the server's collation orders them its own way
        QCOMPARE(codes, found);
    }

    // Every centre when none is given, ordered by centre first; "Datum od" after "Datum do".
    void centresAndReversedRange() {
        receipt(QDate(2026, 3, 2), "A1", 1, 1, "101");
        receipt(QDate(2026, 3, 2), "A1", 2, 1, "777");
        StockReport::Params p = params(Type::Turnover, QString());
        RowSet rs = StockReport(db, QStringLiteral("41")).run(p);
        QCOMPARE(rs.rowCount(), 2);
        QCOMPARE(rs.value(0, col::STREDISKO).toString(), QStringLiteral("101"));
        QCOMPARE(rs.value(1, col::STREDISKO).toString(), QStringLiteral("777"));
        p.from = QDate(2026, 4, 1);
        p.to = QDate(2026, 3, 1);
        rs = StockReport(db, QStringLiteral("41")).run(p);
        QCOMPARE(rs.rowCount(), 2);
        QCOMPARE(rs.value(1, QStringLiteral("POC")).toDouble(), 2.0); // before "Datum od"
        QCOMPARE(rs.value(1, QStringLiteral("PRI")).toDouble(), 0.0);
    }

    // The side lane of a chain: its statements run on a second connection, its error comes back
    // at the join, and an error of the main lane waits for the side lane before it is thrown.
    void chainLanes() {
        using Lane = ReportStep::Lane;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41lane"));
        db.exec(QStringLiteral("CREATE TABLE tmp41lane (n INT) ENGINE=MyISAM"));
        const auto drop = qScopeGuard([&] { db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41lane")); });
        std::vector<int> positions;
        const RowSet rs = runChain(
            db,
            {{SqlText{QStringLiteral("INSERT INTO tmp41lane VALUES (1)")}, 10},
             {SqlText{QStringLiteral("DO SLEEP(0.3)")}, 20, Lane::Side},
             {SqlText{QStringLiteral("INSERT INTO tmp41lane VALUES (2)")}, 20, Lane::Side},
             {SqlText{QStringLiteral("INSERT INTO tmp41lane VALUES (3)")}, 30},
             {SqlText{}, 40, Lane::Join},
             {SqlText{QStringLiteral("INSERT INTO tmp41lane SELECT count(*) + 10 FROM tmp41lane")}, 50}},
            SqlText{QStringLiteral("SELECT n FROM tmp41lane ORDER BY n")},
            [&](int p) { positions.push_back(p); });
        QStringList values;
        for (int r = 0; r < rs.rowCount(); ++r)
            values << rs.value(r, QStringLiteral("n")).toString();
        QCOMPARE(values, (QStringList{"1", "2", "3", "13"})); // the join waited for the side lane
        QCOMPARE(positions, (std::vector<int>{10, 30, 40, 50, 100}));

        QVERIFY_THROWS_EXCEPTION(
            DbError, runChain(db,
                              {{SqlText{QStringLiteral("SELECT * FROM chybi_tabulka")}, 10, Lane::Side},
                               {SqlText{}, 20, Lane::Join}},
                              SqlText{QStringLiteral("SELECT 1")}, {}));
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 runChain(db,
                                          {{SqlText{QStringLiteral("DO SLEEP(0.5)")}, 10, Lane::Side},
                                           {SqlText{QStringLiteral("SELECT * FROM chybi_tabulka")}, 20},
                                           {SqlText{}, 30, Lane::Join}},
                                          SqlText{QStringLiteral("SELECT 1")}, {}));
        QVERIFY(clock.elapsed() >= 450); // the side lane ran to its end first
        QVERIFY(!db.inTransaction());
    }

    // Jobs that either lane takes: each job's statements run in their order on one connection,
    // both lanes work on jobs at once (here both wait on the server for a lock the test holds,
    // which it lets go only then) and every job runs once; without a side lane the main lane
    // runs them all in their order, and a job's error ends the run.
    void chainJobs() {
        using Lane = ReportStep::Lane;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41jobs"));
        db.exec(
            QStringLiteral("CREATE TABLE tmp41jobs (seq INT AUTO_INCREMENT PRIMARY KEY, job INT, step INT, "
                           "conn BIGINT) ENGINE=MyISAM"));
        const auto drop = qScopeGuard([&] { db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41jobs")); });
        const QString wait = QStringLiteral("DO GET_LOCK('tmp41jobs', 60)");
        auto job = [&](int n, bool waits, const QString &extra = {}) {
            QList<ReportStep> steps;
            auto add = [&](const QString &sql) {
                ReportStep step{SqlText{sql}, 30 + n, Lane::Either};
                step.job = n;
                steps << step;
            };
            add(QStringLiteral("INSERT INTO tmp41jobs (job, step, conn) VALUES (%1, 1, CONNECTION_ID())")
                    .arg(n));
            if (waits) {
                add(wait);
                add(QStringLiteral("DO RELEASE_LOCK('tmp41jobs')"));
            }
            if (!extra.isEmpty()) add(extra);
            add(QStringLiteral("INSERT INTO tmp41jobs (job, step, conn) VALUES (%1, 2, CONNECTION_ID())")
                    .arg(n));
            return steps;
        };
        const SqlText result{QStringLiteral("SELECT job, step, conn FROM tmp41jobs ORDER BY seq")};
        auto rows = [](const RowSet &rs) {
            QStringList out;
            for (int r = 0; r < rs.rowCount(); ++r)
                out << rs.value(r, QStringLiteral("job")).toString() + QLatin1Char('.') +
                           rs.value(r, QStringLiteral("step")).toString();
            return out;
        };

        // both lanes
        QList<ReportStep> steps{{SqlText{QStringLiteral("DO 1")}, 10, Lane::Side}};
        steps += job(1, true);
        steps += job(2, true);
        steps += job(3, false);
        steps << ReportStep{SqlText{}, 50, Lane::Join};
        QCOMPARE(db.scalar(QStringLiteral("SELECT GET_LOCK('tmp41jobs', 0)")).toInt(), 1);
        int looks = 0;
        bool bothWaited = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            const int waiting =
                db.scalar(
                      QStringLiteral("select count(*) from information_schema.PROCESSLIST where INFO = ") +
                      quoted(wait))
                    .toInt();
            bothWaited = waiting >= 2;
            if (bothWaited || ++looks == 3000) {
                watch.stop();
                db.exec(QStringLiteral("DO RELEASE_LOCK('tmp41jobs')"));
            }
        });
        watch.start();
        const RowSet both = runOnOwnConnection(
            testdb::settings(),
            [&](Db &own, const std::function<void(int)> &progress, ChainStop *stop) {
                return runChain(own, steps, result, progress, stop);
            },
            [](int) {}, nullptr);
        QVERIFY(bothWaited);
        QCOMPARE(both.rowCount(), 6);
        QHash<QString, QString> connectionOf; // job -> its connection
        for (int r = 0; r < both.rowCount(); ++r) {
            const QString jobNo = both.value(r, QStringLiteral("job")).toString();
            const QString conn = both.value(r, QStringLiteral("conn")).toString();
            if (connectionOf.contains(jobNo)) QCOMPARE(conn, connectionOf[jobNo]); // one job, one connection
            connectionOf.insert(jobNo, conn);
        }
        QCOMPARE(connectionOf.size(), 3);
        QVERIFY(connectionOf[QStringLiteral("1")] != connectionOf[QStringLiteral("2")]);
        QStringList done = rows(both);
        std::sort(done.begin(), done.end());
        QCOMPARE(done, (QStringList{"1.1", "1.2", "2.1", "2.2", "3.1", "3.2"}));

        // the main lane alone
        db.exec(QStringLiteral("TRUNCATE TABLE tmp41jobs"));
        QList<ReportStep> alone = job(1, false) + job(2, false) + job(3, false);
        alone << ReportStep{SqlText{}, 50, Lane::Join};
        std::vector<int> positions;
        const RowSet inOrder = runChain(db, alone, result, [&](int p) { positions.push_back(p); });
        QCOMPARE(rows(inOrder), (QStringList{"1.1", "1.2", "2.1", "2.2", "3.1", "3.2"}));
        const QString mine = db.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
        for (int r = 0; r < inOrder.rowCount(); ++r)
            QCOMPARE(inOrder.value(r, QStringLiteral("conn")).toString(), mine);
        QCOMPARE(positions, (std::vector<int>{31, 32, 33, 50, 100}));

        // a job's error, on either lane
        db.exec(QStringLiteral("TRUNCATE TABLE tmp41jobs"));
        QList<ReportStep> failing{{SqlText{QStringLiteral("DO 1")}, 10, Lane::Side}};
        failing += job(1, false, QStringLiteral("SELECT * FROM chybi_tabulka"));
        failing += job(2, false);
        failing << ReportStep{SqlText{}, 50, Lane::Join};
        QVERIFY_THROWS_EXCEPTION(DbError, runChain(db, failing, result, {}));
        // the failing job went no further
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from tmp41jobs where job = 1 and step = 2")).toInt(),
            0);
        QVERIFY(!db.inTransaction());
    }

    // A long result read in two parts at once: the first half on the chain's connection, the rest
    // on a second one, the rows whole and in their order; a short one at once. Through a balancer
    // whose second connection reaches another server (where the scratch table is not), the main
    // connection reads the rest itself.
    void resultInParts() {
        auto read = [](Db &on, int rows) {
            on.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41parts"));
            on.exec(QStringLiteral("CREATE TABLE tmp41parts (n INT NOT NULL PRIMARY KEY) ENGINE=MyISAM"));
            on.exec(QStringLiteral("INSERT INTO tmp41parts SELECT seq FROM seq_1_to_%1").arg(rows));
            const RowSet rs = runChain(
                on, {},
                ChainResult(SqlText{QStringLiteral("SELECT n, CONNECTION_ID() AS conn FROM tmp41parts"),
                                    QStringLiteral(" ORDER BY n DESC")},
                            SqlText{QStringLiteral("SELECT count(*) FROM tmp41parts")}),
                {});
            on.exec(QStringLiteral("DROP TABLE tmp41parts"));
            return rs;
        };
        // the rows, and the row at which the connection that read them changes (-1: none)
        auto check = [](const RowSet &rs, int rows, qint64 main) {
            if (rs.rowCount() != rows) return -2;
            int change = -1;
            for (int r = 0; r < rows; ++r) {
                if (rs.rows[size_t(r)][0].toInt() != rows - r) return -3;
                const bool mainRead = rs.rows[size_t(r)][1].toLongLong() == main;
                if (change < 0 && !mainRead) change = r;
                if (change >= 0 && mainRead) return -4; // the main connection read after the second
            }
            return change;
        };
        const qint64 main = db.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        QCOMPARE(check(read(db, 25001), 25001, main), 12500);
        QCOMPARE(check(read(db, 19999), 19999, main), -1);

        RoundRobinProxy balancer(testdb::serverPorts());
        QVERIFY(balancer.port() > 0);
        ConnectionSettings through = testdb::settings();
        through.port = balancer.port();
        Db db2(QStringLiteral("dily-pres-balancer"));
        db2.open(through);
        const qint64 main2 = db2.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        const int change = check(read(db2, 25001), 25001, main2);
        const QList<int> routed = balancer.routed();
        QCOMPARE(routed.size(), 2);
        QCOMPARE(change, routed[0] == routed[1] ? 12500 : -1);
    }

    // A chain stopped while both lanes wait on the server (a stop before the first statement,
    // one while both lanes run, and one through a balancer that may send the stopping
    // connection to another node first): each lane's statement is killed, no later step runs
    // (a killed SLEEP itself ends without an error: the flag stops the next step), and the run
    // ends with ChainStopped.
    // Runs the steps on a connection of their own until they end; whether they ended stopped,
    // and the text of any other error.
    static bool runToStop(const ConnectionSettings &settings, const QList<ReportStep> &steps,
                          const SqlText &result, ChainStop &stop, QString &error) {
        try {
            runOnOwnConnection(
                settings,
                [&](Db &own, const std::function<void(int)> &progress, ChainStop *s) {
                    return runChain(own, steps, result, progress, s);
                },
                [](int) {}, &stop);
        } catch (const ChainStopped &) {
            return true;
        } catch (const DbError &e) {
            error = e.text();
        }
        return false;
    }

    void stopChain_data() {
        QTest::addColumn<bool>("early");
        QTest::addColumn<bool>("balanced");
        QTest::newRow("before the first step") << true << false;
        QTest::newRow("both lanes running") << false << false;
        QTest::newRow("through a balancer") << false << true;
    }
    void stopChain() {
        QFETCH(bool, early);
        QFETCH(bool, balanced);
        using Lane = ReportStep::Lane;
        const QString sleep = QStringLiteral("DO SLEEP(600)");
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41stop"));
        const auto drop = qScopeGuard([&] { db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41stop")); });
        const QList<ReportStep> steps{
            {SqlText{QStringLiteral("CREATE TABLE tmp41stop (n INT) ENGINE=MyISAM")}, 10},
            {SqlText{sleep}, 20, Lane::Side},
            {SqlText{QStringLiteral("INSERT INTO tmp41stop VALUES (2)")}, 20, Lane::Side},
            {SqlText{sleep}, 30},
            {SqlText{QStringLiteral("INSERT INTO tmp41stop VALUES (1)")}, 40},
            {SqlText{}, 50, Lane::Join}};
        std::unique_ptr<RoundRobinProxy> balancer;
        ConnectionSettings settings = testdb::settings();
        if (balanced) {
            balancer = std::make_unique<RoundRobinProxy>(testdb::serverPorts());
            QVERIFY(balancer->port() > 0);
            settings.port = balancer->port();
        }
        // the sleeping statements on every server
        auto sleeping = [&] {
            int n = 0;
            for (int port : testdb::serverPorts()) {
                ConnectionSettings at = testdb::settings();
                at.port = port;
                Db node(QStringLiteral("uzel%1").arg(port));
                node.open(at);
                n += node.scalar(QStringLiteral(
                                     "select count(*) from information_schema.PROCESSLIST where INFO = ") +
                                 quoted(sleep))
                         .toInt();
            }
            return n;
        };
        ChainStop stop(settings);
        if (early) stop.request();
        // once both lanes sleep (through a balancer to several nodes the lanes may reach two
        // servers: the main lane then runs the side lane's statements itself, one sleep at a
        // time), the stop; after 3000 looks the sleepers are killed here and the test fails
        const int lanes = balanced && testdb::serverPorts().size() > 1 ? 1 : 2;
        int looks = 0;
        bool gaveUp = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (sleeping() >= lanes) {
                watch.stop();
                stop.request();
            } else if (++looks == 3000) {
                watch.stop();
                gaveUp = true;
                for (const auto &row :
                     db.select(QStringLiteral("select ID from information_schema.PROCESSLIST "
                                              "where INFO = ") +
                               quoted(sleep))
                         .rows)
                    db.exec(QStringLiteral("KILL ") + row[0].toString());
            }
        });
        if (!early) watch.start();
        QString error;
        const bool stopped =
            runToStop(settings, steps, SqlText{QStringLiteral("SELECT n FROM tmp41stop")}, stop, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!gaveUp);
        QVERIFY(stopped);
        QVERIFY(stop.requested());
        QCOMPARE(sleeping(), 0);
        if (early) {
            QCOMPARE(db.select(QStringLiteral("show tables like 'tmp41stop'")).rowCount(), 0);
        } else {
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from tmp41stop")).toInt(), 0);
        }
        if (balanced && testdb::serverPorts().size() > 1) QVERIFY(balancer->routed().size() >= 2);
    }

    // A step completed by further statements runs them in one transaction: a stop that comes
    // after its first change (the killed statement itself ending without an error) leaves the
    // shared table as it was, wherever the stop falls.
    void stopWithinOneTransaction_data() {
        QTest::addColumn<bool>("sleepLast");
        QTest::newRow("after both changes") << true;
        QTest::newRow("between the changes") << false;
    }
    void stopWithinOneTransaction() {
        QFETCH(bool, sleepLast);
        const QString sleep = QStringLiteral("DO SLEEP(600)");
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41tx"));
        const auto drop = qScopeGuard([&] { db.exec(QStringLiteral("DROP TABLE IF EXISTS tmp41tx")); });
        db.exec(QStringLiteral("CREATE TABLE tmp41tx (id INT PRIMARY KEY, a VARCHAR(10)) ENGINE=InnoDB"));
        db.exec(QStringLiteral("INSERT INTO tmp41tx VALUES (1, 'g')"));
        ReportStep step{SqlText{QStringLiteral("UPDATE tmp41tx SET a = ''")}, 40};
        step.retried = true;
        step.completedBy =
            sleepLast ? QList<SqlText>{SqlText{QStringLiteral("UPDATE tmp41tx SET a = 'h'")}, SqlText{sleep}}
                      : QList<SqlText>{SqlText{sleep}, SqlText{QStringLiteral("UPDATE tmp41tx SET a = 'h'")}};
        ChainStop stop(testdb::settings());
        int looks = 0;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (db.scalar(
                      QStringLiteral("select count(*) from information_schema.PROCESSLIST where INFO = ") +
                      quoted(sleep))
                    .toInt() > 0) {
                watch.stop();
                stop.request();
            } else if (++looks == 3000) { // never came: the test fails below
                watch.stop();
                stop.request();
            }
        });
        watch.start();
        QString error;
        const bool stopped = runToStop(testdb::settings(), {step},
                                       SqlText{QStringLiteral("SELECT a FROM tmp41tx")}, stop, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(looks < 3000);
        QVERIFY(stopped);
        QCOMPARE(db.scalar(QStringLiteral("select a from tmp41tx where id = 1")).toString(),
                 QStringLiteral("g"));
    }

    // Through a balancer that sends each new connection to the next server (no sticky
    // connections), the report's two connections reach two nodes of a cluster, where the
    // holding tables the lanes hand each other (MyISAM) hold nothing of the other node's rows:
    // the report has the same rows as on one server. The side lane runs only when its
    // connection reaches the main lane's server; otherwise the main lane runs its statements.
    void reportThroughABalancer_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("groupTotals");
        QTest::newRow("Obrat skladu") << int(Type::Turnover) << false;
        QTest::newRow("Inventura, součty skupin") << int(Type::Inventory) << true;
        QTest::newRow("Seznam karet") << int(Type::Cards) << false;
    }
    void reportThroughABalancer() {
        QFETCH(int, type);
        QFETCH(bool, groupTotals);
        for (int i = 0; i < 4; ++i) {
            const QString jkpov = QStringLiteral("B%1").arg(i);
            testdb::insertItem(db, Item{.jkpov = jkpov, .nazev = QStringLiteral("Zboží %1").arg(i)});
            receipt(QDate(2026, 1, 10), jkpov, 10 + i, 10);
            tillSale(QDateTime(QDate(2026, 2, 1), QTime(10, 0)), jkpov, 1 + i, 10);
            delivery(QDate(2026, 2, 2), jkpov, 2, 10, 0.5);
            receipt(QDate(2026, 3, 5), jkpov, 5, 12);
            tillSale(QDateTime(QDate(2026, 3, 6), QTime(9, 0)), jkpov, 4, 11);
        }
        tillSale(QDateTime(QDate(2026, 3, 7), QTime(9, 0)), QStringLiteral("B9"), 2, 3); // sold only
        db.exec(QStringLiteral("update seznam set SKUPINA = IF(JKPOV < 'B2', 'A', 'B')"));
        // every server has applied the rows before the report reads them there
        for (int port : testdb::serverPorts()) {
            ConnectionSettings at = testdb::settings();
            at.port = port;
            Db node(QStringLiteral("uzel%1").arg(port));
            node.open(at);
            const CausalReadsForTest causal(node);
            QCOMPARE(node.scalar(QStringLiteral("select count(*) from uctenkynakl")).toInt(), 9);
        }
        StockReport::Params p = params(Type(type));
        p.groupTotals = groupTotals;
        auto text = [](const RowSet &rs) {
            QStringList out{rs.fields.join(QLatin1Char(';'))};
            for (const auto &row : rs.rows) {
                QStringList values;
                for (const QVariant &v : row)
                    values << v.toString();
                out << values.join(QLatin1Char(';'));
            }
            return out;
        };
        const QStringList one = text(StockReport(db, QStringLiteral("41")).run(p));
        QCOMPARE(one.size(), type == int(Type::Cards) ? 1 + 4 : 1 + 5);
        RoundRobinProxy balancer(testdb::serverPorts());
        QVERIFY(balancer.port() > 0);
        {
            ConnectionSettings through = testdb::settings();
            through.port = balancer.port();
            Db db2(QStringLiteral("pres-balancer"));
            db2.open(through);
            StockReport report(db2, QStringLiteral("42"));
            QCOMPARE(text(report.run(p)), one);
            report.drop();
        }
        const QList<int> routed = balancer.routed();
        // the report's and each side lane's (the sums, the totals' upper half; the card list's
        // balances are written in one statement)
        QCOMPARE(routed.size(), type == int(Type::Cards) ? 2 : 3);
        if (testdb::serverPorts().size() > 1) QVERIFY(routed[0] != routed[1]);
    }

    // Two active rows of one item at one centre: the card list stops with the server's text.
    void duplicateCatalogueRows() {
        testdb::insertItem(db, Item{.jkpov = "DUP1"});
        testdb::insertItem(db, Item{.jkpov = "DUP1"});
        QVERIFY_THROWS_EXCEPTION(DbError, StockReport(db, QStringLiteral("41")).run(params(Type::Cards)));
        QVERIFY(!db.inTransaction());
        // the next run starts afresh
        db.exec(QStringLiteral("delete from seznam where JKPOV='DUP1' limit 1"));
        QCOMPARE(StockReport(db, QStringLiteral("41")).run(params(Type::Cards)).rowCount(), 1);
    }

    // "Kontrola": rows whose balance disagrees with all movements or with the stock state.
    void check() {
        testdb::insertItem(db, Item{.jkpov = "OK1", .zustatek = 3});
        testdb::insertItem(db, Item{.jkpov = "BAD1", .zustatek = 9});
        testdb::insertItem(db, Item{.jkpov = "BAD2", .stredisko = "101", .zustatek = 1});
        receipt(QDate(2020, 1, 1), "OK1", 5, 1);
        tillSale(QDateTime(QDate(2021, 1, 1), QTime(12, 0)), "OK1", 2, 1);
        receipt(QDate(2020, 1, 1), "BAD1", 5, 1);
        receipt(QDate(2020, 1, 1), "BAD2", 2, 1, "101"); // a card issued from without a sale recorded
        db.exec(QStringLiteral("update prirad set ZUSTATEK = 1 where JKPOV='BAD2'"));
        db.exec(QStringLiteral("update prirad set ZUSTATEK = 3 where JKPOV='OK1'"));
        db.exec(QStringLiteral("update prirad set ZUSTATEK = 9 where JKPOV='BAD1'"));
        // weighed goods: 0,7 received, 0,1 and 0,3 sold leave 0,3 to the last decimal a quantity
        // has, though the sum of the DOUBLE quantities is 0,29999999999999993
        testdb::insertItem(db, Item{.jkpov = "WEIGH1", .povaha = "V"});
        receipt(QDate(2020, 1, 1), "WEIGH1", 0.7, 1);
        db.exec(QStringLiteral("update prirad set ZUSTATEK = 0.3 where JKPOV='WEIGH1'"));
        tillSale(QDateTime(QDate(2020, 2, 1), QTime(10, 0)), "WEIGH1", 0.1, 1);
        tillSale(QDateTime(QDate(2020, 2, 2), QTime(10, 0)), "WEIGH1", 0.3, 1);
        // and a real difference in the fourth decimal
        testdb::insertItem(db, Item{.jkpov = "WEIGH2", .povaha = "V"});
        receipt(QDate(2020, 1, 1), "WEIGH2", 0.3, 1);
        db.exec(QStringLiteral("update prirad set ZUSTATEK = 0.3001 where JKPOV='WEIGH2'"));
        StockReport::Params p = params(Type::Check, QString());
        RowSet rs = StockReport(db, QStringLiteral("41")).run(p);
        QStringList codes;
        for (int r = 0; r < rs.rowCount(); ++r)
            codes << rs.value(r, col::STREDISKO).toString() + QLatin1Char('/') +
                         rs.value(r, col::JKPOV).toString();
        QCOMPARE(codes, (QStringList{"101/BAD2", "777/BAD1", "777/WEIGH2"}));
        QCOMPARE(row(rs, "BAD1", {"MNOZ", "ZUSTATEK"}), (QStringList{"5", "9"}));
        p.centre = QStringLiteral("777");
        rs = StockReport(db, QStringLiteral("41")).run(p);
        QCOMPARE(rs.rowCount(), 2);
        QCOMPARE(StockReport::templateName(p), QStringLiteral("fr3/sestkon2.fr3"));
        // without the stored procedure the run stops at its first step with the server's text
        db.exec(QStringLiteral("RENAME TABLE seznam TO seznam_x"));
        const auto back = qScopeGuard([&] { db.exec(QStringLiteral("RENAME TABLE seznam_x TO seznam")); });
        QVERIFY_THROWS_EXCEPTION(DbError, StockReport(db, QStringLiteral("41")).run(p));
    }

    void templatesAndOrders_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("order");
        QTest::newRow("obrat") << 0 << false << false << "fr3/sest11.fr3"
                               << " order by stredisko,jkpov";
        QTest::newRow("obrat abecedně") << 0 << false << true << "fr3/sest11.fr3"
                                        << " order by stredisko,nazev,jkpov";
        QTest::newRow("obrat skupiny") << 0 << true << false << "fr3/sest12.fr3"
                                       << "order by stredisko,skupina, jkpov";
        QTest::newRow("obrat skupiny abecedně") << 0 << true << true << "fr3/sest12.fr3"
                                                << " order by stredisko,skupina,nazev,jkpov";
        QTest::newRow("inventura") << 1 << false << false << "fr3/sest2.fr3"
                                   << "order by stredisko,jkpov";
        QTest::newRow("inventura skupiny") << 1 << true << true << "fr3/sest21.fr3"
                                           << " order by stredisko,skupina,nazev,jkpov";
        QTest::newRow("karty") << 2 << false << false << "fr3/sestsez1.fr3"
                               << "order by stredisko,skupina,jkpov";
        QTest::newRow("karty abecedně") << 2 << false << true << "fr3/sestsez1.fr3"
                                        << " order by stredisko,skupina,nazev,jkpov";
    }
    void templatesAndOrders() {
        QFETCH(int, type);
        QFETCH(bool, groups);
        QFETCH(bool, alpha);
        QFETCH(QString, templ);
        QFETCH(QString, order);
        StockReport::Params p = params(Type(type));
        p.groupTotals = groups;
        p.alphabetical = alpha;
        QCOMPARE(StockReport::templateName(p), templ);
        QCOMPARE(StockReport(db, QStringLiteral("41")).resultStatement(p).lines().last(), order);
    }

    // The receipts report: one query per layout, the filters on heads and lines.
    void receiptsReport() {
        receipt(QDate(2026, 3, 1), "A12", 2, 10);         // 2157770001
        testdb::insertLine(db, m_number, "B7", 1, 5);     // the same receipt, another item
        receipt(QDate(2026, 3, 31), "A12", 1, 10, "101"); // 2157770002, on the last day
        receipt(QDate(2026, 4, 1), "A12", 9, 10);         // after the range
        testdb::insertReceipt(db, {.cislo = 2157779999, .datum = QDate(2026, 3, 10)}); // without lines
        using RT = ReceiptsReport::Type;
        ReceiptsReport report(db);
        ReceiptsReport::Params p;
        p.from = kFrom;
        p.to = kTo;
        auto values = [&](const QString &column) {
            QStringList out;
            const RowSet rs = report.run(p);
            for (int r = 0; r < rs.rowCount(); ++r) {
                const QVariant v = rs.value(r, column);
                out << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
            }
            return out;
        };
        p.type = RT::List;
        QCOMPARE(values("CISLODOKLA"), (QStringList{"2157770001", "2157770002"}));
        QCOMPARE(values("suma"), (QStringList{"25", "10"}));
        p.jkp = QStringLiteral("12"); // only the matching lines count
        QCOMPARE(values("suma"), (QStringList{"20", "10"}));
        p.centre = QStringLiteral("777");
        QCOMPARE(values("CISLODOKLA"), QStringList{"2157770001"});
        p.centre.clear();
        p.jkp.clear();
        p.type = RT::Lines;
        QCOMPARE(values("JKPOV"), (QStringList{"A12", "B7", "A12"}));
        p.type = RT::Items; // one row per code over every centre
        QCOMPARE(values("JKPOV"), (QStringList{"A12", "B7"}));
        QCOMPARE(values("mnoz"), (QStringList{"3", "1"}));
        p.from = QDate(2026, 4, 2);
        p.to = QDate(2026, 3, 1);
        QVERIFY(values("JKPOV").isEmpty());
    }

    void receiptsTemplatesAndStatement_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("sum");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("seznam") << 0 << false << "fr3/sestp1.fr3"
                                << "select h.*,sum(r.cenar) as suma from prijem h, prirad r"
                                << " order by h.CISLODOKLA";
        QTest::newRow("ičo") << 1 << false << "fr3/sestp4.fr3"
                             << "select h.*,sum(r.cenar) as suma from prijem h, prirad r"
                             << " order by h.ICO";
        QTest::newRow("rozpis") << 2 << false << "fr3/sestp2.fr3"
                                << "select r.* from prijem h, prirad r"
                                << " order by r.CISLODOKLA,r.JKPOV";
        QTest::newRow("rozpis za JKP")
            << 2 << true << "fr3/sestp3.fr3"
            << "select r.CISLODOKLA,r.STREDISKO,r.JKPOV,r.NAZEV,r.MJ,sum(r.MNOZ) as "
               "mnoz,sum(r.CENAR) as suma from prijem h, prirad r"
            << " order by r.CISLODOKLA,r.JKPOV";
        QTest::newRow("seznam JKP") << 3 << true << "fr3/sestp5.fr3"
                                    << "select r.CISLODOKLA,r.STREDISKO,r.JKPOV,r.NAZEV,r.MJ,sum(r.MNOZ) as "
                                       "mnoz,sum(r.CENAR) as suma from prijem h, prirad r"
                                    << " order by r.JKPOV";
    }
    void receiptsTemplatesAndStatement() {
        QFETCH(int, type);
        QFETCH(bool, sum);
        QFETCH(QString, templ);
        QFETCH(QString, first);
        QFETCH(QString, last);
        ReceiptsReport::Params p;
        p.from = kFrom;
        p.to = kTo;
        p.centre = QStringLiteral("O'B");
        p.type = ReceiptsReport::Type(type);
        p.sumPerItem = sum;
        QCOMPARE(ReceiptsReport::templateName(p), templ);
        const QStringList lines = ReceiptsReport::statement(p).lines();
        QCOMPARE(lines.first(), first);
        QCOMPARE(lines.last(), last);
        QCOMPARE(lines.mid(1, 4),
                 (QStringList{" where (h.CISLODOKLA=r.CISLODOKLA)", " and h.STREDISKO='O''B'",
                              " and h.datum>='2026-03-01'", " and h.datum<'2026-04-01'"}));
    }

    // The stock-taking: counts summed per item from the first scan, sales after it, the
    // catalogue's balance, with and without a group; archiving and showing an archive again.
    void stockTaking() {
        testdb::insertItem(db, Item{.jkpov = "K1", .nazev = "Káva", .zustatek = 10});
        testdb::insertItem(db, Item{.jkpov = "K2", .nazev = "Čaj", .zustatek = 4});
        testdb::insertItem(db, Item{.jkpov = "K3", .nazev = "Kakao", .zustatek = 2}); // not counted
        testdb::insertItem(db, Item{.jkpov = "M1", .nazev = "Mléko", .zustatek = 5});
        db.exec(QStringLiteral("update seznam set SKUPINA='NÁP''OJE' where JKPOV like 'K%'"));
        db.exec(QStringLiteral("update seznam set SKUPINA='MLÉKO' where JKPOV='M1'"));
        auto count = [&](const QString &centre, const QString &jkpov, const QString &when, double n) {
            db.exec(QStringLiteral(
                        "INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES (%1, %2, %3, %4)")
                        .arg(quoted(centre), quoted(jkpov), quoted(when), sqlNumber(n)));
        };
        count("777", "K1", "2026-03-10 09:00:00", 6);
        count("777", "K1", "2026-03-10 08:00:00", 3); // scanned twice: 9, from 8:00
        count("777", "K2", "2026-03-10 10:00:00", 4);
        count("777", "M1", "2026-03-10 10:00:00", 5);
        count("777", "X9", "2026-03-10 10:00:00", 1); // not in the catalogue
        count("101", "K1", "2026-03-10 10:00:00", 50);
        auto sale = [&](const QString &jkpov, const QString &when, double n) {
            db.exec(QStringLiteral(
                        "INSERT INTO uctenky (STREDISKO, DATUM, JKPOV, MNOZ) VALUES ('777', %1, %2, %3)")
                        .arg(quoted(when), quoted(jkpov), sqlNumber(n)));
        };
        sale("K1", "2026-03-10 07:59:00", 5); // before the first scan
        sale("K1", "2026-03-10 08:30:00", 1); // after it
        StockTaking st(db, QStringLiteral("41"));
        StockTaking::Params p;
        p.centre = QStringLiteral("777");
        const auto fields = [&](const RowSet &rs, const QString &jkpov) {
            return row(rs, jkpov, {"STAVINV", "prodej", "zustatekpc", "rozdil", "nazev", "SKUPINA"});
        };
        RowSet rs = st.run(p);
        QCOMPARE(rs.rowCount(), 4);
        QCOMPARE(fields(rs, "K1"), (QStringList{"9", "1", "10", "-2", "Káva", "NÁP'OJE"}));
        QCOMPARE(row(rs, "K1", {"DATUMCAS"}).first().left(16), QStringLiteral("2026-03-10T08:00"));
        QCOMPARE(fields(rs, "X9"), (QStringList{"1", "0", "0", "1", "", ""}));
        // a group: every active item of it, counted or not; other groups and X9 stay out
        p.group = QStringLiteral("NÁP'OJE");
        p.order = StockTaking::Order::GroupName;
        rs = st.run(p);
        QStringList codes;
        for (int r = 0; r < rs.rowCount(); ++r)
            codes << rs.value(r, col::JKPOV).toString();
        QCOMPARE(codes, (QStringList{"K2", "K3", "K1"})); // Čaj, Kakao, Káva
        QCOMPARE(fields(rs, "K3"), (QStringList{"0", "0", "2", "-2", "Kakao", "NÁP'OJE"}));
        QCOMPARE(StockTaking::templateName(p.order), QStringLiteral("fr3/sestit2.fr3"));
        // archiving the group clears only its counts
        st.archive(p);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinv where STREDISKO='777'")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinv where STREDISKO='101'")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinvarch")).toInt(), 3);
        // another centre archived in the same minute
        StockTaking::Params other;
        other.centre = QStringLiteral("101");
        st.run(other);
        st.archive(other);
        const QList<StockTaking::Archive> archives = st.archives(QStringLiteral("777"));
        QCOMPARE(archives.size(), 1);
        // the weekday in Czech letters ("Neděle"): \w takes them only with Unicode properties
        QVERIFY2(QRegularExpression(QStringLiteral("^\\w+  \\d{1,2}\\.\\d{1,2}\\.\\d{4}  \\d\\d:\\d\\d$"),
                                    QRegularExpression::UseUnicodePropertiesOption)
                     .match(archives.first().label)
                     .hasMatch(),
                 qPrintable(archives.first().label));
        const QString weekday = archives.first().label.section(QLatin1Char(' '), 0, 0).toLower();
        QVERIFY2(QStringList({"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"})
                     .contains(weekday),
                 qPrintable(weekday));
        // shown again: exactly the archived rows of this centre
        p.archive = archives.first();
        rs = st.run(p);
        QCOMPARE(rs.rowCount(), 3);
        QCOMPARE(fields(rs, "K1"), (QStringList{"9", "1", "10", "-2", "Káva", "NÁP'OJE"}));
    }

    // The terminal import goes on while the comparison is on screen: archiving takes exactly the
    // counts compared and clears exactly those; the later ones stay, and are counted.
    void countsAfterTheComparisonStay_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("later");     // JKPOV|DATUMCAS|STAVINV
        QTest::addColumn<QStringList>("remaining"); // the centre's counts after archiving
        const QString m1 = QStringLiteral("M1|2026-03-10T10:00:00|5");
        QTest::newRow("nothing later") << QString() << QStringList{} << QStringList{};
        QTest::newRow("a new count") << QString() << QStringList{"K2|2026-03-10T11:00:00|2"}
                                     << QStringList{"K2|2026-03-10T11:00:00|2"};
        QTest::newRow("the same count again, alike to the second")
            << QString() << QStringList{"K1|2026-03-10T09:00:00|6"}
            << QStringList{"K1|2026-03-10T09:00:00|6"};
        QTest::newRow("an item first counted later")
            << QString() << QStringList{"X9|2026-03-10T11:00:00|1", "X9|2026-03-10T11:05:00|0.1"}
            << QStringList{"X9|2026-03-10T11:00:00|1", "X9|2026-03-10T11:05:00|0.1"};
        QTest::newRow("group: the other group's and the later counts stay")
            << QStringLiteral("G1") << QStringList{"K1|2026-03-10T12:00:00|1", "K1|2026-03-10T09:00:00|6"}
            << QStringList{"K1|2026-03-10T09:00:00|6", "K1|2026-03-10T12:00:00|1", m1};
    }
    void countsAfterTheComparisonStay() {
        QFETCH(QString, group);
        QFETCH(QStringList, later);
        QFETCH(QStringList, remaining);
        testdb::insertItem(db, Item{.jkpov = "K1", .nazev = "Káva", .zustatek = 10});
        testdb::insertItem(db, Item{.jkpov = "K2", .nazev = "Čaj", .zustatek = 4});
        testdb::insertItem(db, Item{.jkpov = "M1", .nazev = "Mléko", .zustatek = 5});
        db.exec(QStringLiteral("update seznam set SKUPINA='G1' where JKPOV like 'K%'"));
        db.exec(QStringLiteral("update seznam set SKUPINA='G2' where JKPOV='M1'"));
        auto count = [&](const QString &line) {
            const QStringList f = line.split(QLatin1Char('|'));
            db.exec(QStringLiteral(
                        "INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES ('777', %1, %2, %3)")
                        .arg(quoted(f[0]), quoted(QString(f[1]).replace(QLatin1Char('T'), QLatin1Char(' '))),
                             f[2]));
        };
        for (const char *c : {"K1|2026-03-10T09:00:00|6", "K1|2026-03-10T08:00:00|3",
                              "K2|2026-03-10T10:00:00|4", "M1|2026-03-10T10:00:00|5"})
            count(QString::fromLatin1(c));
        StockTaking st(db, QStringLiteral("41"));
        StockTaking::Params p;
        p.centre = QStringLiteral("777");
        p.group = group;
        const RowSet compared = st.run(p);
        for (const QString &l : later)
            count(l);
        const int stayed = st.archive(p);
        QCOMPARE(stayed, int(later.size()));
        QCOMPARE(StockTaking::laterCountsNote(stayed),
                 stayed ? QStringLiteral("%1 načtení z terminálu přibylo po porovnání; zůstávají pro další "
                                         "inventuru.")
                              .arg(stayed)
                        : QString());
        QStringList left;
        const RowSet rs = db.select(QStringLiteral("select JKPOV, DATUMCAS, STAVINV from sklinv where "
                                                   "STREDISKO='777' order by JKPOV, DATUMCAS, STAVINV"));
        for (int r = 0; r < rs.rowCount(); ++r)
            left << QStringLiteral("%1|%2|%3")
                        .arg(rs.value(r, col::JKPOV).toString(),
                             rs.value(r, QStringLiteral("DATUMCAS")).toDateTime().toString(Qt::ISODate),
                             QString::number(rs.value(r, QStringLiteral("STAVINV")).toDouble()));
        remaining.sort();
        QCOMPARE(left, remaining);
        // the archive holds the comparison as it was shown, the later counts not in it
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinvarch")).toInt(), compared.rowCount());
        QCOMPARE(db.scalar(QStringLiteral("select sum(STAVINV) from sklinvarch")).toDouble(),
                 group.isEmpty() ? 18.0 : 13.0);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinv")).toInt(), int(remaining.size()));
        // the next comparison takes what stayed
        p.group.clear();
        const RowSet next = st.run(p);
        double sum = 0;
        for (int r = 0; r < next.rowCount(); ++r)
            sum += next.value(r, QStringLiteral("STAVINV")).toDouble();
        double expected = 0;
        for (const QString &l : remaining)
            expected += l.section(QLatin1Char('|'), 2).toDouble();
        QCOMPARE(sum, expected);
    }

    // Archiving is one transaction: a refused insert leaves the counts and the archive as they were.
    void refusedArchiveChangesNothing() {
        db.exec(QStringLiteral("INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) "
                               "VALUES ('777', 'K1', '2026-03-10 09:00:00', 6)"));
        StockTaking st(db, QStringLiteral("41"));
        StockTaking::Params p;
        p.centre = QStringLiteral("777");
        st.run(p);
        db.exec(QStringLiteral("CREATE TRIGGER sklinvarch_refuse BEFORE INSERT ON sklinvarch FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Archiv je plný'"));
        const auto dropTrigger =
            qScopeGuard([&] { db.exec(QStringLiteral("DROP TRIGGER IF EXISTS sklinvarch_refuse")); });
        QVERIFY_THROWS_EXCEPTION(DbError, st.archive(p));
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinv")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinvarch")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from tmp41sest1 where cas <> ''")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStockReport)
#include "tst_stockreport.moc"
