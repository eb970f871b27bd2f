// What the stock change log costs the other programs' writes, on the large data of centre 777:
// the tills' till cost lines (uctenkynakl) one INSERT at a time in autocommit and in small
// transactions, delivery-note lines (dlrad), receipts' lines (prirad) and the lowering of a
// card's ZUSTATEK, each with the triggers of its table and without them, in short turns one
// after the other (without, with, with, without, ...), so that what else the machine does falls
// on both alike; the same with several tills writing at once. Then the item picker "Zboží"
// with prepocitatStav=A after a branch's day of changes, shown and painted, against the picker
// without the recompute (with --picker, that alone). Everything written is taken back. Run through
// scripts/bench.sh.
#include "benchprogram.h"
#include "common/context.h"
#include "common/sqltext.h"
#include "receipt/nabcen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

namespace {
using bench::median;
using bench::PaintProbe;
using bench::settings;

const QString kCentre = QStringLiteral("777");
const QString kWorkstation = QStringLiteral("95");
const qint64 kMark = 9999000002; // CISLODOKLA of every line the benchmark writes

double secondsOf(const std::function<void()> &work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// The triggers of one table, taken off and put back as they were (also when the benchmark
// fails halfway).
class Triggers {
public:
    Triggers(Db &db, const QString &table) : m_db(db), m_table(table) {
        for (const auto &r :
             db.select(QStringLiteral("select TRIGGER_NAME from information_schema.TRIGGERS where "
                                      "TRIGGER_SCHEMA = database() and EVENT_OBJECT_TABLE = %1 order by "
                                      "ACTION_ORDER")
                           .arg(quoted(table)))
                 .rows) {
            m_names << r[0].toString();
            m_bodies
                << db.select(QStringLiteral("show create trigger ") + r[0].toString()).rows[0][2].toString();
        }
    }
    ~Triggers() {
        try {
            on();
        } catch (const DbError &e) {
            fprintf(stderr, "the triggers could not be put back: %s\n", qPrintable(e.text()));
        }
    }
    int count() const { return int(m_names.size()); }
    void off() {
        for (const QString &n : m_names)
            m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + n);
        m_off = true;
        warm(m_db);
    }
    // The table opened again after the change of its triggers (which reads and parses them),
    // before anything is timed: a till's connection has its tables open long before.
    void warm(Db &db) const { db.select(QStringLiteral("select 1 from %1 where 1 = 0").arg(m_table)); }
    void on() {
        if (!m_off) return;
        for (const QString &b : m_bodies)
            m_db.exec(b);
        m_off = false;
        warm(m_db);
    }

private:
    Db &m_db;
    QString m_table;
    QStringList m_names, m_bodies;
    bool m_off = false;
};

QString tillLine(const QString &item) {
    return QStringLiteral(
               "INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, DATUM, JKPOV, NAZEV, MJ, MNOZ, NC, "
               "CENAR, VOCASEK) VALUES (%1, '777', NOW(), %2, 'Zboží', 'ks', 1, 10, 10, 0)")
        .arg(kMark)
        .arg(quoted(item));
}

QString receiptLines(const QStringList &items, QRandomGenerator &rnd, int count) {
    QStringList v;
    for (int i = 0; i < count; ++i)
        v << QStringLiteral("(0, %1, '777', %2, 'Zboží', 'ks', %3, 12.5, %4, 'W%5', %3, NOW())")
                 .arg(kMark)
                 .arg(quoted(items[int(rnd.bounded(items.size()))]))
                 .arg(rnd.bounded(1, 40))
                 .arg(0)
                 .arg(rnd.generate() % 100000000);
    return QStringLiteral("INSERT INTO prirad (id, CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, "
                          "POLOZKA, ZUSTATEK, KDY) VALUES ") +
           v.join(QLatin1Char(','));
}

// One kind of write: its table, and a turn of `lines` lines written as that program writes them.
struct Writer {
    const char *name;
    QString table;
    std::function<void(Db &, int, QRandomGenerator &)> turn;
};

// Lines a second of the turns without the triggers and with them, in turns of `lines` lines;
// what the turns without the triggers wrote is deleted without them, so the totals stay right.
struct Rates {
    std::vector<double> without, with, ratios;
    // the server's processor time (every thread of it) over all the turns, microseconds
    double cpuWithout = 0, cpuWith = 0;
    qint64 linesWithout = 0, linesWith = 0;
};

// The server's process on this machine (its pid file), whose threads' run time is read from
// /proc: what the server worked, less sensitive than the clock to what else the machine does.
qint64 serverPid = 0;
double serverCpuUs() {
    if (!serverPid) return 0;
    double ns = 0;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(serverPid));
    for (const QString &t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(t + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly)) ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1000;
}

// The lines a second of `work`, its server time added to the turn's side.
double timedTurn(Rates &r, bool off, int lines, const std::function<void()> &work) {
    const double cpu = serverCpuUs();
    const double s = secondsOf(work);
    (off ? r.cpuWithout : r.cpuWith) += serverCpuUs() - cpu;
    (off ? r.linesWithout : r.linesWith) += lines;
    return lines / s;
}
Rates measure(Db &db, const Writer &w, int lines, int rounds, QRandomGenerator &rnd) {
    Triggers triggers(db, w.table);
    Rates r;
    for (int round = 0; round < rounds; ++round) {
        double without = 0, with = 0;
        for (int half = 0; half < 2; ++half) {
            const bool off = (round + half) % 2 == 0; // without, with | with, without | ...
            if (off) {
                triggers.off();
                const qint64 from =
                    db.scalar(QStringLiteral("select coalesce(max(id), 0) from ") + w.table).toLongLong();
                without = timedTurn(r, true, lines, [&] { w.turn(db, lines, rnd); });
                db.exec(QStringLiteral("DELETE FROM %1 WHERE CISLODOKLA = %2 AND id > %3")
                            .arg(w.table)
                            .arg(kMark)
                            .arg(from));
                triggers.on();
            } else {
                with = timedTurn(r, false, lines, [&] { w.turn(db, lines, rnd); });
            }
        }
        r.without.push_back(without);
        r.with.push_back(with);
        r.ratios.push_back(without / with);
    }
    return r;
}

void report(const char *what, const Rates &r, int triggers) {
    printf("%s: with the %d triggers median %.0f lines/s, without %.0f lines/s; slower by %.1f %% (median of "
           "the turns' ratios, %zu turns each way; they range %.2f to %.2f; goal <= 5 %%)\n",
           what, triggers, median(r.with), median(r.without), 100.0 * (median(r.ratios) - 1), r.ratios.size(),
           *std::min_element(r.ratios.begin(), r.ratios.end()),
           *std::max_element(r.ratios.begin(), r.ratios.end()));
    if (serverPid && r.linesWith && r.linesWithout)
        printf(
            "    the server's processor time a line: with the triggers %.1f us, without %.1f us (+%.1f us, "
            "%+.0f %%)\n",
            r.cpuWith / double(r.linesWith), r.cpuWithout / double(r.linesWithout),
            r.cpuWith / double(r.linesWith) - r.cpuWithout / double(r.linesWithout),
            100.0 * (r.cpuWith / double(r.linesWith) / (r.cpuWithout / double(r.linesWithout)) - 1));
    fflush(stdout);
}

// `tills` connections writing till lines one INSERT at a time at once, each `lines` lines,
// connected and with the table open before the clock starts; the lines a second of all of them
// together, the server's time added to the turn's side.
double concurrentTills(int port, const QStringList &items, int tills, int lines, Rates &r, bool off) {
    std::vector<std::thread> threads;
    std::atomic<int> failed{0}, ready{0};
    std::atomic<bool> go{false};
    for (int k = 0; k < tills; ++k)
        threads.emplace_back([&, k] {
            try {
                Db till(QStringLiteral("till%1").arg(k));
                till.open(settings(port));
                till.select(QStringLiteral("select 1 from uctenkynakl where 1 = 0"));
                QRandomGenerator rnd(quint32(100 + k));
                ++ready;
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < lines; ++i)
                    till.exec(tillLine(items[int(rnd.bounded(items.size()))]));
            } catch (const DbError &e) {
                fprintf(stderr, "till %d: %s\n", k, qPrintable(e.text()));
                ++failed;
                ++ready;
            }
        });
    while (ready < tills)
        std::this_thread::yield();
    double rate = 0;
    timedTurn(r, off, tills * lines, [&] {
        QElapsedTimer t;
        t.start();
        go = true;
        for (std::thread &th : threads)
            th.join();
        rate = tills * lines / (double(t.nsecsElapsed()) / 1e9);
    });
    if (failed) throw DbError(QStringLiteral("a till's insert was refused"));
    return rate;
}

// A branch's day: 5,000 till lines, 10 receipts of 20 lines, 3 of them corrected (deleted and
// written again), 1,000 cards issued from. Returns the ids of the cards, to give back later.
QList<qint64> branchDay(Db &db, const QStringList &items, QRandomGenerator &rnd) {
    for (int i = 0; i < 5000; i += 5) {
        db.exec(QStringLiteral("START TRANSACTION"));
        for (int k = 0; k < 5; ++k)
            db.exec(tillLine(items[int(rnd.bounded(items.size()))]));
        db.exec(QStringLiteral("COMMIT"));
    }
    for (int r = 0; r < 10; ++r) {
        db.exec(QStringLiteral("START TRANSACTION"));
        db.exec(receiptLines(items, rnd, 20));
        db.exec(QStringLiteral("COMMIT"));
    }
    for (int r = 0; r < 3; ++r) {
        db.exec(QStringLiteral("START TRANSACTION"));
        db.exec(
            QStringLiteral("DELETE FROM prirad WHERE CISLODOKLA = %1 ORDER BY id DESC LIMIT 20").arg(kMark));
        db.exec(receiptLines(items, rnd, 20));
        db.exec(QStringLiteral("COMMIT"));
    }
    QList<qint64> issued;
    for (const auto &r :
         db.select(QStringLiteral("select id from prirad where STREDISKO = '777' and ZUSTATEK >= "
                                  "1 and CISLODOKLA <> %1 order by id desc limit %2, 1000")
                       .arg(kMark)
                       .arg(rnd.bounded(0, 50000)))
             .rows)
        issued << r[0].toLongLong();
    for (qint64 id : issued)
        db.exec(QStringLiteral("UPDATE prirad SET ZUSTATEK = ZUSTATEK - 0.5 WHERE id = %1").arg(id));
    return issued;
}

// The picker of centre 777, fresh as for a new receipt, from pick() until its list is painted
// (then closed by Esc); milliseconds.
double pickerShown(AppContext &context, bool recompute) {
    TFnabcen picker(nullptr, context);
    picker.setList(kCentre);
    auto *grid = picker.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    PaintProbe probe(grid);
    QElapsedTimer t;
    double shown = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &picker, [&] {
        if (!probe.painted || !picker.isVisible()) return;
        shown = double(t.nsecsElapsed()) / 1e6;
        poll.stop();
        picker.reject();
    });
    poll.start();
    t.start();
    picker.pick(recompute);
    if (shown < 0) throw DbError(QStringLiteral("the picker closed before its list was painted"));
    return shown;
}
} // namespace

int main(int argc, char **argv) {
    bench::Program program(argc, argv, kWorkstation, kCentre);
    if (!program.port) return 2;
    const int port = program.port;
    AppContext &context = program.context;
    Db &db = context.db();
    QRandomGenerator rnd(7);
    try {
        db.open(settings(port));
        db.exec(QStringLiteral("call seznam_stav()")); // whatever was pending
        {
            QFile pidFile(db.scalar(QStringLiteral("select @@pid_file")).toString());
            if (pidFile.open(QIODevice::ReadOnly)) serverPid = pidFile.readAll().trimmed().toLongLong();
            if (!QFile::exists(QStringLiteral("/proc/%1/task").arg(serverPid))) serverPid = 0;
        }
        QStringList items;
        for (const auto &r : db.select(QStringLiteral("select JKPOV from seznam where STREDISKO = '777' and "
                                                      "AKTIVNI = 'A' order by id limit 20000"))
                                 .rows)
            items << r[0].toString();
        auto lastId = [&](const QString &table) {
            return db.scalar(QStringLiteral("select coalesce(max(id), 0) from ") + table).toLongLong();
        };
        const Writer tillSingle{"till lines, one INSERT each in autocommit (uctenkynakl)",
                                QStringLiteral("uctenkynakl"), [&](Db &d, int lines, QRandomGenerator &g) {
                                    for (int i = 0; i < lines; ++i)
                                        d.exec(tillLine(items[int(g.bounded(items.size()))]));
                                }};
        const Writer tillSmall{"till lines, receipts of 1 to 5 lines, one transaction each",
                               QStringLiteral("uctenkynakl"), [&](Db &d, int lines, QRandomGenerator &g) {
                                   for (int done = 0; done < lines;) {
                                       d.exec(QStringLiteral("START TRANSACTION"));
                                       for (int k = int(g.bounded(1, 6)); k > 0 && done < lines; --k, ++done)
                                           d.exec(tillLine(items[int(g.bounded(items.size()))]));
                                       d.exec(QStringLiteral("COMMIT"));
                                   }
                               }};
        const Writer notes{
            "delivery-note lines, notes of 2 to 11 lines, one INSERT a line, a transaction a note",
            QStringLiteral("dlrad"), [&](Db &d, int lines, QRandomGenerator &g) {
                for (int done = 0; done < lines;) {
                    d.exec(QStringLiteral("START TRANSACTION"));
                    for (int k = int(g.bounded(2, 12)); k > 0 && done < lines; --k, ++done)
                        d.exec(QStringLiteral("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, "
                                              "MNOZ, NC, CENAR, VOCASEK) VALUES (%1, '777', %2, 'Zboží', "
                                              "'ks', 2, 10, 20, 0)")
                                   .arg(kMark)
                                   .arg(quoted(items[int(g.bounded(items.size()))])));
                    d.exec(QStringLiteral("COMMIT"));
                }
            }};
        const Writer receipts{"receipt lines, receipts of 20 lines saved in one transaction",
                              QStringLiteral("prirad"), [&](Db &d, int lines, QRandomGenerator &g) {
                                  for (int done = 0; done < lines; done += 20) {
                                      d.exec(QStringLiteral("START TRANSACTION"));
                                      d.exec(receiptLines(items, g, 20));
                                      d.exec(QStringLiteral("COMMIT"));
                                  }
                              }};
        // many short turns: the machine's other work comes in bursts longer than a turn, and the
        // median of the turns' ratios leaves the turns it fell on aside
        const int rounds = 60;
        // the passes: every commit waiting for the disk (the server's default, as the tills meet
        // it), then commits that do not wait, which leaves the triggers' own work without the
        // disk's noise
        const int flushBefore =
            db.scalar(QStringLiteral("select @@global.innodb_flush_log_at_trx_commit")).toInt();
        auto flushBack = qScopeGuard([&] {
            try {
                db.exec(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = %1").arg(flushBefore));
            } catch (const DbError &e) {
                fprintf(stderr, "innodb_flush_log_at_trx_commit not put back: %s\n", qPrintable(e.text()));
            }
        });
        // --picker: the item picker alone
        const bool pickerOnly = program.app.arguments().contains(QStringLiteral("--picker"));
        for (const int flush : {1, 2}) {
            if (pickerOnly) break;
            db.exec(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = %1").arg(flush));
            printf("-- innodb_flush_log_at_trx_commit = %d: %s\n", flush,
                   flush == 1 ? "every commit waits for the disk (the server's default)"
                              : "commits do not wait for the disk (the triggers' own work)");
            fflush(stdout);
            for (const Writer *w : {&tillSingle, &tillSmall, &notes, &receipts}) {
                const qint64 before = lastId(w->table);
                const int triggers = Triggers(db, w->table).count();
                report(w->name, measure(db, *w, w == &tillSingle ? 25 : 60, rounds, rnd), triggers);
                // the turns with the triggers, taken back with them
                db.exec(QStringLiteral("DELETE FROM %1 WHERE CISLODOKLA = %2 AND id > %3")
                            .arg(w->table)
                            .arg(kMark)
                            .arg(before));
            }
            {
                // goods issued from a card: its ZUSTATEK lowered, one UPDATE in autocommit; the turn
                // gives the goods back under the same triggers, untimed
                QList<qint64> cards;
                for (const auto &r :
                     db.select(QStringLiteral("select id from prirad where STREDISKO = '777' and "
                                              "ZUSTATEK >= 1 order by id desc limit 25"))
                         .rows)
                    cards << r[0].toLongLong();
                auto give = [&](Db &d, const char *sign) {
                    for (qint64 id : cards)
                        d.exec(QStringLiteral("UPDATE prirad SET ZUSTATEK = ZUSTATEK %1 0.5 WHERE id = %2")
                                   .arg(QLatin1String(sign))
                                   .arg(id));
                };
                const Writer issue{"cards issued from, one UPDATE of ZUSTATEK each in autocommit (prirad)",
                                   QStringLiteral("prirad"),
                                   [&](Db &d, int, QRandomGenerator &) { give(d, "-"); }};
                Triggers count(db, QStringLiteral("prirad"));
                // the turns with the triggers give back with them, those without without them
                Rates r;
                for (int round = 0; round < rounds; ++round) {
                    double without = 0, with = 0;
                    for (int half = 0; half < 2; ++half) {
                        const bool off = (round + half) % 2 == 0;
                        if (off) count.off();
                        (off ? without : with) =
                            timedTurn(r, off, int(cards.size()), [&] { issue.turn(db, 0, rnd); });
                        give(db, "+");
                        count.on();
                    }
                    r.without.push_back(without);
                    r.with.push_back(with);
                    r.ratios.push_back(without / with);
                }
                report(issue.name, r, count.count());
            }
            {
                // four tills at once, one INSERT each in autocommit
                const int tills = 4, lines = 40;
                Triggers triggers(db, QStringLiteral("uctenkynakl"));
                const qint64 before = lastId(QStringLiteral("uctenkynakl"));
                Rates r;
                for (int round = 0; round < rounds; ++round) {
                    double without = 0, with = 0;
                    for (int half = 0; half < 2; ++half) {
                        const bool off = (round + half) % 2 == 0;
                        if (off) {
                            triggers.off();
                            const qint64 from = lastId(QStringLiteral("uctenkynakl"));
                            without = concurrentTills(port, items, tills, lines, r, true);
                            db.exec(
                                QStringLiteral("DELETE FROM uctenkynakl WHERE CISLODOKLA = %1 AND id > %2")
                                    .arg(kMark)
                                    .arg(from));
                            triggers.on();
                        } else {
                            with = concurrentTills(port, items, tills, lines, r, false);
                        }
                    }
                    r.without.push_back(without);
                    r.with.push_back(with);
                    r.ratios.push_back(without / with);
                }
                report("four tills at once, till lines one INSERT each in autocommit, all four together", r,
                       triggers.count());
                db.exec(QStringLiteral("DELETE FROM uctenkynakl WHERE CISLODOKLA = %1 AND id > %2")
                            .arg(kMark)
                            .arg(before));
            }
        }
        flushBack.dismiss();
        db.exec(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = %1").arg(flushBefore));
        db.exec(QStringLiteral("call seznam_stav()"));

        // the item picker after a branch's day, with and without the recompute
        std::vector<double> plain, recomputed, idle;
        QList<qint64> issued;
        for (int run = 0; run < 3; ++run) {
            issued += branchDay(db, items, rnd);
            recomputed.push_back(pickerShown(context, true));
            idle.push_back(pickerShown(context, true));
            plain.push_back(pickerShown(context, false));
            QApplication::processEvents();
        }
        printf(
            "item picker \"Zboží\" of centre 777 (%d items), fresh, shown and painted: with prepocitatStav=A "
            "after a branch's day (5,000 till lines, 200 receipt lines, 3 corrections, 1,000 cards issued "
            "from) median %.0f ms, worst %.0f ms; with A and nothing changed median %.0f ms; without the "
            "recompute median %.0f ms; ratio %.2f (goal <= 1.2)\n",
            int(db.scalar(
                      QStringLiteral("select count(*) from seznam where STREDISKO = '777' and AKTIVNI = 'A'"))
                    .toInt()),
            median(recomputed), *std::max_element(recomputed.begin(), recomputed.end()), median(idle),
            median(plain), median(recomputed) / median(plain));
        fflush(stdout);
        // the days taken back
        db.exec(QStringLiteral("DELETE FROM uctenkynakl WHERE CISLODOKLA = %1").arg(kMark));
        db.exec(QStringLiteral("DELETE FROM prirad WHERE CISLODOKLA = %1").arg(kMark));
        for (qint64 id : issued)
            db.exec(QStringLiteral("UPDATE prirad SET ZUSTATEK = ZUSTATEK + 0.5 WHERE id = %1").arg(id));
        db.exec(QStringLiteral("call seznam_stav()"));
    } catch (const DbError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
