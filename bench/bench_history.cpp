// The item picker on 100,000 active items, the history of an item with 50,000 movements, and
// the stock procedure on the large data, against the mariadb client. Run through scripts/bench.sh
// after bench_editor (which creates the 100,000 items of centre 900).
#include "benchsupport.h"
#include "common/database.h"
#include "receipt/histo.h"
#include "receipt/nabcen.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <cstdio>

namespace {
using bench::PaintProbe;
using bench::settings;
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // An unset or non-numeric PRIJEM_BENCH_PORT reads as 0 and ends the run with code 2.
    const int port = qEnvironmentVariableIntValue("PRIJEM_BENCH_PORT");
    if (!port) return 2;
    AppContext context(QStringLiteral("/tmp/"));
    Db &db = context.db();
    db.open(settings(port));
    context.CisloPC = QStringLiteral("98");

    // (a) the picker on 100,000 active items, then a search by name
    {
        TFnabcen picker(nullptr, context);
        picker.setList(QStringLiteral("900"));
        auto *grid = picker.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        // The open time runs from show() until the probe reports the grid painted; the loop also
        // gives up after 60,000 ms so a grid that never paints cannot hang the run.
        PaintProbe probe(grid);
        QElapsedTimer t;
        t.start();
        picker.show();
        while (!probe.painted && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double openMs = double(t.nsecsElapsed()) / 1e6;
        const int rows = picker.list().rowCount();
        t.restart();
        // The search time includes moving the current index to the found row and a forced repaint
        // of the grid.
        const int found = picker.list().find(QStringLiteral("NAZEV"), QStringLiteral("číslo 99998"), true);
        grid->setCurrentIndex(picker.list().index(found, 0));
        grid->viewport()->repaint();
        printf("(a) item picker: %d active items painted in %.0f ms; search by a part of the name %.1f ms\n",
               rows, openMs, double(t.nsecsElapsed()) / 1e6);
        // Only hidden here; the picker is destroyed at the end of this scope.
        picker.hide();
    }

    // (b) the history of an item with 50,000 movements
    if (db.scalar(QStringLiteral("select count(*) from uctenky where JKPOV = 'HIST50K'")).toInt() == 0) {
        printf("creating 50,000 movements of item HIST50K...\n");
        // Flushed so the message shows before the long inserts.
        fflush(stdout);
        db.exec(QStringLiteral(
            "insert into prirad (id, CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, ZUSTATEK, "
            "POLOZKA) "
            "select 0, CISLODOKLA, '777', 'HIST50K', 'Zboží s historií', 'ks', 5, 10, 50, 5, 'bench' "
            "from prijem where STREDISKO = '777' limit 20000"));
        db.exec(QStringLiteral("insert into uctenky (cisuctenky, STREDISKO, DATUM, JKPOV, NAZEV, MNOZ, NC) "
                               "select id, '777', KDY, 'HIST50K', 'Zboží s historií', 1, 12 from prirad "
                               "where STREDISKO = '777' limit 20000"));
        // The offset of 900000000000 gives these dl documents numbers that the dlrad insert below
        // picks out by that bound.
        db.exec(QStringLiteral("insert into dl (CISLODOKLA, STREDISKO, DATUM, NAZEVPODNI) select CISLODOKLA "
                               "+ 900000000000, '777', "
                               "DATUM, NAZEVPODNI from prijem where STREDISKO = '777' limit 10000"));
        // When each limit is reached, 20,000 prirad rows, 20,000 uctenky rows and 10,000 dlrad
        // rows make up the 50,000 movements.
        db.exec(QStringLiteral(
            "insert into dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC) select CISLODOKLA, '777', "
            "'HIST50K', 'Zboží s historií', 'ks', 2, 10 from dl where CISLODOKLA > 900000000000"));
    }
    {
        TFhisto history(nullptr, context, QStringLiteral("HIST50K"), QStringLiteral("Zboží s historií"),
                        QStringLiteral("777"));
        auto *grid = history.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        auto check = [&](const char *name) { return history.findChild<QCheckBox *>(QLatin1String(name)); };
        PaintProbe probe(grid);
        QElapsedTimer t;
        t.start();
        history.show();
        while (!probe.painted && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double firstPaint = double(t.nsecsElapsed()) / 1e6;
        // with all kinds and no date: every movement
        if (check("CheckOdData")->isChecked()) check("CheckOdData")->click();
        const int all = grid->model()->rowCount();
        std::vector<double> filters;
        for (const char *name :
             {"CheckPrijem", "CheckUctenky", "CheckPrijem", "CheckUctenky", "CheckVydej", "CheckVydej"}) {
            QCheckBox *c = check(name);
            t.restart();
            c->click();
            grid->viewport()->repaint();
            filters.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(filters.begin(), filters.end());
        printf("(b) history of %d movements: first paint %.0f ms (target <= 500); filter change median %.0f "
               "ms, worst %.0f ms "
               "(target <= 100)\n",
               all, firstPaint, filters[filters.size() / 2], filters.back());
        history.reject();
    }

    // (c) the stock procedure on the whole database, against the client
    QElapsedTimer t;
    std::vector<double> ours, client;
    for (int i = 0; i < 3; ++i) {
        t.start();
        // Each run times the procedure on our connection, then the client running the same call.
        db.exec(QStringLiteral("call seznam_stav()"));
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        QProcess p;
        t.restart();
        p.start(QStringLiteral("mariadb"),
                {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                 QStringLiteral("-h127.0.0.1"), QStringLiteral("-P%1").arg(port), QStringLiteral("-uroot"),
                 QStringLiteral("prodej"), QStringLiteral("-e"), QStringLiteral("call seznam_stav()")});
        p.waitForFinished(-1);
        // The client's time includes starting the process and connecting.
        client.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(client.begin(), client.end());
    // Both counts cover the whole tables, not one centre.
    const int items = db.scalar(QStringLiteral("select count(*) from seznam")).toInt();
    const int lines = db.scalar(QStringLiteral("select count(*) from prirad")).toInt();
    printf("(c) call seznam_stav() on %d items and %d lines: median %.0f ms; mariadb client %.0f ms\n", items,
           lines, ours[1], client[1]);
    return 0;
}
