// The stock report's chain against the same report computed line by line: every movement line
// copied into tmp{ws}sest1, the additional amounts folded in by an UPDATE, and the per-item
// totals made by the server's loose grouping over that table. Both run on the same random data
// (returns, weighed quantities with more decimals than the scratch columns keep, items outside
// the catalogue and of other letter case, names, units and prices that differ from line to line,
// lines inserted out of date order, dates on the bounds and sales late on the last day), and
// every column the templates see must agree, the values the loose grouping takes included.
#include "common/helpers.h"
#include "common/sqltext.h"
#include "reports/stock.h"
#include "testdb.h"

#include <QRandomGenerator>
#include <QtTest>

using Type = StockReport::Type;

namespace {
const QDate kFrom(2026, 3, 1), kTo(2026, 3, 31);
const QString kOurs = QStringLiteral("51"), kLineByLine = QStringLiteral("52");

// The chain with every line in tmp{ws}sest1, up to the same result statement.
QList<SqlText> lineByLine(const StockReport::Params &p) {
    const QString t1 = QStringLiteral("tmp") + kLineByLine + QStringLiteral("sest1");
    const QString t2 = QStringLiteral("tmp") + kLineByLine + QStringLiteral("sest2");
    const QString from = quoted(DateToSqlText(p.from)), to = quoted(DateToSqlText(p.to.addDays(1)));
    const QString centre = p.centre.isEmpty() ? QString() : quoted(p.centre);
    const QString jkp = p.jkp.isEmpty() ? QString() : likePattern(p.jkp, Like::Contains);
    const QString ours1 = QStringLiteral("tmp") + kOurs + QStringLiteral("sest1");
    const QString ours2 = QStringLiteral("tmp") + kOurs + QStringLiteral("sest2");
    QList<SqlText> s;
    for (const QString &t : {t1, t2})
        s << SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t};
    s << SqlText{QStringLiteral("CREATE TABLE ") + t1 + QStringLiteral(" LIKE ") + ours1};
    s << SqlText{QStringLiteral("CREATE TABLE ") + t2 + QStringLiteral(" LIKE ") + ours2};
    auto heads = [&](SqlText q, bool opening) {
        if (!centre.isEmpty()) q << QStringLiteral(" and p.STREDISKO=") + centre;
        if (opening)
            q << QStringLiteral(" and p.datum<") + from;
        else
            q << QStringLiteral(" and p.datum>=") + from << QStringLiteral(" and p.datum<") + to;
        if (!jkp.isEmpty()) q << QStringLiteral(" and r.JKPOV LIKE ") + jkp;
        return q;
    };
    for (bool opening : {true, false})
        s << heads(SqlText{QStringLiteral("INSERT INTO ") + t1,
                           opening ? QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC)")
                                   : QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,PRI,NC,PRINC)"),
                           QStringLiteral("select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,r.MNOZ,"
                                          "r.NC,r.CENAR"),
                           QStringLiteral(" from prijem p, prirad r where (p.CISLODOKLA=r.CISLODOKLA)")},
                   opening);
    for (bool opening : {true, false}) {
        SqlText q{QStringLiteral("INSERT INTO ") + t1};
        if (opening)
            q << QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO)")
              << QStringLiteral("select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,-MNOZ,NC,-CENAR,-VOCASEK")
              << QStringLiteral(" from uctenkynakl") << QStringLiteral(" where datum<") + from;
        else
            q << QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO)")
              << QStringLiteral("select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,VOCASEK")
              << QStringLiteral(" from uctenkynakl") << QStringLiteral(" where datum>=") + from
              << QStringLiteral(" and datum<") + to;
        if (!centre.isEmpty()) q << QStringLiteral(" and STREDISKO=") + centre;
        if (!jkp.isEmpty()) q << QStringLiteral(" and JKPOV LIKE ") + jkp;
        s << q;
    }
    for (bool opening : {true, false})
        s << heads(SqlText{QStringLiteral("INSERT INTO ") + t1,
                           opening ? QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO)")
                                   : QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO)"),
                           opening ? QStringLiteral("select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,"
                                                    "-r.MNOZ,r.NC,-r.CENAR,-r.VOCASEK")
                                   : QStringLiteral("select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,"
                                                    "r.MNOZ,r.NC,r.CENAR,r.VOCASEK"),
                           QStringLiteral(" from dl p, dlrad r where (p.CISLODOKLA=r.CISLODOKLA)")},
                   opening);
    s << SqlText{QStringLiteral("UPDATE ") + t1, QStringLiteral(" SET POCNC=POCNC+POCVO,VYDNC=VYDNC+VYDVO;")};
    s << SqlText{QStringLiteral("INSERT INTO ") + t2,
                 QStringLiteral("(STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,POC,PRI,VYD,POCNC,PRINC,VYDNC)"),
                 QStringLiteral("select STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,sum(POC) as POC,"),
                 QStringLiteral("sum(PRI) as PRI,sum(VYD) as VYD,sum(POCNC) as POCNC,"),
                 QStringLiteral("sum(PRINC) as PRINC,sum(VYDNC) as VYDNC"),
                 QStringLiteral(" from ") + t1 + QStringLiteral(" group by STREDISKO,JKPOV order by stredisko,jkpov")};
    s << SqlText{QStringLiteral("DELETE from ") + t2, QStringLiteral(" where POC=0 and PRI=0 and VYD=0 "),
                 QStringLiteral(" and POCNC=0 and PRINC=0 and VYDNC=0")};
    s << SqlText{QStringLiteral("UPDATE ") + t2, QStringLiteral(" SET ZUS=POC+PRI-VYD,ZUSNC=POCNC+PRINC-VYDNC")};
    s << SqlText{QStringLiteral("UPDATE ") + t2 + QStringLiteral(" t, seznam s"),
                 QStringLiteral(" SET t.SKUPINA=s.SKUPINA, t.NAZEV=s.NAZEV, t.POVAHA=s.POVAHA"),
                 QStringLiteral(" where t.STREDISKO=s.STREDISKO and t.JKPOV=s.JKPOV")};
    s << SqlText{QStringLiteral("DELETE from ") + t2 + QLatin1Char(' '), QStringLiteral(" where POVAHA=\"P\"")};
    if (p.type == Type::Inventory) {
        s << SqlText{QStringLiteral("UPDATE ") + t2, QStringLiteral(" SET NC=ZUSNC/ZUS where ZUS<>0")};
        s << SqlText{QStringLiteral("DELETE from ") + t2, QStringLiteral(" where ZUS=0 and ZUSNC=0")};
    } else if (p.type == Type::Cards) {
        const QString t3 = QStringLiteral("tmp") + kLineByLine + QStringLiteral("sest3");
        const QString t4 = QStringLiteral("tmp") + kLineByLine + QStringLiteral("sest4");
        s << SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t3};
        s << SqlText{QStringLiteral("CREATE TABLE ") + t3,
                     QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                     QStringLiteral("select STREDISKO, JKPOV, sum(ZUS) as ZUS from ") + t2,
                     QStringLiteral(" group by STREDISKO, JKPOV")};
        s << SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t4};
        SqlText cards{QStringLiteral("CREATE TABLE ") + t4,
                      QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                      QStringLiteral("select * from seznam"), QStringLiteral(" where AKTIVNI = \"A\"")};
        if (!centre.isEmpty()) cards << QStringLiteral(" and stredisko = ") + centre;
        if (!p.group.isEmpty()) cards << QStringLiteral(" and skupina = ") + quoted(p.group);
        if (!jkp.isEmpty()) cards << QStringLiteral(" and JKPOV LIKE ") + jkp;
        s << cards;
        s << SqlText{QStringLiteral("UPDATE ") + t4 + QStringLiteral(" SET mnoz=0")};
        s << SqlText{QStringLiteral("UPDATE ") + t4 + QStringLiteral(" se, ") + t3 + QStringLiteral(" st"),
                     QStringLiteral(" SET se.MNOZ=st.ZUS"),
                     QStringLiteral(" where se.STREDISKO=st.STREDISKO and se.JKPOV=st.JKPOV")};
    }
    return s;
}

// A row as text, column by column, for the message of a difference.
QString rowText(const RowSet &rs, int r) {
    QStringList out;
    for (qsizetype c = 0; c < rs.fields.size(); ++c)
        out << rs.fields[c] + QLatin1Char('=') + rs.rows[r][c].toString();
    return out.join(QLatin1Char(' '));
}
} // namespace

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
        auto pick = [&](const auto &from) { return from[rnd.bounded(int(from.size()))]; };
        // a value with up to six decimals, now and then negative (a return)
        auto value = [&](double scale) {
            const double v = rnd.bounded(int(scale * 1e6)) / 1e6 + (rnd.bounded(4) == 0 ? 0.00005 : 0);
            return rnd.bounded(8) == 0 ? -v : v;
        };
        const QList<QDate> days{QDate(2025, 12, 1), QDate(2026, 2, 28), kFrom, QDate(2026, 3, 15), kTo,
                                QDate(2026, 4, 1), QDate(2026, 5, 2)};
        const QStringList names{QStringLiteral("Mléko"), QStringLiteral("Máslo 250 g"), QStringLiteral("Zboží"),
                                QStringLiteral("Chléb")};
        const QStringList units{QStringLiteral("ks"), QStringLiteral("kg"), QStringLiteral("l")};
        const QStringList groups{QStringLiteral("G1"), QStringLiteral("G2"), QString()};

        // the catalogue: most items at both centres, some work items, some inactive
        QStringList rows;
        for (const QString &centre : centres)
            for (int i = 0; i < 34; ++i)
                rows << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7)")
                            .arg(quoted(centre), quoted(codes[i]), quoted(pick(names) + QLatin1Char(' ') + codes[i]),
                                 quoted(pick(groups)), quoted(i % 11 == 0 ? QStringLiteral("P") : QStringLiteral("K")),
                                 quoted(i % 13 == 5 ? QStringLiteral("N") : QStringLiteral("A")),
                                 quoted(pick(units)));
        db.exec(QStringLiteral("INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, SKUPINA, POVAHA, AKTIVNI, MJ) "
                               "VALUES ") +
                rows.join(QLatin1Char(',')));

        auto line = [&](qint64 number, const QString &centre, bool extra) {
            const double mnoz = value(20), nc = value(300);
            QString out = QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8")
                              .arg(number)
                              .arg(quoted(centre), quoted(pick(codes)), quoted(pick(names)), quoted(pick(units)),
                                   sqlNumber(mnoz), sqlNumber(nc), sqlNumber(value(3000)));
            if (extra) out += QLatin1Char(',') + sqlNumber(value(40));
            return out + QLatin1Char(')');
        };
        QStringList heads, lines, notes, noteLines, tills;
        for (int i = 0; i < 60; ++i) {
            const qint64 number = 2157770001LL + rnd.bounded(900000);
            const QString centre = pick(centres);
            heads << QStringLiteral("(%1,%2,%3)").arg(number).arg(quoted(centre), quoted(DateToSqlText(pick(days))));
            for (int k = rnd.bounded(1, 5); k > 0; --k)
                lines << line(number, centre, false);
        }
        for (int i = 0; i < 40; ++i) {
            const qint64 number = 7770001LL + rnd.bounded(900000);
            const QString centre = pick(centres);
            notes << QStringLiteral("(%1,%2,%3)").arg(number).arg(quoted(centre), quoted(DateToSqlText(pick(days))));
            for (int k = rnd.bounded(1, 4); k > 0; --k)
                noteLines << line(number, centre, true);
        }
        const QList<QTime> times{QTime(0, 0), QTime(9, 15), QTime(16, 30), QTime(23, 59, 59)};
        for (int i = 0; i < 300; ++i)
            tills << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                         .arg(rnd.bounded(1, 99999))
                         .arg(quoted(pick(centres)),
                              quoted(QDateTime(pick(days), pick(times)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                              quoted(pick(codes)), quoted(pick(names)), quoted(pick(units)), sqlNumber(value(5)),
                              sqlNumber(value(300)), sqlNumber(value(1500)), sqlNumber(value(20)));
        heads.removeDuplicates(); // a number drawn twice
        db.exec(QStringLiteral("INSERT IGNORE INTO prijem (CISLODOKLA, STREDISKO, DATUM) VALUES ") +
                heads.join(QLatin1Char(',')));
        db.exec(QStringLiteral("INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) VALUES ") +
                lines.join(QLatin1Char(',')));
        db.exec(QStringLiteral("INSERT IGNORE INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES ") +
                notes.join(QLatin1Char(',')));
        db.exec(QStringLiteral("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, "
                               "VOCASEK) VALUES ") +
                noteLines.join(QLatin1Char(',')));
        db.exec(QStringLiteral("INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, DATUM, JKPOV, NAZEV, MJ, MNOZ, NC, "
                               "CENAR, VOCASEK) VALUES ") +
                tills.join(QLatin1Char(',')));
    }

private slots:
    void initTestCase() { db.open(testdb::settings()); }
    void init() { testdb::clean(db); }
    void cleanupTestCase() {
        StockReport(db, kOurs).drop();
        StockReport(db, kLineByLine).drop();
    }

    void sameRowsAsLineByLine_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("jkp");
        QTest::addColumn<bool>("alphabetical");
        for (quint32 seed : {1u, 2u, 3u}) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, data %u", name, seed) << seed;
            };
            row("obrat, 777") << 0 << "777" << "" << "" << false;
            row("obrat, všechna střediska, abecedně") << 0 << "" << "" << "" << true;
            row("obrat, všechna střediska, skupina G1, JKP 1") << 0 << "" << "G1" << "1" << false;
            row("inventura, 778") << 1 << "778" << "" << "" << false;
            row("inventura, všechna střediska, JKP 0") << 1 << "" << "" << "0" << true;
            row("karty, 777") << 2 << "777" << "" << "" << false;
            row("karty, všechna střediska, skupina G2") << 2 << "" << "G2" << "" << true;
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

        const RowSet ours = StockReport(db, kOurs).run(p);
        for (const SqlText &s : lineByLine(p))
            db.exec(s);
        const RowSet expected = db.select(StockReport(db, kLineByLine).resultStatement(p));

        QVERIFY2(expected.rowCount() > 5, "the data should give the report something to list");
        QCOMPARE(ours.fields, expected.fields);
        QCOMPARE(ours.rowCount(), expected.rowCount());
        for (int r = 0; r < ours.rowCount(); ++r)
            for (qsizetype c = 0; c < ours.fields.size(); ++c)
                QVERIFY2(ours.rows[r][c] == expected.rows[r][c],
                         qPrintable(QStringLiteral("row %1 column %2\n ours:         %3\n line by line: %4")
                                        .arg(r)
                                        .arg(ours.fields[c], rowText(ours, r), rowText(expected, r))));
        // the work tables of the two lanes are gone
        QVERIFY(db.select(QStringLiteral("SHOW TABLES LIKE 'tmp51sest1_'")).rowCount() == 0);
    }
};

QTEST_GUILESS_MAIN(TestStockChain)
#include "tst_stockchain.moc"
