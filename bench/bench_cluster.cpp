// Saving receipts of one centre on a cluster under pressure: workstations on the nodes in turn
// save new receipts as fast as they can, run after run. Each run checks that no save was
// refused, that the numbers have neither duplicates nor gaps, that every receipt has its lines
// once and that every node holds the same rows; it reports the save times and the attempts a
// save took.
//
//   scripts/galera.sh start DIR            (the three ports)
//   scripts/loaddb.sh DIR/node1 build/bin/prijem_gendemo
//   bench_cluster PORT1,PORT2,PORT3 [workstations [receipts [runs [lines]]]]
//
// Defaults: 8 workstations, 500 receipts each, 10 runs, 3 lines a receipt.
#include "common/database.h"
#include "receipt/receiptdoc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

namespace {
// Counts the pauses of the save in progress on this station's thread; it is reset before each
// save, and the number of attempts is the pauses plus one.
thread_local int pausesOfThisSave = 0;

ConnectionSettings at(int port) {
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = QStringLiteral("root");
    return s;
}

// The vector is a copy, so sorting leaves the caller's order alone. The index rounds p·(n−1): with
// 5 values, p 0.5 gives index 2 (the middle value) and p 0.99 gives 3.96+0.5 truncated to 4 (the
// largest). An empty vector gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// One run's totals; each station merges into it once, under the lock.
struct RunResult {
    int saved = 0, refused = 0;
    std::vector<double> ms;
    std::vector<int> attempts;
    QString firstRefusal;
};
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        fprintf(stderr, "usage: bench_cluster PORT1,PORT2,PORT3 [workstations [receipts [runs [lines]]]]\n");
        return 2;
    }
    QList<int> ports;
    // The ports come from a comma list with empty pieces skipped; a piece that is not a number
    // becomes port 0.
    for (const QString &p : args[1].split(QLatin1Char(','), Qt::SkipEmptyParts))
        ports << p.toInt();
    // Missing arguments take the defaults; an argument that is not a number gives 0.
    const int stations = args.size() > 2 ? args[2].toInt() : 8;
    const int perStation = args.size() > 3 ? args[3].toInt() : 500;
    const int runs = args.size() > 4 ? args[4].toInt() : 10;
    const int lines = args.size() > 5 ? args[5].toInt() : 3;

    // the program's own rule, its pauses counted
    ConflictRetry rule = ConflictRetry::standard();
    // The wrapper keeps the standard pause and only adds the count; it is installed before any
    // connection is opened or any thread started.
    const auto pause = rule.sleep;
    rule.sleep = [pause](qint64 ms) {
        ++pausesOfThisSave;
        pause(ms);
    };
    setConflictRetry(rule);

    Db admin(QStringLiteral("admin"));
    admin.open(at(ports[0]));
    // Creates the single item that every receipt line refers to, if centre 777 does not have it
    // yet.
    if (admin.select(QStringLiteral("select * from seznam where stredisko='777' and jkpov='A0001'"))
            .rowCount() == 0)
        admin.exec(
            QStringLiteral("insert into seznam (id, STREDISKO, JKPOV, NAZEV, MJ, AKTIVNI, DPH, POVAHA) "
                           "values (0, '777', 'A0001', 'Zboží', 'ks', 'A', 21, 'K')"));
    printf("%d workstations x %d receipts of %d lines, centre 777, through %lld nodes, %d runs\n", stations,
           perStation, lines, qlonglong(ports.size()), runs);
    printf("run | refused | duplicates | gaps | nodes alike | saves/s | median ms | p99 ms | worst ms | "
           "attempts mean | max\n");
    fflush(stdout);
    std::vector<double> allMs;
    std::vector<int> allAttempts;
    int failedRuns = 0;
    for (int run = 1; run <= runs; ++run) {
        // Each run starts from no lines and no receipts in centre 777, so the count, duplicate and
        // gap checks see only this run's saves. The lines are deleted before the receipts.
        admin.exec(QStringLiteral("DELETE FROM prirad WHERE stredisko='777'"));
        admin.exec(QStringLiteral("DELETE FROM prijem WHERE stredisko='777'"));
        RunResult result;
        QMutex lock;
        QElapsedTimer wall;
        wall.start();
        // Each station has its own connection and is bound to node index % ports: 8 stations on 3
        // ports give 3, 3 and 2 stations per node.
        auto station = [&](int index) {
            // The workstation is index + 60, padded to two digits: index 0 is "60" and index 7 is
            // "67".
            const QString ws = QStringLiteral("%1").arg(index + 60, 2, 10, QLatin1Char('0'));
            std::vector<double> ms;
            std::vector<int> attempts;
            int saved = 0, refused = 0;
            QString refusal;
            try {
                Db own(QStringLiteral("stanice") + ws);
                own.open(at(ports[index % ports.size()]));
                ReceiptDocument doc(own, ws, QStringLiteral("777"));
                for (int i = 0; i < perStation; ++i) {
                    doc.prepareNew(QDateTime(QDate(2015, 4, 1), QTime(9, 0)));
                    QStringList values;
                    // POLOZKA encodes run, workstation, receipt and line, for example "3-61-12-0".
                    // All values differ, so the distinct count of POLOZKA matches the line count
                    // only if no line is stored twice.
                    for (int l = 0; l < lines; ++l)
                        values << QStringLiteral("(0, 0, '777', 'A0001', 1, 1, 1, '%1-%2-%3-%4', 1)")
                                      .arg(run)
                                      .arg(ws)
                                      .arg(i)
                                      .arg(l);
                    own.exec(
                        QStringLiteral("insert into %1 (id, CISLODOKLA, STREDISKO, JKPOV, MNOZ, NC, CENAR, "
                                       "POLOZKA, ZUSTATEK) values ")
                            .arg(doc.linesTable()) +
                        values.join(QLatin1Char(',')));
                    // Reloads the lines so the document sees those just inserted into its lines
                    // table.
                    doc.reloadLines();
                    qint64 number = 0;
                    pausesOfThisSave = 0;
                    QElapsedTimer t;
                    t.start();
                    try {
                        // A save counts as refused when save() returns true or leaves the number
                        // at 0; otherwise it counts as saved.
                        if (doc.save(EditMode::New, number) || number == 0)
                            ++refused;
                        else
                            ++saved;
                    } catch (const DbError &e) {
                        ++refused;
                        // Only the first refusal text of a station is kept.
                        if (refusal.isEmpty()) refusal = e.text();
                    }
                    // The time includes every retry and its pauses.
                    ms.push_back(double(t.nsecsElapsed()) / 1e6);
                    attempts.push_back(pausesOfThisSave + 1);
                }
                doc.dropScratchTables();
            } catch (const DbError &e) {
                refused += 1;
                if (refusal.isEmpty()) refusal = QStringLiteral("outside the save: ") + e.text();
            }
            const QMutexLocker locker(&lock);
            result.saved += saved;
            result.refused += refused;
            result.ms.insert(result.ms.end(), ms.begin(), ms.end());
            result.attempts.insert(result.attempts.end(), attempts.begin(), attempts.end());
            // The run keeps the refusal of the first station that has one when it merges.
            if (result.firstRefusal.isEmpty()) result.firstRefusal = refusal;
        };
        std::vector<std::thread> threads;
        for (int s = 0; s < stations; ++s)
            threads.emplace_back(station, s);
        for (std::thread &t : threads)
            t.join();
        // The wall time covers thread start-up up to the last join; saves per second counts only
        // the saved receipts.
        const double seconds = double(wall.elapsed()) / 1000.0;

        // every node, once it has applied what the others committed
        QStringList states;
        qlonglong duplicates = 0, gaps = 0, count = 0;
        for (int port : ports) {
            Db node(QStringLiteral("uzel%1").arg(port));
            node.open(at(port));
            const CausalReads causal(node);
            const RowSet s = node.select(QStringLiteral(
                "select count(*), count(distinct cislodokla), min(cislodokla), max(cislodokla), "
                "(select count(*) from prirad where stredisko='777'), "
                "(select count(distinct polozka) from prirad where stredisko='777'), "
                "(select sum(crc32(concat_ws('|', cislodokla, polozka))) from prirad where stredisko='777') "
                "from prijem where stredisko='777'"));
            const auto &r = s.rows[0];
            count = r[0].toLongLong();
            // Receipt rows that repeat a number; the largest value over all nodes is kept.
            duplicates = std::max(duplicates, r[0].toLongLong() - r[1].toLongLong());
            // Gaps are the span of numbers less the distinct count: numbers 1 to 10 with 9
            // distinct values give 1. No receipts give a span of 0.
            const qlonglong span = count ? r[3].toLongLong() - r[2].toLongLong() + 1 : 0;
            gaps = std::max(gaps, span - r[1].toLongLong());
            QStringList values;
            // The node's state includes the crc32 sum of numbers and lines, so nodes with equal
            // counts but different line contents still differ.
            for (const QVariant &v : r)
                values << v.toString();
            states << values.join(QLatin1Char(','));
            // Each receipt should have exactly `lines` lines: 4000 receipts of 3 lines need 12000
            // rows and 12000 distinct POLOZKA. Any difference is counted into duplicates.
            if (r[4].toLongLong() != count * lines || r[5].toLongLong() != count * lines)
                duplicates = std::max(duplicates, std::abs(r[4].toLongLong() - count * lines));
        }
        const bool alike =
            std::all_of(states.begin(), states.end(), [&](const QString &s) { return s == states[0]; });
        // For example, 8 stations × 500 receipts need 4000 receipts.
        const bool complete = count == qlonglong(stations) * perStation;
        // The divisor is at least 1, so a run with no attempts gives a mean of 0.
        const double meanAttempts =
            double(std::accumulate(result.attempts.begin(), result.attempts.end(), 0LL)) /
            double(std::max<size_t>(result.attempts.size(), 1));
        const int maxAttempts =
            result.attempts.empty() ? 0 : *std::max_element(result.attempts.begin(), result.attempts.end());
        printf("%3d | %7d | %10lld | %4lld | %11s | %7.1f | %9.1f | %6.1f | %8.1f | %13.2f | %d\n", run,
               result.refused, duplicates, gaps, alike ? "yes" : "NO", double(result.saved) / seconds,
               percentile(result.ms, 0.5), percentile(result.ms, 0.99), percentile(result.ms, 1.0),
               meanAttempts, maxAttempts);
        if (!result.firstRefusal.isEmpty()) printf("    refused: %s\n", qPrintable(result.firstRefusal));
        if (!alike || !complete) printf("    nodes: %s\n", qPrintable(states.join(QStringLiteral(" / "))));
        fflush(stdout);
        // Any refusal, duplicate, gap, difference between nodes or missing receipt marks the run
        // as failed.
        if (result.refused || duplicates || gaps || !alike || !complete) ++failedRuns;
        allMs.insert(allMs.end(), result.ms.begin(), result.ms.end());
        allAttempts.insert(allAttempts.end(), result.attempts.begin(), result.attempts.end());
    }
    // The histogram is indexed by the number of attempts; index 0 stays empty because every save
    // takes at least one attempt.
    std::vector<int> histogram;
    for (int a : allAttempts) {
        if (size_t(a) >= histogram.size()) histogram.resize(size_t(a) + 1);
        ++histogram[size_t(a)];
    }
    // The largest attempt count is the histogram's last index.
    printf("all runs: %zu saves, median %.1f ms, p99 %.1f ms, worst %.1f ms; attempts a save: mean %.2f, "
           "median %.0f, p99 %.0f, max %zu\n",
           allMs.size(), percentile(allMs, 0.5), percentile(allMs, 0.99), percentile(allMs, 1.0),
           double(std::accumulate(allAttempts.begin(), allAttempts.end(), 0LL)) /
               double(std::max<size_t>(allAttempts.size(), 1)),
           percentile(std::vector<double>(allAttempts.begin(), allAttempts.end()), 0.5),
           percentile(std::vector<double>(allAttempts.begin(), allAttempts.end()), 0.99),
           histogram.empty() ? size_t(0) : histogram.size() - 1);
    printf("attempts:");
    for (size_t a = 1; a < histogram.size(); ++a)
        if (histogram[a]) printf(" %zu:%d", a, histogram[a]);
    printf("\nruns that failed a check: %d of %d\n", failedRuns, runs);
    // The exit code is 1 when any run failed a check.
    return failedRuns ? 1 : 0;
}
