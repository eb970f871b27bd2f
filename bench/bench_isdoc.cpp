// A receipt from a 2,000-line e-invoice against a large catalogue (100,000 items in centre 900,
// 10,000 EAN aliases): (a) the file read and checked against the schema; (b) the matching, per
// line; (c) end to end, from Ctrl+I in the journal until the editor shows the 2,000 lines.
// Run through scripts/bench.sh.
#include "app/prij0.h"
#include "benchsupport.h"
#include "db/isdocbuilder.h"
#include "receipt/isdocimport.h"
#include "receipt/prij1.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {
using bench::ean;
using bench::median;
constexpr int kLines = 2000;

// 2,000 lines: most by the items' own EANs, every tenth by an alias, each its own invoice id
QByteArray invoice(int run) {
    isdoctest::Invoice inv;
    inv.id = QStringLiteral("BENCH%1").arg(run);
    inv.supplierIco = QStringLiteral("90000001");
    inv.lines.clear();
    for (int i = 0; i < kLines; ++i) {
        isdoctest::Line l;
        const int item = (i * 47 + run * 13) % 100000;
        l.ean = i % 10 == 0 ? ean(500000 + item / 10 * 10) : ean(item);
        l.sellerCode = QStringLiteral("S%1").arg(item);
        l.description = QStringLiteral("Zboží číslo %1").arg(item);
        l.quantity = 1 + i % 7;
        l.unitPrice = 9.5 + i % 5;
        inv.lines << l;
    }
    return isdoctest::xml(inv);
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int port = bench::serverPort();
    if (!port) return 2;
    QTemporaryDir dir;
    const QString folder =
        bench::programFolder(dir.path(), port, QStringLiteral("Stredisko=900\r\nCisloPC=98\r\n"));

    TForm1 main(folder);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main)) return 1;
    Db &db = main.context().db();
    bench::prepareCatalogue900(db);
    db.exec(QStringLiteral("delete from adresar where ICO = '90000001'"));
    db.exec(
        QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI) values (0, '90000001', 'Velkoobchod')"));
    TFprijem editor(&main, main.context());
    main.setReceiptEditor(&editor);

    std::vector<double> reads, perLine, endToEnd;
    for (int run = 0; run < 5; ++run) {
        const QByteArray xml = invoice(run);
        const QString file = dir.filePath(QStringLiteral("f%1.isdoc").arg(run));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(xml);
        f.close();

        // (a) and (b)
        QElapsedTimer t;
        t.start();
        const IsdocResult read = isdoc::readFile(file);
        reads.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!read.ok()) {
            fprintf(stderr, "%s\n", qPrintable(read.error));
            return 1;
        }
        ReceiptDocument doc(db, QStringLiteral("98"), QStringLiteral("900"));
        IsdocImport import(db, QStringLiteral("900"));
        t.restart();
        const QVector<ImportLine> lines = import.match(*read.invoice, doc);
        perLine.push_back(double(t.nsecsElapsed()) / 1e6 / kLines);
        const auto matched =
            std::count_if(lines.cbegin(), lines.cend(), [](const ImportLine &l) { return l.matched(); });
        if (matched != kLines) fprintf(stderr, "only %d lines matched\n", int(matched));

        // (c) Ctrl+I until the editor shows every line
        main.chooseInvoiceFile = [&file](QWidget *) { return file; };
        double ms = 0;
        QElapsedTimer e2e;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!(editor.isVisible() && QApplication::activeModalWidget() == &editor &&
                  editor.document()->lines().rowCount() == kLines))
                return;
            poll.stop();
            editor.findChild<QTableView *>(QStringLiteral("DBGrid1"))->viewport()->repaint();
            ms = double(e2e.nsecsElapsed()) / 1e6;
            editor.reject();
        });
        poll.start();
        e2e.start();
        // Ctrl+I's action (the offscreen platform leaves the closed editor as the active window)
        main.findChild<QAction *>(QStringLiteral("Prijemkazefaktury1"))->trigger();
        if (ms == 0) fprintf(stderr, "the editor did not show the invoice\n");
        endToEnd.push_back(ms);
    }
    printf("(a) 2,000-line invoice read and checked against the schema: median %.0f ms\n", median(reads));
    printf("(b) matching against 100,000 items and 10,000 aliases: median %.3f ms a line (target <= 3)\n",
           median(perLine));
    printf(
        "(c) Ctrl+I until the editor shows the 2,000 lines: median %.0f ms, worst %.0f ms (target <= 2000)\n",
        median(endToEnd), *std::max_element(endToEnd.begin(), endToEnd.end()));
    return 0;
}
