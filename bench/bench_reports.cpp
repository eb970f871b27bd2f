// The reports on the large data of centre 777, end to end: the statement chain and the report
// through its template to a PDF, for "Obrat skladu", "Inventura" and "Seznam karet" of a year,
// "Kontrola" against the same chain in the mariadb client, and the stock-taking comparison of
// the terminal counts. Each is run once (they take seconds to a minute). Run through
// scripts/bench.sh.
#include "benchsupport.h"
#include "common/helpers.h"
#include "common/numfmt.h"
#include "platform/report/engine.h"
#include "reports/stock.h"
#include "reports/stocktaking.h"
#include "tests/stocklinebyline.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <vector>

namespace {
using bench::clientMs;
using bench::settings;

const QString kWorkstation = QStringLiteral("96");

double msSince(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Chain, template and PDF; returns {chain ms, output ms, rows}.
struct Timing {
    double chain = 0, output = 0, prepare = 0;
    int rows = 0, pages = 0;
};
Timing endToEnd(const std::function<RowSet()> &compute, const QString &templateName,
                const QMap<QString, QVariant> &variables) {
    Timing t;
    QElapsedTimer clock;
    clock.start();
    const RowSet rows = compute();
    t.chain = msSince(clock);
    t.rows = rows.rowCount();
    clock.restart();
    rpt::Report report;
    report.loadFromFile(PathInFolder(QStringLiteral(PRIJEM_SOURCE_DIR "/"), templateName));
    report.setData(&rows);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        report.setVariable(it.key(), it.value());
    const rpt::PreparedReport prepared = report.prepare();
    t.prepare = msSince(clock);
    QTemporaryDir dir;
    rpt::exportPdf(prepared, dir.filePath(QStringLiteral("sestava.pdf")));
    t.output = msSince(clock);
    t.pages = prepared.pageCount();
    return t;
}
// --history: the three stock reports on the one-year set (PRIJEM_BENCH1_PORT) and the five-year
// set (PRIJEM_BENCH5_PORT) of scripts/bench.sh --history, in turns, `runs` runs each: the chain
// of last month's report, and last twelve months' report end to end. The first run is that of
// a freshly loaded set when the sets were just made.
int history(int runs) {
    const int ports[] = {qEnvironmentVariableIntValue("PRIJEM_BENCH1_PORT"),
                         qEnvironmentVariableIntValue("PRIJEM_BENCH5_PORT")};
    if (!ports[0] || !ports[1]) {
        fprintf(stderr, "PRIJEM_BENCH1_PORT a PRIJEM_BENCH5_PORT nejsou nastaveny (spusťte scripts/bench.sh "
                        "--history)\n");
        return 2;
    }
    const char *const setNames[] = {"one-year set", "five-year set"};
    Db one(QStringLiteral("bench1")), five(QStringLiteral("bench5"));
    one.open(settings(ports[0]));
    five.open(settings(ports[1]));
    Db *dbs[] = {&one, &five};
    for (int s = 0; s < 2; ++s) {
        const auto row =
            dbs[s]
                ->select(QStringLiteral(
                    "select (select count(*) from prirad where STREDISKO = '777'), (select count(*) from "
                    "uctenkynakl where STREDISKO = '777'), (select count(*) from dlrad where STREDISKO = "
                    "'777'), (select min(DATUM) from prijem where STREDISKO = '777')"))
                .rows[0];
        printf(
            "%s: centre 777 holds %lld receipt lines, %lld till lines, %lld delivery-note lines since %s\n",
            setNames[s], row[0].toLongLong(), row[1].toLongLong(), row[2].toLongLong(),
            qPrintable(formatDate(row[3].toDate())));
    }
    const QDate today = QDate::currentDate();
    const QDate monthFrom = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate monthTo = monthFrom.addMonths(1).addDays(-1);
    const QDate yearFrom = monthFrom.addMonths(-11);
    printf("one month %s – %s, one year %s – %s; %d runs\n", qPrintable(formatDate(monthFrom)),
           qPrintable(formatDate(monthTo)), qPrintable(formatDate(yearFrom)), qPrintable(formatDate(monthTo)),
           runs);
    fflush(stdout);
    struct Case {
        const char *name;
        StockReport::Type type;
    };
    const Case cases[] = {Case{"Obrat skladu", StockReport::Type::Turnover},
                          Case{"Inventura", StockReport::Type::Inventory},
                          Case{"Seznam karet", StockReport::Type::Cards}};
    // [set][report]: the month's chains and the year's end to end, seconds
    std::vector<double> month[2][3], year[2][3];
    int monthRows[2][3] = {};
    for (int run = 0; run < runs; ++run) {
        for (int s = 0; s < 2; ++s) {
            StockReport stock(*dbs[s], kWorkstation);
            for (int c = 0; c < 3; ++c) {
                StockReport::Params p;
                p.centre = QStringLiteral("777");
                p.type = cases[c].type;
                p.from = monthFrom;
                p.to = monthTo;
                QElapsedTimer clock;
                clock.start();
                // the rows are freed after the clock is read: freeing them is not the chain's work
                std::optional<RowSet> rows = stock.run(p);
                month[s][c].push_back(msSince(clock) / 1000);
                monthRows[s][c] = rows->rowCount();
                rows.reset();
                p.from = yearFrom;
                const QMap<QString, QVariant> dates{{QStringLiteral("oddata"), formatDate(p.from)},
                                                    {QStringLiteral("dodata"), formatDate(p.to)}};
                const Timing t = endToEnd([&] { return stock.run(p); }, StockReport::templateName(p), dates);
                year[s][c].push_back((t.chain + t.output) / 1000);
                printf(
                    "run %d, %s, %s: month's chain %.2f s (%d rows); year end to end %.1f s (chain %.1f s, "
                    "%d rows)\n",
                    run + 1, setNames[s], cases[c].name, month[s][c].back(), monthRows[s][c],
                    year[s][c].back(), t.chain / 1000, t.rows);
                fflush(stdout);
            }
            stock.drop();
        }
    }
    auto worst = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    auto steady = [&](const std::vector<double> &v) { return worst(v) <= 1.5 * bench::median(v); };
    bool allSteady = true;
    for (int c = 0; c < 3; ++c) {
        for (int s = 0; s < 2; ++s) {
            allSteady = allSteady && steady(month[s][c]) && steady(year[s][c]);
            printf("(%s) %s: month's chain median %.2f s, worst %.2f s (first run %.2f s)%s; year end to end "
                   "median %.1f s, worst %.1f s (first run %.1f s)%s (goal <= 12 s)\n",
                   cases[c].name, setNames[s], bench::median(month[s][c]), worst(month[s][c]),
                   month[s][c].front(), steady(month[s][c]) ? "" : " NOT within 1.5 x median",
                   bench::median(year[s][c]), worst(year[s][c]), year[s][c].front(),
                   steady(year[s][c]) ? "" : " NOT within 1.5 x median");
        }
        std::vector<double> ratios;
        for (int run = 0; run < runs; ++run)
            ratios.push_back(month[1][c][size_t(run)] / month[0][c][size_t(run)]);
        printf("(%s) month's chain five-year / one-year: median of the runs' ratios %.2f (%.2f to %.2f; goal "
               "<= 1.2, five-year <= 2 s)\n",
               cases[c].name, bench::median(ratios), *std::min_element(ratios.begin(), ratios.end()),
               worst(ratios));
        fflush(stdout);
    }
    printf("every run within 1.5 x its median: %s\n", allSteady ? "yes" : "no");
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // --line-by-line: each of the three reports is also computed line by line and compared
    const bool lineByLine = app.arguments().contains(QStringLiteral("--line-by-line"));
    // --stock-only: the three movement reports, without "Kontrola" and the stock-taking
    const bool stockOnly = app.arguments().contains(QStringLiteral("--stock-only"));
    // --check-only: "Kontrola" alone
    const bool checkOnly = app.arguments().contains(QStringLiteral("--check-only"));
    const qsizetype historyAt = app.arguments().indexOf(QStringLiteral("--history"));
    if (historyAt > 0) {
        // --history [N]: N runs (3 unless given)
        const int runs = historyAt + 1 < app.arguments().size() ? app.arguments()[historyAt + 1].toInt() : 0;
        return history(runs > 0 ? runs : 3);
    }
    const int port = bench::serverPort();
    if (!port) return 2;
    Db db(QStringLiteral("bench"));
    db.open(settings(port));

    StockReport stock(db, kWorkstation);
    // --od RRRR-MM-DD --do RRRR-MM-DD: another range than last year (a month, one from mid-month)
    auto dateArgument = [&](const char *name, const QDate &otherwise) {
        const qsizetype at = app.arguments().indexOf(QLatin1String(name));
        return at > 0 && at + 1 < app.arguments().size()
                   ? QDate::fromString(app.arguments().at(at + 1), Qt::ISODate)
                   : otherwise;
    };
    const QDate from = dateArgument("--od", QDate(QDate::currentDate().year() - 1, 1, 1));
    const QDate to = dateArgument("--do", QDate(QDate::currentDate().year() - 1, 12, 31));
    const QMap<QString, QVariant> dates{{QStringLiteral("oddata"), formatDate(from)},
                                        {QStringLiteral("dodata"), formatDate(to)}};
    struct Case {
        const char *name;
        StockReport::Type type;
    };
    const Case cases[] = {Case{"Obrat skladu", StockReport::Type::Turnover},
                          Case{"Inventura", StockReport::Type::Inventory},
                          Case{"Seznam karet", StockReport::Type::Cards}};
    // the report of centre 777 over the range
    const auto centre777 = [&](StockReport::Type type) {
        StockReport::Params p;
        p.from = from;
        p.to = to;
        p.centre = QStringLiteral("777");
        p.type = type;
        return p;
    };
    // the median, fastest and slowest of repeated runs (ms)
    const auto spread = [](const char *what, std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        printf("%s: median %.2f s, fastest %.2f s, slowest %.2f s of %zu runs\n", what,
               ms[ms.size() / 2] / 1000, ms.front() / 1000, ms.back() / 1000, ms.size());
    };
    const qsizetype chainsAt = app.arguments().indexOf(QStringLiteral("--chains"));
    if (chainsAt > 0) {
        // --chains N: the three reports' chains alone, N runs each in turns (the machine's speed
        // drifts: compare the medians of one such run)
        const int runs = chainsAt + 1 < app.arguments().size() ? app.arguments()[chainsAt + 1].toInt() : 0;
        std::vector<double> ms[3];
        for (int r = 0; r < std::max(runs, 1); ++r)
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer clock;
                clock.start();
                const RowSet rows = stock.run(centre777(cases[i].type));
                ms[i].push_back(msSince(clock));
            }
        for (int i = 0; i < 3; ++i)
            spread(qPrintable(QStringLiteral("(%1) chain").arg(QString::fromUtf8(cases[i].name))), ms[i]);
        stock.drop();
        return 0;
    }
    const qsizetype readAt = app.arguments().indexOf(QStringLiteral("--read"));
    if (readAt > 0) {
        // --read N: centre 777's active cards (the card list's copy of the catalogue) read N times
        // at once and N times in two parts at once, in turns
        const int runs = readAt + 1 < app.arguments().size() ? app.arguments()[readAt + 1].toInt() : 0;
        const QString copy = QStringLiteral("tmp%1read").arg(kWorkstation);
        db.exec(QStringLiteral("SET SESSION tmp_table_size=268435456, max_heap_table_size=268435456"));
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + copy);
        db.exec(
            QStringLiteral("CREATE TABLE ") + copy +
            QStringLiteral(" (UNIQUE KEY STRJKP (STREDISKO,JKPOV)) ENGINE=MEMORY select * from seznam where "
                           "AKTIVNI = \"A\" and stredisko = '777'"));
        const SqlText statement{QStringLiteral("select * from ") + copy,
                                QStringLiteral("order by stredisko,skupina,jkpov")};
        std::vector<double> ms[2];
        for (int r = 0; r < std::max(runs, 1); ++r)
            for (int parts = 0; parts < 2; ++parts) {
                QElapsedTimer clock;
                clock.start();
                const RowSet rows = runChain(
                    db, {},
                    ChainResult(statement,
                                parts ? SqlText{QStringLiteral("select count(*) from ") + copy} : SqlText{}),
                    {});
                ms[parts].push_back(msSince(clock));
            }
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + copy);
        spread("(95,000 cards) read at once", ms[0]);
        spread("(95,000 cards) read in two parts", ms[1]);
        return 0;
    }
    const qsizetype pdfAt = app.arguments().indexOf(QStringLiteral("--pdf"));
    if (pdfAt > 0) {
        // --pdf N: "Obrat skladu" computed once and written to PDF N times
        const int runs = pdfAt + 1 < app.arguments().size() ? app.arguments()[pdfAt + 1].toInt() : 0;
        const StockReport::Params p = centre777(StockReport::Type::Turnover);
        const RowSet rows = stock.run(p);
        stock.drop();
        std::vector<double> ms;
        for (int r = 0; r < std::max(runs, 1); ++r)
            ms.push_back(endToEnd([&] { return rows; }, StockReport::templateName(p), dates).output);
        spread("(Obrat skladu) template to PDF", ms);
        return 0;
    }
    for (const Case &c : cases) {
        if (checkOnly) break;
        const StockReport::Params p = centre777(c.type);
        const Timing t = endToEnd([&] { return stock.run(p); }, StockReport::templateName(p), dates);
        if (lineByLine) {
            // the same report line by line (a minute each): the rows must be the same
            const QString ws = QStringLiteral("97");
            for (const SqlText &s : linebyline::chain(ws, kWorkstation, p))
                db.exec(s);
            const QString difference =
                linebyline::firstDifference(stock.run(p), db.select(StockReport(db, ws).resultStatement(p)));
            StockReport(db, ws).drop();
            printf("(%s) line by line: %s\n", c.name,
                   difference.isEmpty() ? "the same rows, every column" : qPrintable(difference));
            if (!difference.isEmpty()) return 1;
        }
        printf(
            "(%s) centre 777, %s: chain %.1f s, template to PDF %.1f s (of it %.1f s the pages' layout; %d "
            "rows, %d pages); end to end "
            "%.1f s "
            "(goal <= 12 s)\n",
            c.name, qPrintable(formatDate(from) + QStringLiteral(" – ") + formatDate(to)), t.chain / 1000,
            t.output / 1000, t.prepare / 1000, t.rows, t.pages, (t.chain + t.output) / 1000);
        fflush(stdout);
    }

    if (stockOnly) return 0;
    // "Kontrola": the program's chain against the same statements in one client process
    {
        StockReport::Params p;
        p.from = from;
        p.to = to;
        p.type = StockReport::Type::Check;
        int rowCount = 0;
        const Timing t = endToEnd(
            [&] {
                const RowSet rows = stock.run(p);
                rowCount = rows.rowCount();
                return rows;
            },
            StockReport::templateName(p), dates);
        const double ours = t.chain;
        QString script;
        for (const StockReport::Step &s : stock.chain(p))
            if (!s.statement.isEmpty()) script += s.statement.text() + QStringLiteral(";\n");
        script += stock.resultStatement(p).text() + QLatin1Char('\n');
        const double client = clientMs(port, {}, script.toUtf8());
        printf("(Kontrola) every centre: chain %.1f s (%d rows), template to PDF %.1f s; end to end %.1f s "
               "(goal <= 5 s); mariadb --compress with the same statements one after another %.1f s; "
               "ratio %.2f\n",
               ours / 1000, rowCount, t.output / 1000, (t.chain + t.output) / 1000, client / 1000,
               ours / client);
        fflush(stdout);
    }
    stock.drop();
    if (checkOnly) return 0;

    // the stock-taking comparison of the terminal counts against the till lines
    {
        StockTaking taking(db, kWorkstation);
        StockTaking::Params p;
        p.centre = QStringLiteral("777");
        const int counts =
            db.scalar(QStringLiteral("select count(*) from sklinv where STREDISKO = '777'")).toInt();
        QElapsedTimer clock;
        clock.start();
        const RowSet rows = taking.run(p);
        printf("(Inventura, terminál) centre 777, %d counts: comparison %.2f s (%d rows; goal <= 3 s)\n",
               counts, msSince(clock) / 1000, rows.rowCount());
        fflush(stdout);
        taking.drop();
    }
    return 0;
}
