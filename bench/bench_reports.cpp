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
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // --line-by-line: each of the three reports is also computed line by line and compared
    const bool lineByLine = app.arguments().contains(QStringLiteral("--line-by-line"));
    // --stock-only: the three movement reports, without "Kontrola" and the stock-taking
    const bool stockOnly = app.arguments().contains(QStringLiteral("--stock-only"));
    // --check-only: "Kontrola" alone
    const bool checkOnly = app.arguments().contains(QStringLiteral("--check-only"));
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
    for (const Case &c :
         {Case{"Obrat skladu", StockReport::Type::Turnover}, Case{"Inventura", StockReport::Type::Inventory},
          Case{"Seznam karet", StockReport::Type::Cards}}) {
        if (checkOnly) break;
        StockReport::Params p;
        p.from = from;
        p.to = to;
        p.centre = QStringLiteral("777");
        p.type = c.type;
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
