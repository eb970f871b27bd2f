// Receipt entry with a large catalogue (100,000 items in centre 900, 10,000 EAN aliases):
// (a) leaving "Vstup" with an EAN until the line is filled and the focus is on "Množství";
// (b) 200 lines typed the way a scanner types them; (c) saving a receipt of 500 lines against
// the mariadb client running the same statements. Run through scripts/bench.sh.
#include "app/prij0.h"
#include "benchsupport.h"
#include "common/sqltext.h"
#include "receipt/prij1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
using bench::median;
// The centre of every document saved in (c); it matches the Stredisko=900 setting given to the
// program folder and the catalogue prepared below.
const QString kCentre = QStringLiteral("900");

using bench::ean;
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int port = bench::serverPort();
    // A port of 0 ends the run with code 2 before any window exists; code 1 is left for a main
    // window that is never exposed.
    if (!port) return 2;
    QTemporaryDir dir;
    const QString folder =
        bench::programFolder(dir.path(), port, QStringLiteral("Stredisko=900\r\nCisloPC=99\r\n"));

    TForm1 main(folder);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main)) return 1;
    // The catalogue is prepared through the main window's own connection, so this has to follow
    // the construction of TForm1.
    bench::prepareCatalogue900(main.context().db());
    TFprijem editor(&main, main.context());

    std::vector<double> lookups;
    double scanMs = 0;
    QTimer poll;
    poll.setInterval(20);
    // editor.edit() below returns only once the editor closes, so (a) and (b) run inside this
    // timeout, delivered by the editor's own event loop; polling every 20 ms waits until the
    // editor is visible, modal and holds a focused widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // the editor's preparation lets events through: wait until it is really up
        if (!(editor.isVisible() && QApplication::activeModalWidget() == &editor &&
              QApplication::focusWidget()))
            return;
        // Stopped before the work starts, so that a later timeout delivered while the editor
        // handles the keys cannot begin the run a second time.
        poll.stop();
        // (a) lookups by EAN, half main EANs, half aliases
        for (int i = 0; i < 400; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            editor.findChild<QLineEdit *>(QStringLiteral("Edit1"))
                ->setText(i % 2 ? ean(i * 211 % 100000) : ean(500000 + (i * 370 % 10000) / 10 * 10));
            QElapsedTimer t;
            t.start();
            // Only the Return is timed: the Ctrl+P and the filling of Edit1 stay outside the
            // sample.
            QTest::keyClick(editor.findChild<QLineEdit *>(QStringLiteral("Edit1")), Qt::Key_Return);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            // A lookup counts only when the focus reached DBEdit5 and DBEditJKP was filled; the
            // first failure ends (a) with the samples taken so far, and (b) still runs.
            if (QApplication::focusWidget() != editor.findChild<QLineEdit *>(QStringLiteral("DBEdit5")) ||
                editor.findChild<QLineEdit *>(QStringLiteral("DBEditJKP"))->text().isEmpty()) {
                fprintf(stderr, "lookup %d failed\n", i);
                break;
            }
            lookups.push_back(ms);
            // Clicked after each good lookup, outside the timed span.
            editor.findChild<QPushButton *>(QStringLiteral("suitempButton5"))->click();
        }
        // (b) 200 lines typed as a scanner types them
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            QTest::keyClicks(editor.findChild<QLineEdit *>(QStringLiteral("Edit1")), ean(i * 397 % 100000));
            QTest::keyClick(editor.findChild<QLineEdit *>(QStringLiteral("Edit1")), Qt::Key_Return);
            QTest::keyClicks(editor.findChild<QLineEdit *>(QStringLiteral("DBEdit5")), QStringLiteral("2"));
            QTest::keyClick(editor.findChild<QLineEdit *>(QStringLiteral("DBEdit5")), Qt::Key_Return,
                            Qt::ControlModifier);
        }
        // The total includes every Ctrl+P, keystroke and Ctrl+Return of the 200 lines.
        scanMs = double(t.nsecsElapsed()) / 1e6;
        // A short count is only reported; the time is still printed and divided by 200.
        if (editor.document()->lineCount() != 200)
            fprintf(stderr, "only %d lines entered\n", editor.document()->lineCount());
        // Closing the editor lets edit() return, so the results below print only after (a) and
        // (b).
        editor.reject();
    });
    poll.start();
    editor.edit(EditMode::New, 0);
    printf("(a) EAN lookup to the focus on Množství (100,000 items, 10,000 aliases): median %.2f ms, worst "
           "%.2f ms over %zu "
           "(target median <= 5)\n",
           median(lookups), lookups.empty() ? 0 : *std::max_element(lookups.begin(), lookups.end()),
           lookups.size());
    printf("(b) 200 lines by scanner input, end to end: %.0f ms (%.1f ms a line)\n", scanMs, scanMs / 200);

    // (c) saving 500 lines, against the client with the same statements
    Db &db = main.context().db();
    std::vector<double> saves, clients;
    for (int run = 0; run < 3; ++run) {
        // A fresh document for each of the three runs, whose medians are printed.
        ReceiptDocument doc(db, QStringLiteral("99"), kCentre);
        doc.prepareNew(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        doc.loadCodeLists();
        QStringList rows;
        for (int i = 0; i < 500; ++i)
            rows << QStringLiteral("(0,0,'900','B%1','Zboží','ks',2,9.5,19,'99%2',2,'%3',21,NOW())")
                        .arg(i * 7, 6, 10, QLatin1Char('0'))
                        .arg(i, 15, 10, QLatin1Char('0'))
                        .arg(ean(i * 7));
        // All 500 lines go in with one multi-row insert straight into the document's lines table;
        // reloadLines then makes the document see them.
        db.exec(
            QStringLiteral(
                "insert into %1 "
                "(id,CISLODOKLA,STREDISKO,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,POLOZKA,ZUSTATEK,EAN,DPH,KDY) values ")
                .arg(doc.linesTable()) +
            rows.join(QLatin1Char(',')));
        doc.reloadLines();
        const QString log = dir.filePath(QStringLiteral("save%1.log").arg(run));
        // The log is open only around the save, so the deletes that follow are not recorded among
        // the statements the client replays.
        StatementLog::setFile(log);
        QElapsedTimer t;
        t.start();
        qint64 number = 0;
        doc.save(EditMode::New, number);
        saves.push_back(double(t.nsecsElapsed()) / 1e6);
        StatementLog::setFile({});
        // the same statements through the client, after removing what the save wrote
        db.exec(QStringLiteral("delete from prirad where cislodokla = %1").arg(number));
        db.exec(QStringLiteral("delete from prijem where cislodokla = %1").arg(number));
        const QStringList statements = bench::loggedStatements(log);
        QProcess client;
        // The client's output is discarded so that nothing is kept of it.
        client.setStandardOutputFile(QProcess::nullDevice());
        // The client's time includes starting the process and connecting.
        t.restart();
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                      QStringLiteral("-h127.0.0.1"), QStringLiteral("-P%1").arg(port),
                      QStringLiteral("-uroot"), QStringLiteral("--compress"),
                      QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("prodej")});
        // join puts the separator only between statements, so a last ";\n" ends the final one.
        client.write(statements.join(QStringLiteral(";\n")).toUtf8() + ";\n");
        client.closeWriteChannel();
        client.waitForFinished(-1);
        clients.push_back(double(t.nsecsElapsed()) / 1e6);
        // Removed again after the client, so the next run starts from the same tables.
        db.exec(QStringLiteral("delete from prirad where cislodokla = %1").arg(number));
        db.exec(QStringLiteral("delete from prijem where cislodokla = %1").arg(number));
        doc.dropScratchTables();
    }
    printf("(c) save of 500 lines: median %.0f ms; mariadb client, same statements: median %.0f ms; ratio "
           "%.2f (target <= 3)\n",
           median(saves), median(clients), median(saves) / median(clients));
    return 0;
}
