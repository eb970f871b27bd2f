// The receipt's rules against the database: lookups, quantities and stock, totals, the save
// with its checks and numbering, two workstations saving at once.
#include "common/helpers.h"
#include "common/vocabulary.h"
#include "receipt/receiptdoc.h"
#include "testdb.h"

#include <QMutex>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <thread>

using testdb::Receipt;

// Each test function runs against this one connection, which is opened once in initTestCase and
// wiped and refilled by init; the threaded tests give every workstation a Db of its own instead.
class TestReceiptDoc : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("doc")};

    // an item of centre 777, by default active pieces with five in stock worth 52,50
    void item(const QString &jkpov, const QString &ean, int fofr,
              const QString &aktivni = QStringLiteral("A"), int dph = 21,
              const QString &povaha = QStringLiteral("K"), double zustatek = 5, double nczust = 52.5) {
        // Only the code and the fields set below are taken from the arguments; every other field
        // keeps the value testdb::Item gives it.
        testdb::Item i{jkpov};
        i.ean = ean;
        i.fofr = fofr;
        i.aktivni = aktivni;
        i.dph = dph;
        i.povaha = povaha;
        i.zustatek = zustatek;
        i.nczust = nczust;
        testdb::insertItem(db, i);
    }

    // Takes a line through the steps a line panel would, in this order: lookup, quantity and
    // optional price, roundLine, processQuantity, writeLine. Any refusal ends the whole test
    // binary through qFatal instead of failing one check, so it suits only lines the test expects
    // to be accepted. With no nc the line keeps the price lookup filled in, which lookup() expects
    // to be 10.5.
    ReceiptLine addLine(ReceiptDocument &doc, const QString &code, double mnoz,
                        std::optional<double> nc = {}) {
        ReceiptLine l = doc.newLine();
        const ItemLookup r = doc.lookup(code, l);
        if (r.refused) qFatal("lookup refused");
        // This quantity replaces any quantity lookup read from a "~~" prefix in the code.
        l.mnoz = mnoz;
        if (nc) l.nc = *nc;
        // Rounding comes before processQuantity, so the stock check and the line total both use
        // the rounded values; writingALine shows 1.23456 pieces becoming 1.2346.
        doc.roundLine(l);
        // The || stops at the first refusal, so writeLine is reached only when processQuantity
        // returned an empty optional.
        if (doc.processQuantity(l) || doc.writeLine(l)) qFatal("line refused");
        return l;
    }

    // A workstation's new receipt of `lines` lines of one item, keyed `key`-0, `key`-1, ...
    static void newReceipt(Db &own, ReceiptDocument &doc, const QString &key, int lines) {
        // The fixed time puts every receipt of every workstation in 2015, so the numbers come from
        // the series that workstationsSaveAtOnce expects to start at 2157770001.
        doc.prepareNew(QDateTime(QDate(2015, 4, 1), QTime(9, 0)));
        for (int l = 0; l < lines; ++l)
            own.exec(
                QStringLiteral("insert into %1 (id, CISLODOKLA, STREDISKO, JKPOV, MNOZ, NC, CENAR, POLOZKA, "
                               "ZUSTATEK) values (0, 0, '777', 'A0001', 1, 1, 1, '%2-%3', 1)")
                    .arg(doc.linesTable(), key)
                    .arg(l));
        // The document is told to read its table again, so that the rows inserted behind its back
        // are there before save is called.
        doc.reloadLines();
    }

private slots:
    void initTestCase() { db.open(testdb::settings()); }

    // QtTest calls init before every test function and before every data row, so each row starts
    // with no receipts and with the same items.
    void init() {
        testdb::clean(db);
        // A0001 is active, with quick number 1 and an EAN-13; most rows of the tests use it.
        item(QStringLiteral("A0001"), QStringLiteral("8594001234561"), 1);
        // B0002 is inactive and has quick number 8, so it tests that an inactive item cannot be
        // reached through its quick number or its own EAN.
        item(QStringLiteral("B0002"), QStringLiteral("8590000000017"), 8, QStringLiteral("N"));
        // C0003 is inactive and has no quick number. The first seznamean row gives it an alias EAN
        // in centre 777. The second gives A0001 an alias only in centre 101, which a lookup for
        // centre 777 must not find.
        item(QStringLiteral("C0003"), QStringLiteral("8590000000024"), 0, QStringLiteral("N"));
        db.exec(QStringLiteral(
            "insert into seznamean (id, STREDISKO, JKPOV, EAN) values (0, '777', 'C0003', '4000000000017'), "
            "(0, '101', 'A0001', '4000000000024')"));
        // The item code 1234 is four characters long; the lookup rows expect the text "1234" to be
        // refused, so a four-character entry is tried only as a quick number.
        item(QStringLiteral("1234"), QString(), 0);
        // P0001 has povaha P and nothing in stock or of value; the return checks show that such
        // lines are not checked against stock.
        item(QStringLiteral("P0001"), QString(), 0, QStringLiteral("A"), 21, QStringLiteral("P"), 0, 0);
        // E0008 is inserted with the EAN 40000001, and its EAN is then changed to 40000002. That
        // is also the code of the next item, the one with quick number 9. The lookup rows expect
        // "40000002" and quick number 9 both to reach E0008, and "40000001" to reach nothing.
        item(QStringLiteral("E0008"), QStringLiteral("40000001"), 0);
        item(QStringLiteral("40000002"), QString(), 9); // quick number 9 stands for an 8-character code
        db.exec(QStringLiteral("update seznam set EAN = '40000002' where JKPOV = 'E0008'"));
        // Four items at the rates 0, 10, 15 and 5, for the totals by rate.
        item(QStringLiteral("D0000"), QString(), 0, QStringLiteral("A"), 0);
        item(QStringLiteral("D0010"), QString(), 0, QStringLiteral("A"), 10);
        item(QStringLiteral("D0015"), QString(), 0, QStringLiteral("A"), 15);
        item(QStringLiteral("D0005"), QString(), 0, QStringLiteral("A"), 5);
    }

    // Each row gives a typed or scanned text and the item it must land on. quantity is what lookup
    // puts into l.mnoz when it reads a "~~" prefix.
    void lookup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("jkpov");   // empty: "Položka nenalezena."
        QTest::addColumn<double>("quantity"); // 0: none
        QTest::newRow("quick number") << "1"
                                      << "A0001" << 0.0;
        // The leading zeros are ignored, so the text matches quick number 1.
        QTest::newRow("quick number as a number") << "001"
                                                  << "A0001" << 0.0;
        // On the Czech keyboard row this key is the digit 1; MapKeyboardDigits turns "+" into "1"
        // before the lookup.
        QTest::newRow("Czech keyboard row") << "+"
                                            << "A0001" << 0.0;
        QTest::newRow("quick number of an inactive item") << "8"
                                                          << "" << 0.0;
        // A0001 is not found here even though an item has this exact code, because four characters
        // are read only as a quick number.
        QTest::newRow("4 characters: quick number only") << "1234"
                                                         << "" << 0.0;
        QTest::newRow("EAN-13") << "8594001234561"
                                << "A0001" << 0.0;
        QTest::newRow("EAN typed on the Czech row") << "8é+ščřěěě+234561"
                                                    << "" << 0.0;
        QTest::newRow("own EAN of an inactive item") << "8590000000017"
                                                     << "" << 0.0;
        // The alias list reaches an inactive item, while the row before shows that an inactive
        // item's own EAN does not.
        QTest::newRow("alias EAN of an inactive item") << "4000000000017"
                                                       << "C0003" << 0.0;
        QTest::newRow("alias EAN of another centre") << "4000000000024"
                                                     << "" << 0.0;
        QTest::newRow("EAN-8") << "40000002"
                               << "E0008" << 0.0;
        QTest::newRow("8 characters are never an item code") << "40000001"
                                                             << "" << 0.0;
        QTest::newRow("quick number to an EAN") << "9"
                                                << "E0008" << 0.0;
        // An item code finds an item even when it is inactive; in these rows only quick numbers
        // and own EANs turn inactive items away.
        QTest::newRow("item code of an inactive item") << "C0003"
                                                       << "C0003" << 0.0;
        QTest::newRow("unknown code") << "XYZ99"
                                      << "" << 0.0;
        // "~~" marks a scanned code. With nothing before it the quantity is 1; a number before it
        // becomes the quantity, and a full stop counts as the decimal point.
        QTest::newRow("marker first") << "~~8594001234561"
                                      << "A0001" << 1.0;
        QTest::newRow("prefix quantity") << "3~~8594001234561"
                                         << "A0001" << 3.0;
        QTest::newRow("prefix with a full stop") << "2.5~~8594001234561"
                                                 << "A0001" << 2.5;
        QTest::newRow("code after the marker cut to 20") << "~~P0001"
                                                         << "P0001" << 1.0;
        // The last three rows give texts that no item matches: one too long, one very long, and
        // one with a quote and a backslash. Each must end in a plain refusal, not in a database
        // error, which would end the test with an exception.
        QTest::newRow("code of 21 characters") << "ABCDEFGHIJKLMNOPQRSTU"
                                               << "" << 0.0;
        QTest::newRow("scan of 300 characters") << QString(300, QLatin1Char('9')) << "" << 0.0;
        QTest::newRow("quotes and backslashes") << "A0001'\\"
                                                << "" << 0.0;
    }
    void lookup() {
        QFETCH(QString, text);
        QFETCH(QString, jkpov);
        QFETCH(double, quantity);
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew();
        // This fills the quick-number map that lookup reads; listsLoadWithTheBusyTexts checks its
        // contents through quickNumbers().
        doc.loadCodeLists();
        ReceiptLine l = doc.newLine();
        const ItemLookup r = doc.lookup(text, l);
        // The mapped text comes back whether or not an item is found, so the entry field can show
        // what was actually looked up.
        QCOMPARE(r.mapped, MapKeyboardDigits(text));
        if (jkpov.isEmpty()) {
            QVERIFY(r.refused.has_value());
            QCOMPARE(r.refused->text, QStringLiteral("Položka nenalezena."));
            // A refusal sends the focus back to the entry field and leaves the line's code empty,
            // so a failed lookup never fills half a line.
            QCOMPARE(r.refused->focus, Focus::Entry);
            QVERIFY(l.jkpov.isEmpty());
        } else {
            QVERIFY(!r.refused.has_value());
            QCOMPARE(l.jkpov, jkpov);
            // The name, nc and pc are compared with the same values for every found item, so they
            // come from what testdb::insertItem stores for any item.
            QCOMPARE(l.nazev, QStringLiteral("Zboží ") + jkpov);
            QCOMPARE(l.nc, 10.5); // the last purchase price
            QCOMPARE(r.pc, 14.0);
            QCOMPARE(l.mnoz, quantity);
        }
    }

    void listsLoadWithTheBusyTexts() {
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew();
        QStringList texts;
        // Progress is reported through the callback, one text for each list; the test checks both
        // the texts and their order.
        doc.loadCodeLists([&](const QString &t) { texts << t; });
        QCOMPARE(texts, (QStringList{QStringLiteral("Příjemka - načítám adresář"),
                                     QStringLiteral("Příjemka - načítám seznam 2"),
                                     QStringLiteral("Příjemka - načítám EAN"),
                                     QStringLiteral("Příjemka - načítám FOFR")}));
        // The map goes from the number text to the item code, so "1" gives A0001.
        QCOMPARE(doc.quickNumbers().value(QStringLiteral("1")), QStringLiteral("A0001"));
        QVERIFY(!doc.quickNumbers().contains(QStringLiteral("8"))); // inactive items have no quick number
        // a new receipt after another one starts from zero
        QCOMPARE(Totals::text(doc.totals().sV), QStringLiteral("0,00"));
        // prepareNew puts the centre given to the constructor into the header.
        QCOMPARE(doc.header(col::STREDISKO).toString(), QStringLiteral("777"));
    }

    // Each row sets the quantity and the price of a looked-up line. It expects either the line
    // total cenar or a refusal with its text and the field to focus. A0001 has 5 pieces in stock
    // worth 52.5.
    void stockChecksOfReturns_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("mnoz");
        QTest::addColumn<double>("nc");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::addColumn<double>("cenar"); // the line total when allowed
        QTest::newRow("positive: no check") << "A0001" << 100.0 << 10.5 << "" << int(Focus::None) << 1050.0;
        // Returning 3 pieces at 10.5 gives -31.5. That is within the 5 pieces and within the 52.5
        // of value, so it is allowed.
        QTest::newRow("return within stock") << "A0001" << -3.0 << 10.5 << "" << int(Focus::None) << -31.5;
        // Returning 6 pieces is more than the 5 in stock, so the refusal points at the quantity.
        QTest::newRow("return beyond the quantity")
            << "A0001" << -6.0 << 10.5 << "Nelze. Na skladě pouze 5 ks" << int(Focus::Quantity) << 0.0;
        // Five pieces fit, but 5 × 20 = 100 is more than the 52.5 of value, so the price is
        // blamed.
        QTest::newRow("return beyond the value")
            << "A0001" << -5.0 << 20.0 << "Nelze. Suma NC na skladě pouze 52,5 Kč" << int(Focus::Price)
            << 0.0;
        // P0001 has nothing in stock, yet -6 × 10 = -60 passes: work items skip both the pieces
        // check and the value check.
        QTest::newRow("work items are not checked")
            << "P0001" << -6.0 << 10.0 << "" << int(Focus::None) << -60.0;
        // 0.5 × 0.05 = 0.025 comes out as 0.03; rounding half to even would give 0.02.
        QTest::newRow("total rounded half away from zero")
            << "A0001" << 0.5 << 0.05 << "" << int(Focus::None) << 0.03;
    }
    void stockChecksOfReturns() {
        QFETCH(QString, code);
        QFETCH(double, mnoz);
        QFETCH(double, nc);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QFETCH(double, cenar);
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew();
        doc.loadCodeLists();
        ReceiptLine l = doc.newLine();
        QVERIFY(!doc.lookup(code, l).refused);
        l.mnoz = mnoz;
        l.nc = nc;
        // An empty optional means the line is allowed, and l.cenar has then been set. On a refusal
        // cenar is not checked.
        const auto r = doc.processQuantity(l);
        if (message.isEmpty()) {
            QVERIFY(!r);
            QCOMPARE(l.cenar, cenar);
        } else {
            QVERIFY(r);
            QCOMPARE(r->text, message);
            QCOMPARE(int(r->focus), focus);
        }
    }

    void writingALine() {
        ReceiptDocument doc(db, QStringLiteral("05"), QStringLiteral("777"));
        doc.prepareNew();
        doc.loadCodeLists();
        // The key is the station code followed by the time as yyMMddhhmmsszzz: "05", "150128",
        // "143015" and "123".
        ReceiptLine l = doc.newLine(QDateTime(QDate(2015, 1, 28), QTime(14, 30, 15, 123)));
        QCOMPARE(l.polozka, QStringLiteral("05150128143015123"));
        // Asking again for the same moment raises the last digits by one, from 123 to 124, so a
        // second line gets a new key even when the clock has not moved.
        QCOMPARE(doc.newLine(QDateTime(QDate(2015, 1, 28), QTime(14, 30, 15, 123))).polozka,
                 QStringLiteral("05150128143015124")); // never two lines with one key
        QVERIFY(!doc.lookup(QStringLiteral("A0001"), l).refused);
        // A zero quantity passes lookup but is refused at writeLine.
        l.mnoz = 0;
        QCOMPARE(doc.writeLine(l)->text, QStringLiteral("Není vyplněno množství."));
        l.mnoz = 1.23456;
        l.nc = 0.004;
        // roundLine keeps four decimals of the quantity and two of the price, so 0.004 becomes 0.
        // writeLine then refuses the zero price and points at the price field.
        doc.roundLine(l);
        QCOMPARE(l.mnoz, 1.2346);
        QCOMPARE(l.nc, 0.0);
        QCOMPARE(doc.writeLine(l)->focus, Focus::Price);
        // a return that empties the stock but not its value
        l.mnoz = -5;
        l.nc = 10;
        QVERIFY(!doc.processQuantity(l));
        const auto r = doc.writeLine(l);
        QVERIFY(r);
        QCOMPARE(r->text, QStringLiteral("Nelze provést tento -příjem.\rProveďte pomocí výdej-vnitro"));
        QCOMPARE(r->focus, Focus::Quantity);
        // The refused line was not stored.
        QCOMPARE(doc.lineCount(), 0);
        l.nc = 10.5; // now it empties both
        QVERIFY(!doc.processQuantity(l));
        // writeLine stamps this time into kdy; passing it in lets the test compare it exactly.
        const QDateTime now(QDate(2026, 12, 11), QTime(9, 0));
        QVERIFY(!doc.writeLine(l, now));
        QCOMPARE(doc.lineCount(), 1);
        const ReceiptLine back = doc.line(0);
        QCOMPARE(back.jkpov, QStringLiteral("A0001"));
        // The stored zustatek follows the negative quantity, and cenar is -5 × 10.5. stredisko
        // comes from the document's centre and ean from the item found.
        QCOMPARE(back.zustatek, -5.0);
        QCOMPARE(back.cenar, -52.5);
        QCOMPARE(back.kdy, now);
        QCOMPARE(back.stredisko, QStringLiteral("777"));
        QCOMPARE(back.ean, QStringLiteral("8594001234561"));
    }

    // No database rows are needed. The checks decide from the line's values alone: with zustatek
    // equal to mnoz both allow, and with 4 left of 5 both refuse.
    void issuedLinesAreLocked() {
        ReceiptLine l;
        l.mnoz = 5;
        l.zustatek = 5;
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        QVERIFY(!doc.canCorrect(l) && !doc.canDelete(l));
        l.zustatek = 4;
        QCOMPARE(doc.canCorrect(l)->text, QStringLiteral("Nelze opravit. Z karty se již vydávalo."));
        QCOMPARE(doc.canDelete(l)->text, QStringLiteral("Nelze smazat. Z karty se již vydávalo."));
    }

    void totalsByRate() {
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew();
        doc.loadCodeLists();
        // The rate 0 line, 2 × 1.25 = 2.50, goes to s0.
        addLine(doc, QStringLiteral("D0000"), 2, 1.25);
        addLine(doc, QStringLiteral("D0010"), 1, 1234.5);
        addLine(doc, QStringLiteral("D0015"), 1, 3);
        addLine(doc, QStringLiteral("D0005"), 1, 4);
        const ReceiptLine big = addLine(doc, QStringLiteral("A0001"), 1000, 1000);
        // The expected totals show how the rates are grouped. Rate 10 goes to sS. Rates 15 and 5
        // share sN, with 3 + 4 = 7. Rate 21 goes to sV, from A0001's 1000 pieces × 1000.
        Totals t = doc.totals();
        QCOMPARE(Totals::text(t.s0), QStringLiteral("2,50"));
        // Thousands are set apart with a space.
        QCOMPARE(Totals::text(t.sS), QStringLiteral("1 234,50"));
        QCOMPARE(Totals::text(t.sN), QStringLiteral("7,00"));
        QCOMPARE(Totals::text(t.sV), QStringLiteral("1 000 000,00"));
        // line(1) is the D0010 line; doubling its quantity makes sS 2 × 1234.50 = 2469.00.
        ReceiptLine corrected = doc.line(1);
        corrected.mnoz = 2;
        doc.roundLine(corrected);
        // The correction goes through the same steps as a new line. Five lines less one deleted
        // end at 4, so writing an existing line replaces it instead of adding one.
        QVERIFY(!doc.processQuantity(corrected) && !doc.writeLine(corrected));
        // line(4) is the A0001 line, so removing it brings sV back to 0.
        doc.deleteLine(doc.line(4));
        t = doc.totals();
        QCOMPARE(Totals::text(t.sS), QStringLiteral("2 469,00"));
        QCOMPARE(Totals::text(t.sV), QStringLiteral("0,00"));
        QCOMPARE(doc.lineCount(), 4);
        Q_UNUSED(big)
    }

    // Each row lists receipts already stored and the number nextNumber must give for the centre
    // and date.
    void numbering_data() {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QList<qint64>>("existing");
        QTest::addColumn<qint64>("expected");
        // With no receipts stored, the first 2015 number of centre 777 is 2157770001.
        QTest::newRow("first of 2015") << "777" << QDate(2015, 3, 1) << QList<qint64>{} << 2157770001LL;
        // The 2014 numbers are above 2147483647, so they need 64 bits; after ...0004 comes
        // ...0005.
        QTest::newRow("2014 beyond 32 bits")
            << "777" << QDate(2014, 6, 1) << QList<qint64>{2147770004} << 2147770005LL;
        // A 2015 number already stored makes a 2014 receipt go on from it, 2157770002 to
        // 2157770003, so the highest stored number of the centre wins over the date's own series.
        QTest::newRow("continues after a later year")
            << "777" << QDate(2014, 6, 1) << QList<qint64>{2147770004, 2157770002} << 2157770003LL;
        // Centre 12 gives a shorter number, 215120001, and none of centre 777's receipts count.
        QTest::newRow("other centres do not count")
            << "12" << QDate(2015, 1, 1) << QList<qint64>{2157770009} << 215120001LL;
    }
    void numbering() {
        QFETCH(QString, centre);
        QFETCH(QDate, datum);
        QFETCH(QList<qint64>, existing);
        QFETCH(qint64, expected);
        // Every receipt of a row is stored under centre 777, whatever centre the document uses.
        for (qint64 n : existing)
            testdb::insertReceipt(db, {n, QStringLiteral("777")});
        ReceiptDocument doc(db, QStringLiteral("07"), centre);
        QCOMPARE(doc.nextNumber(datum), expected);
        // A centre with a letter, or an empty one, gives no number base at all.
        QVERIFY(!ReceiptDocument::numberBase(datum, QStringLiteral("7A")));
        QVERIFY(!ReceiptDocument::numberBase(datum, QString()));
    }

    void saveChecks_data() {
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QList<double>>("quantities"); // lines of A0001 (negative ones of A0001/P0001)
        QTest::addColumn<QString>("message");          // empty: saved
        // uzavreneuo holds a closed year and month. A receipt dated in that same month is refused,
        // and one dated in a later month is saved.
        QTest::newRow("closed period equal to the month")
            << "201501" << QDate(2015, 1, 31) << QList<double>{1} << "Datum DPH je v již uzavřeném ÚO!";
        QTest::newRow("closed period before the month")
            << "201412" << QDate(2015, 1, 1) << QList<double>{1} << "";
        QTest::newRow("no closed period") << "" << QDate(2015, 1, 1) << QList<double>{1} << "";
        // A receipt may not carry both positive and negative lines.
        QTest::newRow("plus and minus") << "" << QDate(2015, 1, 1) << QList<double>{1, -1}
                                        << "Na jednom dokladu nemohou být plus i mínus položky!";
        // Lines of zero quantity are left out of the sign check, so a single -1 among zeros
        // passes.
        QTest::newRow("zero lines do not count") << "" << QDate(2015, 1, 1) << QList<double>{0, -1, 0} << "";
        // Two negative lines of one item are refused, with the code and the count in the message;
        // the next row shows that two positive lines are allowed.
        QTest::newRow("two negative lines of one item")
            << "" << QDate(2015, 1, 1) << QList<double>{-1, -1} << "JKPOV 'A0001' je zadáno '2'x !";
        QTest::newRow("two positive lines of one item")
            << "" << QDate(2015, 1, 1) << QList<double>{1, 1} << "";
        // A receipt with no lines is saved and gets a number.
        QTest::newRow("no lines") << "" << QDate(2015, 1, 1) << QList<double>{} << "";
    }
    void saveChecks() {
        QFETCH(QString, closed);
        QFETCH(QDate, datum);
        QFETCH(QList<double>, quantities);
        QFETCH(QString, message);
        if (!closed.isEmpty())
            db.exec(QStringLiteral("insert into prodej (uzavreneuo) values ('%1')").arg(closed));
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew();
        doc.loadCodeLists();
        doc.setHeader(col::DATUM, datum);
        // The IČO has a quote and a backslash so the test can check that it reaches prijem
        // unchanged.
        doc.setHeader(col::ICO, QStringLiteral("O'B\\1"));
        for (double q : quantities) {
            // quantity 0 lines go in directly: the line panel would refuse them
            ReceiptLine l = doc.newLine();
            QVERIFY(!doc.lookup(QStringLiteral("A0001"), l).refused);
            l.mnoz = q;
            // zustatek and cenar are set by hand because these lines skip processQuantity.
            l.zustatek = q;
            l.cenar = q * l.nc;
            if (q != 0)
                QVERIFY(!doc.writeLine(l));
            else
                db.exec(QStringLiteral("insert into %1 (id, CISLODOKLA, STREDISKO, JKPOV, MNOZ, NC, POLOZKA) "
                                       "values (0, 0, '777', 'A0001', 0, 1, 'x')")
                            .arg(doc.linesTable()));
        }
        // The zero-quantity rows were written with SQL, so the document reads its table again
        // before saving.
        doc.reloadLines();
        qint64 number = 0;
        // save fills in number only on success; after a refusal it stays 0.
        const auto r = doc.save(EditMode::New, number);
        if (message.isEmpty()) {
            QVERIFY2(!r, r ? qPrintable(r->text) : "");
            QVERIFY(number > 0);
            QCOMPARE(db.scalar(QStringLiteral("select ICO from prijem where cislodokla = %1").arg(number))
                         .toString(),
                     QStringLiteral("O'B\\1"));
            QCOMPARE(
                db.scalar(QStringLiteral("select count(*) from prirad where cislodokla = %1").arg(number))
                    .toInt(),
                quantities.size());
            // This IČO has five characters, so VNITRO is 0; newReceiptIsSavedAsEntered shows that
            // "77" gives 1.
            QCOMPARE(db.scalar(QStringLiteral("select VNITRO from prijem")).toInt(), 0);
        } else {
            QVERIFY(r);
            QCOMPARE(r->text, message);
            // A refusal of the save offers a single button.
            QCOMPARE(r->buttons, QStringList{QStringLiteral("Zpět")});
            QCOMPARE(number, 0LL);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
        }
    }

    void newReceiptIsSavedAsEntered() {
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        // The receipt date comes from the time given to prepareNew.
        doc.prepareNew(QDateTime(QDate(2014, 5, 6), QTime(10, 11, 12)));
        doc.loadCodeLists();
        QCOMPARE(doc.header(col::STREDISKO).toString(), QStringLiteral("777"));
        QCOMPARE(doc.header(col::DATUM).toDate(), QDate(2014, 5, 6));
        doc.setHeader(col::ICO, QStringLiteral("77"));
        doc.setHeader(col::CIDODODAV, QStringLiteral("FA-1"));
        addLine(doc, QStringLiteral("A0001"), 2.5, 10.456);
        addLine(doc, QStringLiteral("D0010"), 3);
        qint64 number = 0;
        QVERIFY(!doc.save(EditMode::New, number));
        // A 2014 receipt of centre 777, with none stored before it, gets the first number of that
        // series.
        QCOMPARE(number, 2147770001LL);
        const RowSet h = db.select(QStringLiteral("select * from prijem"));
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.value(0, col::CISLODOKLA).toLongLong(), 2147770001LL);
        QCOMPARE(h.value(0, col::VNITRO).toInt(), 1); // IČO shorter than 4
        QCOMPARE(h.value(0, col::CIDODODAV).toString(), QStringLiteral("FA-1"));
        // A new receipt is saved without DATUMZAUCT.
        QVERIFY(h.value(0, col::DATUMZAUCT).isNull());
        const RowSet l = db.select(QStringLiteral("select * from prirad order by JKPOV"));
        QCOMPARE(l.rowCount(), 2);
        QCOMPARE(l.value(0, col::CISLODOKLA).toLongLong(), 2147770001LL);
        // The price 10.456 is stored as 10.46, and cenar as 2.5 × 10.46 = 26.15, so the stored
        // total uses the rounded price.
        QCOMPARE(l.value(0, col::NC).toDouble(), 10.46);
        QCOMPARE(l.value(0, col::CENAR).toDouble(), 26.15);
        QCOMPARE(l.value(0, col::ZUSTATEK).toDouble(), 2.5);
        QVERIFY(l.value(0, col::id).toInt() > 0);
        QVERIFY(l.value(0, col::id) != l.value(1, col::id));
        // The scratch tables carry the station code in their names, so every table starting with
        // tmp07 must be gone.
        doc.dropScratchTables();
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp07%'")).rowCount(), 0);
    }

    void correctionKeepsNumberAndIds() {
        testdb::insertReceipt(db, {2147770001, QStringLiteral("777"), QDate(2014, 5, 6)});
        testdb::insertLine(db, 2147770001, QStringLiteral("A0001"), 1, 10);
        testdb::insertLine(db, 2147770001, QStringLiteral("D0010"), 2, 10);
        testdb::insertLine(db, 2147770001, QStringLiteral("D0015"), 3, 10);
        // Every stored line gets a POLOZKA key of its own, built from its id.
        db.exec(QStringLiteral("update prirad set POLOZKA = concat('07', id)"));
        const RowSet before = db.select(QStringLiteral("select id, JKPOV from prirad order by id"));
        // a scratch table left behind by an earlier run is replaced
        db.exec(QStringLiteral("create table tmp07prirad (x int)"));
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        // The stored receipt is loaded into the document; the three lines inserted above must all
        // be there.
        doc.prepareCorrection(2147770001);
        doc.loadCodeLists();
        QCOMPARE(doc.lineCount(), 3);
        doc.deleteLine(doc.line(1)); // D0010
        ReceiptLine l = doc.line(0);
        l.mnoz = 4;
        doc.roundLine(l);
        QVERIFY(!doc.processQuantity(l) && !doc.writeLine(l));
        addLine(doc, QStringLiteral("D0000"), 1, 1);
        // For a correction, number goes in holding the receipt being corrected and must come out
        // unchanged.
        qint64 number = 2147770001;
        QVERIFY(!doc.save(EditMode::Correction, number));
        QCOMPARE(number, 2147770001LL);
        // The stored rows show how a correction is saved: kept lines are updated in place under
        // their old ids, the deleted D0010 row is gone, and only the new D0000 line gets a new,
        // higher id, under the same receipt number.
        const RowSet after =
            db.select(QStringLiteral("select id, JKPOV, MNOZ, CISLODOKLA from prirad order by id"));
        QCOMPARE(after.rowCount(), 3);
        QCOMPARE(after.rows[0][0], before.rows[0][0]); // A0001 kept its id
        QCOMPARE(after.rows[0][2].toDouble(), 4.0);
        QCOMPARE(after.rows[1][0], before.rows[2][0]); // D0015 kept its id
        QCOMPARE(after.rows[2][1].toString(), QStringLiteral("D0000"));
        QVERIFY(after.rows[2][0].toInt() > before.rows[2][0].toInt());
        QCOMPARE(after.rows[2][3].toLongLong(), 2147770001LL);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 1);
    }

    void centreWithoutDigits() {
        // This centre has no digits, so no number can be made for it. save refuses before writing
        // anything, even with no lines and no code lists loaded.
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("O'B"));
        doc.prepareNew();
        qint64 number = 0;
        const auto r = doc.save(EditMode::New, number);
        QVERIFY(r);
        QCOMPARE(r->text, QStringLiteral("Středisko „O'B“ nemá číselný kód, doklad nelze očíslovat."));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
    }

    void failedSaveIsRolledBackAndCanBeRetried() {
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew(QDateTime(QDate(2015, 2, 3), QTime(8, 0)));
        doc.loadCodeLists();
        addLine(doc, QStringLiteral("A0001"), 1);
        // With prirad renamed, the line insert of the save fails.
        db.exec(QStringLiteral("rename table prirad to prirad_x"));
        qint64 number = 0;
        try {
            doc.save(EditMode::New, number);
            // The table is renamed back before QFAIL, which returns from the function, so the
            // following tests find it.
            db.exec(QStringLiteral("rename table prirad_x to prirad"));
            QFAIL("the save should have failed");
        } catch (const DbError &e) {
            // The table is restored before any check that could end the test.
            db.exec(QStringLiteral("rename table prirad_x to prirad"));
            QVERIFY2(e.text().contains(QStringLiteral("prirad")), qPrintable(e.text()));
        }
        QCOMPARE(number, 0LL);
        // The header row was rolled back together with the failed lines.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0); // nothing half-saved
        QCOMPARE(doc.lineCount(), 1);
        // The document still holds its line, and the second save gets the first 2015 number, so
        // the failed attempt used up no number.
        QVERIFY(!doc.save(EditMode::New, number));
        QCOMPARE(number, 2157770001LL);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), 1);
    }

    // The connection breaks at a statement of the save (answer lost after the server ran it).
    void lostConnectionDuringTheSave_data() {
        // breakAt is the start of the statement whose answer is lost. landed says whether the
        // server had already run COMMIT at that point.
        QTest::addColumn<QString>("breakAt");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<bool>("landed");
        // COMMIT ran but its answer never came back. save must find the receipt already stored and
        // report success with lastSaveRecovered set, without storing it a second time.
        QTest::newRow("answer to COMMIT lost") << "COMMIT" << true << true;
        QTest::newRow("answer to COMMIT lost, no lines") << "COMMIT" << false << true;
        // The answer is lost at the header insert, so nothing is stored. save throws a message
        // asking for another save, and the second save stores the receipt normally.
        QTest::newRow("lost before COMMIT") << "insert into prijem" << true << false;
        QTest::newRow("lost before COMMIT, no lines") << "insert into prijem" << false << false;
    }
    void lostConnectionDuringTheSave() {
        QFETCH(QString, breakAt);
        QFETCH(bool, withLines);
        QFETCH(bool, landed);
        // Because 2157770001 is already taken, every row expects 2157770002.
        testdb::insertReceipt(db, {2157770001, QStringLiteral("777"), QDate(2015, 1, 2)}); // taken before
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew(QDateTime(QDate(2015, 2, 3), QTime(8, 0)));
        doc.loadCodeLists();
        doc.setHeader(col::ICO, QStringLiteral("12345678"));
        if (withLines) addLine(doc, QStringLiteral("A0001"), 2);
        bool broken = false;
        // The hook sees every SQL text. It returns 0 to let a statement through and 2013 to lose
        // the answer of the first statement that starts with breakAt; broken keeps it from firing
        // a second time.
        Db::setAnswerFault([&](const QString &sql) {
            if (broken || !sql.startsWith(breakAt)) return 0;
            broken = true;
            return 2013;
        });
        // The hook is static, so it is cleared on every way out of the test.
        const auto resetFault = qScopeGuard([] { Db::setAnswerFault({}); });
        qint64 number = 0;
        if (landed) {
            QVERIFY(!doc.save(EditMode::New, number));
            QVERIFY(doc.lastSaveRecovered());
        } else {
            try {
                doc.save(EditMode::New, number);
                QFAIL("a save whose connection broke before COMMIT must not report success");
            } catch (const DbError &e) {
                QVERIFY2(e.text().startsWith(QStringLiteral(
                             "Spojení s databází bylo přerušeno. Doklad nebyl uložen, zkuste Uložit znovu.")),
                         qPrintable(e.text()));
            }
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(),
                     1);                               // only the earlier one
            QVERIFY(!doc.save(EditMode::New, number)); // "Uložit" again
            QVERIFY(!doc.lastSaveRecovered());
        }
        // Each row must actually have met the fault.
        QVERIFY(broken);
        QCOMPARE(number, 2157770002LL);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 2);
        // The line is stored once, even when COMMIT was run and then repeated.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), withLines ? 1 : 0);
    }

    // A save refused for a conflict, as a cluster of servers refuses one: the number taken by
    // another server (1062), a certification failure at COMMIT (1213), or a COMMIT that landed
    // though its answer said conflict. Saved again with the next free number, without an error
    // and without a second copy, for as long as the conflict lasts within the time limit; a
    // conflict that outlasts it comes to the operator in Czech with the server's text. The
    // retry rule's clock moves with its pauses only (52 attempts fit in the limit).
    void conflictsAreSavedAgain_data() {
        QTest::addColumn<QString>("fault"); // trigger: a refusal by a trigger; answer: a lying COMMIT
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("times");
        QTest::addColumn<qint64>("expected"); // 0: refused in the end
        // The trigger on prijem refuses two inserts with 1062, and then the save goes through.
        QTest::newRow("number taken twice") << "trigger"
                                            << "prijem" << 1062 << 2 << 2157770002LL;
        QTest::newRow("certification failure") << "trigger"
                                               << "prirad" << 1213 << 1 << 2157770002LL;
        QTest::newRow("certification failures, more than once") << "trigger"
                                                                << "prirad" << 1213 << 30 << 2157770002LL;
        // 51 refusals leave the 52nd attempt, the last one that fits in the limit, to succeed.
        QTest::newRow("number taken until the limit nearly ends") << "trigger"
                                                                  << "prijem" << 1062 << 51 << 2157770002LL;
        // There is no trigger here. The first COMMIT is stored but answers 1213, so save must see
        // that it landed and must not store the receipt again.
        QTest::newRow("COMMIT landed, answer conflict") << "answer"
                                                        << "" << 1213 << 1 << 2157770002LL;
        // The refusals outnumber the 52 attempts, so the save ends in an error.
        QTest::newRow("number taken every time") << "trigger"
                                                 << "prijem" << 1062 << 1000 << 0LL;
    }
    void conflictsAreSavedAgain() {
        QFETCH(QString, fault);
        QFETCH(QString, table);
        QFETCH(int, code);
        QFETCH(int, times);
        QFETCH(qint64, expected);
        const testdb::PausedRetry paused;
        testdb::insertReceipt(db, {2157770001, QStringLiteral("777"), QDate(2015, 1, 2)}); // taken before
        // refusals counted in a table that no rollback resets
        db.exec(QStringLiteral("DROP TABLE IF EXISTS test_refusals"));
        db.exec(QStringLiteral("CREATE TABLE test_refusals (n INT) ENGINE=MyISAM"));
        // n starts at times for trigger rows and at 0 for answer rows, so the trigger never
        // refuses in an answer row.
        db.exec(QStringLiteral("INSERT INTO test_refusals VALUES (%1)")
                    .arg(fault == QLatin1String("trigger") ? times : 0));
        // The quotes are doubled because the text goes inside an SQL string literal; the server
        // reports it as '2157770002'.
        const QString message = code == 1062
                                    ? QStringLiteral("Duplicate entry ''2157770002'' for key ''PRIMARY''")
                                    : QStringLiteral("Deadlock found when trying to get lock; try "
                                                     "restarting transaction");
        // The trigger lowers n only while it is positive. ROW_COUNT() is above 0 only when it did,
        // so exactly `times` inserts are refused with the chosen code and SQLSTATE 40001, and
        // every later insert passes.
        if (fault == QLatin1String("trigger"))
            db.exec(QStringLiteral("CREATE TRIGGER test_refuse BEFORE INSERT ON %1 FOR EACH ROW BEGIN "
                                   "UPDATE test_refusals SET n = n - 1 WHERE n > 0; "
                                   "IF ROW_COUNT() > 0 THEN SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = %2, "
                                   "MESSAGE_TEXT = '%3'; END IF; END")
                        .arg(table)
                        .arg(code)
                        .arg(message));
        // The guard runs on every exit, a failed check included, so neither the trigger, the table
        // nor the hook carries over into later tests.
        const auto cleanup = qScopeGuard([&] {
            Db::setAnswerFault({});
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS test_refuse"));
            db.exec(QStringLiteral("DROP TABLE IF EXISTS test_refusals"));
        });
        // lies counts how many COMMIT answers are still to be turned into 1213.
        int lies = fault == QLatin1String("answer") ? times : 0;
        Db::setAnswerFault([&](const QString &sql) {
            if (lies == 0 || !sql.startsWith(QLatin1String("COMMIT"))) return 0;
            --lies;
            return 1213;
        });
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        doc.prepareNew(QDateTime(QDate(2015, 2, 3), QTime(8, 0)));
        doc.loadCodeLists();
        addLine(doc, QStringLiteral("A0001"), 2);
        addLine(doc, QStringLiteral("D0010"), 1);
        addLine(doc, QStringLiteral("D0015"), 3);
        qint64 number = 0;
        if (expected) {
            QVERIFY(!doc.save(EditMode::New, number));
            QCOMPARE(number, expected);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 2);
            QCOMPARE(
                db.scalar(QStringLiteral("select count(*) from prirad where cislodokla = %1").arg(expected))
                    .toInt(),
                3); // stored once
            // Refused attempts left no lines behind.
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), 3);
            // All the trigger's refusals were used up.
            QCOMPARE(db.scalar(QStringLiteral("select n from test_refusals")).toInt(), 0);
            QCOMPARE(lies, 0); // every refusal was met
        } else {
            try {
                doc.save(EditMode::New, number);
                QFAIL("a save refused every time must not report success");
            } catch (const DbError &e) {
                // The last refusal had code 1062, and the error keeps that as a duplicate key.
                QVERIFY(e.duplicateKey());
                QVERIFY2(e.text().startsWith(QStringLiteral("Databáze odmítala uložení ")),
                         qPrintable(e.text()));
                QVERIFY2(e.text().contains(QStringLiteral("(52 pokusů)")), qPrintable(e.text()));
                QVERIFY2(e.text().contains(QStringLiteral("Sdělení serveru: Duplicate entry")),
                         qPrintable(e.text()));
                // 1000 - 52 = 948 refusals left show that exactly 52 attempts were made.
                QCOMPARE(db.scalar(QStringLiteral("select n from test_refusals")).toInt(), 1000 - 52);
            }
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(),
                     1); // nothing half-saved
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), 0);
            // No transaction is left open after the failure.
            QVERIFY(!db.inTransaction());
            QCOMPARE(doc.lineCount(), 3); // still there for "Uložit" again
        }
    }

    // On a cluster, a node stops while three workstations save, one on each node: the one on the
    // stopped node is told that the connection broke, with nothing stored twice; the others go on
    // to the end. The node joins again and holds the same as the others.
    void nodeStopsDuringSaves() {
        // The variable must hold two words, a script and its argument. Without it the test is
        // skipped.
        const QStringList cluster =
            qEnvironmentVariable("PRIJEM_TEST_CLUSTER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cluster.size() != 2) QSKIP("runs on the test cluster of scripts/test.sh (PRIJEM_TEST_CLUSTER)");
        // Runs the script with the action, the second word and "3". The result is true only if it
        // ends with exit code 0 within 120 seconds.
        auto node = [&](const char *what) {
            QProcess p;
            p.start(cluster[0], {QString::fromLatin1(what), cluster[1], QStringLiteral("3")});
            return p.waitForFinished(120000) && p.exitCode() == 0;
        };
        // The node is started again on every way out, even when a check fails.
        const auto restart = qScopeGuard([&] { node("start-node"); });
        constexpr int perStation = 40;
        // Three threads count their saves, so the counters are atomic.
        std::atomic<int> saved[3] = {0, 0, 0};
        std::atomic<bool> stopped{false};
        QString lostText;
        QMutex otherLock;
        QString otherError; // what ended a workstation of the nodes that stay, if anything did
        auto station = [&](int index) {
            // The workstation code is two digits with a leading zero, so index 0 gives "01".
            const QString ws = QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
            try {
                Db own(QStringLiteral("stanice") + ws);
                own.open(testdb::settings(index));
                ReceiptDocument doc(own, ws, QStringLiteral("777"));
                for (int i = 0; i < perStation; ++i) {
                    newReceipt(own, doc, ws + QString::number(i), 1);
                    // the node goes while the receipt is being entered; "Uložit" meets it
                    if (index == 2 && i == 5) stopped = node("stop-node");
                    qint64 number = 0;
                    try {
                        // A save counts only when it returned no refusal and set a number.
                        if (!doc.save(EditMode::New, number) && number) ++saved[index];
                    } catch (const DbError &e) {
                        if (index == 2) {
                            lostText = e.text();
                        } else {
                            QMutexLocker lock(&otherLock);
                            otherError = QStringLiteral("%1 (%2)").arg(e.text()).arg(e.code());
                        }
                        // The first DbError ends that station; the others go on.
                        return;
                    }
                }
            } catch (const DbError &e) {
                // Errors from opening or preparing, outside save, are kept with their own prefix
                // so they can be told apart.
                if (index == 2)
                    lostText = QStringLiteral("outside the save: ") + e.text();
                else {
                    QMutexLocker lock(&otherLock);
                    otherError = QStringLiteral("outside the save: %1 (%2)").arg(e.text()).arg(e.code());
                }
            }
        };
        std::vector<std::thread> threads;
        for (int s = 0; s < 3; ++s)
            threads.emplace_back(station, s);
        for (std::thread &t : threads)
            t.join();
        QVERIFY(stopped);
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(saved[0].load(), perStation);
        QCOMPARE(saved[1].load(), perStation);
        QCOMPARE(saved[2].load(), 5);
        // Either text is accepted, depending on whether the break comes during a statement or
        // while connecting.
        QVERIFY2(lostText.startsWith(QStringLiteral("Spojení s databází bylo přerušeno")) ||
                     lostText.startsWith(QStringLiteral("Není spojení s databází")),
                 qPrintable(lostText));
        // Every receipt here has one line, so prijem and prirad must both hold the total.
        const int total = saved[0] + saved[1] + saved[2];
        QVERIFY(node("start-node"));
        for (int port : testdb::serverPorts()) {
            ConnectionSettings at = testdb::settings();
            at.port = port;
            Db n(QStringLiteral("uzel%1").arg(port));
            n.open(at);
            // wsrep_sync_wait = 1 makes the node's reads wait for the cluster's writes, so a node
            // that has just joined is not read too early.
            n.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            QCOMPARE(n.scalar(QStringLiteral("select count(*) from prijem")).toInt(), total);
            QCOMPARE(n.scalar(QStringLiteral("select count(*) from prirad")).toInt(), total);
            QCOMPARE(n.scalar(QStringLiteral("select count(distinct cislodokla) from prijem")).toInt(),
                     total);
        }
    }

    void interruptedReceiptIsFoundAndContinued() {
        {
            ReceiptDocument left(db, QStringLiteral("07"), QStringLiteral("777"));
            left.prepareNew();
            left.loadCodeLists();
            QVERIFY(!left.pendingReceipt()); // no lines yet: nothing to offer
            left.setHeader(col::ICO, QStringLiteral("12345678"));
            // postHeader stores the header, which is how the later document can read the IČO back.
            left.postHeader();
            addLine(left, QStringLiteral("A0001"), 2);
            addLine(left, QStringLiteral("D0010"), 1);
        } // the program dies: the scratch tables are not dropped
        ReceiptDocument doc(db, QStringLiteral("07"), QStringLiteral("777"));
        // A fresh document finds the lines left behind: two lines, and number 0 because the
        // receipt is new and not yet numbered.
        const auto pending = doc.pendingReceipt();
        QVERIFY(pending);
        QCOMPARE(pending->lines, 2);
        QCOMPARE(pending->number, 0LL);
        QVERIFY(!ReceiptDocument(db, QStringLiteral("08"), QStringLiteral("777"))
                     .pendingReceipt()); // per station
        // The left-behind tables are taken over, with both lines and the header.
        doc.resumePending();
        QCOMPARE(doc.lineCount(), 2);
        QCOMPARE(doc.header(col::ICO).toString(), QStringLiteral("12345678"));
        qint64 number = 0;
        QVERIFY(!doc.save(EditMode::New, number));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad where CISLODOKLA = %1").arg(number))
                     .toInt(),
                 2);
        doc.dropScratchTables();
        // After the scratch tables are dropped there is nothing left to offer.
        QVERIFY(!doc.pendingReceipt());
    }

    // Workstations save new receipts at once, each on its own connection; on a cluster each on
    // a node of its own in turn, where the number lock of one node does not hold on another and
    // the retry rule settles every clash. Every save succeeds, the numbers run without a gap,
    // every receipt has its lines once, and every server holds the same.
    void workstationsSaveAtOnce_data() {
        QTest::addColumn<int>("stations");
        QTest::addColumn<int>("perStation");
        QTest::addColumn<int>("lines");
        QTest::newRow("two workstations") << 2 << 15 << 1;
        // 4 × 100 = 400 receipts of three lines each, so 1200 line rows.
        QTest::newRow("four workstations, three lines each") << 4 << 100 << 3;
    }
    void workstationsSaveAtOnce() {
        QFETCH(int, stations);
        QFETCH(int, perStation);
        QFETCH(int, lines);
        std::atomic<int> failures{0};
        QMutex errorLock;
        QString firstError;
        auto station = [&](int index) {
            const QString ws = QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
            try {
                Db own(QStringLiteral("stanice") + ws);
                own.open(testdb::settings(index));
                ReceiptDocument doc(own, ws, QStringLiteral("777"));
                for (int i = 0; i < perStation; ++i) {
                    newReceipt(own, doc, ws + QString::number(i), lines);
                    qint64 number = 0;
                    // A refusal or a zero number counts as a failure.
                    if (doc.save(EditMode::New, number) || number == 0) ++failures;
                }
                doc.dropScratchTables();
            } catch (const DbError &e) {
                ++failures;
                QMutexLocker lock(&errorLock);
                if (firstError.isEmpty()) firstError = e.text();
            }
        };
        std::vector<std::thread> threads;
        for (int s = 0; s < stations; ++s)
            threads.emplace_back(station, s);
        for (std::thread &t : threads)
            t.join();
        QVERIFY2(failures.load() == 0, qPrintable(firstError));
        // total distinct numbers, running from 2157770001 to 2157770000 + total, can only come
        // from a series with no gap.
        const int total = stations * perStation;
        for (int port : testdb::serverPorts()) {
            ConnectionSettings at = testdb::settings();
            at.port = port;
            Db node(QStringLiteral("uzel%1").arg(port));
            node.open(at);
            // The setting is sent only when there is more than one server.
            if (testdb::serverPorts().size() > 1)
                node.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            QCOMPARE(node.scalar(QStringLiteral("select count(*) from prijem")).toInt(), total);
            QCOMPARE(node.scalar(QStringLiteral("select count(distinct cislodokla) from prijem")).toInt(),
                     total);
            QCOMPARE(node.scalar(QStringLiteral("select min(cislodokla) from prijem")).toLongLong(),
                     2157770001LL);
            QCOMPARE(node.scalar(QStringLiteral("select max(cislodokla) from prijem")).toLongLong(),
                     2157770000LL + total);
            // every receipt has its own lines, each once
            QCOMPARE(node.scalar(QStringLiteral("select count(*) from prirad")).toInt(), total * lines);
            // The POLOZKA keys from newReceipt are unique across workstations, so any line stored
            // twice would show up here.
            QCOMPARE(node.scalar(QStringLiteral("select count(distinct polozka) from prirad")).toInt(),
                     total * lines);
            // Grouped by receipt number, every receipt has exactly `lines` lines.
            QCOMPARE(
                node.scalar(QStringLiteral("select count(*) from (select cislodokla from prirad group by "
                                           "cislodokla having count(*) = %1) x")
                                .arg(lines))
                    .toInt(),
                total);
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestReceiptDoc)
#include "tst_receiptdoc.moc"
