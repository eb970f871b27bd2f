/*
 * Unit tests for the shared helper routines: keyboard digit mapping, rounding, token and text
 * handling, date text, a once-per-day flag kept in an ini file, path joining, running programs,
 * and number formatting and parsing. Each slot with a matching _data slot is run once per row that
 * the _data slot adds, and QFETCH reads that row's columns by name. The filesystem tests work
 * inside a QTemporaryDir, which is removed when it goes out of scope, so runs do not affect each
 * other.
 */
#include "common/helpers.h"
#include "common/inifile.h"
#include "common/numfmt.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cfloat>
#include <cmath>

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void mapKeyboardDigits_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Lower-case Czech accented letters and '+' stand in the positions of the digits 2 to 9, 0
        // and 1 on that keyboard's top row, so they must map to digits in that order.
        QTest::newRow("czech row") << QStringLiteral("ěščřžýáíé+") << QStringLiteral("2345678901");
        QTest::newRow("us shifted row") << QStringLiteral("!@#$%^&*()") << QStringLiteral("1234567890");
        QTest::newRow("at hash dollar") << QStringLiteral("@#$") << QStringLiteral("234");
        QTest::newRow("letters and digits pass") << QStringLiteral("Ab9z0") << QStringLiteral("Ab9z0");
        // The expected output shows that '~' is turned into a degree sign rather than left
        // unchanged.
        QTest::newRow("tilde marker") << QStringLiteral("~~123") << QStringLiteral("°°123");
        QTest::newRow("upper case not mapped") << QStringLiteral("ĚŠČ") << QStringLiteral("ĚŠČ");
        QTest::newRow("empty") << QString() << QString();
        // 300 '+' characters map to 300 '1's, and the expected output shows the result is cut to
        // its first 255 characters.
        QTest::newRow("cut to 255") << QString(300, QLatin1Char('+')) << QString(255, QLatin1Char('1'));
    }
    void mapKeyboardDigits() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(MapKeyboardDigits(in), out);
    }

    void roundHalfAwayFromZero_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("r");
        QTest::newRow("2.5") << 2.5 << 3.0;
        QTest::newRow("-2.5") << -2.5 << -3.0;
        QTest::newRow("2.4999") << 2.4999 << 2.0;
        QTest::newRow("-0.4") << -0.4 << 0.0;
        QTest::newRow("0") << 0.0 << 0.0;
        // The largest double below 0.5 is a known trap: adding 0.5 to it rounds up to exactly 1.0
        // in double arithmetic, so a floor(x + 0.5) approach would return 1 instead of 0.
        QTest::newRow("largest below half") << std::nextafter(0.5, 0.0) << 0.0;
        QTest::newRow("negative largest below half") << -std::nextafter(0.5, 0.0) << 0.0;
        // The input is 2^52 − 0.5; at this size doubles are only half a unit apart, and the half
        // case must still round away from zero to 2^52.
        QTest::newRow("big") << 4503599627370495.5 << 4503599627370496.0;
    }
    void roundHalfAwayFromZero() {
        QFETCH(double, x);
        QFETCH(double, r);
        QCOMPARE(RoundHalfAwayFromZero(x), r);
    }

    void roundDecimals_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("r");
        // As the row names say, the result follows the stored binary value: 1.005 is held slightly
        // below 1.005 and gives 1.0, while for 2.675 the scaled product reaches the half and
        // rounds up to 2.68.
        QTest::newRow("1.005 follows binary") << 2 << 1.005 << 1.0;
        QTest::newRow("2.675 product rounds up") << 2 << 2.675 << 2.68;
        QTest::newRow("0.125") << 2 << 0.125 << 0.13;
        QTest::newRow("-1.235") << 2 << -1.235 << -1.24;
        QTest::newRow("0.00005 to 4") << 4 << 0.00005 << 0.0001;
        QTest::newRow("zero") << 2 << 0.0 << 0.0;
        QTest::newRow("quantity") << 4 << 1.23456 << 1.2346;
        QTest::newRow("negative quantity") << 4 << -1.23456 << -1.2346;
        // A negative count rounds to the left of the decimal point: at −1, 1234.5 goes to the
        // nearest ten, 1230, and the tie 1235 goes away from zero to 1240.
        QTest::newRow("tens") << -1 << 1234.5 << 1230.0;
        QTest::newRow("tens half") << -1 << 1235.0 << 1240.0;
        QTest::newRow("0 decimals") << 0 << 2.5 << 3.0;
    }
    void roundDecimals() {
        QFETCH(int, n);
        QFETCH(double, x);
        QFETCH(double, r);
        QCOMPARE(RoundDecimals(qint16(n), x), r);
    }

    void nthToken_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("r");
        QTest::newRow("0") << QStringLiteral("a|b||c") << 0 << QStringLiteral("a");
        QTest::newRow("1") << QStringLiteral("a|b||c") << 1 << QStringLiteral("b");
        // An empty field between two adjacent delimiters counts as a token and comes back as an
        // empty string.
        QTest::newRow("2 empty") << QStringLiteral("a|b||c") << 2 << QString();
        QTest::newRow("3") << QStringLiteral("a|b||c") << 3 << QStringLiteral("c");
        QTest::newRow("4 beyond") << QStringLiteral("a|b||c") << 4 << QString();
        QTest::newRow("no delimiter 0") << QStringLiteral("abc") << 0 << QStringLiteral("abc");
        QTest::newRow("no delimiter 1") << QStringLiteral("abc") << 1 << QString();
        QTest::newRow("trailing empty") << QStringLiteral("a|") << 1 << QString();
        // A negative index gives an empty string.
        QTest::newRow("negative") << QStringLiteral("a|b") << -1 << QString();
    }
    void nthToken() {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, r);
        QCOMPARE(NthToken(text, QLatin1Char('|'), n), r);
    }

    void textHelpers() {
        QCOMPARE(LeftChars(QStringLiteral("Příjemka"), 3), QStringLiteral("Pří"));
        QCOMPARE(LeftChars(QStringLiteral("ab"), 5), QStringLiteral("ab"));
        // Zero or a negative count gives an empty string.
        QCOMPARE(LeftChars(QStringLiteral("ab"), 0), QString());
        QCOMPARE(LeftChars(QStringLiteral("ab"), -3), QString());
        QCOMPARE(ReplaceChar(QStringLiteral("1,5"), QLatin1Char(','), QStringLiteral(".")),
                 QStringLiteral("1.5"));
        // An empty replacement deletes each occurrence of the character.
        QCOMPARE(ReplaceChar(QStringLiteral("a,b,c"), QLatin1Char(','), QString()), QStringLiteral("abc"));
        QCOMPARE(ReplaceChar(QStringLiteral("aAa"), QLatin1Char('a'), QStringLiteral("xy")),
                 QStringLiteral("xyAxy"));
    }

    void replaceText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("r");
        QTest::addColumn<QString>("out");
        QTest::newRow("case-insensitive") << QStringLiteral("X PRIJEM.EXE y") << QStringLiteral("prijem.exe")
                                          << QStringLiteral("|") << QStringLiteral("X | y");
        QTest::newRow("replacement containing s")
            << QStringLiteral("aa") << QStringLiteral("a") << QStringLiteral("aa") << QStringLiteral("aaaa");
        QTest::newRow("keeps case outside") << QStringLiteral("Ab ab AB") << QStringLiteral("b")
                                            << QStringLiteral("c") << QStringLiteral("Ac ac Ac");
        // Case-insensitive matching also has to fold non-ASCII letters: upper- and lower-case Š
        // both match.
        QTest::newRow("czech letters") << QStringLiteral("ŠKODA škoda") << QStringLiteral("škoda")
                                       << QStringLiteral("x") << QStringLiteral("x x");
        // An empty search string leaves the text unchanged.
        QTest::newRow("empty search")
            << QStringLiteral("abc") << QString() << QStringLiteral("x") << QStringLiteral("abc");
    }
    void replaceText() {
        QFETCH(QString, text);
        QFETCH(QString, s);
        QFETCH(QString, r);
        QFETCH(QString, out);
        QCOMPARE(ReplaceText(text, s, r), out);
    }

    void dateToSqlText() {
        QCOMPARE(DateToSqlText(QDate(2014, 3, 7)), QStringLiteral("2014-03-07"));
        // The year is zero-padded to four digits, and a QDateTime is accepted with its time
        // dropped.
        QCOMPARE(DateToSqlText(QDateTime(QDate(999, 12, 31), QTime(23, 59))), QStringLiteral("0999-12-31"));
    }

    void alreadyDoneToday() {
        // The same day value is passed on every call, so the result does not depend on the real
        // clock.
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const QDate day(2026, 12, 11);
        // The first call for a day returns false and records that day in <name>.ini inside the
        // folder; later calls with the same day return true.
        QVERIFY(!AlreadyDoneToday(QStringLiteral("prijem"), folder, day));
        QVERIFY(AlreadyDoneToday(QStringLiteral("prijem"), folder, day));
        QVERIFY(AlreadyDoneToday(QStringLiteral("prijem"), folder, day));
        QVERIFY(!AlreadyDoneToday(QStringLiteral("prijem"), folder, day.addDays(1))); // after midnight
        QVERIFY(AlreadyDoneToday(QStringLiteral("prijem"), folder, day.addDays(1)));
        // Deleting the ini file removes the record, so the next call counts as the first of the
        // day again.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("prijem.ini"))));
        QVERIFY(!AlreadyDoneToday(QStringLiteral("prijem"), folder, day.addDays(1)));
        // other sections of the file survive
        IniFile ini(dir.filePath(QStringLiteral("prijem.ini")));
        ini.setValue(QStringLiteral("TForm1"), QStringLiteral("suiComboBox1_ItemIndex"), QStringLiteral("2"));
        QVERIFY(ini.save());
        QVERIFY(AlreadyDoneToday(QStringLiteral("prijem"), folder, day.addDays(1)));
        QCOMPARE(IniFile(dir.filePath(QStringLiteral("prijem.ini")))
                     .value(QStringLiteral("TForm1"), QStringLiteral("suiComboBox1_ItemIndex")),
                 QStringLiteral("2"));
    }

    void alreadyDoneTodayUnwritable() {
        // a folder that cannot be written: never an error, the flag simply is not kept
        QVERIFY(!AlreadyDoneToday(QStringLiteral("prijem"), QStringLiteral("/proc/")));
        QVERIFY(!AlreadyDoneToday(QStringLiteral("prijem"), QStringLiteral("/proc/")));
    }

    void programFolderAndPaths() {
        QVERIFY(ProgramFolder().endsWith(QLatin1Char('/')));
        // Backslashes become forward slashes, a leading separator on the relative part is dropped,
        // and exactly one slash joins it to the folder, whether or not the folder already ends
        // with one.
        QCOMPARE(PathInFolder(QStringLiteral("/opt/p/"), QStringLiteral("\\fr3\\pri1.fr3")),
                 QStringLiteral("/opt/p/fr3/pri1.fr3"));
        QCOMPARE(PathInFolder(QStringLiteral("/opt/p"), QStringLiteral("fr3\\sezn1.fr3")),
                 QStringLiteral("/opt/p/fr3/sezn1.fr3"));
    }

    void runProgram() {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("done"));
        // The double-quoted part has to reach sh as one argument; the marker appears only after
        // the 0.2 s sleep, so finding it right after the call shows the call waited.
        QVERIFY(RunProgram(QStringLiteral("sh -c \"sleep 0.2; touch '%1'\"").arg(marker), true, true));
        QVERIFY(QFile::exists(marker)); // waited until the process ended
        // A program that cannot be started and an empty command line both return false.
        QVERIFY(!RunProgram(QStringLiteral("no-such-program-xyz --x"), false, false));
        QVERIFY(!RunProgram(QString(), false, false));
    }

    void formatPattern_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        const QString qty = QStringLiteral("### ###.####");
        const QString money = QStringLiteral("### ### ##0.00");
        // Groups are separated by a space and the decimal separator is a comma; '.####' allows up
        // to four decimals and drops trailing zeros, so 1234.5 gives "1 234,5".
        QTest::newRow("qty grouping") << 1234.5 << qty << QStringLiteral("1 234,5");
        QTest::newRow("qty millions") << 1234567.0 << qty << QStringLiteral("1 234 567");
        QTest::newRow("qty 4 decimals") << 0.12345 << qty << QStringLiteral("0,1235");
        QTest::newRow("qty whole") << 12.0 << qty << QStringLiteral("12");
        QTest::newRow("qty negative") << -1.5 << qty << QStringLiteral("-1,5");
        QTest::newRow("qty zero") << 0.0 << qty << QStringLiteral("0");
        QTest::newRow("money") << 1234567.891 << money << QStringLiteral("1 234 567,89");
        // "0.00" forces two decimals, so 0.5 gives "0,50".
        QTest::newRow("money small") << 0.5 << money << QStringLiteral("0,50");
        QTest::newRow("money negative") << -12.0 << money << QStringLiteral("-12,00");
        // −0.001 rounds to zero at two decimals, and the expected text has no minus sign.
        QTest::newRow("negative rounding to zero") << -0.001 << money << QStringLiteral("0,00");
        QTest::newRow("report pattern")
            << 1500.0 << QStringLiteral("### ###.00") << QStringLiteral("1 500,00");
    }
    void formatPattern() {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(::formatPattern(value, pattern), text);
    }

    void dates() {
        // Day and month are not zero-padded; with a time, minutes and seconds are two digits but
        // the hour is not.
        QCOMPARE(displayValue(QDate(2014, 3, 7)), QStringLiteral("7.3.2014"));
        QCOMPARE(displayValue(QDateTime(QDate(2012, 5, 3), QTime(8, 5, 9))),
                 QStringLiteral("3.5.2012 8:05:09"));
        // A time of exactly midnight is left out, so such a QDateTime shows as a plain date.
        QCOMPARE(displayValue(QDateTime(QDate(2012, 5, 3), QTime(0, 0))), QStringLiteral("3.5.2012"));
        QCOMPARE(displayValue(QVariant()), QString());
    }

    void plainNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal comma") << 12.5 << QStringLiteral("12,5");
        QTest::newRow("no grouping") << 1234567.25 << QStringLiteral("1234567,25");
        QTest::newRow("whole") << 3.0 << QStringLiteral("3");
        QTest::newRow("negative") << -0.125 << QStringLiteral("-0,125");
        // 0.1 + 0.2 is stored as 0.30000000000000004, and the expected text hides that noise as
        // "0,3".
        QTest::newRow("binary noise hidden") << 0.1 + 0.2 << QStringLiteral("0,3");
    }
    void plainNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(::plainNumber(value), text);
        // QCOMPARE on doubles is fuzzy, so "0,3" read back still equals 0.1 + 0.2; a failed parse
        // yields −1 and fails the comparison.
        QCOMPARE(::parseNumber(text).value_or(-1), value); // read back as typed
    }

    void parseNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << QStringLiteral("2,5") << true << 2.5;
        QTest::newRow("full stop") << QStringLiteral("12.345") << true << 12.345;
        // Both a comma and a full stop are accepted as the decimal separator, and ordinary or
        // no-break spaces between thousands are ignored.
        QTest::newRow("spaces between thousands") << QStringLiteral("1 234,5") << true << 1234.5;
        QTest::newRow("no-break space") << QStringLiteral("1\u00A0000") << true << 1000.0;
        QTest::newRow("negative") << QStringLiteral("-3") << true << -3.0;
        // Empty text is a valid number, zero, not a parse failure.
        QTest::newRow("empty is zero") << QString() << true << 0.0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
        // A second comma, or a unit written after the number, makes the whole text invalid.
        QTest::newRow("two commas") << QStringLiteral("1,2,3") << false << 0.0;
        QTest::newRow("number and text") << QStringLiteral("5 ks") << false << 0.0;
    }
    void parseNumber() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> got = ::parseNumber(text);
        QCOMPARE(got.has_value(), isNumber);
        // The value is only checked when parsing succeeds; for invalid rows the value column is
        // unused.
        if (isNumber) QCOMPARE(*got, value);
    }

    // Opening a file that does not exist has to report failure.
    void shellOpen() { QVERIFY(!ShellOpen(QStringLiteral("/no/such/file.pdf"))); }
};

// Runs the tests without creating a GUI application; the .moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
