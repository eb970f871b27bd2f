// The master-data windows on 10,000 rows and their saves, against the mariadb client:
// (a) the address book opened on 10,000 addresses, from show() to the first paint of its list;
// (b) the customer cards window on the 10,000 cards of the large data, the same way; (c) a
// correction saved through the address book and through the customer cards, against the client
// running the statements the save sent. Run through scripts/bench.sh.
#include "benchprogram.h"
#include "common/context.h"
#include "common/sqltext.h"
#include "common/vocabulary.h"
#include "masterdata/adre.h"
#include "masterdata/masteredit.h"
#include "masterdata/zakakarty.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
using bench::clientMs;
using bench::loggedStatements;
using bench::median;
using bench::PaintProbe;
using bench::settings;

// Workstation mark handed to bench::Program, to both master-data editors and to scratchTable, so
// the scratch table dropped at the end of main is the one the customer-card saves used.
const QString kWorkstation = QStringLiteral("97");
const QString kName = QStringLiteral("NAZEVPODNI");
// Target size of adresar; prepareAddresses inserts only the shortfall, so a second run on the same
// server adds nothing.
constexpr int kAddresses = 10000;

// Tops the address book up to 10,000 rows with made-up partners (only the missing ones).
void prepareAddresses(Db &db) {
    // Counted once up front: with 9,500 rows present, only i = 9,500 to 9,999 are generated.
    const int have = db.scalar(QStringLiteral("select count(*) from adresar")).toInt();
    if (have >= kAddresses) return;
    printf("creating %d addresses...\n", kAddresses - have);
    fflush(stdout);
    const QStringList trades{QStringLiteral("Stavebniny"),   QStringLiteral("Pekárna"),
                             QStringLiteral("Řeznictví"),    QStringLiteral("Elektro"),
                             QStringLiteral("Zahradnictví"), QStringLiteral("Čistírna"),
                             QStringLiteral("Autodíly"),     QStringLiteral("Železářství"),
                             QStringLiteral("Truhlářství"),  QStringLiteral("Ovoce a zelenina"),
                             QStringLiteral("Drogerie"),     QStringLiteral("Chovatelské potřeby")};
    const QStringList surnames{
        QStringLiteral("Novák"),     QStringLiteral("Dvořák"),   QStringLiteral("Černý"),
        QStringLiteral("Procházka"), QStringLiteral("Kučera"),   QStringLiteral("Veselý"),
        QStringLiteral("Horák"),     QStringLiteral("Němec"),    QStringLiteral("Pokorný"),
        QStringLiteral("Šťastný"),   QStringLiteral("Růžička"),  QStringLiteral("Beneš"),
        QStringLiteral("Fiala"),     QStringLiteral("Sedláček"), QStringLiteral("Chalupa"),
        QStringLiteral("Žák"),       QStringLiteral("Čermák")};
    const QStringList forms{QStringLiteral("s.r.o."), QStringLiteral("a.s."), QStringLiteral("v.o.s."),
                            QString()};
    const QStringList towns{
        QStringLiteral("Brno"),    QStringLiteral("Olomouc"), QStringLiteral("Ústí nad Labem"),
        QStringLiteral("Zlín"),    QStringLiteral("Třebíč"),  QStringLiteral("Česká Lípa"),
        QStringLiteral("Jihlava"), QStringLiteral("Šumperk"), QStringLiteral("Říčany")};
    const QStringList streets{QStringLiteral("Hlavní"),  QStringLiteral("Nádražní"),
                              QStringLiteral("Školní"),  QStringLiteral("Husova"),
                              QStringLiteral("Žižkova"), QStringLiteral("Lidická")};
    // Batches of 1,000 rows, one insert statement each; the last batch is cut at kAddresses, so
    // starting from 9,500 gives a single batch of 500.
    for (int first = have; first < kAddresses; first += 1000) {
        QStringList rows;
        for (int i = first; i < std::min(first + 1000, kAddresses); ++i) {
            // The multiplication binds before the modulo, so the value is 30,000,000 plus (i·7919
            // mod 9,000,000), which always has eight digits; i = 2 gives 30015838.
            const QString ico =
                QStringLiteral("%1").arg(30000000 + i * 7919 % 9000000, 8, 10, QLatin1Char('0'));
            // Trade cycles with i, surname with i / 12, the number runs 1 to 97, and the form is
            // empty when i % 4 == 3; trimmed() drops the trailing space then, so i = 3 gives
            // "Elektro Novák 4".
            const QString name = (trades[i % trades.size()] + QLatin1Char(' ') +
                                  surnames[(i / trades.size()) % surnames.size()] + QLatin1Char(' ') +
                                  QString::number(i % 97 + 1) + QLatin1Char(' ') + forms[i % forms.size()])
                                     .trimmed();
            // One town per row, written to both SIDLO and POSTA.
            const QString town = towns[(i * 5) % towns.size()];
            // The nine-string arg() fills %1 to %9 and the trailing arg() fills the remaining %10
            // (SLEVA): 3 for every seventh partner, otherwise 0.
            rows << QStringLiteral("(0,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                        .arg(quoted(ico), quoted(name), quoted(town),
                             quoted(streets[i % streets.size()] + QLatin1Char(' ') +
                                    QString::number(i % 180 + 1)),
                             quoted(QStringLiteral("%1").arg(10000 + i * 37 % 89999)), quoted(town),
                             quoted(QStringLiteral("+420 6%1").arg(i, 8, 10, QLatin1Char('0'))),
                             quoted(QStringLiteral("CZ") + ico),
                             quoted(QStringLiteral("obchod%1@partner.cz").arg(i)))
                        .arg(i % 7 == 0 ? 3 : 0);
        }
        // Column order must match the placeholder order of the row template above.
        db.exec(
            QStringLiteral("insert into adresar "
                           "(id,ICO,NAZEVPODNI,SIDLO,ULICECISLO,PSC,POSTA,TELEFON,KOD_PLATCE,EMAILOBJ,SLEVA) "
                           "values ") +
            rows.join(QLatin1Char(',')));
    }
}

// (a), (b): from show() to the first paint of the window's grid, five fresh windows, against the
// client running the list statement.
template <class Window> void measureOpen(AppContext &context, int port, const char *label, const char *what) {
    std::vector<double> opens, clients;
    int rows = 0;
    QString statement;
    for (int run = 0; run < 5; ++run) {
        // The window is built before the clock starts, so its construction is not counted; only
        // show() to the first paint is.
        Window w(nullptr, context);
        auto *grid = w.template findChild<QTableView *>(QStringLiteral("DBGrid1"));
        // The probe is installed before show() so the first paint cannot be missed.
        PaintProbe probe(grid);
        QElapsedTimer t;
        t.start();
        w.show();
        // Events are pumped in 5 ms slices; a grid that never paints rows stops the wait at 60 s
        // instead of hanging the bench.
        while (!probe.painted && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
        // Row count and statement are taken from each run in turn, so the printed ones are the
        // last run's.
        rows = w.list().rowCount();
        statement = w.edit().listStatement().text();
        // The window is closed and its events are drained before the client runs, so the two
        // measurements do not overlap.
        w.reject();
        QApplication::processEvents();
        clients.push_back(clientMs(port, statement));
    }
    printf("%s %s (%d rows): show to first paint median %.0f ms; mariadb --compress, \"%s\": median %.0f ms; "
           "ratio %.2f (target <= 1.5)\n",
           label, what, rows, median(opens), qPrintable(statement), median(clients),
           median(opens) / median(clients));
    fflush(stdout);
}

// (c): 20 corrections of the name of row `id` saved, each against the client running the
// statements that save sent (one client process a save); the name is put back at the end.
void measureSave(MasterEdit &edit, int port, qint64 id, const QTemporaryDir &dir, const char *what) {
    // Called outside the clock so the first timed save does not include reading the column
    // lengths.
    edit.textLimit(kName); // the column lengths are read once, before the first save of a window
    edit.startCorrect(id);
    // Read once before the loop so the name can be restored after the 20 edits.
    const QString original = edit.record().value(kName).toString();
    std::vector<double> saves, clients;
    int sent = 0;
    for (int run = 0; run < 20; ++run) {
        edit.startCorrect(id);
        // Each run writes a different name ("… – 1", "… – 2", …), cut to 50 characters before the
        // suffix, so every save really changes the row.
        edit.record().setValue(kName, original.left(50) + QStringLiteral(" – %1").arg(run + 1));
        // One log file per table and run, inside the temporary folder.
        const QString log = dir.filePath(QStringLiteral("%1-%2.log").arg(edit.table()).arg(run));
        // Logging is on only around save(), so the log holds exactly the statements that save
        // sent.
        StatementLog::setFile(log);
        QElapsedTimer t;
        t.start();
        edit.save({kName});
        saves.push_back(double(t.nsecsElapsed()) / 1e6);
        StatementLog::setFile({});
        const QStringList statements = loggedStatements(log);
        // Statement count of the last save, used in the printed line.
        sent = int(statements.size());
        // the same statements again: the row ends as the save left it
        clients.push_back(clientMs(port, {}, statements.join(QStringLiteral(";\n")).toUtf8() + ";\n"));
    }
    // The restoring save is outside the timing and outside the logged statements.
    edit.startCorrect(id);
    edit.record().setValue(kName, original);
    edit.save({kName});
    edit.close();
    // The client fed no statement measures only its start-up and connection, printed so the ratio
    // can be judged against that fixed cost.
    std::vector<double> bare;
    for (int run = 0; run < 5; ++run)
        bare.push_back(clientMs(port, {}, QByteArray()));
    printf(
        "(c) %s: median %.1f ms; mariadb --compress with the same %d statements, one client process a save "
        "(its start-up and connection included; the client with no statement takes %.1f ms, median of 5): "
        "median %.1f ms; "
        "ratio %.2f (target <= 3)\n",
        what, median(saves), sent, median(bare), median(clients), median(saves) / median(clients));
    fflush(stdout);
}
} // namespace

int main(int argc, char **argv) {
    // Port 0 means no bench server is configured, and the run exits with 2.
    bench::Program program(argc, argv, kWorkstation);
    if (!program.port) return 2;
    const int port = program.port;
    AppContext &context = program.context;
    Db &db = context.db();
    db.open(settings(port));
    // Topped up before the windows open, so the address book lists the full 10,000 rows.
    prepareAddresses(db);

    measureOpen<TFadre>(context, port, "(a)", "address book");
    measureOpen<TFzakakarty>(context, port, "(b)", "customer cards");

    {
        // Each editor lives in its own block and is destroyed before the next one is measured.
        AddressBook book(db, kWorkstation);
        // "limit 5000,1" picks the 5,001st id, a row in the middle of the 10,000 addresses.
        const qint64 id =
            db.scalar(QStringLiteral("select id from adresar order by id limit 5000,1")).toLongLong();
        measureSave(book, port, id, program.dir,
                    "address correction saved (scratch row, then the row replaced)");
    }
    {
        CustomerCards cards(db, kWorkstation);
        // Only cards with a non-empty CISLOKARTY are eligible; the 5,001st of those by id is
        // corrected.
        const qint64 id =
            db.scalar(
                  QStringLiteral("select id from zakarty where CISLOKARTY <> '' order by id limit 5000,1"))
                .toLongLong();
        measureSave(cards, port, id, program.dir,
                    "customer card correction saved (scratch row, then the edited column)");
        // Removes the scratch table named from this workstation and "zka", which the card saves
        // leave behind.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + scratchTable(kWorkstation, QStringLiteral("zka")));
    }
    return 0;
}
