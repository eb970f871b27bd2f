// The update check against a small HTTP server on loopback: the version list, the time stamps,
// the updater, and every answer that must not leave a stale or partial file behind.
#include "app/updatecheck.h"
#include "testhttp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs UpdateCheck::CheckNewVersion against a testhttp::Server on loopback and checks what it
// returns and what it leaves in a temporary folder. Before each test, init gives a fresh folder
// and server, writes a program file "prijem" dated kInstalled, and serves an updater script under
// "obnovar". Each test then sets or replaces the "obnovar.ver" route, builds an UpdateCheck from
// settings(), and inspects the result, the folder's files, the verze.log text and the requests the
// server recorded. The macro on this line lets testhttp::Response serve as a test table column in
// updaterNotWhole_data.
Q_DECLARE_METATYPE(testhttp::Response)

namespace {
// The program file's time in init; offered stamps are compared against it, so 08:15:01 counts as
// newer and 08:15:00 does not.
const QDateTime kInstalled(QDate(2015, 2, 3), QTime(8, 15, 0));

// Three CRLF-separated lines: the [verze] header, the line under test, then an obnovar.exe line.
// In the "another program's line" row nothing is offered, so this obnovar.exe line is not taken as
// the prijem.exe version either.
QByteArray versionList(const QByteArray &secondLine) {
    return "[verze]\r\n" + secondLine + "\r\nobnovar.exe 2015-01-01 00:00:00.000\r\n";
}

// Sets a file's last-write time (the file must be open, and nothing written afterwards).
bool touch(const QString &path, const QDateTime &t) {
    QFile f(path);
    // Opening ReadWrite leaves the contents as they are; the result is false if either the open or
    // the time change fails.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(t, QFileDevice::FileModificationTime);
}

QString readAll(const QString &path) {
    QFile f(path);
    // A missing or unreadable file reads as an empty string, so a comparison with expected text
    // also fails when the file was never written.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<testhttp::Server> server;

    // The download folder goes into UpdateSettings with a trailing slash.
    QString folder() const { return dir->path() + QLatin1Char('/'); }
    QString file(const QString &name) const { return dir->filePath(name); }

    // Fields in order: server address, download folder, installed program path, and time limit in
    // milliseconds. Tests that expect a timeout pass 500 here and use 3000 ms delays.
    UpdateSettings settings(int timeoutMs = 10000) const {
        return {server->baseUrl(), folder(), file(QStringLiteral("prijem")), timeoutMs};
    }

private slots:
    // Qt Test calls this before every test function, so each test starts with an empty folder and
    // a server with no recorded requests. Replacing the unique_ptrs destroys the previous test's
    // folder and server.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<testhttp::Server>();
        QVERIFY(server->isListening());
        // the installed program, last written at the installed version's time
        QFile program(file(QStringLiteral("prijem")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("program");
        program.close();
        QVERIFY(touch(file(QStringLiteral("prijem")), kInstalled));
        server->routes.insert("obnovar", {200, QByteArrayLiteral("#!/bin/sh\nexit 0\n")});
    }

    void versionLists_data() {
        QTest::addColumn<QByteArray>("secondLine");
        QTest::addColumn<bool>("programExists");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("offered");
        QTest::newRow("the same time stamp")
            << QByteArray("prijem.exe 2015-02-03 08:15:00.000") << true << false << "2015-02-03 08:15:00";
        QTest::newRow("one second later")
            << QByteArray("prijem.exe 2015-02-03 08:15:01.000") << true << true << "2015-02-03 08:15:01";
        QTest::newRow("older") << QByteArray("prijem.exe 2014-12-31 23:59:59.000") << true << false
                               << "2014-12-31 23:59:59";
        QTest::newRow("name in capitals")
            << QByteArray("PRIJEM.EXE 2030-01-01 00:00:00.000") << true << true << "2030-01-01 00:00:00";
        QTest::newRow("no program file: any stamp from 1900 on")
            << QByteArray("prijem.exe 1900-01-01 00:00:00.000") << false << true << "1900-01-01 00:00:00";
        QTest::newRow("another program's line")
            << QByteArray("sklad.exe 2030-01-01 00:00:00.000") << true << false << "";
    }
    void versionLists() {
        QFETCH(QByteArray, secondLine);
        QFETCH(bool, programExists);
        QFETCH(bool, newer);
        QFETCH(QString, offered);
        // Without the program file the installed time becomes 1899-12-30, so even a 1900 stamp is
        // newer.
        if (!programExists) QVERIFY(QFile::remove(file(QStringLiteral("prijem"))));
        server->routes.insert("obnovar.ver", {200, versionList(secondLine)});
        UpdateCheck check(settings());
        QCOMPARE(check.CheckNewVersion(QStringLiteral("obnovar"), QStringLiteral("prijem.exe"), true),
                 newer ? UpdateCheck::Result::Offered : UpdateCheck::Result::None);
        // verze.log is written whenever a list arrives, even one that offers nothing. Its second
        // line is empty when no line for prijem.exe is found.
        const QString installed =
            programExists ? QStringLiteral("2015-02-03 08:15:00") : QStringLiteral("1899-12-30 00:00:00");
        QCOMPARE(readAll(file(QStringLiteral("verze.log"))),
                 QStringLiteral("Verze programu: %1\nVerze internet: %2\n").arg(installed, offered));
        // the updater only for a newer version, whole and executable
        QCOMPARE(QFile::exists(check.updaterPath(QStringLiteral("obnovar"))), newer);
        if (newer) {
            QCOMPARE(readAll(check.updaterPath(QStringLiteral("obnovar"))),
                     QStringLiteral("#!/bin/sh\nexit 0\n"));
            QVERIFY(QFileInfo(check.updaterPath(QStringLiteral("obnovar"))).isExecutable());
        }
        // each request as the download folder expects it: the user agent, never from a cache
        QVERIFY(!server->requests.isEmpty());
        for (const testhttp::Request &r : std::as_const(server->requests)) {
            QCOMPARE(r.headers.value("user-agent"), QByteArray("Varnex"));
            QCOMPARE(r.headers.value("cache-control"), QByteArray("no-cache"));
        }
        // The version list is asked for first, under /soubory/ below the base address.
        QCOMPARE(server->requests[0].path, QByteArray("/soubory/obnovar.ver"));
    }

    // Answers that are no version list: the result is none and no ".ver" file is left (an old one
    // is deleted first, so it can never announce a version).
    void noVersionList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("refused");
        QTest::newRow("404") << 404 << QByteArray("<html>Nenalezeno</html>") << 0 << false;
        QTest::newRow("500 with an HTML page")
            << 500 << QByteArray("<html>\n<body>prijem.exe 2030-01-01 00:00:00.000</body></html>") << 0
            << false;
        QTest::newRow("slower than the time limit")
            << 200 << versionList("prijem.exe 2030-01-01 00:00:00.000") << 3000 << false;
        QTest::newRow("connection refused") << 200 << QByteArray() << 0 << true;
    }
    void noVersionList() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(bool, refused);
        // A stale list whose stamp is newer than kInstalled would announce a version if it were
        // kept and read.
        QFile old(file(QStringLiteral("obnovar.ver")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(versionList("prijem.exe 2030-01-01 00:00:00.000"));
        old.close();
        server->routes.insert("obnovar.ver", {status, body, delayMs});
        // A 500 ms limit against the 3000 ms delay of the slow row.
        UpdateSettings s = settings(500);
        if (refused) {
            server->close(); // nothing listens on the port any more
            QVERIFY(!server->isListening());
        }
        UpdateCheck check(s);
        QElapsedTimer t;
        t.start();
        QCOMPARE(check.CheckNewVersion(QStringLiteral("obnovar"), QStringLiteral("prijem.exe"), true),
                 UpdateCheck::Result::None);
        // The 2500 ms bound lies below the 3000 ms delay, so waiting for the slow answer instead
        // of giving up at 500 ms fails here.
        QVERIFY(t.elapsed() < 2500); // bounded by the time limit
        QVERIFY(!QFile::exists(file(QStringLiteral("obnovar.ver"))));
        QVERIFY(!QFile::exists(check.updaterPath(QStringLiteral("obnovar"))));
        // With no list there is no log at all, unlike versionListOfOneLine, where the log is
        // written with an empty offered version.
        QVERIFY(!QFile::exists(file(QStringLiteral("verze.log"))));
    }

    void versionListOfOneLine() {
        // Without the [verze] header the only line is not read as the version: nothing is offered,
        // though a newer stamp is given.
        server->routes.insert("obnovar.ver", {200, QByteArray("prijem.exe 2030-01-01 00:00:00.000\r\n")});
        UpdateCheck check(settings());
        QCOMPARE(check.CheckNewVersion(QStringLiteral("obnovar"), QStringLiteral("prijem.exe"), true),
                 UpdateCheck::Result::None);
        QCOMPARE(readAll(file(QStringLiteral("verze.log"))),
                 QStringLiteral("Verze programu: 2015-02-03 08:15:00\nVerze internet: \n"));
    }

    // An updater that does not arrive whole is never left in place: an older one stays as it
    // was, and the result is that the updater was not fetched (a connection error), not the update.
    void updaterNotWhole_data() {
        QTest::addColumn<testhttp::Response>("updater");
        // 4000 bytes with the fourth field set, the case this row names as cut short.
        QTest::newRow("cut short") << testhttp::Response{200, QByteArray(4000, 'x'), 0, true};
        QTest::newRow("404") << testhttp::Response{404, QByteArray("<html>Nenalezeno</html>")};
        QTest::newRow("too slow") << testhttp::Response{200, QByteArray("#!/bin/sh\n"), 3000};
    }
    void updaterNotWhole() {
        QFETCH(testhttp::Response, updater);
        server->routes.insert("obnovar.ver", {200, versionList("prijem.exe 2030-01-01 00:00:00.000")});
        server->routes.insert("obnovar", updater);
        QFile older(file(QStringLiteral("obnovar")));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older updater");
        older.close();
        // The 500 ms limit makes the 3000 ms "too slow" row time out. The list itself arrives at
        // once.
        UpdateCheck check(settings(500));
        QCOMPARE(check.CheckNewVersion(QStringLiteral("obnovar"), QStringLiteral("prijem.exe"), true),
                 UpdateCheck::Result::NotFetched);
        QCOMPARE(readAll(file(QStringLiteral("obnovar"))), QStringLiteral("older updater"));
        QVERIFY(!check.lastError().isEmpty());
        const QStringList left = QDir(dir->path()).entryList(QDir::Files);
        // Any temporary download name would appear in this listing, which QDir sorts by name.
        QCOMPARE(left, (QStringList{"obnovar", "obnovar.ver", "prijem", "verze.log"})); // no partial file
    }

    void withoutAnAddressNothingIsAsked() {
        UpdateSettings s = settings();
        // With no base address, the check ends with None before contacting the server.
        s.baseUrl.clear();
        UpdateCheck check(s);
        QCOMPARE(check.CheckNewVersion(QStringLiteral("obnovar"), QStringLiteral("prijem.exe"), true),
                 UpdateCheck::Result::None);
        QVERIFY(server->requests.isEmpty());
    }

    void fileAgeAtTwoSecondSteps() {
        // One second past kInstalled reads back as kInstalled, so the age is rounded down to an
        // even second.
        QVERIFY(touch(file(QStringLiteral("prijem")), QDateTime(QDate(2015, 2, 3), QTime(8, 15, 1))));
        QCOMPARE(UpdateCheck::FileAgeDateTime(file(QStringLiteral("prijem"))), kInstalled);
        // A missing file yields 1899-12-30 00:00, the same value versionLists expects in the log
        // when the program is gone.
        QCOMPARE(UpdateCheck::FileAgeDateTime(file(QStringLiteral("neni"))),
                 QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }
};

// Runs the slots with a QCoreApplication, so no GUI is needed for the event loop the network calls
// use.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
