// The saves of the master data from two workstations at once, each on a node of its own when the
// tests run on a cluster (PRIJEM_TEST_PORTS), else both on the one server: item cards copied to
// every centre, the address book, the centres, the customer cards (numbers from their ids), the
// stock-taking archive and the e-invoices' remembered codes. New rows of both and corrections of
// one row by both: nothing refused, nothing lost, every server holds the same.
#include "catalogue/itemcard.h"
#include "common/vocabulary.h"
#include "masterdata/masteredit.h"
#include "receipt/isdocimport.h"
#include "reports/stocktaking.h"
#include "testdb.h"

#include <QMutex>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {
constexpr int kNew = 15;         // new rows each workstation saves
constexpr int kCorrections = 10; // corrections of the shared row each workstation saves

ItemCard::Values card(const QString &jkpov, const QString &nazev) {
    return {{"JKPOV", jkpov}, {"MJ", "ks"},       {"NAZEV", nazev},   {"ZKRATKA", ""}, {"POPIS", ""},
            {"POPIS2", ""},   {"SKUPINA", "MLK"}, {"POVAHA", "K"},    {"MNOZ", "1"},   {"DPH", "21"},
            {"PC", "10"},     {"PCSD", "12,1"},   {"SLEVAPROC", "0"}, {"SLEVAKC", ""}, {"FOFRCISLO", "0"},
            {"EAN", ""},      {"UCET1", ""},      {"UCET4", ""},      {"KATALOG", ""}, {"AKTIVNI", "A"}};
}
} // namespace

class TestClusterSaves : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("cluster")};
    QTemporaryDir dir;

    // Runs `work` on two workstations at once ("51" and "52"), each on its own connection to
    // its own server; an error of either fails the test with its text.
    void twoWorkstations(const std::function<void(Db &own, const QString &ws, int station)> &work) {
        std::atomic<int> failures{0};
        QMutex lock;
        QString firstError;
        auto station = [&](int index) {
            const QString ws = QStringLiteral("5%1").arg(index + 1);
            try {
                Db own(QStringLiteral("stanice") + ws);
                own.open(testdb::settings(index));
                work(own, ws, index);
            } catch (const DbError &e) {
                ++failures;
                const QMutexLocker locker(&lock);
                if (firstError.isEmpty()) firstError = e.text();
            }
        };
        std::thread a(station, 0), b(station, 1);
        a.join();
        b.join();
        QVERIFY2(failures.load() == 0, qPrintable(firstError));
    }

    // The answer of `sql` on every server, once it has applied what the others committed.
    QStringList onEveryServer(const QString &sql) {
        QStringList answers;
        for (int port : testdb::serverPorts()) {
            ConnectionSettings at = testdb::settings();
            at.port = port;
            Db node(QStringLiteral("uzel%1").arg(port));
            node.open(at);
            const CausalReads causal(node);
            QStringList rows;
            for (const auto &row : node.select(sql).rows) {
                QStringList values;
                for (const QVariant &v : row)
                    values << v.toString();
                rows << values.join(QLatin1Char('|'));
            }
            answers << rows.join(QLatin1Char('\n'));
        }
        return answers;
    }
    // The same answer everywhere, and that answer.
    QString agreed(const QString &sql) {
        const QStringList answers = onEveryServer(sql);
        for (const QString &a : answers)
            if (a != answers.first()) {
                qWarning("servers differ on %s:\n%s", qPrintable(sql),
                         qPrintable(answers.join(QStringLiteral("\n--\n"))));
                return QStringLiteral("(servers differ)");
            }
        return answers.first();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        db.open(testdb::settings());
    }
    void init() {
        testdb::clean(db);
        for (const char *centre : {"777", "101", "205"})
            testdb::insertCentre(db, QLatin1String(centre));
    }

    // New cards at the main centre, copied to the three centres, and corrections of one card
    // (every centre's row updated in one transaction).
    void itemCards() {
        {
            ItemCard shared(db, QStringLiteral("50"), QStringLiteral("777"), QStringLiteral("777"));
            shared.startNew();
            shared.save(card(QStringLiteral("SPOL"), QStringLiteral("Společná")), dir.filePath("a50.txt"));
        }
        const qint64 sharedId =
            db.scalar(QStringLiteral("select id from seznam where stredisko='777' and jkpov='SPOL'"))
                .toLongLong();
        twoWorkstations([&](Db &own, const QString &ws, int station) {
            ItemCard c(own, ws, QStringLiteral("777"), QStringLiteral("777"));
            const QString script = dir.filePath(QStringLiteral("a%1.txt").arg(ws));
            for (int i = 0; i < std::max(kNew, kCorrections); ++i) {
                if (i < kNew) {
                    c.startNew();
                    c.save(
                        card(QStringLiteral("S%1-%2").arg(station).arg(i), QStringLiteral("Nová %1").arg(i)),
                        script);
                }
                if (i < kCorrections) {
                    c.startCorrect(sharedId);
                    c.save(card(QStringLiteral("SPOL"), QStringLiteral("Oprava %1-%2").arg(station).arg(i)),
                           script);
                }
            }
            c.close();
        });
        QCOMPARE(agreed(QStringLiteral("select count(*) from seznam where jkpov like 'S_-%'")),
                 QString::number(2 * kNew * 3));
        QCOMPARE(agreed(QStringLiteral("select count(distinct stredisko, jkpov) from seznam")),
                 QString::number(2 * kNew * 3 + 3));
        // the shared card: the last correction, the same at every centre
        const QString shared = agreed(
            QStringLiteral("select stredisko, nazev from seznam where jkpov='SPOL' order by stredisko"));
        const QStringList rows = shared.split(QLatin1Char('\n'));
        QCOMPARE(rows.size(), 3);
        const QString name = rows.first().section(QLatin1Char('|'), 1);
        QVERIFY2(name == QStringLiteral("Oprava 0-%1").arg(kCorrections - 1) ||
                     name == QStringLiteral("Oprava 1-%1").arg(kCorrections - 1),
                 qPrintable(shared));
        for (const QString &r : rows)
            QCOMPARE(r.section(QLatin1Char('|'), 1), name);
    }

    // The address book and the centres: new rows of both workstations, and one row corrected by
    // both (deleted and inserted again in one transaction).
    void addressBookAndCentres_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("Adresář") << "adresar";
        QTest::newRow("Střediska") << "strediska";
    }
    void addressBookAndCentres() {
        QFETCH(QString, table);
        const bool addresses = table == QLatin1String("adresar");
        const QString column = addresses ? QStringLiteral("NAZEVPODNI") : QStringLiteral("FIRMA");
        const QString key = addresses ? QStringLiteral("ICO") : QStringLiteral("STREDISKO");
        db.exec(QStringLiteral("insert into %1 (id, %2, %3) values (0, 'SPOL', 'Společný')")
                    .arg(table, key, column));
        const qint64 sharedId = db.scalar(QStringLiteral("select LAST_INSERT_ID()")).toLongLong();
        const int before = db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
        twoWorkstations([&](Db &own, const QString &ws, int station) {
            std::unique_ptr<MasterEdit> edit;
            if (addresses)
                edit = std::make_unique<AddressBook>(own, ws);
            else
                edit = std::make_unique<Centres>(own, ws);
            for (int i = 0; i < std::max(kNew, kCorrections); ++i) {
                if (i < kNew) {
                    edit->startNew();
                    edit->record().setValue(
                        key, QStringLiteral("%1%2").arg(station).arg(i, 3, 10, QLatin1Char('0')));
                    edit->record().setValue(column, QStringLiteral("Nový %1-%2").arg(station).arg(i));
                    edit->save({key, column});
                }
                if (i < kCorrections) {
                    edit->startCorrect(sharedId);
                    edit->record().setValue(column, QStringLiteral("Oprava %1-%2").arg(station).arg(i));
                    edit->save({column});
                }
            }
            edit->close();
        });
        QCOMPARE(agreed(QStringLiteral("select count(*), count(distinct id) from ") + table),
                 QStringLiteral("%1|%1").arg(before + 2 * kNew));
        QCOMPARE(agreed(QStringLiteral("select count(*) from %1 where %2 like 'Nový %'").arg(table, column)),
                 QString::number(2 * kNew));
        const QString shared = agreed(
            QStringLiteral("select %1, %2 from %3 where id = %4").arg(key, column, table).arg(sharedId));
        QVERIFY2(shared == QStringLiteral("SPOL|Oprava 0-%1").arg(kCorrections - 1) ||
                     shared == QStringLiteral("SPOL|Oprava 1-%1").arg(kCorrections - 1),
                 qPrintable(shared));
    }

    // New customer cards take their numbers from their ids, which each cluster node hands out
    // in steps of the cluster's size: every number once, each the one of its id.
    void customerCards() {
        db.exec(QStringLiteral(
            "insert into zakarty (id, NAZEVPODNI, CISLOKARTY) values (0, 'Společná', '20900000')"));
        const qint64 sharedId = db.scalar(QStringLiteral("select LAST_INSERT_ID()")).toLongLong();
        twoWorkstations([&](Db &own, const QString &ws, int station) {
            CustomerCards cards(own, ws);
            for (int i = 0; i < std::max(kNew, kCorrections); ++i) {
                if (i < kNew) {
                    cards.startNew();
                    cards.record().setValue(QStringLiteral("NAZEVPODNI"),
                                            QStringLiteral("Zákazník %1-%2").arg(station).arg(i));
                    const qint64 id = cards.save({QStringLiteral("NAZEVPODNI")});
                    if (id <= 0) throw DbError(QStringLiteral("karta bez id"));
                }
                if (i < kCorrections) {
                    cards.startCorrect(sharedId);
                    cards.record().setValue(QStringLiteral("NAZEVPODNI"),
                                            QStringLiteral("Oprava %1-%2").arg(station).arg(i));
                    cards.save({QStringLiteral("NAZEVPODNI")});
                }
            }
            cards.close();
        });
        QCOMPARE(agreed(QStringLiteral("select count(*), count(distinct CISLOKARTY) from zakarty "
                                       "where NAZEVPODNI like 'Zákazník %'")),
                 QStringLiteral("%1|%1").arg(2 * kNew));
        QCOMPARE(agreed(QStringLiteral("select count(*) from zakarty where NAZEVPODNI like 'Zákazník %' "
                                       "and CISLOKARTY = concat('209', LPAD(id, 5, '0'))")),
                 QString::number(2 * kNew));
        const QString shared =
            agreed(QStringLiteral("select CISLOKARTY, NAZEVPODNI from zakarty where id = %1").arg(sharedId));
        QVERIFY2(shared == QStringLiteral("20900000|Oprava 0-%1").arg(kCorrections - 1) ||
                     shared == QStringLiteral("20900000|Oprava 1-%1").arg(kCorrections - 1),
                 qPrintable(shared));
    }

    // Two centres' counts compared and archived at once, round after round, each on its own
    // node: the comparisons of both touch every count (the groups), the archives clear their own.
    void stockTakingArchive() {
        constexpr int rounds = 8, items = 4;
        twoWorkstations([&](Db &own, const QString &ws, int station) {
            const QString centre = station == 0 ? QStringLiteral("777") : QStringLiteral("101");
            StockTaking taking(own, ws);
            StockTaking::Params p;
            p.centre = centre;
            for (int r = 0; r < rounds; ++r) {
                for (int i = 0; i < items; ++i)
                    own.exec(QStringLiteral("INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES "
                                            "(%1, %2, NOW(), %3)")
                                 .arg(quoted(centre), quoted(QStringLiteral("J%1-%2").arg(r).arg(i)))
                                 .arg(r + i + 1));
                const RowSet compared = taking.run(p);
                if (compared.rowCount() != items)
                    throw DbError(QStringLiteral("středisko %1, kolo %2: %3 řádků srovnání")
                                      .arg(centre)
                                      .arg(r)
                                      .arg(compared.rowCount()));
                taking.archive(p);
            }
            taking.drop();
        });
        QCOMPARE(agreed(QStringLiteral("select count(*) from sklinv")), QStringLiteral("0"));
        QCOMPARE(agreed(QStringLiteral("select STREDISKO, count(*), count(distinct JKPOV), sum(STAVINV) from "
                                       "sklinvarch group by STREDISKO order by STREDISKO")),
                 QStringLiteral("101|%1|%1|%2\n777|%1|%1|%2")
                     .arg(rounds * items)
                     .arg(
                         // sum over rounds and items of r + i + 1
                         rounds * items + items * (rounds * (rounds - 1) / 2) +
                         rounds * (items * (items - 1) / 2)));
    }

    // The e-invoices' remembered codes: both workstations remember the same supplier's codes
    // (the same keys, the last choice wins) and codes of their own.
    void isdocRememberedCodes() {
        twoWorkstations([&](Db &own, const QString &, int station) {
            IsdocImport import(own, QStringLiteral("777"));
            for (int round = 0; round < kNew; ++round) {
                QVector<ImportLine> lines;
                auto line = [&](const QString &code, const QString &jkpov) {
                    ImportLine l;
                    l.source.sellerCode = code;
                    l.via = ImportLine::Via::Picked;
                    l.line.jkpov = jkpov;
                    lines << l;
                };
                line(QStringLiteral("SPOL%1").arg(round % 5), QStringLiteral("J%1").arg(station));
                line(QStringLiteral("VLASTNI%1-%2").arg(station).arg(round),
                     QStringLiteral("V%1").arg(round));
                import.remember(QStringLiteral("12345678"), lines);
            }
        });
        QCOMPARE(agreed(QStringLiteral("select count(*), count(distinct KOD) from isdocmap")),
                 QStringLiteral("%1|%1").arg(5 + 2 * kNew));
        QCOMPARE(agreed(QStringLiteral(
                     "select count(*) from isdocmap where KOD like 'SPOL%' and JKPOV in ('J0', 'J1')")),
                 QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestClusterSaves)
#include "tst_clustersaves.moc"
