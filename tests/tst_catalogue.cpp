// The catalogue's filter condition: its text for each comparison, and what it finds in the
// database with values that SQL text would otherwise misread.
#include "catalogue/filter.h"
#include "common/sqltext.h"
#include "testdb.h"

#include <QtTest>

using catalogue::filterCondition;

class TestCatalogue : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("catalogue")};

private slots:
    void initTestCase() { db.open(testdb::settings()); }

    void conditionText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("condition");
        QTest::newRow("=") << "JKPOV" << false << 0 << "0815"
                           << "JKPOV = '0815'";
        QTest::newRow("> with a decimal comma") << "PC" << true << 1 << "12,5"
                                                << "PC > '12.5'";
        QTest::newRow(">= keeps a text's comma") << "NAZEV" << false << 2 << "a,b"
                                                 << "NAZEV >= 'a,b'";
        QTest::newRow("<") << "DPH" << false << 3 << "15"
                           << "DPH < '15'";
        QTest::newRow("<= with a quote") << "NAZEV" << false << 4 << "O'B"
                                         << "NAZEV <= 'O''B'";
        QTest::newRow("obsahuje") << "NAZEV" << false << 5 << "mléko"
                                  << "NAZEV LIKE '%mléko%'";
        QTest::newRow("obsahuje, escaped") << "NAZEV" << false << 5 << "50%_\\'"
                                           << "NAZEV LIKE '%50\\\\%\\\\_\\\\\\\\''%'";
        QTest::newRow("obsahuje každé") << "NAZEV" << false << 6 << "mléko polotučné"
                                        << "NAZEV LIKE '%mléko%' and NAZEV LIKE '%polotučné%'";
        QTest::newRow("two spaces, leading and trailing") << "NAZEV" << false << 6 << " a  b "
                                                          << "NAZEV LIKE '%a%' and NAZEV LIKE '%b%'";
        QTest::newRow("no word: no filter") << "NAZEV" << false << 6 << "   "
                                            << "";
        QTest::newRow("a typed comparison: no filter") << "NAZEV" << false << -1 << "x"
                                                       << "";
        QTest::newRow("a typed field: no filter") << "" << false << 0 << "x"
                                                  << "";
    }
    void conditionText() {
        QFETCH(QString, field);
        QFETCH(bool, floating);
        QFETCH(int, comparison);
        QFETCH(QString, value);
        QFETCH(QString, condition);
        QCOMPARE(filterCondition(field, floating, comparison, value), condition);
    }

    void onlyThe22FirstPiecesCount() {
        QStringList words;
        for (int i = 0; i < 25; ++i)
            words << QStringLiteral("w%1").arg(i);
        const QString c = filterCondition(QStringLiteral("NAZEV"), false, 6, words.join(QLatin1Char(' ')));
        QCOMPARE(c.count(QStringLiteral(" LIKE ")), 22);
        QVERIFY(c.contains(QStringLiteral("'%w21%'")) && !c.contains(QStringLiteral("w22")));
    }

    // What the conditions find: the value itself, never more.
    void findsTheValueLiterally_data() {
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << 5 << "50%" << QStringList{"Sleva 50% mléko"};
        QTest::newRow("underscore") << 5 << "a_b" << QStringList{"a_b sýr"};
        QTest::newRow("quote and backslash") << 5 << "O'B\\" << QStringList{"Pekárna O'B\\"};
        QTest::newRow("every word, any order") << 6 << "mléko 50%" << QStringList{"Sleva 50% mléko"};
        QTest::newRow("equal") << 0 << "axb sýr" << QStringList{"axb sýr"};
    }
    void findsTheValueLiterally() {
        QFETCH(int, comparison);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        testdb::clean(db);
        for (const QString &name :
             {QStringLiteral("Sleva 50% mléko"), QStringLiteral("Sleva 500 mléko"), QStringLiteral("a_b sýr"),
              QStringLiteral("axb sýr"), QStringLiteral("Pekárna O'B\\"), QStringLiteral("Pekárna OB")})
            testdb::insertItem(db, {name.left(6), name});
        const RowSet rs = db.select(QStringLiteral("select NAZEV from seznam where ") +
                                    filterCondition(QStringLiteral("NAZEV"), false, comparison, value) +
                                    QStringLiteral(" order by id"));
        QStringList got;
        for (const auto &row : rs.rows)
            got << row[0].toString();
        QCOMPARE(got, found);
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
