// The export of the item catalogue's 100,000 rows, as "Export do CSV…" writes it once the file
// is chosen (every visible column, the progress bar updated every 1,000 rows), and "Kopírovat
// vše" of the same list; the window "Seznam zboží" on "Vše". Run through scripts/bench.sh.
//
// The list is centre 777 of the large data when bench_catalogue has topped it up to 100,000
// items, else centre 900 of bench_editor (made here when it is missing).
#include "benchprogram.h"
#include "catalogue/seznam.h"
#include "common/context.h"
#include "platform/gridexport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {
double msSince(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv) {
    bench::Program program(argc, argv, QStringLiteral("95"));
    if (!program.port) return 2;
    const int port = program.port;
    AppContext &context = program.context;
    try {
        Db &db = context.db();
        db.open(bench::settings(port));
        const int in777 =
            db.scalar(QStringLiteral("select count(*) from seznam where STREDISKO = '777'")).toInt();
        if (in777 >= 100000) {
            context.Stredisko = QStringLiteral("777");
        } else {
            bench::prepareCatalogue900(db);
            context.Stredisko = QStringLiteral("900");
        }
        TFseznam w(nullptr, context);
        w.findChild<QComboBox *>(QStringLiteral("suiComboBox1"))->setCurrentIndex(0);
        w.show();
        while (w.list().rowCount() == 0 && w.isVisible())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        auto *grid = w.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        GridExport *exporter = GridExport::of(grid);
        const QString path = program.dir.filePath(QStringLiteral("seznam.csv"));
        std::vector<double> exports, copies;
        qint64 bytes = 0;
        for (int run = 0; run < 5; ++run) {
            QFile::remove(path);
            QElapsedTimer t;
            t.start();
            if (!exporter->writeFile(path)) {
                fprintf(stderr, "the export failed\n");
                return 1;
            }
            exports.push_back(msSince(t));
            bytes = QFileInfo(path).size();
            t.restart();
            exporter->copyAll();
            copies.push_back(msSince(t));
            QApplication::processEvents();
        }
        printf("\"Export do CSV…\" of the catalogue of centre %s (%d rows, %d columns, %.1f MB): median %.0f "
               "ms, "
               "worst %.0f ms (target <= 1000 ms)\n",
               qPrintable(context.Stredisko), w.list().rowCount(), exporter->shown().columnCount(),
               double(bytes) / 1e6, bench::median(exports),
               *std::max_element(exports.begin(), exports.end()));
        printf("\"Kopírovat vše\" of the same list: median %.0f ms, worst %.0f ms\n", bench::median(copies),
               *std::max_element(copies.begin(), copies.end()));
        w.reject();
    } catch (const DbError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
