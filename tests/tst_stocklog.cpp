// The stock figures that seznam_stav() keeps from the change log, against a recompute from the
// lines themselves: random writes as the tills, the delivery notes, the receipts' saves and
// corrections and the issuing of goods make them, on two connections (on a cluster two nodes),
// and after each batch every catalogue row must hold exactly what the recompute gives. Also:
// the install script run again on a database in use, the procedure without the triggers, a bulk
// load without the log, and writes still open while the procedure folds. After each batch the
// three stock reports, whose opening balances come from the month totals, must also give the
// rows of the same reports computed line by line.
#include "common/sqltext.h"
#include "stocklinebyline.h"
#include "testdb.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {
// The statements of an SQL file as the mariadb client reads it ("DELIMITER //" blocks).
QStringList sqlFileStatements(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    QStringList statements;
    QString delimiter = QStringLiteral(";"), current;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))) continue;
        if (trimmed.startsWith(QLatin1String("DELIMITER "))) {
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(delimiter)) {
            current = current.trimmed();
            current.chop(delimiter.size());
            statements << current;
            current.clear();
        }
    }
    return statements;
}

const QString kStav = QStringLiteral(PRIJEM_SOURCE_DIR "/db/stav.sql");
const QString kOdebrat = QStringLiteral(PRIJEM_SOURCE_DIR "/db/stav-odebrat.sql");

// The catalogue rows whose stock figures differ from the sums of the lines: every line's
// quantity to 6 decimals, its value ROUND(ZUSTATEK * NC, 2), added as decimals.
const char *const kDifferences = R"(
select s.id, s.STREDISKO, s.JKPOV, s.ZUSTATEK, e.z, s.nczust, e.h, s.STAV, e.st from seznam s
  join (select s.id,
          cast(coalesce(p.z, 0) as double) z, cast(coalesce(p.h, 0) as double) h,
          cast(coalesce(p.m, 0) - coalesce(d.m, 0) - coalesce(u.m, 0) as double) st
          from seznam s
          left join (select STREDISKO, JKPOV, sum(cast(MNOZ as decimal(24,6))) m,
                            sum(cast(ZUSTATEK as decimal(24,6))) z,
                            sum(cast(round(ZUSTATEK * NC, 2) as decimal(22,2))) h
                       from prirad group by STREDISKO, JKPOV) p
                 on p.STREDISKO = s.STREDISKO and p.JKPOV = s.JKPOV
          left join (select STREDISKO, JKPOV, sum(cast(MNOZ as decimal(24,6))) m
                       from dlrad group by STREDISKO, JKPOV) d
                 on d.STREDISKO = s.STREDISKO and d.JKPOV = s.JKPOV
          left join (select STREDISKO, JKPOV, sum(cast(MNOZ as decimal(24,6))) m
                       from uctenkynakl group by STREDISKO, JKPOV) u
                 on u.STREDISKO = s.STREDISKO and u.JKPOV = s.JKPOV) e on e.id = s.id
 where not (s.ZUSTATEK <=> e.z and s.nczust <=> e.h and s.STAV <=> e.st)
 order by s.id limit 5)";
} // namespace

class TestStockLog : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("stocklog")};    // workstation 0: calls the procedure, checks
    Db till{QStringLiteral("stocklog2")}; // workstation 1: on a cluster another node
    QRandomGenerator rnd;
    qint64 m_receipt = 2157770000;
    qint64 m_note = 0;
    int m_batch = 0;
    int m_reportRows = 0; // rows the reports compared, all batches

    void runFile(const QString &path) {
        for (const QString &s : sqlFileStatements(path))
            db.exec(s);
    }
    // Everything the other node committed is visible here before the next statement.
    static void syncReads(Db &d) {
        try {
            d.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
        } catch (const DbError &) {
            // a server without the cluster: every read sees every commit anyway
        }
    }
    void checkAgainstRecompute(const char *when) {
        const RowSet diff = db.select(QString::fromLatin1(kDifferences));
        QString text;
        for (const auto &r : diff.rows) {
            QStringList v;
            for (const QVariant &x : r)
                v << x.toString();
            text += v.join(QLatin1Char(' ')) + QLatin1Char('\n');
        }
        QVERIFY2(diff.rowCount() == 0,
                 qPrintable(QStringLiteral("%1 (batch %2): id centre item ZUSTATEK expected nczust expected "
                                           "STAV expected\n")
                                .arg(QLatin1String(when))
                                .arg(m_batch) +
                            text));
    }

    // "Obrat skladu", "Inventura" and "Seznam karet" of a range that starts in the middle of a
    // month (the opening balance takes that month's lines before it; the range its whole months
    // from the totals and the days before and after them from the lines) and of one that is a
    // whole month, both recent (the opening is everything less what came after), and of one
    // years back without a whole month (the months before it summed), for one centre and for
    // all, against the same reports computed line by line. More ranges from the middle of a
    // month: recent ones without a whole month that end within it or in the next month (the
    // days from "Datum od" on are taken from the opening and added to the range at once), and
    // ranges whose last days are most of their month (taken as the month's totals less the
    // days after the range), recent and years back.
    void checkReports(const char *when) {
        using Type = StockReport::Type;
        const QString ours = QStringLiteral("61"), lines = QStringLiteral("62");
        const QList<std::pair<QDate, QDate>> ranges{
            {QDate(2026, 6, 15), QDate(2026, 9, 20)},   {QDate(2026, 6, 1), QDate(2026, 6, 30)},
            {QDate(2020, 3, 10), QDate(2020, 4, 20)},   {QDate(2026, 11, 10), QDate(2026, 11, 25)},
            {QDate(2026, 11, 10), QDate(2026, 12, 14)}, {QDate(2026, 11, 10), QDate(2026, 12, 24)},
            {QDate(2020, 3, 10), QDate(2020, 5, 25)}};
        // each batch every report, the ranges in turn
        for (const Type type : {Type::Turnover, Type::Inventory, Type::Cards}) {
            const auto &[from, to] = ranges[(m_batch + int(type)) % ranges.size()];
            StockReport::Params p;
            p.from = from;
            p.to = to;
            p.type = type;
            p.centre = (m_batch / 2 + int(type)) % 2 ? QStringLiteral("777") : QString();
            const RowSet got = StockReport(db, ours).run(p);
            for (const SqlText &statement : linebyline::chain(lines, ours, p))
                db.exec(statement);
            const RowSet expected = db.select(StockReport(db, lines).resultStatement(p));
            const QString difference = linebyline::firstDifference(got, expected);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("%1 (batch %2), type %3 from %4 centre '%5': %6")
                                    .arg(QLatin1String(when))
                                    .arg(m_batch)
                                    .arg(int(type))
                                    .arg(from.toString(Qt::ISODate), p.centre, difference)));
            m_reportRows += got.rowCount();
        }
        StockReport(db, ours).drop();
        StockReport(db, lines).drop();
    }

    // Random values as the programs write them: quantities with up to 4 decimals (returns
    // negative), prices with 2 or 3.
    QString quantity(bool allowNegative = true) {
        const double q = double(rnd.bounded(1, 400000)) / 10000.0;
        return sqlNumber(allowNegative && rnd.bounded(8) == 0 ? -q : q);
    }
    QString price() { return sqlNumber(double(rnd.bounded(1, 200000)) / (rnd.bounded(3) ? 100.0 : 1000.0)); }
    // now and then in small letters: the same item to the database
    QString item() {
        return QStringLiteral("'%1%2'")
            .arg(QLatin1Char(rnd.bounded(10) ? 'P' : 'p'))
            .arg(rnd.bounded(14), 2, 10, QLatin1Char('0'));
    }
    // names, units and prices differ from line to line: the reports show those of the first
    QString name() {
        static const char *const names[] = {"Zboží", "Mléko", "Máslo 250 g", "Chléb"};
        return quoted(QString::fromUtf8(names[rnd.bounded(4)]));
    }
    QString unit() {
        static const char *const units[] = {"ks", "kg", "l"};
        return quoted(QLatin1String(units[rnd.bounded(3)]));
    }
    QString moment() {
        return QStringLiteral("'%1 %2:%3:00'")
            .arg(day().mid(1, 10))
            .arg(rnd.bounded(24), 2, 10, QLatin1Char('0'))
            .arg(rnd.bounded(60), 2, 10, QLatin1Char('0'));
    }
    QString centre() { return rnd.bounded(4) ? QStringLiteral("'777'") : QStringLiteral("'101'"); }
    QString day() {
        // mostly this year, now and then a month long closed
        const QDate d = rnd.bounded(6)
                            ? QDate(2026, 1 + rnd.bounded(12), 1 + rnd.bounded(28))
                            : QDate(2019 + rnd.bounded(5), 1 + rnd.bounded(12), 1 + rnd.bounded(28));
        return quoted(d.toString(Qt::ISODate));
    }
    // An id of a row of `table`, or 0 when it has none.
    qint64 anyId(Db &d, const QString &table) {
        const int n = d.scalar(QStringLiteral("select count(*) from ") + table).toInt();
        if (!n) return 0;
        return d
            .scalar(QStringLiteral("select id from %1 order by id limit 1 offset %2")
                        .arg(table)
                        .arg(rnd.bounded(n)))
            .toLongLong();
    }
    QString lineValues(qint64 receipt, const QString &c) {
        const QString q = quantity();
        return QStringLiteral("(0, %1, %2, %3, %4, %5, %6, %7, %8, %6, NOW())")
            .arg(receipt)
            .arg(c, item(), name(), unit(), q, price(), price());
    }
    void newReceipt(Db &d) {
        const qint64 n = ++m_receipt;
        const QString c = centre();
        d.exec(QStringLiteral("insert into prijem (CISLODOKLA, STREDISKO, DATUM) values (%1, %2, %3)")
                   .arg(n)
                   .arg(c, day()));
        QStringList lines;
        for (int i = rnd.bounded(1, 5); i > 0; --i)
            lines << lineValues(n, c);
        d.exec(QStringLiteral("insert into prirad (id, CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, "
                              "CENAR, ZUSTATEK, KDY) values ") +
               lines.join(QLatin1Char(',')));
    }
    void newDeliveryNote(Db &d) {
        const qint64 n = ++m_note;
        const QString c = centre();
        d.exec(QStringLiteral("insert into dl (CISLODOKLA, STREDISKO, DATUM) values (%1, %2, %3)")
                   .arg(n)
                   .arg(c, day()));
        QStringList lines;
        for (int i = rnd.bounded(1, 4); i > 0; --i)
            lines << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                         .arg(n)
                         .arg(c, item(), name(), unit(), quantity(), price(), price(), price());
        d.exec(QStringLiteral("insert into dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, "
                              "VOCASEK) values ") +
               lines.join(QLatin1Char(',')));
    }

    // One write as one of the other programs (or this one's save) makes it.
    void randomWrite(Db &d) {
        switch (rnd.bounded(19)) {
        case 0:
        case 1:
            newReceipt(d);
            break;
        case 2: // goods issued from a card: its remaining quantity lowered
        case 3:
            if (const qint64 id = anyId(d, QStringLiteral("prirad")))
                d.exec(QStringLiteral("update prirad set ZUSTATEK = %1 where id = %2")
                           .arg(rnd.bounded(3) ? QStringLiteral("ZUSTATEK - ") + quantity(false)
                                               : QStringLiteral("0"))
                           .arg(id));
            break;
        case 4:
            if (const qint64 id = anyId(d, QStringLiteral("prirad")))
                d.exec(QStringLiteral("update prirad set MNOZ = %1 where id = %2").arg(quantity()).arg(id));
            break;
        case 5: // a price, a name, a value changed on a line
            if (const qint64 id = anyId(d, QStringLiteral("prirad")))
                d.exec(QStringLiteral("update prirad set NC = %1, %2 where id = %3")
                           .arg(price(), rnd.bounded(2) ? QStringLiteral("NAZEV = ") + name()
                                                        : QStringLiteral("CENAR = ") + price())
                           .arg(id));
            break;
        case 6:
            if (const qint64 id = anyId(d, QStringLiteral("prirad")))
                d.exec(QStringLiteral("delete from prirad where id = %1").arg(id));
            break;
        case 7: { // a correction: the receipt's lines deleted and written again, in one transaction
            const qint64 id = anyId(d, QStringLiteral("prirad"));
            if (!id) break;
            const RowSet r =
                d.select(QStringLiteral("select CISLODOKLA, STREDISKO from prirad where id = %1").arg(id));
            const qint64 n = r.rows[0][0].toLongLong();
            const QString c = quoted(r.rows[0][1].toString());
            d.exec(QStringLiteral("START TRANSACTION"));
            d.exec(QStringLiteral("DELETE from prirad WHERE cislodokla = %1").arg(n));
            QStringList lines;
            for (int i = rnd.bounded(1, 4); i > 0; --i)
                lines << lineValues(n, c);
            d.exec(
                QStringLiteral("insert into prirad (id, CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, "
                               "CENAR, ZUSTATEK, KDY) values ") +
                lines.join(QLatin1Char(',')));
            d.exec(QStringLiteral("COMMIT"));
            break;
        }
        case 8:
        case 9: { // till sales, a receipt of a few lines
            QStringList lines;
            const QString c = centre();
            for (int i = rnd.bounded(1, 4); i > 0; --i)
                lines << QStringLiteral("(1, %1, %2, %3, %4, %5, %6, %7, %8, %9)")
                             .arg(c, moment(), item(), name(), unit(), quantity(), price(), price(),
                                  rnd.bounded(3) ? QStringLiteral("0") : price());
            d.exec(QStringLiteral("insert into uctenkynakl (CISLODOKLA, STREDISKO, DATUM, JKPOV, NAZEV, MJ, "
                                  "MNOZ, NC, CENAR, VOCASEK) values ") +
                   lines.join(QLatin1Char(',')));
            break;
        }
        case 10:
            if (const qint64 id = anyId(d, QStringLiteral("uctenkynakl"))) {
                switch (rnd.bounded(4)) {
                case 0:
                    d.exec(QStringLiteral("delete from uctenkynakl where id = %1").arg(id));
                    break;
                case 1:
                    d.exec(QStringLiteral("update uctenkynakl set MNOZ = %1 where id = %2")
                               .arg(quantity())
                               .arg(id));
                    break;
                case 2: // moved to another day, maybe another month
                    d.exec(QStringLiteral("update uctenkynakl set DATUM = %1 where id = %2")
                               .arg(moment())
                               .arg(id));
                    break;
                default: // a price, a name or a unit corrected
                    d.exec(QStringLiteral("update uctenkynakl set CENAR = %1, VOCASEK = %2, %3 where id = %4")
                               .arg(price(), price(),
                                    rnd.bounded(2) ? QStringLiteral("NC = ") + price()
                                                   : QStringLiteral("NAZEV = ") + name() +
                                                         QStringLiteral(", MJ = ") + unit())
                               .arg(id));
                }
            }
            break;
        case 11: // a line of a delivery note whose header may come later, or never
            d.exec(QStringLiteral("insert into dlrad (CISLODOKLA, STREDISKO, JKPOV, MNOZ, NC, CENAR) values "
                                  "(%1, %2, %3, %4, %5, %6)")
                       .arg(m_note + rnd.bounded(1, 3))
                       .arg(centre(), item(), quantity(), price(), price()));
            break;
        case 12:
            if (const qint64 id = anyId(d, QStringLiteral("dlrad"))) {
                switch (rnd.bounded(3)) {
                case 0:
                    d.exec(QStringLiteral("delete from dlrad where id = %1").arg(id));
                    break;
                case 1:
                    d.exec(
                        QStringLiteral("update dlrad set MNOZ = %1 where id = %2").arg(quantity()).arg(id));
                    break;
                default: // the price, name and unit of a line corrected, nothing else
                    d.exec(QStringLiteral("update dlrad set NC = %1, NAZEV = %2, MJ = %3 where id = %4")
                               .arg(price(), name(), unit())
                               .arg(id));
                }
            }
            break;
        case 13: { // a line moved to another item or centre
            const QString table = rnd.bounded(2) ? QStringLiteral("prirad") : QStringLiteral("uctenkynakl");
            if (const qint64 id = anyId(d, table))
                d.exec(QStringLiteral("update %1 set %2 where id = %3")
                           .arg(table, rnd.bounded(2) ? QStringLiteral("JKPOV = ") + item()
                                                      : QStringLiteral("STREDISKO = ") + centre())
                           .arg(id));
            break;
        }
        case 14: // written and rolled back: nothing of it counts
            d.exec(QStringLiteral("START TRANSACTION"));
            newReceipt(d);
            d.exec(QStringLiteral("insert into uctenkynakl (STREDISKO, JKPOV, MNOZ) values (%1, %2, %3)")
                       .arg(centre(), item(), quantity()));
            d.exec(QStringLiteral("ROLLBACK"));
            break;
        case 16:
            newDeliveryNote(d);
            break;
        case 17: { // a document given another date (another month, years back) or centre
            const bool receipt = rnd.bounded(2);
            const QString table = receipt ? QStringLiteral("prijem") : QStringLiteral("dl");
            const int n = d.scalar(QStringLiteral("select count(*) from ") + table).toInt();
            if (!n) break;
            const qint64 number =
                d.scalar(QStringLiteral("select CISLODOKLA from %1 order by CISLODOKLA limit 1 "
                                        "offset %2")
                             .arg(table)
                             .arg(rnd.bounded(n)))
                    .toLongLong();
            d.exec(QStringLiteral("update %1 set %2 where CISLODOKLA = %3")
                       .arg(table, rnd.bounded(4) ? QStringLiteral("DATUM = ") + day()
                                                  : QStringLiteral("STREDISKO = ") + centre())
                       .arg(number));
            break;
        }
        case 18: { // a receipt deleted, the header first, as a save rewrites it
            const int n = d.scalar(QStringLiteral("select count(*) from prijem")).toInt();
            if (!n) break;
            const qint64 number =
                d.scalar(QStringLiteral("select CISLODOKLA from prijem order by CISLODOKLA limit 1 offset %1")
                             .arg(rnd.bounded(n)))
                    .toLongLong();
            d.exec(QStringLiteral("START TRANSACTION"));
            d.exec(QStringLiteral("DELETE from prijem WHERE cislodokla = %1").arg(number));
            if (rnd.bounded(3))
                d.exec(QStringLiteral("DELETE from prirad WHERE cislodokla = %1").arg(number));
            d.exec(QStringLiteral("COMMIT"));
            break;
        }
        case 15: // a new catalogue row, copied with another centre's figures
            d.exec(
                QStringLiteral("insert into seznam (id, STREDISKO, JKPOV, STAV, ZUSTATEK, nczust, AKTIVNI) "
                               "select 0, %1, JKPOV, STAV + 1, ZUSTATEK + 1, nczust + 1, 'N' from seznam "
                               "where id = %2")
                    .arg(rnd.bounded(2) ? QStringLiteral("'205'") : centre())
                    .arg(anyId(d, QStringLiteral("seznam"))));
            break;
        }
    }

private slots:
    void initTestCase() {
        db.open(testdb::settings(0));
        till.open(testdb::settings(1));
        // PRIJEM_TEST_SEED repeats a run; the seed is printed either way
        const quint32 seed = qEnvironmentVariableIsSet("PRIJEM_TEST_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("PRIJEM_TEST_SEED"))
                                 : 20261213u;
        qInfo("seed %u (PRIJEM_TEST_SEED)", seed);
        rnd.seed(seed);
    }
    void cleanupTestCase() {
        // the suites after this one find the log installed, whatever failed here
        runFile(kStav);
    }
    void init() {
        testdb::clean(db);
        // items P00..P11 in both centres, P05 twice in 777; P12, P13 only in the lines
        for (const QString &c : {QStringLiteral("777"), QStringLiteral("101")})
            for (int i = 0; i < 12; ++i)
                db.exec(
                    QStringLiteral("insert into seznam (id, STREDISKO, JKPOV, STAV, ZUSTATEK, nczust) values "
                                   "(0, '%1', 'P%2', 7, 7, 7)")
                        .arg(c)
                        .arg(i, 2, 10, QLatin1Char('0')));
        // (inactive: "Seznam karet" lists the active rows, one per centre and item)
        db.exec(QStringLiteral(
            "insert into seznam (id, STREDISKO, JKPOV, AKTIVNI) values (0, '777', 'P05', 'N')"));
        syncReads(db);
        syncReads(till);
    }

    // db/schema.sql makes the tables only; the stock procedure, its log and totals are
    // db/stav.sql's alone, loaded after it.
    void schemaHoldsOnlyTheTables() {
        QFile schema(QStringLiteral(PRIJEM_SOURCE_DIR "/db/schema.sql"));
        QFile load(QStringLiteral(PRIJEM_SOURCE_DIR "/scripts/loaddb.sh"));
        QVERIFY(schema.open(QIODevice::ReadOnly) && load.open(QIODevice::ReadOnly));
        const QByteArray s = schema.readAll().toUpper();
        QVERIFY(s.contains("CREATE TABLE PRIRAD"));
        for (const char *word : {"CREATE TRIGGER", "CREATE PROCEDURE", "STAV_ZMENY", "DELIMITER"})
            QVERIFY2(!s.contains(word), word);
        QVERIFY(load.readAll().contains(R"("$root/db/schema.sql" "$root/db/stav.sql")"));
    }

    void randomWritesMatchARecompute() {
        for (m_batch = 1; m_batch <= 30; ++m_batch) {
            for (int i = rnd.bounded(5, 40); i > 0; --i)
                randomWrite(rnd.bounded(2) ? db : till);
            if (m_batch % 10 == 7) {
                // the totals lost (a restore, a TRUNCATE): the next call starts from the lines
                db.exec(QStringLiteral("call seznam_stav_znovu()"));
            }
            syncReads(db);
            if (m_batch % 4 == 1) {
                // the item picker folds the log between writes; the months it touched wait for
                // the next report
                db.exec(QStringLiteral("call seznam_stav()"));
                checkAgainstRecompute("folded between writes");
                for (int i = rnd.bounded(5, 20); i > 0; --i)
                    randomWrite(rnd.bounded(2) ? db : till);
                syncReads(db);
            }
            // every other batch the reports fold the log themselves
            if (m_batch % 2) checkReports("before the call");
            db.exec(QStringLiteral("call seznam_stav()"));
            checkAgainstRecompute("after the batch");
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from stav_zmeny")).toInt(), 0);
            if (!(m_batch % 2)) checkReports("after the call");
            if (m_batch % 5 == 0) { // nothing changed since: nothing moves
                db.exec(QStringLiteral("call seznam_stav()"));
                checkAgainstRecompute("called again");
            }
        }
        QVERIFY(db.scalar(QStringLiteral("select count(*) from prirad")).toInt() > 20);
        QVERIFY(db.scalar(QStringLiteral("select count(*) from uctenkynakl")).toInt() > 20);
        QVERIFY(db.scalar(QStringLiteral("select count(*) from dlrad")).toInt() > 5);
        QVERIFY(db.scalar(QStringLiteral("select count(*) from stav_mesice")).toInt() > 20);
        QVERIFY2(m_reportRows > 300, qPrintable(QString::number(m_reportRows)));
    }

    // An item whose first line came after "Datum od" has no opening balance, however much
    // moved after: the sums taken away from a recent opening never make a row of their own.
    void itemFirstMovedAfterTheStart() {
        db.exec(QStringLiteral(
            "insert into prijem (CISLODOKLA, STREDISKO, DATUM) values (1, '777', '2019-02-03'), "
            "(2, '777', '2026-06-20'), (3, '777', '2026-06-15')"));
        db.exec(QStringLiteral(
            "insert into prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) values "
            "(1, '777', 'P01', 'Staré', 'ks', 2, 10, 20), (2, '777', 'N01', 'Nové', 'kg', 3, 11, 33), "
            "(3, '777', 'N02', 'Od', 'l', 1, 5, 5)"));
        db.exec(
            QStringLiteral("insert into dl (CISLODOKLA, STREDISKO, DATUM) values (1, '777', '2026-08-01')"));
        db.exec(QStringLiteral(
            "insert into dlrad (CISLODOKLA, STREDISKO, JKPOV, MNOZ, NC, CENAR, VOCASEK) values "
            "(1, '777', 'N01', 1, 11, 11, 1), (1, '777', 'N03', 1, 2, 2, 0)"));
        db.exec(QStringLiteral("insert into uctenkynakl (STREDISKO, DATUM, JKPOV, MNOZ, NC, CENAR) values "
                               "('777', '2026-07-05 10:00:00', 'N01', 1, 11, 11), "
                               "('777', '2026-06-15 00:00:00', 'N04', 1, 3, 3)"));
        for (m_batch = 0; m_batch < 3; ++m_batch)
            checkReports("an item first moved after the start");
    }

    // The totals keep the name, unit and price of each item's first line for the report: a
    // correction of that line alone, of a receipt, a delivery note or a till, reaches the report
    // once the picker's call has folded it. The items are in no catalogue, so the names show.
    void firstLineCorrected() {
        db.exec(QStringLiteral(
            "insert into prijem (CISLODOKLA, STREDISKO, DATUM) values (1, '777', '2019-02-03'), "
            "(2, '777', '2026-06-20')"));
        db.exec(QStringLiteral(
            "insert into prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) values "
            "(1, '777', 'R01', 'Příjem', 'ks', 2, 10, 20), (2, '777', 'R01', 'Později', 'kg', 3, 11, 33)"));
        db.exec(
            QStringLiteral("insert into dl (CISLODOKLA, STREDISKO, DATUM) values (1, '777', '2020-01-10'), "
                           "(2, '777', '2026-07-01')"));
        db.exec(QStringLiteral(
            "insert into dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK) values "
            "(1, '777', 'D01', 'Dodáno', 'ks', 1, 5, 5, 0), (2, '777', 'D01', 'Později', 'kg', 1, 6, 6, 0)"));
        db.exec(QStringLiteral(
            "insert into uctenkynakl (STREDISKO, DATUM, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) values "
            "('777', '2020-05-05 10:00:00', 'U01', 'Prodáno', 'ks', 1, 3, 3), "
            "('777', '2026-07-05 10:00:00', 'U01', 'Později', 'kg', 1, 4, 4)"));
        m_batch = 0; // a recent range, after the first lines
        checkReports("before the correction");
        for (const char *table : {"prirad", "dlrad", "uctenkynakl"}) {
            db.exec(QStringLiteral(
                        "update %1 set NAZEV = 'Opraveno', MJ = 'l', NC = 99 where id = (select min(id) "
                        "from (select id from %1) x)")
                        .arg(QLatin1String(table)));
            db.exec(QStringLiteral("call seznam_stav()"));
            checkReports(table);
        }
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from stav_celkem where NAZEV = 'Opraveno'")).toInt(),
            3);
    }

    // Lines written in a transaction still open while the procedure runs (a till on another
    // workstation): the procedure neither waits for them nor counts them, and takes them at
    // the next call after their commit; the same while the totals are built from the lines.
    void writesStillOpenAreTakenLater() {
        for (const bool build : {false, true}) {
            db.exec(QStringLiteral("call seznam_stav()"));
            if (build) db.exec(QStringLiteral("call seznam_stav_znovu()"));
            till.exec(QStringLiteral("START TRANSACTION"));
            till.exec(QStringLiteral(
                "insert into uctenkynakl (STREDISKO, JKPOV, MNOZ) values ('777', 'P01', 2.5)"));
            newReceipt(till);
            db.exec(QStringLiteral("call seznam_stav()"));
            checkAgainstRecompute("with writes open elsewhere");
            till.exec(QStringLiteral("COMMIT"));
            syncReads(db);
            db.exec(QStringLiteral("call seznam_stav()"));
            checkAgainstRecompute("after their commit");
            QCOMPARE(
                db.scalar(QStringLiteral("select STAV from seznam where STREDISKO = '777' and JKPOV = 'P01'"))
                    .toDouble(),
                db.scalar(QStringLiteral(
                              "select coalesce((select sum(MNOZ) from prirad where STREDISKO = "
                              "'777' and JKPOV = 'P01'), 0) - (select sum(MNOZ) from uctenkynakl where "
                              "STREDISKO = '777' and JKPOV = 'P01')"))
                    .toDouble());
        }
    }

    // A bulk load with @seznam_stav_hromadne set leaves no log and marks the totals as not
    // built; the next call computes them from the lines.
    void bulkLoadWithoutTheLog() {
        db.exec(QStringLiteral("call seznam_stav()"));
        db.exec(QStringLiteral("SET @seznam_stav_hromadne = 1"));
        for (int i = 0; i < 20; ++i)
            newReceipt(db);
        db.exec(QStringLiteral("insert into uctenkynakl (STREDISKO, JKPOV, MNOZ) values ('777', 'P02', 1)"));
        db.exec(QStringLiteral("SET @seznam_stav_hromadne = NULL"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from stav_zmeny")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("select sestaveno from stav_stav")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("select mesice from stav_stav")).toInt(), 0);
        checkReports("after a bulk load");
        checkAgainstRecompute("after a bulk load");
        QCOMPARE(db.scalar(QStringLiteral("select mesice from stav_stav")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select sestaveno from stav_stav")).toInt(), 1);
    }

    // Installed again on a database in use, removed (the procedure then recomputes everything
    // from the lines), installed again: the figures stay those of the lines.
    void installAgainRemoveInstall() {
        for (int i = 0; i < 10; ++i)
            randomWrite(db);
        db.exec(QStringLiteral("call seznam_stav()"));
        runFile(kStav);
        for (int i = 0; i < 10; ++i)
            randomWrite(db);
        db.exec(QStringLiteral("call seznam_stav()"));
        checkAgainstRecompute("installed again");

        runFile(kOdebrat);
        runFile(kOdebrat);
        QCOMPARE(db.select(QStringLiteral("show tables like 'stav\\_%'")).rowCount(), 0);
        QCOMPARE(db.select(QStringLiteral("show triggers")).rowCount(), 0);
        for (int i = 0; i < 10; ++i)
            randomWrite(db);
        db.exec(QStringLiteral("call seznam_stav()"));
        checkAgainstRecompute("without the triggers");
        checkReports("without the triggers");

        runFile(kStav);
        QCOMPARE(db.select(QStringLiteral("show triggers")).rowCount(), 17);
        for (int i = 0; i < 10; ++i)
            randomWrite(db);
        checkReports("installed after the removal");
        checkAgainstRecompute("installed after the removal");
    }

    // The caller's session keeps its own memory limits and isolation.
    void sessionIsLeftAsItWas() {
        const QVariant heap = db.scalar(QStringLiteral("select @@max_heap_table_size"));
        const QVariant isolation = db.scalar(QStringLiteral("select @@tx_isolation"));
        db.exec(QStringLiteral("call seznam_stav()"));
        db.exec(QStringLiteral("call seznam_stav_znovu()"));
        db.exec(QStringLiteral("call seznam_stav()"));
        QCOMPARE(db.scalar(QStringLiteral("select @@max_heap_table_size")), heap);
        QCOMPARE(db.scalar(QStringLiteral("select @@tx_isolation")), isolation);
    }
};

QTEST_MAIN(TestStockLog)
#include "tst_stocklog.moc"
