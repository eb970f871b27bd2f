// The catalogue's filter condition: its text for each comparison, and what it finds in the
// database with values that SQL text would otherwise misread.
#include "catalogue/catalogue.h"
#include "catalogue/filter.h"
#include "common/sqltext.h"
#include "testdb.h"

#include <QtTest>

using catalogue::filterCondition;

// The suite's own connection, opened once; the tests that read table data empty the tables first.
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
        // Comparison indexes 0 to 6 stand for =, >, >=, <, <=, obsahuje and obsahuje každé, as the
        // rows show. Only a floating field has its decimal comma turned into a dot.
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
        // Words are split on runs of spaces, and empty pieces give no clause.
        QTest::newRow("two spaces, leading and trailing") << "NAZEV" << false << 6 << " a  b "
                                                          << "NAZEV LIKE '%a%' and NAZEV LIKE '%b%'";
        // An empty result means no filter. The same holds for comparison -1 and for an empty
        // field.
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

    // Of 25 words only w0 to w21 make clauses, 22 in all.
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
        // Each match has a decoy that a wildcard or a lost character would also match: "Sleva 500
        // mléko" for %, "axb sýr" for _, and "Pekárna OB" for the quote and backslash.
        for (const QString &name :
             {QStringLiteral("Sleva 50% mléko"), QStringLiteral("Sleva 500 mléko"), QStringLiteral("a_b sýr"),
              QStringLiteral("axb sýr"), QStringLiteral("Pekárna O'B\\"), QStringLiteral("Pekárna OB")})
            testdb::insertItem(db, {name.left(6), name});
        // Ordered by id, so the expected list is in insertion order.
        const RowSet rs = db.select(QStringLiteral("select NAZEV from seznam where ") +
                                    filterCondition(QStringLiteral("NAZEV"), false, comparison, value) +
                                    QStringLiteral(" order by id"));
        QStringList got;
        for (const auto &row : rs.rows)
            got << row[0].toString();
        QCOMPARE(got, found);
    }

    void listStatement_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("groupOnly");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("statement");
        // The centre O'B appears with its quote doubled; every row starts with this head.
        const QString head = QStringLiteral("select * from seznam\n where stredisko='O''B'\n");
        QTest::newRow("Vše") << 0 << false << "" << head + " order by JKPOV;";
        QTest::newRow("jen Aktivní, a group with a quote")
            << 1 << true << "" << head + " and skupina='M''L'\n and AKTIVNI=\"A\"\n order by JKPOV;";
        QTest::newRow("jen Neaktivní and a filter")
            << 2 << false << "PC > '12.5'"
            << head + " and AKTIVNI<>\"A\"\n and PC > '12.5'\n order by JKPOV;";
    }
    void listStatement() {
        QFETCH(int, active);
        QFETCH(bool, groupOnly);
        QFETCH(QString, filter);
        QFETCH(QString, statement);
        Catalogue c(db, QStringLiteral("O'B"));
        QCOMPARE(
            c.listStatement({Catalogue::Active(active), groupOnly, QStringLiteral("M'L"), filter}).text(),
            statement);
    }

    // The list, the EAN search and the supplier line against the database.
    void listEanAndSupplier() {
        testdb::clean(db);
        // A1 is active at 777, B2 is inactive at 777 and C3 belongs to centre 101; the seznamean
        // row below gives A1 an alias EAN.
        testdb::Item active{QStringLiteral("A1")};
        active.ean = QStringLiteral("8594001234561");
        testdb::insertItem(db, active);
        testdb::Item inactive{QStringLiteral("B2")};
        inactive.aktivni = QStringLiteral("N");
        inactive.ean = QStringLiteral("8590000000017");
        testdb::insertItem(db, inactive);
        testdb::Item elsewhere{QStringLiteral("C3")};
        elsewhere.stredisko = QStringLiteral("101");
        elsewhere.ean = QStringLiteral("40000002");
        testdb::insertItem(db, elsewhere);
        db.exec(QStringLiteral(
            "insert into seznamean (id, STREDISKO, JKPOV, EAN) values (0, '777', 'A1', '4000000000017')"));
        Catalogue c(db, QStringLiteral("777"));
        // All counts A1 and B2, since C3 is at another centre; default parameters count active
        // items only.
        QCOMPARE(c.readList({Catalogue::Active::All}).rowCount(), 2);
        QCOMPARE(c.readList({}).rowCount(), 1); // "jen Aktivní" at opening
        QCOMPARE(c.readList({Catalogue::Active::InactiveOnly}).rowCount(), 1);
        // main EAN, alias, the scanner's marker, an inactive item's EAN, another centre's EAN
        QCOMPARE(c.findByEan(QStringLiteral("8594001234561")).jkpov,
                 std::optional<QString>(QStringLiteral("A1")));
        QCOMPARE(c.findByEan(QStringLiteral("4000000000017")).jkpov,
                 std::optional<QString>(QStringLiteral("A1")));
        // The scanner's "~~" comes back as "°°" in `mapped`, and the code after it still finds A1.
        const Catalogue::EanSearch marked = c.findByEan(QStringLiteral("3~~8594001234561"));
        QCOMPARE(marked.mapped, QStringLiteral("3°°8594001234561"));
        QCOMPARE(marked.jkpov, std::optional<QString>(QStringLiteral("A1")));
        QCOMPARE(c.findByEan(QStringLiteral("8590000000017")).jkpov,
                 std::optional<QString>(QStringLiteral("B2")));
        // C3's EAN is not found from centre 777.
        QVERIFY(!c.findByEan(QStringLiteral("40000002")).jkpov);
        // the supplier of the latest receipt; none: three spaces
        QCOMPARE(c.supplierLine(QStringLiteral("777"), QStringLiteral("A1")), QStringLiteral("   "));
        // Of two receipts with A1, the later dated one supplies the name, followed by SIDLO,
        // ULICECISLO and POSTA, all joined by spaces.
        testdb::insertReceipt(db, {2147770001, QStringLiteral("777"), QDate(2014, 1, 1), QStringLiteral("1"),
                                   QStringLiteral("Starší")});
        testdb::insertReceipt(db, {2147770002, QStringLiteral("777"), QDate(2014, 2, 1), QStringLiteral("2"),
                                   QStringLiteral("Mlékárna O'Brien")});
        testdb::insertLine(db, 2147770001, QStringLiteral("A1"), 1, 1);
        testdb::insertLine(db, 2147770002, QStringLiteral("A1"), 1, 1);
        db.exec(QStringLiteral("update prijem set SIDLO = 'Zlín', ULICECISLO = 'Dlouhá 1', POSTA = 'Zlín 1' "
                               "where CISLODOKLA = 2147770002"));
        QCOMPARE(c.supplierLine(QStringLiteral("777"), QStringLiteral("A1")),
                 QStringLiteral("Mlékárna O'Brien Zlín Dlouhá 1 Zlín 1"));
        // "Opis": the active items of every centre, by group and code
        const RowSet print = db.select(Catalogue::printStatement(false, {}));
        QCOMPARE(print.rowCount(), 2);
        QCOMPARE(
            Catalogue::printStatement(true, QStringLiteral("M'L")).text(),
            QStringLiteral(
                "select * from seznam\n where AKTIVNI=\"A\"\n and skupina='M''L'\n order by skupina,JKPOV;"));
    }

    void gridColumns() {
        QStringList titles;
        // The captions are compared in the grid's order.
        for (const ColumnSpec &c : Catalogue::columns())
            titles << c.caption;
        QCOMPARE(titles, (QStringList{"JKP",   "MJ",     "NAZEV",   "POVAHA",  "Množství", "PC",      "DPH",
                                      "PCsD",  "poNC",   "Stav",    "Fofr",    "EAN",      "Skupina", "Akt",
                                      "POPIS", "POPIS2", "ZKRATKA", "KATALOG", "% sl.",    "Sleva Kč"}));
    }
};

// Runs the suite without a GUI application.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
