// The stock report's chain against the same report computed line by line, and the check of the
// balances against its chain as first written. Both run on the same random data
// (returns, weighed quantities with more decimals than the scratch columns keep, items outside
// the catalogue and of other letter case, names, units and prices that differ from line to line,
// lines inserted out of date order, dates on the bounds and sales late on the last day), and
// every column the templates see must agree, the values the loose grouping takes included.
#include "stocklinebyline.h"
#include "testdb.h"

#include <QRandomGenerator>
#include <QtTest>

using Type = StockReport::Type;

namespace {
// The report period is all of March 2026. The days drawn in fill put two dates before it, two
// after it and three inside it, including both bounds.
const QDate kFrom(2026, 3, 1), kTo(2026, 3, 31);
// Each StockReport in this test is built with one of these two strings, and linebyline::chain
// receives both of them.
const QString kOurs = QStringLiteral("51"), kLineByLine = QStringLiteral("52");
} // namespace

// Qt Test runs each private slot as a test function. Each *_data slot feeds rows to the slot of
// the same name, and init empties the database before every row.
class TestStockChain : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("stockchain")};

    // Random movements of one seed. Lines of an item carry different names, units and prices,
    // and are inserted in no order of date or number.
    void fill(quint32 seed) {
        QRandomGenerator rnd(seed);
        const QStringList centres{QStringLiteral("777"), QStringLiteral("778")};
        QStringList codes;
        for (int i = 0; i < 40; ++i)
            codes << QStringLiteral("%1%2").arg(QLatin1Char(i % 3 ? 'A' : 'B')).arg(100 + i * 7);
        codes << QStringLiteral("a107") << QStringLiteral("b100"); // another case of A107 and B100
        // Picks a random element of a list; bounded takes an int, so the size is cast.
        auto pick = [&](const auto &from) { return from[rnd.bounded(int(from.size()))]; };
        // a value with up to six decimals, now and then negative (a return)
        auto value = [&](double scale) {
            // The draw is rounded to six decimals, and one time in four 0.00005 is added. For
            // example, 12.3456789 becomes 12.345679, or 12.345729 with the addition; one time in
            // eight the result is then negated.
            const double v = std::round(rnd.bounded(scale) * 1e6) / 1e6 + (rnd.bounded(4) == 0 ? 0.00005 : 0);
            return rnd.bounded(8) == 0 ? -v : v;
        };
        // Two of these days fall before kFrom and two after kTo, so the report has to place
        // movements on both sides of the period.
        const QList<QDate> days{QDate(2025, 12, 1), QDate(2026, 2, 28), kFrom, QDate(2026, 3, 15), kTo,
                                QDate(2026, 4, 1),  QDate(2026, 5, 2)};
        const QStringList names{QStringLiteral("Mléko"), QStringLiteral("Máslo 250 g"),
                                QStringLiteral("Zboží"), QStringLiteral("Chléb")};
        const QStringList units{QStringLiteral("ks"), QStringLiteral("kg"), QStringLiteral("l")};
        const QStringList groups{QStringLiteral("G1"), QStringLiteral("G2"), QString()};

        // the catalogue: most items at both centres, some work items, some inactive
        QStringList rows;
        // The first 34 codes get a row at each centre, which gives 68 rows plus the two extra ones
        // below. codes[34] to codes[39], and the lower-case variants unless listed, are left out
        // of the catalogue. P goes to i = 0, 11, 22 and 33, and N goes to i = 5, 18 and 31.
        for (const QString &centre : centres)
            for (int i = 0; i < 34; ++i)
                rows << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7)")
                            .arg(quoted(centre), quoted(codes[i]),
                                 quoted(pick(names) + QLatin1Char(' ') + codes[i]), quoted(pick(groups)),
                                 quoted(i % 11 == 0 ? QStringLiteral("P") : QStringLiteral("K")),
                                 quoted(i % 13 == 5 ? QStringLiteral("N") : QStringLiteral("A")),
                                 quoted(pick(units)));
        // a code held twice more (inactive), once in another letter case: the totals take the
        // first row's values
        rows << QStringLiteral("(%1,%2,'Druhá karta','G9','K','N','ks')")
                    .arg(quoted(centres[0]), quoted(codes[1]))
             << QStringLiteral("(%1,'a107','Malými písmeny','G8','P','N','ks')").arg(quoted(centres[0]));
        // The whole catalogue goes in as one multi-row INSERT.
        db.exec(QStringLiteral("INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, SKUPINA, POVAHA, AKTIVNI, MJ) "
                               "VALUES ") +
                rows.join(QLatin1Char(',')));

        // Builds one movement row in SQL text for a document number and centre. The quantity and
        // the purchase price are drawn first, in a fixed order. extra appends the VOCASEK value
        // that dlrad and uctenkynakl take and prirad does not.
        auto line = [&](qint64 number, const QString &centre, bool extra) {
            const double mnoz = value(20), nc = value(300);
            QString out =
                QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8")
                    .arg(number)
                    .arg(quoted(centre), quoted(pick(codes)), quoted(pick(names)), quoted(pick(units)),
                         sqlNumber(mnoz), sqlNumber(nc), sqlNumber(value(3000)));
            if (extra) out += QLatin1Char(',') + sqlNumber(value(40));
            return out + QLatin1Char(')');
        };
        // The lines of each document are collected apart from their headers, so each group can be
        // inserted with a single statement.
        QStringList heads, lines, notes, noteLines, tills;
        for (int i = 0; i < 60; ++i) {
            // Numbers go past 2147483647, the largest 32-bit int, so the base is a 64-bit literal.
            // A draw from 900000 values can repeat.
            const qint64 number = 2157770001LL + rnd.bounded(900000);
            const QString centre = pick(centres);
            heads << QStringLiteral("(%1,%2,%3)")
                         .arg(number)
                         .arg(quoted(centre), quoted(DateToSqlText(pick(days))));
            // bounded(1, 5) gives 1 to 4 lines per receipt, and later bounded(1, 4) gives 1 to 3
            // lines per note. Each line reuses its header's number and centre.
            for (int k = rnd.bounded(1, 5); k > 0; --k)
                lines << line(number, centre, false);
        }
        for (int i = 0; i < 40; ++i) {
            const qint64 number = 7770001LL + rnd.bounded(900000);
            const QString centre = pick(centres);
            notes << QStringLiteral("(%1,%2,%3)")
                         .arg(number)
                         .arg(quoted(centre), quoted(DateToSqlText(pick(days))));
            for (int k = rnd.bounded(1, 4); k > 0; --k)
                noteLines << line(number, centre, true);
        }
        const QList<QTime> times{QTime(0, 0), QTime(9, 15), QTime(16, 30), QTime(23, 59, 59)};
        // Each of the 300 till rows combines a random day with one of the times. 23:59:59 on kTo
        // has to stay inside the period, and 00:00 on kFrom as well.
        for (int i = 0; i < 300; ++i)
            tills << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                         .arg(rnd.bounded(1, 99999))
                         .arg(quoted(pick(centres)),
                              quoted(QDateTime(pick(days), pick(times))
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                              quoted(pick(codes)), quoted(pick(names)), quoted(pick(units)),
                              sqlNumber(value(5)), sqlNumber(value(300)), sqlNumber(value(1500)),
                              sqlNumber(value(20)));
        // Only headers identical in number, centre and date are removed here. Any other clash is
        // left to INSERT IGNORE, while the lines of both drawings stay in prirad.
        heads.removeDuplicates(); // a number drawn twice
        db.exec(QStringLiteral("INSERT IGNORE INTO prijem (CISLODOKLA, STREDISKO, DATUM) VALUES ") +
                heads.join(QLatin1Char(',')));
        db.exec(QStringLiteral(
                    "INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) VALUES ") +
                lines.join(QLatin1Char(',')));
        db.exec(QStringLiteral("INSERT IGNORE INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES ") +
                notes.join(QLatin1Char(',')));
        db.exec(QStringLiteral("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, "
                               "VOCASEK) VALUES ") +
                noteLines.join(QLatin1Char(',')));
        db.exec(QStringLiteral(
                    "INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, DATUM, JKPOV, NAZEV, MJ, MNOZ, NC, "
                    "CENAR, VOCASEK) VALUES ") +
                tills.join(QLatin1Char(',')));
    }

private slots:
    // Opens the connection once for every test.
    void initTestCase() { db.open(testdb::settings()); }
    // Runs before each data row, so the movements of one seed never mix with those of another.
    void init() { testdb::clean(db); }
    // Drops what StockReport keeps in the database for both strings once all rows have run.
    void cleanupTestCase() {
        StockReport(db, kOurs).drop();
        StockReport(db, kLineByLine).drop();
    }

    // type is cast to StockReport::Type in the test. An empty centre, group or jkp is passed
    // through unchanged.
    void sameRowsAsLineByLine_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("jkp");
        QTest::addColumn<bool>("alphabetical");
        for (quint32 seed : {1u, 2u, 3u}) {
            // The seed goes into the row name, so the names stay unique across the three seeds.
            // The QTestData reference lets each call append the remaining columns.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, data %u", name, seed) << seed;
            };
            row("obrat, 777") << 0 << "777"
                              << ""
                              << "" << false;
            row("obrat, všechna střediska, abecedně") << 0 << ""
                                                      << ""
                                                      << "" << true;
            row("obrat, všechna střediska, skupina G1, JKP 1") << 0 << ""
                                                               << "G1"
                                                               << "1" << false;
            row("inventura, 778") << 1 << "778"
                                  << ""
                                  << "" << false;
            row("inventura, všechna střediska, JKP 0") << 1 << ""
                                                       << ""
                                                       << "0" << true;
            row("karty, 777") << 2 << "777"
                              << ""
                              << "" << false;
            row("karty, všechna střediska, skupina G2") << 2 << ""
                                                        << "G2"
                                                        << "" << true;
        }
    }
    void sameRowsAsLineByLine() {
        QFETCH(quint32, seed);
        QFETCH(int, type);
        QFETCH(QString, centre);
        QFETCH(QString, group);
        QFETCH(QString, jkp);
        QFETCH(bool, alphabetical);
        fill(seed);
        StockReport::Params p;
        p.from = kFrom;
        p.to = kTo;
        p.type = Type(type);
        p.centre = centre;
        p.group = group;
        p.jkp = jkp;
        p.alphabetical = alphabetical;

        // Our result comes from one run. The reference is built by executing the line-by-line
        // statements in order and then reading them with the same result statement and the same
        // parameters.
        const RowSet ours = StockReport(db, kOurs).run(p);
        for (const SqlText &s : linebyline::chain(kLineByLine, kOurs, p))
            db.exec(s);
        const RowSet expected = db.select(StockReport(db, kLineByLine).resultStatement(p));

        // Guards against a vacuous pass: two empty results would compare equal.
        QVERIFY2(expected.rowCount() > 5, "the data should give the report something to list");
        // firstDifference returns an empty string when the row sets agree, otherwise a description
        // that QVERIFY2 reports.
        const QString difference = linebyline::firstDifference(ours, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // the work tables of the two lanes are gone
        QVERIFY(db.select(QStringLiteral("SHOW TABLES LIKE 'tmp51sest1_'")).rowCount() == 0);
    }

    // "Kontrola" against its chain statement by statement as first written (the whole catalogue
    // copied, MNOZ set to 0 and overwritten by three UPDATEs from the three sums): the same rows
    // and values, for every centre and for one.
    void checkSameRowsAsLiteralChain_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("centre");
        for (quint32 seed : {1u, 2u, 3u}) {
            // An empty centre and centre 777 are each checked for every seed.
            QTest::addRow("všechna střediska, data %u", seed) << seed << "";
            QTest::addRow("777, data %u", seed) << seed << "777";
        }
    }
    void checkSameRowsAsLiteralChain() {
        QFETCH(quint32, seed);
        QFETCH(QString, centre);
        fill(seed);
        StockReport::Params p;
        p.from = kFrom;
        p.to = kTo;
        p.type = Type::Check;
        p.centre = centre;
        // The report's check is computed before the literal chain reuses table 1 of the other
        // StockReport.
        const RowSet ours = StockReport(db, kOurs).run(p);

        const QString t1 = StockReport(db, kLineByLine).table(1);
        // Drops any copy left over from a failed earlier run, so CREATE TABLE cannot fail.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + t1);
        db.exec(QStringLiteral("call seznam_stav()"));
        db.exec(QStringLiteral("CREATE TABLE ") + t1 +
                QStringLiteral(" select JKPOV,STREDISKO,NAZEV,MJ,MNOZ,STAV,ZUSTATEK,NC from seznam"));
        // Zeroing first means that an item without receipts starts from 0, since the first UPDATE
        // below only touches items that have a receipt sum.
        db.exec(QStringLiteral("UPDATE ") + t1 + QStringLiteral(" SET MNOZ=0"));
        const QStringList sources{QStringLiteral("prirad"), QStringLiteral("dlrad"),
                                  QStringLiteral("uctenkynakl")};
        // The sums run over every date with no period filter. Receipts set MNOZ, then notes and
        // till sales are subtracted. For example, receipts of 10, notes of 3 and sales of 2 give
        // 10 − 3 − 2 = 5, and an item with notes of 3 but no receipts ends at −3.
        for (int i = 0; i < 3; ++i) {
            const QString aa = QStringLiteral("aa%1").arg(i + 1);
            // The temporary table may remain on this connection from an earlier row, so it is
            // dropped before it is created.
            db.exec(QStringLiteral("drop temporary table if exists ") + aa);
            db.exec(QStringLiteral("create TEMPORARY table ") + aa +
                    QStringLiteral(" select STREDISKO,JKPOV,sum(MNOZ) as MNOZ from ") + sources[i] +
                    QStringLiteral(" group by STREDISKO,JKPOV"));
            // The index covers the two columns of the UPDATE join below.
            db.exec(QStringLiteral("ALTER TABLE `") + aa +
                    QStringLiteral("` ADD INDEX `STRJKP` (`STREDISKO`,`JKPOV`)"));
            db.exec(QStringLiteral("UPDATE ") + t1 + QStringLiteral(" s, ") + aa +
                    (i == 0 ? QStringLiteral(" p SET s.MNOZ=p.MNOZ")
                            : QStringLiteral(" p SET s.MNOZ=s.MNOZ-p.MNOZ")) +
                    QStringLiteral(" where s.STREDISKO=p.STREDISKO and s.JKPOV=p.JKPOV"));
            db.exec(QStringLiteral("drop temporary table ") + aa);
        }
        // The result has to be read before table 1 is dropped on the next line.
        const RowSet expected = db.select(StockReport(db, kLineByLine).resultStatement(p));
        db.exec(QStringLiteral("DROP TABLE ") + t1);

        QVERIFY2(expected.rowCount() > 5, "the data should give the check something to list");
        const QString difference = linebyline::firstDifference(ours, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // In LIKE, _ matches exactly one character, so this finds any table with one character
        // after tmp51sest1.
        QVERIFY(db.select(QStringLiteral("SHOW TABLES LIKE 'tmp51sest1_'")).rowCount() == 0);
    }
};

// Runs the tests under QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestStockChain)
#include "tst_stockchain.moc"
