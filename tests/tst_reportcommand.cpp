// The reports from the command line, run as the real program against the database: the same
// rows as the report classes give, as CSV and as PDF, the archiving of a stock-taking, the help,
// and every wrong use with its exit code and Czech message.
#include "app/reportcommand.h"
#include "reports/receipts.h"
#include "reports/stock.h"
#include "testdb.h"

#include <QProcess>
#include <QtTest>

using testdb::Item;

// Runs the real program as a separate process against the test database and compares what it
// writes with the in-process report classes. All tests share one program folder and one temporary
// directory for output files.
class TestReportCommand : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("command")};
    // Holds the program folder and every output file. It is removed with the test object, so no
    // output outlives the run.
    QTemporaryDir dir;
    // Set once in initTestCase. run depends on it, so no test may run before initTestCase.
    QString m_folder;

    using Run = testdb::CommandRun;
    // Runs the installed program from m_folder with these arguments and returns its exit code,
    // stdout and stderr.
    Run run(const QStringList &args) { return testdb::runProgram(m_folder, args); }
    QString file(const QString &name) { return dir.filePath(name); }
    // A file that could not be opened reads as an empty byte array, so a missing output shows up
    // as a failed comparison rather than an error of its own.
    QByteArray read(const QString &name) {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Runs once. It opens the database, then builds the program folder with an ini holding
    // CisloPC=44 (the prefix the scratch-table checks look for), centre 777 and the server
    // settings.
    void initTestCase() {
        db.open(testdb::settings());
        m_folder =
            testdb::makeProgramFolder(dir, testdb::serverIni() + QStringList{QStringLiteral("CisloPC=44"),
                                                                             QStringLiteral("Stredisko=777"),
                                                                             QStringLiteral("centrum=A")});
        testdb::installProgram(m_folder);
        // The path is joined by plain concatenation, so makeProgramFolder's result must end with a
        // separator.
        QDir().mkpath(m_folder + QStringLiteral("fr3"));
        // Copies every .fr3 template from the source tree into the program's fr3 folder.
        // PRIJEM_SOURCE_DIR comes from the build.
        const QDir templates(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3"));
        for (const QString &t : templates.entryList({QStringLiteral("*.fr3")}))
            QFile::copy(templates.filePath(t), m_folder + QStringLiteral("fr3/") + t);
    }

    // Runs before each test, so archiving or other writes in one test cannot leak into the next.
    void init() {
        testdb::clean(db);
        // The name holds a comma and double quotes, so the CSV quoting is exercised by every
        // report that lists A1000.
        testdb::insertItem(db, Item{.jkpov = "A1000", .nazev = "Mléko, \"polotučné\""});
        testdb::insertItem(db, Item{.jkpov = "B2000", .nazev = "Máslo", .stredisko = "101"});
        // The dates cut the data three ways: 10 January lies outside the March range, 31 March is
        // the last day of it, and 2 March belongs to centre 101.
        testdb::insertReceipt(db, {.cislo = 2157770001, .datum = QDate(2026, 1, 10)});
        testdb::insertLine(db, 2157770001, QStringLiteral("A1000"), 10, 10.5);
        testdb::insertReceipt(db, {.cislo = 2157770002, .datum = QDate(2026, 3, 31)});
        // 5 units at 12.25 give the line total 61.25 that csvFormat looks for.
        testdb::insertLine(db, 2157770002, QStringLiteral("A1000"), 5, 12.25);
        testdb::insertReceipt(db, {.cislo = 2151010001, .stredisko = "101", .datum = QDate(2026, 3, 2)});
        testdb::insertLine(db, 2151010001, QStringLiteral("B2000"), 2, 40, QStringLiteral("101"));
    }

    // The CSV holds exactly the rows the report class gives (the window's statements).
    void stockAsCsv_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("alpha");
        // The integer column is cast to StockReport::Type, so 0 to 3 must follow that enum's
        // order: obrat, inventura, karty, kontrola.
        QTest::newRow("obrat") << QStringList{"--typ", "obrat"} << 0 << "" << false << false;
        QTest::newRow("inventura 777 po skupinách")
            << QStringList{"--typ", "inventura", "--stredisko", "777", "--soucet", "skupiny"} << 1 << "777"
            << true << false;
        QTest::newRow("karty abecedně")
            << QStringList{"--typ", "karty", "--tridit", "abecedne"} << 2 << "" << false << true;
        QTest::newRow("kontrola") << QStringList{"--typ", "kontrola"} << 3 << "" << false << false;
        // A centre with an apostrophe, so the value reaches the statements as data. No rows match
        // it, which the guard below allows.
        QTest::newRow("a centre with a quote")
            << QStringList{"--typ", "obrat", "--stredisko", "O'B"} << 0 << "O'B" << false << false;
    }
    void stockAsCsv() {
        QFETCH(QStringList, args);
        QFETCH(int, type);
        QFETCH(QString, centre);
        QFETCH(bool, groups);
        QFETCH(bool, alpha);
        // The fixed period and CSV target come first, and each row's own options are appended
        // after them.
        const Run r = run(QStringList{"--report", "sklad", "--od", "2026-03-01", "--do", "2026-03-31",
                                      "--csv", file("sklad.csv")} +
                          args);
        // stderr is checked first, so a failing row shows the program's message rather than just a
        // bad exit code.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        StockReport::Params p;
        p.from = QDate(2026, 3, 1);
        p.to = QDate(2026, 3, 31);
        p.type = StockReport::Type(type);
        p.centre = centre;
        p.groupTotals = groups;
        p.alphabetical = alpha;
        const RowSet expected = StockReport(db, QStringLiteral("45")).run(p);
        // Keeps the comparison from passing on two empty outputs, except for kontrola and the
        // unmatched centre, where no rows are expected.
        QVERIFY(expected.rowCount() > 0 || type == 3 || centre == QLatin1String("O'B"));
        // Byte-for-byte: header, quoting, order and number format must all equal csvText of the
        // same RowSet.
        QCOMPARE(read("sklad.csv"), csvText(expected));
        // the program leaves no scratch table behind
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp44sest%'")).rowCount(), 0);
    }

    // In March with centre 777 only receipt 2157770002 qualifies: 2157770001 is in January and
    // 2151010001 belongs to centre 101. The file therefore has a header plus one line.
    void csvFormat() {
        const Run r = run({"--report", "prijemky", "--typ", "rozpis", "--od", "2026-03-01", "--do",
                           "2026-03-31", "--stredisko", "777", "--csv", file("rozpis.csv")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines =
            QString::fromUtf8(read("rozpis.csv")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("id,CISLODOKLA,STREDISKO,JKPOV,NAZEV")),
                 qPrintable(lines[0]));
        // the line of the last day, a decimal point, no grouping of thousands
        QVERIFY2(lines[1].contains(QStringLiteral(",2157770002,777,A1000,")) &&
                     lines[1].contains(QStringLiteral(",12.25,61.25,")),
                 qPrintable(lines[1]));
        // The second half checks the jkp type over January to March with no centre against
        // ReceiptsReport directly.
        const Run items = run({"--report", "prijemky", "--typ", "jkp", "--od", "2026-01-01", "--do",
                               "2026-03-31", "--csv", file("jkp.csv")});
        QCOMPARE(items.exitCode, 0);
        ReceiptsReport::Params p;
        p.from = QDate(2026, 1, 1);
        p.to = QDate(2026, 3, 31);
        p.type = ReceiptsReport::Type::Items;
        QCOMPARE(read("jkp.csv"), csvText(ReceiptsReport(db).run(p)));
    }

    // The list for March with no centre filter must hold both March receipts and not the January
    // one. The date must appear as 31.3.2026.
    void receiptsAsPdf() {
        const Run r = run({"--report", "prijemky", "--typ", "seznam", "--od", "2026-03-01", "--do",
                           "2026-03-31", "--pdf", file("prijemky.pdf")});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // Needs pdftotext on the PATH. If it is missing or takes over 20 seconds, waitForFinished
        // fails the test.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {file("prijemky.pdf"), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("2157770002")) && text.contains(QStringLiteral("2151010001")) &&
                     !text.contains(QStringLiteral("2157770001")) &&
                     text.contains(QStringLiteral("31.3.2026")),
                 qPrintable(text));
    }

    // Archives one stock-taking row, then reads the archive back through --archiv.
    void stockTakingArchived() {
        db.exec(QStringLiteral("INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES "
                               "('777', 'A1000', '2026-03-10 09:00:00', 3)"));
        Run r =
            run({"--report", "inventura", "--stredisko", "777", "--archivovat", "--csv", file("inv.csv")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("archivována")), qPrintable(r.out));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinv")).toInt(), 0);
        const RowSet archived = db.select(QStringLiteral("select DATUM, CAS from sklinvarch"));
        QCOMPARE(archived.rowCount(), 1);
        // Builds the archive key as the ISO date, a space, then CAS as the database returns it.
        // This is the form --archiv is given below.
        const QString when = archived.value(0, QStringLiteral("DATUM")).toDate().toString(Qt::ISODate) +
                             QLatin1Char(' ') + archived.value(0, QStringLiteral("CAS")).toString();
        r = run({"--report", "inventura", "--stredisko", "777", "--archiv", when, "--csv", file("arch.csv")});
        QCOMPARE(r.exitCode, 0);
        // Two newlines mean a header and exactly the one archived row.
        QCOMPARE(QString::fromUtf8(read("arch.csv")).count(QLatin1Char('\n')), 2);
        QVERIFY(QString::fromUtf8(read("arch.csv")).contains(QStringLiteral("A1000")));
    }

    // Every wrong use: its exit code and what stderr says.
    void wrongUse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // The same March range is appended to the rows that need dates, so each of those rows
        // fails only for its own reason.
        const QStringList range{"--od", "2026-03-01", "--do", "2026-03-31"};
        // Exit code 2 marks wrong arguments. Exit code 1 marks an error met while running, such as
        // a missing archive or an unwritable file.
        QTest::newRow("unknown report") << QStringList{"--report", "pokladna", "--csv", "x.csv"} << 2
                                        << "Neznámá hodnota „pokladna“ u --report";
        QTest::newRow("no type") << QStringList{"--report", "sklad", "--csv", "x.csv"} + range << 2
                                 << "Chybí --typ (obrat|inventura|karty|kontrola)";
        QTest::newRow("unknown type")
            << QStringList{"--report", "prijemky", "--typ", "vse", "--csv", "x.csv"} + range << 2
            << "Neznámá hodnota „vse“ u --typ";
        QTest::newRow("bad date") << QStringList{"--report", "sklad", "--typ",      "obrat", "--od",
                                                 "1.3.2026", "--do",  "2026-03-31", "--csv", "x.csv"}
                                  << 2 << "Chybné datum „1.3.2026“ u --od";
        QTest::newRow("no date") << QStringList{"--report", "sklad", "--typ", "obrat", "--csv", "x.csv"} << 2
                                 << "Chybí --od RRRR-MM-DD.";
        QTest::newRow("no output") << QStringList{"--report", "sklad", "--typ", "obrat"} + range << 2
                                   << "Zadejte právě jedno z --pdf SOUBOR a --csv SOUBOR.";
        QTest::newRow("both outputs")
            << QStringList{"--report", "sklad", "--typ", "obrat", "--csv", "x.csv", "--pdf", "x.pdf"} + range
            << 2 << "Zadejte právě jedno z --pdf SOUBOR a --csv SOUBOR.";
        QTest::newRow("unknown option")
            << QStringList{"--report", "sklad", "--barva", "modra"} << 2 << "Neznámý přepínač „--barva“.";
        QTest::newRow("value missing")
            << QStringList{"--report", "sklad", "--typ"} << 2 << "Přepínač „--typ“ potřebuje hodnotu.";
        QTest::newRow("no archive") << QStringList{"--report", "inventura",        "--stredisko", "777",
                                                   "--archiv", "2020-01-01 10:00", "--csv",       "x.csv"}
                                    << 1 << "Archiv inventury „2020-01-01 10:00“ střediska 777 neexistuje.";
        // --archiv together with --archivovat is refused as wrong use (2), even though the archive
        // does not exist.
        QTest::newRow("archive again")
            << QStringList{"--report",     "inventura", "--archiv", "2020-01-01 10:00",
                           "--archivovat", "--csv",     "x.csv"}
            << 2 << "Archiv se znovu archivovat nedá";
        QTest::newRow("unwritable csv")
            << QStringList{"--report", "sklad", "--typ", "obrat", "--csv", "/nonexistent/x.csv"} + range << 1
            << "Soubor /nonexistent/x.csv nelze zapsat.";
    }
    void wrongUse() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Relative names such as x.csv then land in the temporary directory, not the test's
        // working directory.
        QDir::setCurrent(dir.path());
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Wrong use must also print the usage text, recognised by one of its lines.
        if (exitCode == 2) QVERIFY(r.err.contains(QStringLiteral("prijem --report sklad")));
    }

    // A workstation number no table name can hold: refused before any statement, exit code 1.
    void workstationNumberRefused() {
        QTemporaryDir other;
        const QString folder = testdb::makeProgramFolder(
            other, testdb::serverIni() + QStringList{QStringLiteral("CisloPC=44-1")});
        testdb::installProgram(folder);
        const Run r = testdb::runProgram(folder, {"--report", "inventura", "--stredisko", "777", "--csv",
                                                  other.filePath(QStringLiteral("x.csv"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral(
                     "Číslo stanice „44-1“ (klíč CisloPC v oddílu [LogON] souboru prodej.ini)")),
                 qPrintable(r.err));
        // No scratch table with that prefix may appear, and no CSV may be written. This shows the
        // refusal comes before any database work or output.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp44-1%'")).rowCount(), 0);
        QVERIFY(!QFile::exists(other.filePath(QStringLiteral("x.csv"))));
    }

    // Each expected piece of the usage text is checked separately and is itself the failure
    // message.
    void help() {
        const Run r = run({"--help"});
        QCOMPARE(r.exitCode, 0);
        for (const char *text : {"--print-receipt", "--report sklad", "--report prijemky",
                                 "--report inventura", "--archivovat", "--csv SOUBOR"})
            QVERIFY2(r.out.contains(QLatin1String(text)), text);
    }
};

// Runs without a GUI application object; the tests start only child processes and use the
// database.
QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
