#pragma once
// What the benchmarks share: the medians, the server of scripts/bench.sh, the mariadb client's
// time for the same work, the first paint of a grid, and the statements a save sent (read back
// from the statement log).

#include "common/database.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// The EAN of item i of centre 900's large catalogue (aliases: 500000 + i).
inline QString ean(int i) {
    const QString twelve = QStringLiteral("869%1").arg(i, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int k = 0; k < 12; ++k)
        sum += twelve.at(k).digitValue() * (k % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// Centre 900: 100,000 items B000000..B099999 with the EANs ean(i), and 10,000 EAN aliases
// ean(500000 + i) of every tenth item. Made once in the benchmark database.
inline void prepareCatalogue900(Db &db) {
    if (db.scalar(QStringLiteral("select count(*) from seznam where STREDISKO = '900'")).toInt() >= 100000)
        return;
    printf("creating 100,000 items and 10,000 EAN aliases in centre 900...\n");
    fflush(stdout);
    db.exec(QStringLiteral("delete from seznam where STREDISKO = '900'"));
    db.exec(QStringLiteral("delete from seznamean where STREDISKO = '900'"));
    for (int chunk = 0; chunk < 100; ++chunk) {
        QStringList rows, aliases;
        for (int i = chunk * 1000; i < (chunk + 1) * 1000; ++i) {
            rows << QStringLiteral(
                        "(0,'900','%1','Zboží číslo %2','ks','%3','K',10,21,12.1,1,'A',%4,9.5,5,50)")
                        .arg(QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')))
                        .arg(i)
                        .arg(ean(i))
                        .arg(i < 9999 ? i + 1 : 0);
            if (i % 10 == 0)
                aliases << QStringLiteral("(0,'900','%1','%2')")
                               .arg(QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')), ean(500000 + i));
        }
        db.exec(
            QStringLiteral("insert into seznam "
                           "(id,STREDISKO,JKPOV,NAZEV,MJ,EAN,POVAHA,PC,DPH,PCSD,MNOZ,AKTIVNI,FOFRCISLO,PNC,"
                           "ZUSTATEK,nczust) values ") +
            rows.join(QLatin1Char(',')));
        db.exec(QStringLiteral("insert into seznamean (id,STREDISKO,JKPOV,EAN) values ") +
                aliases.join(QLatin1Char(',')));
    }
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline ConnectionSettings settings(int port) {
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    return s;
}

// The port of the server scripts/bench.sh started (0 with a message when it is not set).
inline int serverPort() {
    const int port = qEnvironmentVariableIntValue("PRIJEM_BENCH_PORT");
    if (!port) fprintf(stderr, "PRIJEM_BENCH_PORT není nastaven (spusťte scripts/bench.sh)\n");
    return port;
}

// A program folder in `dir` whose prodej.ini points at the benchmark server, with these
// further [LogON] lines; its path with a trailing slash.
inline QString programFolder(const QString &dir, int port, const QString &lines) {
    QFile ini(dir + QStringLiteral("/prodej.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[LogON]\r\nIP=127.0.0.1\r\nSQLport=%1\r\n%2testovatVerzi=N\r\n")
                  .arg(port)
                  .arg(lines)
                  .toLatin1());
    return dir + QLatin1Char('/');
}

// The mariadb client running a statement (or, with `statement` empty, the statements given on
// stdin), its start and connection included; in milliseconds.
inline double clientMs(int port, const QString &statement, const QByteArray &input = {}) {
    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--protocol=TCP"),
                     QStringLiteral("-h127.0.0.1"),
                     QStringLiteral("-P%1").arg(port),
                     QStringLiteral("-uroot"),
                     QStringLiteral("--compress"),
                     QStringLiteral("--default-character-set=utf8mb4"),
                     QStringLiteral("prodej")};
    if (!statement.isEmpty()) args << QStringLiteral("-e") << statement;
    QElapsedTimer t;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    t.start();
    p.start(QStringLiteral("mariadb"), args);
    if (statement.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0)
        fprintf(stderr, "mariadb client failed: %s\n", p.readAllStandardError().constData());
    return ms;
}

// Waits for the first paint of a grid showing rows.
class PaintProbe : public QObject {
public:
    explicit PaintProbe(QTableView *grid) : m_grid(grid) { grid->viewport()->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && m_grid->model() && m_grid->model()->rowCount() > 0) painted = true;
        return false;
    }

private:
    QTableView *m_grid;
};

// The statements of a statement log (PRIJEM_SQL_LOG format), without their heading lines.
inline QStringList loggedStatements(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QStringList statements;
    for (const QString &entry :
         QString::fromUtf8(f.readAll()).split(QStringLiteral("\n;\n"), Qt::SkipEmptyParts)) {
        const qsizetype nl = entry.indexOf(QLatin1Char('\n'));
        statements << entry.mid(nl + 1);
    }
    return statements;
}

} // namespace bench
