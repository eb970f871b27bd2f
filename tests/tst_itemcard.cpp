// Item cards against the database: the checks made while leaving the fields, the prices, the
// save script and what it leaves in seznam at one centre and at every centre, a save refused by
// the server, and the EAN aliases.
#include "catalogue/eanalias.h"
#include "catalogue/itemcard.h"
#include "common/vocabulary.h"
#include "testdb.h"

#include <QtTest>

using testdb::Item;

namespace {
// Workstation 31; the card's scratch record lives in tmp31sez.
const QString kWs = QStringLiteral("31");

// Values as the form delivers them: a decimal comma in PC and PCSD, a quote in SKUPINA, a
// non-ASCII UCET4 and an empty SLEVAKC. correctionScript shows how each one reaches SQL.
ItemCard::Values card(const QString &jkpov, const QString &nazev = QStringLiteral("Jogurt bílý")) {
    return {{"JKPOV", jkpov},   {"MJ", "ks"},    {"NAZEV", nazev},    {"ZKRATKA", "Jogurt"},
            {"POPIS", "150 g"}, {"POPIS2", ""},  {"SKUPINA", "ML'K"}, {"POVAHA", "K"},
            {"MNOZ", "1"},      {"DPH", "15"},   {"PC", "10,5"},      {"PCSD", "12,08"},
            {"SLEVAPROC", "0"}, {"SLEVAKC", ""}, {"FOFRCISLO", "77"}, {"EAN", "8594001234567"},
            {"UCET1", "604"},   {"UCET4", "ú4"}, {"KATALOG", "K-1"},  {"AKTIVNI", "A"}};
}
} // namespace

class TestItemCard : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("itemcard")};
    QTemporaryDir dir;

    // The file that save() writes its script to.
    QString script() const { return dir.filePath(QStringLiteral("a.txt")); }
    // A new card (empty code) or the correction of the item of centre 777 with this code.
    void start(ItemCard &c, const QString &correct) {
        if (correct.isEmpty()) {
            c.startNew();
            return;
        }
        // The lookup is for centre 777's row only, so the copy of 10001 at centre 101 is never the
        // one corrected.
        c.startCorrect(db.scalar(QStringLiteral("select id from seznam where stredisko='777' and jkpov=") +
                                 quoted(correct))
                           .toLongLong());
    }
    // The condition is appended to the query as written.
    int count(const QString &where) {
        return db.scalar(QStringLiteral("select count(*) from seznam where ") + where).toInt();
    }

private slots:
    void initTestCase() { db.open(testdb::settings()); }

    void init() {
        testdb::clean(db);
        // 10001 carries a main EAN and quick number 12 at centre 777. Its copy at 101 uses quick
        // number 40.
        testdb::insertItem(db, Item{.jkpov = "10001", .nazev = "Mléko", .ean = "8590000000011", .fofr = 12});
        // 10002 and 10003 share quick number 30.
        testdb::insertItem(db, Item{.jkpov = "10002", .nazev = "Máslo", .fofr = 30});
        testdb::insertItem(db, Item{.jkpov = "10003", .nazev = "Sýr", .fofr = 30});
        testdb::insertItem(db, Item{.jkpov = "10001", .nazev = "Mléko", .stredisko = "101", .fofr = 40});
        // An alias for 10002, so EAN checks have an alias to run into.
        db.exec(QStringLiteral(
            "insert into seznamean (JKPOV, STREDISKO, EAN) values ('10002', '777', '2000000000022')"));
    }

    // Empty codes and lengths 4, 8 and 13 are refused; every other length shown passes.
    void codeLength_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("4: a quick number") << "1234" << true;
        QTest::newRow("5") << "12345" << false;
        QTest::newRow("7") << "1234567" << false;
        QTest::newRow("8: an EAN-8") << "12345678" << true;
        QTest::newRow("9") << "123456789" << false;
        QTest::newRow("12") << "123456789012" << false;
        QTest::newRow("13: an EAN-13") << "1234567890123" << true;
        QTest::newRow("14") << "12345678901234" << false;
    }
    void codeLength() {
        QFETCH(QString, code);
        QFETCH(bool, refused);
        QCOMPARE(ItemCard::codeLengthRefused(code), refused);
    }

    void prices() {
        // At 21 %: 100 × 1.21 = 121, and back again.
        QCOMPARE(ItemCard::pcsdFromPc(100, 21), 121.0);
        QCOMPARE(ItemCard::pcFromPcsd(121, 21), 100.0);
        QCOMPARE(ItemCard::pcsdFromPc(10.5, 15), 12.08); // 12.075 rounds away from zero
        // 10 % of 59.90 is 5.99.
        QCOMPARE(ItemCard::discount(10, 59.90).value(), 5.99);
        QCOMPARE(ItemCard::discount(10.7, 100).value(), 10.0); // whole percent
        // A zero or negative percentage gives no discount at all.
        QVERIFY(!ItemCard::discount(0, 59.90));
        QVERIFY(!ItemCard::discount(-5, 59.90));
    }

    // The warning appears from a difference of 0.02 upward. It is shown with a decimal comma and
    // without a sign, so 120.5 against 121 reads 0,5.
    void agreement_data() {
        QTest::addColumn<double>("pc");
        QTest::addColumn<double>("pcsd");
        QTest::addColumn<int>("dph");
        QTest::addColumn<QString>("warning");
        QTest::newRow("agrees") << 100.0 << 121.0 << 21 << "";
        QTest::newRow("0,01 passes") << 100.0 << 121.01 << 21 << "";
        QTest::newRow("0,02 warns") << 100.0 << 121.02 << 21 << "Pozor! Rozdíl PC - PCsD: 0,02";
        QTest::newRow("below") << 100.0 << 120.5 << 21 << "Pozor! Rozdíl PC - PCsD: 0,5";
        // 50 at 10 % is 55, so there is no warning.
        QTest::newRow("10 %") << 50.0 << 55.0 << 10 << "";
    }
    void agreement() {
        QFETCH(double, pc);
        QFETCH(double, pcsd);
        QFETCH(int, dph);
        QFETCH(QString, warning);
        QCOMPARE(ItemCard::agreementWarning(pc, pcsd, dph).value_or(QString()), warning);
    }

    // Quick numbers above 9999 are refused for length. One other card at the same centre with the
    // number is refused by name. Two cards already sharing it, a number used only at centre 101, a
    // free number and the card's own number all pass.
    void quickNumber_data() {
        QTest::addColumn<QString>("correct"); // empty: a new card
        QTest::addColumn<QString>("fofr");
        QTest::addColumn<QString>("message");
        QTest::newRow("above 9999") << ""
                                    << "10000"
                                    << "Chybná délka. (max. 9999)";
        QTest::newRow("one other item") << ""
                                        << "12"
                                        << "Toto Fofrčíslo již existuje.\n10001 Mléko";
        QTest::newRow("two items carry it") << ""
                                            << "30"
                                            << "";
        QTest::newRow("another centre's only") << ""
                                               << "40"
                                               << "";
        QTest::newRow("free") << ""
                              << "9999"
                              << "";
        QTest::newRow("the card's own") << "10001"
                                        << "12"
                                        << "";
        QTest::newRow("another's, on a correction") << "10002"
                                                    << "12"
                                                    << "Toto Fofrčíslo již existuje.\n10001 Mléko";
    }
    void quickNumber() {
        QFETCH(QString, correct);
        QFETCH(QString, fofr);
        QFETCH(QString, message);
        // The empty fourth argument means no main centre.
        ItemCard c(db, kWs, QStringLiteral("777"), {});
        start(c, correct);
        QCOMPARE(c.checkFofr(fofr).value_or(QString()), message);
    }

    // Both main EANs and aliases of other cards are refused. A scan is cut after its "°°" marker.
    // The Czech keyboard's top row counts as digits (á 8, ř 5, í 9, é 0, + 1). The card's own EAN
    // or alias passes on a correction, and an empty value passes.
    void eanCheck_data() {
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("message");
        QTest::newRow("another's main EAN") << ""
                                            << "8590000000011"
                                            << "8590000000011"
                                            << "Tento EAN již existuje.\n10001 Mléko";
        QTest::newRow("another's alias") << ""
                                         << "2000000000022"
                                         << "2000000000022"
                                         << "Tento EAN již existuje.\n10002 Máslo";
        QTest::newRow("scanned with the marker") << ""
                                                 << "xy°°8590000000011"
                                                 << "8590000000011"
                                                 << "Tento EAN již existuje.\n10001 Mléko";
        QTest::newRow("the keyboard's row") << ""
                                            << "áříéééééééé++"
                                            << "8590000000011"
                                            << "Tento EAN již existuje.\n10001 Mléko";
        QTest::newRow("a new code") << ""
                                    << "8591111111116"
                                    << "8591111111116"
                                    << "";
        QTest::newRow("the card's own EAN") << "10001"
                                            << "8590000000011"
                                            << "8590000000011"
                                            << "";
        QTest::newRow("the card's own alias") << "10002"
                                              << "2000000000022"
                                              << "2000000000022"
                                              << "";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void eanCheck() {
        QFETCH(QString, correct);
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QFETCH(QString, message);
        ItemCard c(db, kWs, QStringLiteral("777"), {});
        start(c, correct);
        const ItemCard::EanCheck r = c.checkEan(typed);
        QCOMPARE(r.normalised, normalised);
        QCOMPARE(r.refusal.value_or(QString()), message);
    }

    // Defaults of a new card: kind K, 21 %, quantity 1, active, the current centre and no code.
    // With no main centre, it is copied to no other centre.
    void newCardTemplate() {
        ItemCard c(db, kWs, QStringLiteral("777"), {});
        c.startNew();
        QVERIFY(c.isNew());
        const ScratchRecord &r = c.record();
        QCOMPARE(r.table(), QStringLiteral("tmp31sez"));
        QCOMPARE(r.value("POVAHA").toString(), QStringLiteral("K"));
        QCOMPARE(r.value("DPH").toInt(), 21);
        QCOMPARE(r.value("MNOZ").toDouble(), 1.0);
        QCOMPARE(r.value("AKTIVNI").toString(), QStringLiteral("A"));
        QCOMPARE(r.value("STREDISKO").toString(), QStringLiteral("777"));
        QCOMPARE(r.value("JKPOV").toString(), QString());
        QVERIFY(c.copyCentres().isEmpty());
    }

    // The correction's script: the twenty assignments for the card and again for the other
    // centres, numbers with a decimal point and 0 for an empty one, texts quoted.
    void correctionScript() {
        // Centre 777 is both current and main, so the correction also reaches 10001's copy at 101.
        // The same block is used once for the card's id and once for the IN list of the other ids.
        // "10,5" becomes 10.5, empty SLEVAKC becomes 0, and the quote in ML'K is doubled.
        testdb::insertCentre(db, QStringLiteral("777"));
        const qint64 main =
            db.scalar(QStringLiteral("select id from seznam where stredisko='777' and jkpov='10001'"))
                .toLongLong();
        const qint64 other =
            db.scalar(QStringLiteral("select id from seznam where stredisko='101'")).toLongLong();
        ItemCard c(db, kWs, QStringLiteral("777"), QStringLiteral("777"));
        c.startCorrect(main);
        QCOMPARE(c.otherCentreIds(), QString::number(other));
        const QStringList block{"UPDATE seznam SET ", " JKPOV='10001'",     " ,NAZEV='Jogurt bílý'",
                                " ,MJ='ks'",          " ,DPH='15'",         " ,MNOZ=1",
                                " ,POVAHA='K'",       " ,ZKRATKA='Jogurt'", " ,POPIS='150 g'",
                                " ,POPIS2=''",        " ,SKUPINA='ML''K'",  " ,AKTIVNI='A'",
                                " ,PC=10.5",          " ,PCSD=12.08",       " ,EAN='8594001234567'",
                                " ,UCET1='604'",      " ,UCET4='ú4'",       " ,KATALOG='K-1'",
                                " ,FOFRCISLO='77'",   " ,SLEVAPROC='0'",    " ,SLEVAKC=0"};
        QStringList expected{"START TRANSACTION;"};
        expected << block << QStringLiteral(" where id = %1;").arg(main);
        expected << block << QStringLiteral(" where id IN (%1);").arg(other);
        expected << "COMMIT;";
        QCOMPARE(c.saveScript(card(QStringLiteral("10001"))).lines(), expected);
    }

    // The scratch row is inserted for 777. Its centre is then rewritten to each other centre and
    // inserted again, so every copy gets its own id.
    void newCardScript() {
        testdb::insertCentre(db, QStringLiteral("777"));
        testdb::insertCentre(db, QStringLiteral("101"));
        testdb::insertCentre(db, QStringLiteral("205"));
        ItemCard c(db, kWs, QStringLiteral("777"), QStringLiteral("777"));
        c.startNew();
        QCOMPARE(c.copyCentres(), (QStringList{"101", "205"}));
        QCOMPARE(c.saveScript(card(QStringLiteral("20001"))).lines(),
                 (QStringList{"START TRANSACTION;", "INSERT into seznam ", " select * from tmp31sez;",
                              "update tmp31sez SET stredisko='101';", "INSERT into seznam ",
                              " select * from tmp31sez;", "update tmp31sez SET stredisko='205';",
                              "INSERT into seznam ", " select * from tmp31sez;", "COMMIT;"}));
    }

    // A new card at the main centre reaches every centre with its own id and the same content;
    // a correction there updates all of them. Without a main centre only the current one.
    void copiesToEveryCentre_data() {
        QTest::addColumn<QString>("mainCentre");
        QTest::addColumn<QStringList>("centres");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("main centre and three others")
            << "777" << QStringList{"777", "101", "205", "300"} << QStringList{"101", "205", "300", "777"};
        QTest::newRow("no main centre")
            << "" << QStringList{"777", "101", "205", "300"} << QStringList{"777"};
        // A main centre with no strediska rows gives only the current centre.
        QTest::newRow("main centre, no centres") << "777" << QStringList{} << QStringList{"777"};
    }
    void copiesToEveryCentre() {
        QFETCH(QString, mainCentre);
        QFETCH(QStringList, centres);
        QFETCH(QStringList, expected);
        for (const QString &centre : centres)
            testdb::insertCentre(db, centre);
        ItemCard c(db, kWs, QStringLiteral("777"), mainCentre);
        c.startNew();
        // save returns the saved code, leaves edit mode and closes its transaction.
        QCOMPARE(c.save(card(QStringLiteral("20001")), script()), QStringLiteral("20001"));
        QVERIFY(!c.editing());
        QVERIFY(!db.inTransaction());
        const RowSet rows =
            db.select(QStringLiteral("select id, STREDISKO, NAZEV, SKUPINA, PC, PCSD, MNOZ, DPH, "
                                     "FOFRCISLO, EAN, UCET4, AKTIVNI, POVAHA from seznam "
                                     "where jkpov='20001' order by STREDISKO"));
        QStringList got;
        QSet<qint64> ids;
        for (int r = 0; r < rows.rowCount(); ++r) {
            got << rows.value(r, "STREDISKO").toString();
            ids.insert(rows.value(r, "id").toLongLong());
            // Every copy must equal the first row in every listed field.
            for (const char *f : {"NAZEV", "SKUPINA", "PC", "PCSD", "MNOZ", "DPH", "FOFRCISLO", "EAN",
                                  "UCET4", "AKTIVNI", "POVAHA"})
                QCOMPARE(rows.value(r, f), rows.value(0, f));
        }
        QCOMPARE(got, expected);
        // Distinct ids, one per centre.
        QCOMPARE(ids.size(), expected.size());
        QCOMPARE(rows.value(0, "PC").toDouble(), 10.5);
        QCOMPARE(rows.value(0, "SKUPINA").toString(), QStringLiteral("ML'K"));
        QCOMPARE(rows.value(0, "UCET4").toString(), QStringLiteral("ú4"));
        // the script went to the file as it was run
        QFile f(script());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith(QStringLiteral("START TRANSACTION;\nINSERT into seznam \n")));
        QVERIFY(text.endsWith(QStringLiteral("COMMIT;\n")));

        // a correction at the main centre: every copy gets the same values
        const qint64 id =
            db.scalar(QStringLiteral("select id from seznam where jkpov='20001' and stredisko='777'"))
                .toLongLong();
        c.startCorrect(id);
        ItemCard::Values v = card(QStringLiteral("20001"), QStringLiteral("Jogurt řecký"));
        v["PC"] = QStringLiteral("20");
        v["PCSD"] = QStringLiteral("23");
        c.save(v, script());
        QCOMPARE(count(QStringLiteral("jkpov='20001' and NAZEV='Jogurt řecký' and PC=20 and PCSD=23")),
                 expected.size());
        QCOMPARE(count(QStringLiteral("jkpov='20001'")), expected.size());
        // nothing else was touched
        QCOMPARE(count(QStringLiteral("jkpov='10001' and NAZEV='Mléko'")), 2);
    }

    // The server refuses one of the copies: no centre has the card, no transaction stays open,
    // and the same card is saved once the cause is gone.
    void refusedSaveLeavesNothing() {
        for (const char *centre : {"777", "101", "205"})
            testdb::insertCentre(db, QLatin1String(centre));
        // The trigger fails only the insert for centre 205, after 777 and 101 have been inserted
        // in the same transaction.
        db.exec(QStringLiteral("CREATE TRIGGER seznam_refuse BEFORE INSERT ON seznam FOR EACH ROW "
                               "IF NEW.STREDISKO = '205' THEN SIGNAL SQLSTATE '45000' "
                               "SET MESSAGE_TEXT = 'Středisko 205 je uzavřeno'; END IF"));
        // The guard drops the trigger even if a check below stops the test early.
        const auto dropTrigger =
            qScopeGuard([&] { db.exec(QStringLiteral("DROP TRIGGER IF EXISTS seznam_refuse")); });
        ItemCard c(db, kWs, QStringLiteral("777"), QStringLiteral("777"));
        c.startNew();
        try {
            c.save(card(QStringLiteral("20001")), script());
            QFAIL("the save should have been refused");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("Středisko 205 je uzavřeno")), qPrintable(e.text()));
        }
        // The rollback leaves no copy at any centre and no open transaction.
        QVERIFY(!db.inTransaction());
        QCOMPARE(count(QStringLiteral("jkpov='20001'")), 0);
        // The card stays in edit mode, so the same values can be saved again.
        QVERIFY(c.editing());
        db.exec(QStringLiteral("DROP TRIGGER seznam_refuse"));
        c.save(card(QStringLiteral("20001")), script());
        QCOMPARE(count(QStringLiteral("jkpov='20001'")), 3);
        // The retry starts again from centre 777, so 777 gets exactly one row.
        QCOMPARE(count(QStringLiteral("jkpov='20001' and stredisko='777'")), 1);
    }

    void notANumber() {
        ItemCard c(db, kWs, QStringLiteral("777"), {});
        c.startNew();
        ItemCard::Values v = card(QStringLiteral("20001"));
        v["PC"] = QStringLiteral("12a");
        // A price that is not a number makes the save throw and leaves no row; once corrected, the
        // same card saves.
        QVERIFY_THROWS_EXCEPTION(DbError, c.save(v, script()));
        QCOMPARE(count(QStringLiteral("jkpov='20001'")), 0);
        v["PC"] = QStringLiteral("12");
        c.save(v, script());
        QCOMPARE(count(QStringLiteral("jkpov='20001'")), 1);
    }

    // The aliases: the list of one item, the two refusals, adding and deleting.
    void aliases() {
        // Aliases of item 10001 at centre 777.
        EanAliases a(db, QStringLiteral("777"), QStringLiteral("10001"));
        QCOMPARE(a.readList().rowCount(), 0);
        struct Case {
            QString typed, normalised, refusal;
        };
        // Another card's alias is refused with its code. Any main EAN is refused, 10001's own
        // included. A quote, backslash and underscore are kept as typed.
        const QList<Case> cases{{"2000000000022", "2000000000022", "Tento EAN je u JKP 10002"},
                                {"8590000000011", "8590000000011",
                                 "Tento EAN již existuje.\n10001 Mléko"}, // its own main EAN too
                                {"abc°°2000000000039", "2000000000039", ""},
                                {"O'B\\_x", "O'B\\_x", ""}};
        for (const Case &k : cases) {
            const EanAliases::Check r = a.check(k.typed);
            QCOMPARE(r.normalised, k.normalised);
            QCOMPARE(r.refusal.value_or(QString()), k.refusal);
        }
        // a scan is cut after its marker first, then held to the column's 20 characters
        const EanAliases::Check scan = a.check(QStringLiteral("12,345°°8594001234561"));
        QCOMPARE(scan.normalised, QStringLiteral("8594001234561"));
        QCOMPARE(scan.note, std::nullopt);
        const EanAliases::Check tooLong = a.check(QStringLiteral("1234567890123456789012345"));
        QCOMPARE(tooLong.normalised, QStringLiteral("12345678901234567890"));
        QCOMPARE(tooLong.note.value_or(QString()),
                 QStringLiteral("Pole pojme nejvýše 20 znaků, text byl zkrácen."));
        // After adding, both codes are refused as 10001's own, so they are found again exactly as
        // typed.
        a.add(QStringLiteral("2000000000039"));
        a.add(QStringLiteral("O'B\\_x"));
        RowSet list = a.readList();
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(a.check(QStringLiteral("2000000000039")).refusal.value_or(QString()),
                 QStringLiteral("Tento EAN je u JKP 10001"));
        QCOMPARE(a.check(QStringLiteral("O'B\\_x")).refusal.value_or(QString()),
                 QStringLiteral("Tento EAN je u JKP 10001"));
        // another centre's aliases are its own
        QCOMPARE(
            EanAliases(db, QStringLiteral("101"), QStringLiteral("10001")).check("2000000000039").refusal,
            std::nullopt);
        // Removing by id leaves the other alias, whose code is then replaced in place.
        a.remove(list.value(0, "id").toLongLong());
        list = a.readList();
        QCOMPARE(list.rowCount(), 1);
        a.updateCode(list.value(0, "id").toLongLong(), QStringLiteral("2000000000046"));
        QCOMPARE(a.readList().value(0, "EAN").toString(), QStringLiteral("2000000000046"));
    }
};

QTEST_GUILESS_MAIN(TestItemCard)
#include "tst_itemcard.moc"
