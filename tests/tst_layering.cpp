// The layering of the sources, read from their #include lines: common/ stands alone, platform/
// builds on common/ only, a subsystem builds on common/ and platform/ and reaches another
// subsystem only through the headers that one lists in its published.txt; nothing but app/
// includes app/.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QStringList kSubsystems{QStringLiteral("receipt"), QStringLiteral("masterdata"),
                              QStringLiteral("catalogue"), QStringLiteral("reports")};

QSet<QString> published(const QString &root, const QString &subsystem) {
    QSet<QString> out;
    QFile f(root + QLatin1Char('/') + subsystem + QStringLiteral("/published.txt"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        out << subsystem + QLatin1Char('/') + line.section(QLatin1Char(' '), 0, 0);
    }
    return out;
}

// "file: #include target (rule)" for every include that breaks the layering.
QStringList violations(const QString &root) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList out;
    for (const QString &folder :
         QStringList{QStringLiteral("common"), QStringLiteral("platform"), QStringLiteral("app")} +
             kSubsystems) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString file = QDir(root).relativeFilePath(path);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                out << file + QStringLiteral(": cannot be read");
                continue;
            }
            for (const QByteArray &raw : f.readAll().split('\n')) {
                const auto m = include.match(QString::fromUtf8(raw));
                if (!m.hasMatch()) continue;
                const QString target = m.captured(1);
                const QString to = target.section(QLatin1Char('/'), 0, 0);
                if (!target.contains(QLatin1Char('/'))) continue; // a file beside it
                QString rule;
                if (folder == QLatin1String("common") && to != QLatin1String("common"))
                    rule = QStringLiteral("common/ includes only common/");
                else if (folder == QLatin1String("platform") && to != QLatin1String("common") &&
                         to != QLatin1String("platform"))
                    rule = QStringLiteral("platform/ includes only common/ and platform/");
                else if (kSubsystems.contains(folder) && to == QLatin1String("app"))
                    rule = QStringLiteral("a subsystem does not include app/");
                else if (kSubsystems.contains(folder) && kSubsystems.contains(to) && to != folder &&
                         !published(root, to).contains(target))
                    rule = QStringLiteral("not published by %1/published.txt").arg(to);
                if (!rule.isEmpty())
                    out << QStringLiteral("%1: #include \"%2\" (%3)").arg(file, target, rule);
            }
        }
    }
    return out;
}

// "file: statement" for every SQL statement text in a window's source (a .cpp whose header
// declares a widget class): windows hand their statements to core classes.
QStringList statementsInWindows(const QString &root) {
    static const QRegularExpression widget(QStringLiteral(":\\s*public\\s+Q(Dialog|MainWindow|Widget)\\b"));
    static const QRegularExpression sql(
        QStringLiteral("\"\\s*(select|insert|update|delete|drop|create|call|alter|start transaction)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &folder : QStringList{QStringLiteral("app")} + kSubsystems) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile header(path.chopped(4) + QStringLiteral(".h"));
            if (!header.open(QIODevice::ReadOnly) ||
                !widget.match(QString::fromUtf8(header.readAll())).hasMatch())
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            int line = 0;
            for (const QByteArray &raw : f.readAll().split('\n')) {
                ++line;
                if (const auto m = sql.match(QString::fromUtf8(raw)); m.hasMatch())
                    out << QStringLiteral("%1:%2: %3")
                               .arg(QDir(root).relativeFilePath(path))
                               .arg(line)
                               .arg(raw.trimmed());
            }
        }
    }
    return out;
}

void write(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void theSourcesKeepTheLayers() {
        const QStringList found = violations(QStringLiteral(PRIJEM_SOURCE_DIR));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void noWindowSendsStatements() {
        const QStringList found = statementsInWindows(QStringLiteral(PRIJEM_SOURCE_DIR));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void plantedStatementInAWindowIsFound() {
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("reports/sest1.h")), "class TFsest1 : public QDialog {};\n");
        write(dir.filePath(QStringLiteral("reports/sest1.cpp")),
              "void f() { db.exec(QStringLiteral(\"DROP TABLE IF EXISTS tmp\")); }\n");
        write(dir.filePath(QStringLiteral("reports/stock.h")), "class StockReport {};\n");
        write(dir.filePath(QStringLiteral("reports/stock.cpp")),
              "auto s = QStringLiteral(\" select * from seznam\");\n");
        const QStringList found = statementsInWindows(dir.path());
        QCOMPARE(found.size(), 1); // the window, not the core class beside it
        QVERIFY2(found[0].startsWith(QStringLiteral("reports/sest1.cpp:1:")), qPrintable(found[0]));
    }

    void plantedViolationsAreFound_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("subsystem includes app")
            << "receipt/x.cpp" << QByteArray("#include \"app/prij0.h\"\n") << false;
        QTest::newRow("window of another subsystem")
            << "masterdata/x.cpp" << QByteArray("#include \"receipt/prij1.h\"\n") << false;
        QTest::newRow("published picker")
            << "masterdata/x.cpp" << QByteArray("#include \"receipt/nabadre.h\"\n") << true;
        QTest::newRow("common includes platform")
            << "common/x.h" << QByteArray("#pragma once\n#include \"platform/busy.h\"\n") << false;
        QTest::newRow("platform includes a subsystem")
            << "platform/report/x.cpp" << QByteArray("  #  include \"receipt/nabadre.h\"\n") << false;
        QTest::newRow("app includes everything")
            << "app/x.cpp" << QByteArray("#include \"receipt/prij1.h\"\n") << true;
        QTest::newRow("own folder and platform")
            << "reports/x.cpp" << QByteArray("#include \"reports/y.h\"\n#include \"platform/busy.h\"\n")
            << true;
    }
    void plantedViolationsAreFound() {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("receipt/published.txt")),
              "# picker\nnabadre.h  the address picker\n");
        write(dir.filePath(QStringLiteral("receipt/nabadre.h")), "#pragma once\n");
        write(dir.filePath(file), text);
        const QStringList found = violations(dir.path());
        QCOMPARE(found.isEmpty(), allowed);
        if (!allowed) QVERIFY2(found.size() == 1 && found[0].startsWith(file), qPrintable(found.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
