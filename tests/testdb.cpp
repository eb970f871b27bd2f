/*
 * Test helpers: connection settings for one or several database servers taken from environment
 * variables, resetting a database, inserting receipts, receipt lines, centres and catalogue items,
 * a fixed conflict-retry rule, and setting up and running a copy of the program in a temporary
 * folder. The per-workstation settings spread workstations over the listed servers, while
 * serverIni always names the base server. A program run needs makeProgramFolder and then
 * installProgram on the same folder before runProgram, which starts the binary from that folder.
 */
#include "testdb.h"

#include "common/sqltext.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <algorithm>

namespace testdb {
ConnectionSettings settings() {
    const QString port = qEnvironmentVariable("PRIJEM_TEST_PORT");
    // qFatal ends the whole test run, so no test runs against an unknown server.
    if (port.isEmpty()) qFatal("PRIJEM_TEST_PORT is not set: run the tests through scripts/test.sh");
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port.toInt();
    s.user = QStringLiteral("root");
    return s;
}

QList<int> serverPorts() {
    QList<int> ports;
    for (const QString &p :
         qEnvironmentVariable("PRIJEM_TEST_PORTS").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ports << p.toInt();
    // Without PRIJEM_TEST_PORTS the single server of PRIJEM_TEST_PORT is the only one.
    if (ports.isEmpty()) ports << settings().port;
    return ports;
}

ConnectionSettings settings(int workstation) {
    ConnectionSettings s = settings();
    const QList<int> ports = serverPorts();
    // Workstations go to the servers in turn: with ports 3306 and 3307, workstation 5 gets 5 % 2 =
    // 1, that is 3307.
    s.port = ports[workstation % ports.size()];
    return s;
}

void clean(Db &db) {
    const RowSet tables = db.select(QStringLiteral("show tables"));
    for (const auto &row : tables.rows) {
        const QString name = row[0].toString();
        // Tables named tmp are the scratch tables and are dropped; every other table keeps its
        // layout and is only emptied.
        if (name.startsWith(QLatin1String("tmp")))
            db.exec(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(name));
        else
            db.exec(QStringLiteral("TRUNCATE TABLE `%1`").arg(name));
    }
}

void insertReceipt(Db &db, const Receipt &r) {
    // A multi-argument arg fills %2 to %5 in one call. VNITRO is 1 when the ICO is shorter than 4
    // characters, and DATUMZAUCT is NULL when no posting time is given.
    db.exec(
        QStringLiteral(
            "INSERT INTO prijem (CISLODOKLA, STREDISKO, DATUM, ICO, NAZEVPODNI, VNITRO, MESIC, ROK, "
            "DATUMZAUCT) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
            .arg(r.cislo)
            .arg(quoted(r.stredisko), quoted(r.datum.toString(Qt::ISODate)), quoted(r.ico), quoted(r.nazev))
            .arg(r.ico.size() < 4 ? 1 : 0)
            .arg(r.datum.month())
            .arg(r.datum.year())
            .arg(r.zauct ? quoted(r.zauct->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                         : QStringLiteral("NULL")));
}

void insertLine(Db &db, qint64 cislo, const QString &jkpov, double mnoz, double nc,
                const QString &stredisko) {
    // The quantity fills both MNOZ and ZUSTATEK, and CENAR is quantity times price: 3 pieces at
    // 12.5 give 37.5.
    db.exec(
        QStringLiteral("INSERT INTO prirad (id, CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, "
                       "ZUSTATEK, KDY) VALUES (0, %1, %2, %3, %4, 'ks', %5, %6, %7, %5, NOW())")
            .arg(cislo)
            .arg(quoted(stredisko), quoted(jkpov), quoted(QStringLiteral("Zboží ") + jkpov))
            .arg(sqlNumber(mnoz), sqlNumber(nc), sqlNumber(mnoz * nc)));
}

void insertCentre(Db &db, const QString &code) {
    db.exec(QStringLiteral("INSERT INTO strediska (id, STREDISKO, FIRMA) VALUES (0, %1, 'Firma')")
                .arg(quoted(code)));
}

// The rule holds for this object's lifetime; the destructor clears it again.
PausedRetry::PausedRetry(qint64 drawn) : m_drawn(drawn) {
    setConflictRetry(rule());
}

PausedRetry::~PausedRetry() {
    setConflictRetry(std::nullopt);
}

ConflictRetry PausedRetry::rule() const {
    ConflictRetry r;
    r.now = [now = m_now] { return *now; };
    // Sleeping only records its length and moves the simulated clock on by it, so no real time
    // passes and the test can read the pauses taken.
    r.sleep = [now = m_now, pauses = m_pauses](qint64 ms) {
        pauses->append(ms);
        *now += ms;
    };
    // The draw is always m_drawn clamped to 0 .. bound-1: drawn 250 with bound 100 gives 99, and
    // bound 0 or 1 gives 0.
    r.random = [drawn = m_drawn](qint64 bound) {
        return std::clamp<qint64>(drawn, 0, std::max<qint64>(bound - 1, 0));
    };
    return r;
}

QString makeProgramFolder(QTemporaryDir &dir, const QStringList &given, bool withIni) {
    QStringList iniLines = given;
    // no update check at start unless a test asks for it
    if (!given.join(QLatin1Char('\n')).contains(QLatin1String("testovatVerzi=")))
        iniLines << QStringLiteral("testovatVerzi=N");
    // The ini is written in windows-1250 with CRLF line ends under [LogON]; the folder path, with
    // a trailing slash for appending file names, is returned either way.
    if (withIni) {
        QFile f(dir.filePath(QStringLiteral("prodej.ini")));
        f.open(QIODevice::WriteOnly);
        QStringEncoder enc("windows-1250");
        f.write(enc(QStringLiteral("[LogON]\r\n") + iniLines.join(QStringLiteral("\r\n")) +
                    QStringLiteral("\r\n")));
    }
    return dir.path() + QLatin1Char('/');
}

void insertItem(Db &db, const Item &i) {
    db.exec(
        QStringLiteral("insert into seznam (id, STREDISKO, JKPOV, NAZEV, MJ, EAN, FOFRCISLO, AKTIVNI, DPH, "
                       "POVAHA, PNC, PC, PCSD, ZUSTATEK, nczust, STAV) values (0, %1, %2, %3, 'ks', %4, %5, "
                       "%6, %7, %8, %9, %10, %11, %12, %13, %14)")
            .arg(quoted(i.stredisko), quoted(i.jkpov),
                 quoted(i.nazev.isEmpty() ? QStringLiteral("Zboží ") + i.jkpov : i.nazev), quoted(i.ean))
            .arg(i.fofr)
            .arg(quoted(i.aktivni))
            .arg(i.dph)
            .arg(quoted(i.povaha), sqlNumber(i.pnc), sqlNumber(i.pc), sqlNumber(i.pcsd),
                 sqlNumber(i.zustatek), sqlNumber(i.nczust), sqlNumber(i.stav)));
}

void installProgram(const QString &folder) {
    const QString target = folder + QStringLiteral("prijem");
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    QFile::copy(QStringLiteral(PRIJEM_BINARY), target);
    QFile(target).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

CommandRun runProgram(const QString &folder, const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child starts without these two variables even when the test process has them.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(folder + QStringLiteral("prijem"), args);
    // After 120 seconds without the program finishing, a default CommandRun is returned.
    if (!p.waitForFinished(120000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QStringList serverIni() {
    // Always the base PRIJEM_TEST_PORT server, not the per-workstation one.
    const ConnectionSettings s = settings();
    return {QStringLiteral("IP=") + s.host, QStringLiteral("SQLport=%1").arg(s.port),
            QStringLiteral("User=root"), QStringLiteral("Password=")};
}
} // namespace testdb
