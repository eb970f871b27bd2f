// seznam_stav() with the change log on the large data set: after a branch's day of writes,
// with nothing changed, and a recompute of everything from the lines (what the first call on a
// database without the totals does) in the same run; the procedure as it was before the log
// for comparison; and the till inserts with and without the triggers. Every write of the day
// is taken back at the end. Run through scripts/bench.sh (installs db/stav.sql when missing).
#include "benchsupport.h"
#include "common/sqltext.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {
using bench::settings;

// The procedure as it was before the change log: every catalogue row from every line, in
// double precision.
const char *const kBefore = R"(CREATE PROCEDURE bench_seznam_stav_predtim()
BEGIN
  DROP TEMPORARY TABLE IF EXISTS stav_prijato, stav_dodano, stav_prodano;
  CREATE TEMPORARY TABLE stav_prijato (PRIMARY KEY (STREDISKO, JKPOV)) ENGINE=MEMORY
    SELECT STREDISKO, JKPOV, SUM(ZUSTATEK) AS zust, SUM(ROUND(ZUSTATEK * NC, 2)) AS hodnota,
           SUM(MNOZ) AS mnoz
      FROM prirad GROUP BY STREDISKO, JKPOV;
  CREATE TEMPORARY TABLE stav_dodano (PRIMARY KEY (STREDISKO, JKPOV)) ENGINE=MEMORY
    SELECT STREDISKO, JKPOV, SUM(MNOZ) AS mnoz FROM dlrad GROUP BY STREDISKO, JKPOV;
  CREATE TEMPORARY TABLE stav_prodano (PRIMARY KEY (STREDISKO, JKPOV)) ENGINE=MEMORY
    SELECT STREDISKO, JKPOV, SUM(MNOZ) AS mnoz FROM uctenkynakl GROUP BY STREDISKO, JKPOV;
  UPDATE seznam s
    LEFT JOIN stav_prijato p ON p.STREDISKO = s.STREDISKO AND p.JKPOV = s.JKPOV
    LEFT JOIN stav_dodano d ON d.STREDISKO = s.STREDISKO AND d.JKPOV = s.JKPOV
    LEFT JOIN stav_prodano u ON u.STREDISKO = s.STREDISKO AND u.JKPOV = s.JKPOV
     SET s.ZUSTATEK = COALESCE(p.zust, 0),
         s.nczust   = COALESCE(p.hodnota, 0),
         s.STAV     = COALESCE(p.mnoz, 0) - COALESCE(d.mnoz, 0) - COALESCE(u.mnoz, 0);
  DROP TEMPORARY TABLE stav_prijato, stav_dodano, stav_prodano;
END)";

// The catalogue rows whose figures differ from the exact sums of the lines (as the tests check).
const char *const kDifferences = R"(
select count(*) from seznam s
  left join (select STREDISKO, JKPOV, sum(cast(MNOZ as decimal(24,6))) m,
                    sum(cast(ZUSTATEK as decimal(24,6))) z,
                    sum(cast(round(ZUSTATEK * NC, 2) as decimal(22,2))) h
               from prirad group by concat(STREDISKO), concat(JKPOV)) p
         on p.STREDISKO = s.STREDISKO and p.JKPOV = s.JKPOV
  left join (select STREDISKO, JKPOV, sum(cast(MNOZ as decimal(24,6))) m
               from dlrad group by concat(STREDISKO), concat(JKPOV)) d
         on d.STREDISKO = s.STREDISKO and d.JKPOV = s.JKPOV
  left join (select STREDISKO, JKPOV, sum(cast(MNOZ as decimal(24,6))) m
               from uctenkynakl group by concat(STREDISKO), concat(JKPOV)) u
         on u.STREDISKO = s.STREDISKO and u.JKPOV = s.JKPOV
 where not (s.ZUSTATEK <=> cast(coalesce(p.z, 0) as double)
        and s.nczust <=> cast(coalesce(p.h, 0) as double)
        and s.STAV <=> cast(coalesce(p.m, 0) - coalesce(d.m, 0) - coalesce(u.m, 0) as double)))";

const qint64 kTillMark = 9999000001; // CISLODOKLA of the benchmark's till lines
const qint64 kReceipts = 9999770000; // its receipts: kReceipts + 1 ...

double secondsOf(const std::function<void()> &work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

int triggerCount(Db &db) {
    return db
        .scalar(QStringLiteral("select count(*) from information_schema.TRIGGERS where TRIGGER_SCHEMA = "
                               "database() and TRIGGER_NAME like 'stav\\_%'"))
        .toInt();
}

// Till receipts of one to five lines, each committed on its own as a till does; lines a second.
double tillBurst(Db &till, const QStringList &items, int lines, QRandomGenerator &rnd) {
    int done = 0;
    const double s = secondsOf([&] {
        while (done < lines) {
            till.exec(QStringLiteral("START TRANSACTION"));
            for (int k = int(rnd.bounded(1, 6)); k > 0 && done < lines; --k, ++done)
                till.exec(
                    QStringLiteral("INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, DATUM, JKPOV, NAZEV, MJ, "
                                   "MNOZ, NC, CENAR, VOCASEK) VALUES (%1, '777', NOW(), %2, 'Zboží', 'ks', "
                                   "1, 10, 10, 0)")
                        .arg(kTillMark)
                        .arg(quoted(items[int(rnd.bounded(items.size()))])));
            till.exec(QStringLiteral("COMMIT"));
        }
    });
    return lines / s;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // --skip-before: without the procedure as it was (a minute or more on this set)
    const bool skipBefore = app.arguments().contains(QStringLiteral("--skip-before"));
    const int port = bench::serverPort();
    if (!port) return 2;
    Db db(QStringLiteral("bench")), till(QStringLiteral("till"));
    db.open(settings(port));
    till.open(settings(port));
    QRandomGenerator rnd(42);
    auto call = [&] { db.exec(QStringLiteral("call seznam_stav()")); };

    if (triggerCount(db) < 17) {
        const double s = bench::clientMs(port, {},
                                         [] {
                                             QFile f(QStringLiteral(PRIJEM_SOURCE_DIR "/db/stav.sql"));
                                             f.open(QIODevice::ReadOnly);
                                             return f.readAll();
                                         }()) /
                         1000;
        printf("db/stav.sql installed in %.1f s\n", s);
        const double first = secondsOf(call);
        printf("first call on the database without the totals: %.1f s\n", first);
        fflush(stdout);
    }
    call(); // whatever was pending

    if (!skipBefore) {
        db.exec(QStringLiteral("DROP PROCEDURE IF EXISTS bench_seznam_stav_predtim"));
        db.exec(QString::fromLatin1(kBefore));
        const double before = secondsOf([&] { db.exec(QStringLiteral("call bench_seznam_stav_predtim()")); });
        db.exec(QStringLiteral("DROP PROCEDURE bench_seznam_stav_predtim"));
        printf("the procedure before the change log (every line, doubles): %.1f s\n", before);
        fflush(stdout);
        call(); // its doubles replaced by the exact sums again (a full recompute: the log is empty)
        db.exec(QStringLiteral("call seznam_stav_znovu()"));
        call();
    }
    const double full = secondsOf([&] {
        db.exec(QStringLiteral("call seznam_stav_znovu()"));
        call();
    });
    printf("full recompute from the lines (as a first call): %.1f s\n", full);
    std::vector<double> idle;
    for (int i = 0; i < 5; ++i)
        idle.push_back(secondsOf(call));
    printf("nothing changed since the last call: median %.3f s, worst %.3f s (goal <= 0.2 s)\n",
           bench::median(idle), *std::max_element(idle.begin(), idle.end()));
    fflush(stdout);

    // a branch's day
    QStringList items;
    for (const auto &r :
         db.select(QStringLiteral("select JKPOV from seznam where STREDISKO = '777' order by id limit 5000"))
             .rows)
        items << r[0].toString();
    const double withTriggers = tillBurst(till, items, 5000, rnd);
    auto receiptLines = [&](qint64 number, int count) {
        QStringList v;
        for (int i = 0; i < count; ++i)
            v << QStringLiteral("(0, %1, '777', %2, 'Zboží', 'ks', %3, 12.5, 0, 'B%1-%4', %3, NOW())")
                     .arg(number)
                     .arg(quoted(items[int(rnd.bounded(items.size()))]))
                     .arg(rnd.bounded(1, 40))
                     .arg(i);
        return QStringLiteral(
                   "INSERT INTO prirad (id, CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, "
                   "POLOZKA, ZUSTATEK, KDY) VALUES ") +
               v.join(QLatin1Char(','));
    };
    for (int r = 1; r <= 10; ++r) {
        db.exec(QStringLiteral("START TRANSACTION"));
        db.exec(
            QStringLiteral("INSERT INTO prijem (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, '777', CURDATE())")
                .arg(kReceipts + r));
        db.exec(receiptLines(kReceipts + r, 20));
        db.exec(QStringLiteral("COMMIT"));
    }
    for (int r = 1; r <= 3; ++r) { // corrections: the lines deleted and written again
        db.exec(QStringLiteral("START TRANSACTION"));
        db.exec(QStringLiteral("DELETE from prirad WHERE cislodokla = %1").arg(kReceipts + r));
        db.exec(receiptLines(kReceipts + r, 18));
        db.exec(QStringLiteral("COMMIT"));
    }
    db.exec(QStringLiteral("DELETE from prirad WHERE cislodokla = %1 limit 5").arg(kReceipts + 9));
    // goods issued from 1,000 old cards
    QList<qint64> issued;
    for (const auto &r :
         db.select(QStringLiteral("select id from prirad where STREDISKO = '777' and ZUSTATEK >= 1 "
                                  "and CISLODOKLA < %1 order by id desc limit 1000")
                       .arg(kReceipts))
             .rows)
        issued << r[0].toLongLong();
    for (qint64 id : issued)
        db.exec(QStringLiteral("UPDATE prirad SET ZUSTATEK = ZUSTATEK - 0.5 WHERE id = %1").arg(id));
    const int pending = db.scalar(QStringLiteral("select count(*) from stav_zmeny")).toInt();
    const double day = secondsOf(call);
    const int wrong = db.scalar(QString::fromLatin1(kDifferences)).toInt();
    printf("after a branch's day (5,000 till lines, 200 receipt lines, 3 corrections, 5 lines deleted, "
           "1,000 cards issued from; %d log rows): %.3f s (goal <= 1 s); full recompute %.1f s; ratio %.3f "
           "(goal <= 0.05); catalogue rows differing from the sums of the lines: %d\n",
           pending, day, full, day / full, wrong);
    fflush(stdout);

    // till inserts without the triggers of uctenkynakl, in turns with them: the lines written
    // without them are deleted without them, so the totals stay right
    QStringList bodies;
    for (const char *t : {"stav_uctenkynakl_ins", "stav_uctenkynakl_upd", "stav_uctenkynakl_del"})
        bodies << db.select(QStringLiteral("show create trigger ") + QLatin1String(t)).rows[0][2].toString();
    // many short turns, so that what else the machine does meanwhile falls on both alike
    std::vector<double> with{withTriggers}, without;
    for (int round = 0; round < 8; ++round) {
        for (const char *t : {"stav_uctenkynakl_ins", "stav_uctenkynakl_upd", "stav_uctenkynakl_del"})
            db.exec(QStringLiteral("DROP TRIGGER ") + QLatin1String(t));
        const qint64 last = db.scalar(QStringLiteral("select max(id) from uctenkynakl")).toLongLong();
        without.push_back(tillBurst(till, items, 1000, rnd));
        db.exec(QStringLiteral("DELETE FROM uctenkynakl WHERE CISLODOKLA = %1 AND id > %2")
                    .arg(kTillMark)
                    .arg(last));
        for (const QString &b : bodies)
            db.exec(b);
        with.push_back(tillBurst(till, items, 1000, rnd));
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < without.size(); ++i)
        ratios.push_back(without[i] / with[i + 1]);
    printf("till lines (receipts of 1 to 5 lines, a commit each; 8 turns of 1,000 lines each way): with the "
           "triggers median %.0f lines/s, without %.0f lines/s; slower by %.1f %% (median of the turns' "
           "ratios; they range %.2f to %.2f; goal <= 5 %%)\n",
           bench::median(with), bench::median(without), 100.0 * (bench::median(ratios) - 1),
           *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    fflush(stdout);

    // everything taken back
    db.exec(QStringLiteral("DELETE FROM uctenkynakl WHERE CISLODOKLA = %1").arg(kTillMark));
    db.exec(QStringLiteral("DELETE FROM prirad WHERE CISLODOKLA > %1 AND CISLODOKLA <= %2")
                .arg(kReceipts)
                .arg(kReceipts + 10));
    db.exec(QStringLiteral("DELETE FROM prijem WHERE CISLODOKLA > %1 AND CISLODOKLA <= %2")
                .arg(kReceipts)
                .arg(kReceipts + 10));
    for (qint64 id : issued)
        db.exec(QStringLiteral("UPDATE prirad SET ZUSTATEK = ZUSTATEK + 0.5 WHERE id = %1").arg(id));
    const double back = secondsOf(call);
    printf("the day taken back: %.3f s; catalogue rows differing from the sums of the lines: %d\n", back,
           db.scalar(QString::fromLatin1(kDifferences)).toInt());
    return wrong == 0 ? 0 : 1;
}
