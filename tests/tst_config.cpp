/*
 * Tests how LogOnConfig reads prodej.ini: its defaults, how single keys are parsed, the flag
 * letters, and which workstation numbers it accepts. Most cases write a few lines into a temporary
 * program folder through testdb::makeProgramFolder, read the file back and compare one value as
 * text. The last test writes a cp1250 form-state file by hand. It then checks that FormState and
 * IniFile keep edits from other writers, keep other sections and write text back in cp1250.
 */
#include "common/config.h"
#include "common/inifile.h"
#include "platform/formstate.h"
#include "testdb.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    // The path names a file in a fresh, empty temporary folder, so every value read here is a
    // default.
    void defaultsWithoutFile() {
        QTemporaryDir dir;
        const LogOnConfig c = LogOnConfig::read(dir.filePath(QStringLiteral("prodej.ini")));
        QCOMPARE(c.IP, QStringLiteral("localhost"));
        QCOMPARE(c.SQLport, 3306);
        QCOMPARE(c.User, QStringLiteral("root"));
        QCOMPARE(c.Password, QString());
        QCOMPARE(c.CisloPC, QStringLiteral("00"));
        QCOMPARE(c.Stredisko, QStringLiteral("777"));
        QCOMPARE(c.centrum, QStringLiteral("N"));
        QVERIFY(!c.centreSwitchAllowed());
        QCOMPARE(c.prepocitatStav, QStringLiteral("N"));
        // With no file the start check is on, yet the flags rows show that an explicit "N" turns
        // it off.
        QVERIFY(c.versionCheckAtStart());
        QVERIFY(!c.versionCheckHidden());
        QCOMPARE(c.typprijemky, qint16(0));
        QCOMPARE(c.hlavniStredisko, QString());
        // The connection settings are derived from the read config: the database name "prodej" and
        // compression come out without any key for them.
        const ConnectionSettings cs = c.connection();
        QCOMPARE(cs.database, QStringLiteral("prodej"));
        QVERIFY(cs.compress);
    }

    // Numbers that do not parse fall back to their defaults: "abc" and "3307.5" both give 3306,
    // while spaces around "3311" are trimmed.
    void keys_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, QStringList lines, const char *key, QString expected) {
            QTest::newRow(name) << lines << QString::fromLatin1(key) << expected;
        };
        row("port letters", {QStringLiteral("SQLport=abc")}, "SQLport", QStringLiteral("3306"));
        row("port decimal", {QStringLiteral("SQLport=3307.5")}, "SQLport", QStringLiteral("3306"));
        row("port set", {QStringLiteral("SQLport=3310")}, "SQLport", QStringLiteral("3310"));
        row("port spaces", {QStringLiteral("SQLport = 3311 ")}, "SQLport", QStringLiteral("3311"));
        row("typ letters", {QStringLiteral("typprijemky=x")}, "typprijemky", QStringLiteral("0"));
        row("typ 1", {QStringLiteral("typprijemky=1")}, "typprijemky", QStringLiteral("1"));
        // 70000 is above 32767, the largest qint16, so typprijemky keeps its default 0 rather than
        // wrapping.
        row("typ beyond 16 bits", {QStringLiteral("typprijemky=70000")}, "typprijemky", QStringLiteral("0"));
        row("centre cp1250", {QStringLiteral("Stredisko=Š01")}, "Stredisko", QStringLiteral("Š01"));
        // Key names match regardless of case, so "CISLOPC" fills CisloPC, and "stredisko" on the
        // line before sets only Stredisko.
        row("keys without case", {QStringLiteral("stredisko=12"), QStringLiteral("CISLOPC=07")}, "CisloPC",
            QStringLiteral("07"));
        // The key sits under a section other than the one read, so IP keeps its default.
        row("other section ignored", {QStringLiteral("[Jiná]"), QStringLiteral("IP=10.0.0.1")}, "IP",
            QStringLiteral("localhost"));
        // The password must come back byte for byte, apostrophe and backslash included.
        row("password", {QStringLiteral("Password=taj'né\\heslo")}, "Password",
            QStringLiteral("taj'né\\heslo"));
    }
    void keys() {
        QFETCH(QStringList, lines);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString folder = testdb::makeProgramFolder(dir, lines);
        const LogOnConfig c = LogOnConfig::read(folder + QStringLiteral("prodej.ini"));
        // Numeric fields are turned into text with QString::number, so one string column serves
        // every row.
        const QMap<QString, QString> values{{QStringLiteral("SQLport"), QString::number(c.SQLport)},
                                            {QStringLiteral("typprijemky"), QString::number(c.typprijemky)},
                                            {QStringLiteral("Stredisko"), c.Stredisko},
                                            {QStringLiteral("CisloPC"), c.CisloPC},
                                            {QStringLiteral("IP"), c.IP},
                                            {QStringLiteral("Password"), c.Password}};
        QCOMPARE(values.value(key), expected);
    }

    // Only the uppercase letters count. "A" in both keys allows the centre switch and the start
    // check, "X" hides the check, and lowercase "a" or "x" acts like "N".
    void flags_data() {
        QTest::addColumn<QString>("centrum");
        QTest::addColumn<QString>("verze");
        QTest::addColumn<bool>("centreSwitch");
        QTest::addColumn<bool>("checkAtStart");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("A A") << "A"
                             << "A" << true << true << false;
        QTest::newRow("lower a") << "a"
                                 << "a" << false << false << false;
        QTest::newRow("X") << "N"
                           << "X" << false << false << true;
        QTest::newRow("lower x") << "N"
                                 << "x" << false << false << false;
        QTest::newRow("N") << "N"
                           << "N" << false << false << false;
    }
    void flags() {
        QFETCH(QString, centrum);
        QFETCH(QString, verze);
        QFETCH(bool, centreSwitch);
        QFETCH(bool, checkAtStart);
        QFETCH(bool, hidden);
        QTemporaryDir dir;
        // The returned folder already ends with a separator, because "prodej.ini" is appended to
        // it directly.
        const QString folder = testdb::makeProgramFolder(
            dir, {QStringLiteral("centrum=") + centrum, QStringLiteral("testovatVerzi=") + verze});
        const LogOnConfig c = LogOnConfig::read(folder + QStringLiteral("prodej.ini"));
        QCOMPARE(c.centreSwitchAllowed(), centreSwitch);
        QCOMPARE(c.versionCheckAtStart(), checkAtStart);
        QCOMPARE(c.versionCheckHidden(), hidden);
    }

    // The workstation number goes unquoted into the scratch tables' names ("tmp" + it + up to
    // "prijem"): only letters and digits, 1 to 55 of them; anything else is refused at reading.
    void workstationNumber_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << "07" << true;
        QTest::newRow("letters and digits") << "Pokladna3" << true;
        // Fifty-five characters is the most accepted; the next row shows that 56 is refused.
        QTest::newRow("longest") << QString(55, QLatin1Char('9')) << true;
        QTest::newRow("one too long") << QString(56, QLatin1Char('9')) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space inside") << "0 7" << false;
        QTest::newRow("quote") << "07'" << false;
        QTest::newRow("dash") << "07-1" << false;
        QTest::newRow("underscore") << "07_1" << false;
        QTest::newRow("semicolon") << "07;drop" << false;
        QTest::newRow("backtick") << "07`" << false;
        // "Š" is a letter but not an ASCII one, and it is refused like punctuation.
        QTest::newRow("Czech letter") << QStringLiteral("Š1") << false;
    }
    void workstationNumber() {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString folder = testdb::makeProgramFolder(dir, {QStringLiteral("CisloPC=") + value});
        // An empty refusal text means the value is accepted. For a refused value, read must throw
        // ConfigError carrying exactly this text.
        const QString refusal = LogOnConfig::workstationRefusal(value);
        QCOMPARE(refusal.isEmpty(), accepted);
        if (accepted) {
            QCOMPARE(LogOnConfig::read(folder + QStringLiteral("prodej.ini")).CisloPC, value);
            return;
        }
        // The refusal must name the key, its section, the file, and the value inside Czech quotes,
        // so the user can find the line to edit.
        for (const QString &part : {QStringLiteral("CisloPC"), QStringLiteral("[LogON]"),
                                    QStringLiteral("prodej.ini"), QStringLiteral("„%1“").arg(value)})
            QVERIFY2(refusal.contains(part), qPrintable(refusal));
        try {
            LogOnConfig::read(folder + QStringLiteral("prodej.ini"));
            QFAIL("the value was taken");
        } catch (const ConfigError &e) {
            QCOMPARE(e.text(), refusal);
        }
    }

    void iniWritesCp1250AndKeepsOtherSections() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prijem.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("windows-1250");
        // The file is encoded by hand with CRLF line ends and a comment line, as another program
        // would leave it.
        f.write(enc(QStringLiteral(
            "[Dnes]\r\nDatum=20261211\r\n[TFseznam]\r\n; poznámka\r\nCheckBox1_Checked=1\r\n")));
        f.close();

        FormState state(path, QStringLiteral("TForm1"));
        // The key is missing, so the default 0 is returned.
        QCOMPARE(state.readInt(QStringLiteral("suiComboBox1"), QStringLiteral("ItemIndex"), 0), 0);
        state.writeInt(QStringLiteral("suiComboBox1"), QStringLiteral("ItemIndex"), 3);
        state.write(QStringLiteral("Edit1"), QStringLiteral("Text"), QStringLiteral("Žluťoučký"));
        // someone else changes another section meanwhile
        IniFile other(path);
        other.setValue(QStringLiteral("Dnes"), QStringLiteral("Datum"), QStringLiteral("20261212"));
        QVERIFY(other.save());
        // This later save must not write back the stale Datum=20261211 it saw at the start.
        QVERIFY(state.save());

        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.contains(QByteArray(enc(QStringLiteral("Žluťoučký"))))); // written in cp1250, not UTF-8
        const IniFile back(path);
        // FormState stores each value under its form's section as component name, underscore,
        // property.
        QCOMPARE(back.value(QStringLiteral("TForm1"), QStringLiteral("suiComboBox1_ItemIndex")),
                 QStringLiteral("3"));
        QCOMPARE(back.value(QStringLiteral("Dnes"), QStringLiteral("Datum")), QStringLiteral("20261212"));
        // The section and key are asked for in lower case, so IniFile matches names regardless of
        // case. The comment line before this key must not disturb the value.
        QCOMPARE(back.value(QStringLiteral("tfseznam"), QStringLiteral("checkbox1_checked")),
                 QStringLiteral("1"));
        // A fresh FormState decodes the cp1250 bytes back into the same Czech text.
        QCOMPARE(
            FormState(path, QStringLiteral("TForm1")).read(QStringLiteral("Edit1"), QStringLiteral("Text")),
            QStringLiteral("Žluťoučký"));
    }
};

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
