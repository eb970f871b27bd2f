// The template designer's page on the largest shipped template ("Obrat skladu", sest12.fr3):
// the time of one frame of a drag (the move and the repaint it causes), and of a selection
// change by a click (the tree, the property panel and the repaint). Medians of many, in ms.
// With a folder as argument it also writes screenshots of the designer on the receipt
// (pri1.fr3) and on "Obrat skladu" at 100 % and 200 %. Runs on the offscreen platform.
#include "platform/report/designer.h"
#include "platform/report/pagecanvas.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString copyTemplate(const QTemporaryDir &dir, const QString &name) {
    const QString to = dir.filePath(name);
    QFile::remove(to);
    QFile::copy(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/") + name, to);
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return to;
}

void screenshot(const QTemporaryDir &dir, const QString &name, const QString &out, double zoom,
                const rpt::ObjRef &select) {
    rpt::Report report;
    const QString path = copyTemplate(dir, name);
    report.loadFromFile(path);
    rpt::ReportDesigner d(report, path);
    d.setWindowState(Qt::WindowNoState);
    d.resize(1500, 950);
    d.show();
    d.setZoom(zoom);
    d.editor()->setSelection({select});
    QApplication::processEvents();
    d.grab().save(out);
    printf("%s\n", qPrintable(out));
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString shots = app.arguments().value(1);
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        for (double zoom : {100.0, 200.0}) {
            screenshot(dir, QStringLiteral("pri1.fr3"),
                       QStringLiteral("%1/pri1-%2.png").arg(shots).arg(int(zoom)), zoom,
                       {{rpt::BandKind::Data}, 4});
            screenshot(dir, QStringLiteral("sest12.fr3"),
                       QStringLiteral("%1/sest12-%2.png").arg(shots).arg(int(zoom)), zoom,
                       {{rpt::BandKind::Data}, 1});
        }
    }

    rpt::Report report;
    const QString path = copyTemplate(dir, QStringLiteral("sest12.fr3"));
    report.loadFromFile(path);
    rpt::ReportDesigner d(report, path);
    d.setWindowState(Qt::WindowNoState);
    d.resize(1500, 950);
    d.show();
    d.setZoom(100);
    QApplication::processEvents();
    rpt::PageCanvas *canvas = d.canvas();
    rpt::PageEditor *editor = d.editor();
    const QList<rpt::ObjRef> all = editor->allObjects();
    printf("template sest12.fr3: %lld objects in %zu bands\n", qlonglong(all.size()), editor->bands().size());

    // a drag: press on an object, then moves of a pixel, each painted before the next
    const rpt::ObjRef grabbed{{rpt::BandKind::Data}, 1};
    const QPoint start = canvas->objectCentre(grabbed);
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    std::vector<double> frames;
    QElapsedTimer clock;
    for (int i = 1; i <= 200; ++i) {
        clock.start();
        QTest::mouseMove(canvas, start + QPoint(i % 80, (i / 80) * 3));
        canvas->repaint();
        frames.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(5, 0));
    d.undo();
    printf("drag: one frame (move and repaint) %.2f ms median, %.2f ms worst of %zu\n", median(frames),
           *std::max_element(frames.begin(), frames.end()), frames.size());

    // selection changes: a click on another object, the tree and the properties follow
    std::vector<double> clicks;
    for (int i = 0; i < 60; ++i) {
        const rpt::ObjRef ref = all[i % all.size()];
        const QPoint at = canvas->objectCentre(ref);
        clock.start();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        canvas->repaint();
        clicks.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    printf("selection change by a click (tree, properties, repaint): %.2f ms median, %.2f ms worst of %zu\n",
           median(clicks), *std::max_element(clicks.begin(), clicks.end()), clicks.size());
    // its parts: the tree and the property panel, and the page's repaint
    std::vector<double> panel, paint;
    for (int i = 0; i < 60; ++i) {
        clock.start();
        editor->setSelection({all[i % all.size()]});
        panel.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.start();
        canvas->repaint();
        paint.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::vector<double> still;
    for (int i = 0; i < 60; ++i) {
        clock.start();
        canvas->repaint();
        still.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    printf("  a repaint with nothing changed %.2f ms (median)\n", median(still));
    printf("  of which tree and properties %.2f ms, repaint of the page %.2f ms (medians)\n", median(panel),
           median(paint));
    return 0;
}
