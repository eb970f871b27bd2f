// A receipt from a supplier's e-invoice, against the database: lines matched by EAN, through
// the aliases and by the operator's remembered choice; the rules of line entry and of the save;
// the supplier and the supplier document; line keys; the command line with its exit codes.
#include "common/helpers.h"
#include "common/sqltext.h"
#include "common/vocabulary.h"
#include "db/isdocbuilder.h"
#include "receipt/isdocimport.h"
#include "testdb.h"

#include <QProcess>
#include <QtTest>

using isdoctest::Invoice;
using isdoctest::Line;
using isdoctest::line;
// Registers isdoctest::Line with the meta-type system, so QTest::addColumn<Line> and QFETCH can
// carry whole invoice lines in the rows of linesMatch_data.
Q_DECLARE_METATYPE(isdoctest::Line)

namespace {
// Workstation number given to every ReceiptDocument. It matches CisloPC=46 in the program folder's
// ini, so the command line run uses the same workstation. It also opens every line key, and it
// appears in the names of the scratch tables (tmp46...) that commandLine checks for.
const QString kWs = QStringLiteral("46");
// The centre that init() fills with cards, aliases and a strediska row. It matches Stredisko=777
// in the ini, and every matched line must carry it.
const QString kCentre = QStringLiteral("777");

// Returns a copy of the line with its unit replaced. Passing an empty QString gives the "no unit
// given" case.
Line inUnit(Line l, const QString &unit) {
    l.unit = unit;
    return l;
}

// Sends the test invoice through isdoc::readXml, so each test sees the same parse a real file
// gets. A test invoice the reader refuses stops the whole run with qFatal rather than failing one
// check.
IsdocInvoice parsed(const Invoice &invoice) {
    const IsdocResult r = isdoc::readXml(isdoctest::xml(invoice));
    if (!r.ok()) qFatal("test invoice refused: %s", qPrintable(r.error));
    return *r.invoice;
}

} // namespace

// The database connection lives for the whole run; init() wipes it and lays down the same fixture
// before every test slot.
class TestIsdocImport : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("isdocimport")};
    // Holds the installed program folder and every invoice file that write() creates.
    QTemporaryDir dir;
    QString m_folder;

    using Run = testdb::CommandRun;
    // Runs the installed program from m_folder; the result carries exitCode, out and err, as
    // commandLine reads them.
    Run run(const QStringList &args) { return testdb::runProgram(m_folder, args); }
    // Returns the written file's path, or an empty string when the file cannot be opened for
    // writing.
    QString write(const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write(content);
        return f.fileName();
    }

    // Inserts a card with the given code and EAN. The defaults are 21 % VAT, active ("A"), 5 in
    // stock and nczust 52.5. The stock of 5 is what refuses the return of 6 pieces of B2 in
    // creditNoteGivesReturns.
    void item(const QString &jkpov, const QString &ean, int dph = 21,
              const QString &aktivni = QStringLiteral("A"), double zustatek = 5, double nczust = 52.5) {
        testdb::Item i{jkpov};
        i.ean = ean;
        i.dph = dph;
        i.aktivni = aktivni;
        i.zustatek = zustatek;
        i.nczust = nczust;
        testdb::insertItem(db, i);
    }

    // Matches against a fresh ReceiptDocument without prepareNew. The returned lines are inspected
    // only, never written or saved.
    QVector<ImportLine> match(const Invoice &invoice) {
        ReceiptDocument doc(db, kWs, kCentre);
        return IsdocImport(db, kCentre).match(parsed(invoice), doc);
    }

    // Prepares a new receipt from the invoice and saves it; the refusal of the save, if any.
    std::optional<Refusal> importAndSave(const Invoice &invoice, qint64 &number,
                                         QVector<ImportLine> *linesOut = nullptr) {
        // Parsed once and shared by fillHeader and match, so header and lines come from the same
        // IsdocInvoice.
        const IsdocInvoice inv = parsed(invoice);
        ReceiptDocument doc(db, kWs, kCentre);
        IsdocImport import(db, kCentre);
        // prepareNew comes before the code lists, the header and the lines, all of which write
        // into the new document.
        doc.prepareNew();
        doc.loadCodeLists();
        IsdocImport::fillHeader(doc, inv);
        QVector<ImportLine> lines = import.match(inv, doc);
        // Lines are written only after match has resolved them; the save then applies its own
        // rules to what was written.
        IsdocImport::writeLines(doc, lines);
        if (linesOut) *linesOut = lines;
        // In EditMode::New a successful save puts the new receipt number into number; a refusal
        // comes back as the Refusal.
        const std::optional<Refusal> r = doc.save(EditMode::New, number);
        // Scratch tables are dropped whether the save was refused or not.
        doc.dropScratchTables();
        return r;
    }

private slots:
    // The ini lines give the program the same workstation (46) and centre (777) as kWs and
    // kCentre, so command line runs and in-process runs see the same data.
    void initTestCase() {
        db.open(testdb::settings());
        m_folder = testdb::makeProgramFolder(
            dir,
            testdb::serverIni() + QStringList{QStringLiteral("CisloPC=46"), QStringLiteral("Stredisko=777")});
        testdb::installProgram(m_folder);
    }

    // Fixture: A1 has its own EAN; B2 is at 12 % VAT; C3 is inactive ("N"); D4 plain; K5 is sold
    // by the kilogram.
    void init() {
        testdb::clean(db);
        item(QStringLiteral("A1"), QStringLiteral("8594001234561"));
        item(QStringLiteral("B2"), QStringLiteral("8590000000017"), 12);
        item(QStringLiteral("C3"), QStringLiteral("4000000000016"), 21, QStringLiteral("N"));
        item(QStringLiteral("D4"), QStringLiteral("8591111111110"));
        item(QStringLiteral("K5"), QStringLiteral("8595555555555"));
        // Only K5 is switched to kg. The others keep "ks", which the "unit differs" reason quotes
        // for A1.
        db.exec(QStringLiteral("update seznam set MJ = 'kg' where JKPOV = 'K5'"));
        // the same code at another centre
        testdb::Item other{QStringLiteral("A1")};
        // A1 exists again at centre 101 with the same EAN. Matching at 777 must still give the 777
        // card, and the import run for centre 101 later has this card to find.
        other.stredisko = QStringLiteral("101");
        other.ean = QStringLiteral("8594001234561");
        testdb::insertItem(db, other);
        // Alias codes: 2000000000053 leads to D4, and 2000000000060 leads to the inactive C3.
        // Together with C3's own EAN, this separates the alias path from the own-EAN path.
        db.exec(QStringLiteral("insert into seznamean (id, STREDISKO, JKPOV, EAN) values "
                               "(0, '777', 'D4', '2000000000053'), (0, '777', 'C3', '2000000000060')"));
        // The supplier's address-book row. A saved receipt takes its name and seat from here, and
        // supplierAndCustomer's valid IČO is this one.
        db.exec(
            QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA) values "
                           "(0, '12345678', 'Mlékárna', 'Zlín', 'Dlouhá 1', '760 01', 'Zlín')"));
        // Centre 777 has IČO 87654321. warnings() compares the invoice's customer IČO against it.
        db.exec(QStringLiteral(
            "insert into strediska (id, STREDISKO, ICO, FIRMA) values (0, '777', '87654321', 'Prodejna')"));
    }

    // An empty reason means the line must have no reason; otherwise the reason only has to contain
    // it. via, mnoz, nc and cenar are compared only on rows that expect an item.
    void linesMatch_data() {
        QTest::addColumn<Line>("invoiceLine");
        QTest::addColumn<QString>("jkpov");
        QTest::addColumn<int>("via");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<double>("mnoz");
        QTest::addColumn<double>("nc");
        QTest::addColumn<double>("cenar");
        // The enum is stored as int so the column can use QTest's built-in type.
        const int ean = int(ImportLine::Via::Ean), alias = int(ImportLine::Via::Alias),
                  none = int(ImportLine::Via::None);
        // cenar is quantity times price: 3 × 12.5 = 37.5.
        QTest::newRow("own EAN") << line(QStringLiteral("8594001234561"), 3, 12.5) << "A1" << ean << "" << 3.0
                                 << 12.5 << 37.5;
        // Found through seznamean: 2 × 7 = 14.
        QTest::newRow("alias") << line(QStringLiteral("2000000000053"), 2, 7) << "D4" << alias << "" << 2.0
                               << 7.0 << 14.0;
        // An alias leads even to an inactive card, while C3's own EAN in the next row finds no
        // item.
        QTest::newRow("alias of an inactive item")
            << line(QStringLiteral("2000000000060")) << "C3" << alias << "" << 1.0 << 10.0 << 10.0;
        QTest::newRow("own EAN of an inactive item") << line(QStringLiteral("4000000000016")) << "" << none
                                                     << "neaktivní kartě C3" << 0.0 << 0.0 << 0.0;
        QTest::newRow("unknown EAN") << line(QStringLiteral("1234567890128")) << "" << none
                                     << "EAN 1234567890128 není v seznamu" << 0.0 << 0.0 << 0.0;
        // KGM against a card in "ks" is refused. H87 counts as pieces and KGM as kg, so both of
        // the next two rows match. A missing unit is accepted as well.
        QTest::newRow("unit differs")
            << inUnit(line(QStringLiteral("8594001234561"), 2, 10), QStringLiteral("KGM")) << "" << none
            << "Jednotka faktury „KGM“ se liší od MJ „ks“ karty A1" << 0.0 << 0.0 << 0.0;
        QTest::newRow("UN/ECE piece")
            << inUnit(line(QStringLiteral("8594001234561"), 2, 10), QStringLiteral("H87")) << "A1" << ean
            << "" << 2.0 << 10.0 << 20.0;
        QTest::newRow("UN/ECE kilogram")
            << inUnit(line(QStringLiteral("8595555555555"), 1.5, 10), QStringLiteral("KGM")) << "K5" << ean
            << "" << 1.5 << 10.0 << 15.0;
        QTest::newRow("no unit given") << inUnit(line(QStringLiteral("8595555555555"), 1, 10), QString())
                                       << "K5" << ean << "" << 1.0 << 10.0 << 10.0;
        // Rounded as typed entry would be: quantity to 4 places (1.23456 → 1.2346), price to 2
        // (10.555 → 10.56). cenar comes from the rounded values: 1.2346 × 10.56 = 13.037376 →
        // 13.04, where the raw values would give 13.03.
        QTest::newRow("rounded as line entry") << line(QStringLiteral("8594001234561"), 1.23456, 10.555)
                                               << "A1" << ean << "" << 1.2346 << 10.56 << 13.04;
        // With neither EAN nor seller code, there is nothing to look up.
        QTest::newRow("no EAN, no code")
            << line(QString()) << "" << none << "neuvádí EAN" << 0.0 << 0.0 << 0.0;
        // The EAN is found, but a line that states no quantity is not given the item. The via
        // value of unmatched rows is never compared.
        Line noQuantity = line(QStringLiteral("8594001234561"));
        noQuantity.hasQuantity = false;
        QTest::newRow("no quantity") << noQuantity << "" << ean << "neuvádí množství" << 0.0 << 0.0 << 0.0;
        // Zero price and zero quantity find the card by EAN and are then refused with the messages
        // of line entry.
        QTest::newRow("zero price") << line(QStringLiteral("8594001234561"), 1, 0) << "" << ean
                                    << "Není vyplněna NC." << 0.0 << 0.0 << 0.0;
        QTest::newRow("zero quantity") << line(QStringLiteral("8594001234561"), 0, 5) << "" << ean
                                       << "Není vyplněno množství." << 0.0 << 0.0 << 0.0;
    }

    void linesMatch() {
        QFETCH(Line, invoiceLine);
        QFETCH(QString, jkpov);
        QFETCH(int, via);
        QFETCH(QString, reason);
        Invoice invoice;
        invoice.lines = {invoiceLine};
        const QVector<ImportLine> lines = match(invoice);
        QCOMPARE(lines.size(), 1);
        const ImportLine &l = lines[0];
        // On failure the actual reason is printed.
        QVERIFY2(reason.isEmpty() ? l.reason.isEmpty() : l.reason.contains(reason), qPrintable(l.reason));
        QCOMPARE(l.matched(), !jkpov.isEmpty());
        // Unmatched lines have no item fields to check.
        if (!l.matched()) return;
        QCOMPARE(int(l.via), via);
        QCOMPARE(l.line.jkpov, jkpov);
        QCOMPARE(l.line.stredisko, kCentre);
        // Cards from init() carry the name "Zboží " followed by their code.
        QCOMPARE(l.line.nazev, QStringLiteral("Zboží ") + jkpov);
        QTEST(l.line.mnoz, "mnoz");
        QTEST(l.line.nc, "nc");
        QTEST(l.line.cenar, "cenar");
        // Every matched row in the table uses a card at 21 %, the same rate the invoice line
        // states, so no difference is flagged.
        QCOMPARE(l.line.dph, 21);
        QVERIFY(!l.dphDiffers);
    }

    // The receipt line takes the card's rate. The invoice's rate is only kept and flagged: B2 at
    // 12 % against the invoice's 21 % gives dph 12, dphDiffers and invoiceDph 21.
    void vatRateOfTheItem() {
        Invoice invoice;
        invoice.lines = {line(QStringLiteral("8590000000017")), line(QStringLiteral("8594001234561"))};
        invoice.lines[0].vat = 21; // the item has 12 %
        QVector<ImportLine> lines = match(invoice);
        QCOMPARE(lines[0].line.dph, 12);
        QVERIFY(lines[0].dphDiffers);
        QCOMPARE(lines[0].invoiceDph, 21.0);
        QVERIFY(!lines[1].dphDiffers);
        // a supplier outside VAT states no rate to compare
        invoice.vatApplicable = false;
        invoice.lines[0].vat = 0;
        lines = match(invoice);
        QVERIFY(lines[0].matched() && !lines[0].dphDiffers);
    }

    // Three lines that match nothing. The first has an unknown EAN but a seller code. The second
    // has A1's EAN in kg against a card in pieces. The third has neither and is known only by its
    // description, which has a double space.
    void pickIsRememberedForTheSupplier() {
        Invoice invoice;
        Line coded = line(QStringLiteral("1234567890128"), 2, 9);
        coded.sellerCode = QStringLiteral("X-77");
        Line kilo = inUnit(line(QStringLiteral("8594001234561"), 3, 4),
                           QStringLiteral("kg")); // the card keeps pieces
        Line plain = line(QString(), 1, 5);
        plain.description = QStringLiteral("Sýr  eidam");
        invoice.lines = {coded, kilo, plain};
        const IsdocInvoice inv = parsed(invoice);
        ReceiptDocument doc(db, kWs, kCentre);
        IsdocImport import(db, kCentre);
        QVector<ImportLine> lines = import.match(inv, doc);
        QVERIFY(!lines[0].matched() && !lines[1].matched() && !lines[2].matched());
        // pick returns an empty string when it assigns the item, and the refusal text otherwise.
        QVERIFY(import.pick(lines[0], QStringLiteral("B2"), inv, doc).isEmpty());
        QVERIFY(import.pick(lines[1], QStringLiteral("A1"), inv, doc).isEmpty());
        QVERIFY(
            import.pick(lines[2], QStringLiteral("d4"), inv, doc).isEmpty()); // codes without regard to case
        // A code with no card leaves the line as it was: it still holds D4 from the previous pick.
        QCOMPARE(import.pick(lines[2], QStringLiteral("NIC"), inv, doc),
                 QStringLiteral("Položka nenalezena."));
        QCOMPARE(lines[2].line.jkpov, QStringLiteral("D4"));
        // A picked line keeps the invoice's quantity and is marked Picked.
        QCOMPARE(lines[0].line.mnoz, 2.0);
        QCOMPARE(int(lines[0].via), int(ImportLine::Via::Picked));
        import.remember(inv.supplier.ico, lines);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from isdocmap")).toInt(), 3);
        QCOMPARE(
            db.scalar(QStringLiteral("select JKPOV from isdocmap where KOD = 'TEXT:Sýr eidam'")).toString(),
            QStringLiteral("D4"));

        // the next invoice of the supplier matches by itself
        lines = import.match(inv, doc);
        for (const ImportLine &l : lines)
            QVERIFY2(l.matched(), qPrintable(l.reason));
        QCOMPARE(lines[0].line.jkpov, QStringLiteral("B2"));
        QCOMPARE(int(lines[0].via), int(ImportLine::Via::Remembered));
        QCOMPARE(lines[1].line.jkpov, QStringLiteral("A1")); // its EAN, the unit accepted once
        QCOMPARE(lines[2].line.jkpov, QStringLiteral("D4"));
        // a pick made again replaces the remembered item
        QVERIFY(import.pick(lines[0], QStringLiteral("D4"), inv, doc).isEmpty());
        import.remember(inv.supplier.ico, lines);
        QCOMPARE(db.scalar(QStringLiteral("select JKPOV from isdocmap where KOD = 'X-77'")).toString(),
                 QStringLiteral("D4"));

        // not for another supplier, nor at another centre
        invoice.supplierIco = QStringLiteral("99999999");
        QVERIFY(!match(invoice)[0].matched());
        invoice.supplierIco = QStringLiteral("12345678");
        // The same supplier at centre 101 does not get the first line matched either.
        ReceiptDocument elsewhere(db, kWs, QStringLiteral("101"));
        QVERIFY(!IsdocImport(db, QStringLiteral("101")).match(parsed(invoice), elsewhere)[0].matched());
    }

    // documentType 2 is a credit note. Quantity and line total turn negative while the unit price
    // stays positive: 2 × 10.5 gives mnoz −2, nc 10.5 and cenar −21.
    void creditNoteGivesReturns() {
        Invoice invoice;
        invoice.documentType = 2;
        invoice.lines = {line(QStringLiteral("8594001234561"), 2, 10.5),
                         line(QStringLiteral("8590000000017"), 6, 3)};
        QVector<ImportLine> lines = match(invoice);
        QVERIFY2(lines[0].matched(), qPrintable(lines[0].reason));
        QCOMPARE(lines[0].line.mnoz, -2.0);
        QCOMPARE(lines[0].line.nc, 10.5);
        QCOMPARE(lines[0].line.cenar, -21.0);
        // five in stock: the stock rules of returns apply
        QVERIFY(!lines[1].matched());
        QCOMPARE(lines[1].reason, QStringLiteral("Nelze. Na skladě pouze 5 ks"));

        // the same item twice in a credit note is refused by the save, as when typed
        invoice.lines = {line(QStringLiteral("8594001234561"), 1, 10.5),
                         line(QStringLiteral("8594001234561"), 1, 10.5)};
        // Both lines match on their own. Only the save sees A1 twice and refuses the credit note,
        // and no prijem row is written.
        qint64 number = 0;
        const std::optional<Refusal> r = importAndSave(invoice, number);
        QVERIFY(r);
        QCOMPARE(r->text, QStringLiteral("JKPOV 'A1' je zadáno '2'x !"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
    }

    void receiptIsSavedFromTheInvoice() {
        Invoice invoice;
        // The id has 13 characters. CIDODODAV keeps its last 10, which is the value compared below
        // and the one warnings quotes.
        invoice.id = QStringLiteral("FV2026/000123"); // longer than prijem keeps
        invoice.lines = {line(QStringLiteral("8594001234561"), 2, 10),
                         line(QStringLiteral("8594001234561"), 1, 11),
                         line(QStringLiteral("2000000000053"), 4, 2.5)};
        qint64 number = 0;
        QVector<ImportLine> lines;
        const std::optional<Refusal> r = importAndSave(invoice, number, &lines);
        QVERIFY2(!r, r ? qPrintable(r->text) : "");
        QVERIFY(number > 0);
        const RowSet head =
            db.select(QStringLiteral("select ICO, NAZEVPODNI, SIDLO, CIDODODAV, STREDISKO from prijem "
                                     "where CISLODOKLA = %1")
                          .arg(number));
        QCOMPARE(head.rowCount(), 1);
        QCOMPARE(head.rows[0][0].toString(), QStringLiteral("12345678"));
        QCOMPARE(head.rows[0][1].toString(), QStringLiteral("Mlékárna")); // from the address book
        QCOMPARE(head.rows[0][2].toString(), QStringLiteral("Zlín"));
        QCOMPARE(head.rows[0][3].toString(), QStringLiteral("026/000123"));
        QCOMPARE(head.rows[0][4].toString(), kCentre);
        const RowSet rows =
            db.select(QStringLiteral("select JKPOV, MNOZ, NC, CENAR, ZUSTATEK, DPH, POLOZKA from prirad "
                                     "where CISLODOKLA = %1 order by POLOZKA")
                          .arg(number));
        QCOMPARE(rows.rowCount(), 3);
        const QStringList codes{QStringLiteral("A1"), QStringLiteral("A1"), QStringLiteral("D4")};
        const QList<double> totals{20, 11, 10};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows.rows[size_t(i)][0].toString(), codes[i]);
            QCOMPARE(rows.rows[size_t(i)][3].toDouble(), totals[i]);
            // A new receipt line starts with its remaining stock equal to its quantity.
            QCOMPARE(rows.rows[size_t(i)][4].toDouble(), rows.rows[size_t(i)][1].toDouble());
            // Each line key opens with the workstation number.
            QVERIFY(rows.rows[size_t(i)][6].toString().startsWith(kWs));
        }

        // the same supplier document again
        IsdocImport import(db, kCentre);
        const IsdocInvoice inv = parsed(invoice);
        QCOMPARE(import.receivedAs(inv), std::optional<qint64>(number));
        invoice.id = QStringLiteral("FV2026/000124");
        QVERIFY(!import.receivedAs(parsed(invoice)));
        QVERIFY(import.warnings(inv).join(QLatin1Char('\n')).contains(QStringLiteral("026/000123")));
    }

    void totalsAgainstTheInvoice() {
        Invoice invoice;
        invoice.lines = {line(QStringLiteral("8594001234561"), 3, 1.12),
                         line(QStringLiteral("1234567890128"), 1, 5)};
        // taxExclusive is the invoice's own total without VAT, which the receipt is held against.
        invoice.taxExclusive = 8.4;
        const IsdocInvoice inv = parsed(invoice);
        ReceiptDocument doc(db, kWs, kCentre);
        doc.prepareNew();
        QVector<ImportLine> lines = IsdocImport(db, kCentre).match(inv, doc);
        IsdocImport::writeLines(doc, lines);
        const ImportTotals t = IsdocImport::totals(inv, doc.totals());
        QCOMPARE(t.receipt, 3.36); // 3 × 1,12; the second line found no item
        QCOMPARE(t.invoice, 8.4);
        // The difference is invoice minus receipt: 8.4 − 3.36 = 5.04. The unmatched line accounts
        // for it.
        QCOMPARE(t.difference(), 5.04);
        doc.dropScratchTables();

        // A credit note with no stated total, against document totals whose last field is −10,
        // leaves no difference.
        invoice.documentType = 2;
        invoice.lines = {line(QStringLiteral("8594001234561"), 1, 10)};
        invoice.taxExclusive.reset();
        QCOMPARE(IsdocImport::totals(parsed(invoice), Totals{0, 0, 0, -10}).difference(), 0.0);
    }

    // Rate 25 is not applied to the line: the price stays 250 (not 6250 or 10), and 2 × 250 = 500.
    void foreignCurrencyUsesLocalAmounts() {
        Invoice invoice;
        invoice.foreignCurrency = QStringLiteral("EUR");
        invoice.rate = 25;
        invoice.lines = {line(QStringLiteral("8594001234561"), 2, 250)};
        const QVector<ImportLine> lines = match(invoice);
        QCOMPARE(lines[0].line.nc, 250.0);
        QCOMPARE(lines[0].line.cenar, 500.0);
    }

    // A refusal must be contained in refusal()'s text. A warning must equal all warnings joined by
    // newlines; an empty string means none.
    void supplierAndCustomer_data() {
        QTest::addColumn<QString>("supplierIco");
        QTest::addColumn<QString>("customerIco");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("warning");
        QTest::newRow("own customer") << "12345678"
                                      << "87654321"
                                      << ""
                                      << "";
        // Without a customer IČO, nothing is compared and no warning is given.
        QTest::newRow("anonymous customer") << "12345678"
                                            << ""
                                            << ""
                                            << "";
        // The warning names both the invoice's customer IČO and the IČO of centre 777 from init().
        QTest::newRow("another customer")
            << "12345678"
            << "11111111"
            << ""
            << "Faktura je vystavena na odběratele s IČO 11111111, středisko 777 "
               "má IČO 87654321.";
        QTest::newRow("no supplier IČO") << ""
                                         << "87654321"
                                         << "neuvádí IČO dodavatele"
                                         << "";
        // "CZ1234567890" has 12 characters, over the 10 that are allowed.
        QTest::newRow("supplier IČO too long") << "CZ1234567890"
                                               << "87654321"
                                               << "delší než 10 znaků"
                                               << "";
    }

    void supplierAndCustomer() {
        QFETCH(QString, supplierIco);
        QFETCH(QString, customerIco);
        QFETCH(QString, refusal);
        QFETCH(QString, warning);
        Invoice invoice;
        invoice.supplierIco = supplierIco;
        invoice.customerIco = customerIco;
        const IsdocInvoice inv = parsed(invoice);
        // refusal() needs no database; warnings() reads the centre's IČO and so needs the import
        // object.
        const QString refused = IsdocImport::refusal(inv);
        QVERIFY2(refusal.isEmpty() ? refused.isEmpty() : refused.contains(refusal), qPrintable(refused));
        // A refused invoice goes no further, so its warnings are not compared.
        if (!refusal.isEmpty()) return;
        QCOMPARE(IsdocImport(db, kCentre).warnings(inv).join(QLatin1Char('\n')), warning);
    }

    void supplierAddedFromTheInvoice() {
        Invoice invoice;
        invoice.supplierIco = QStringLiteral("24681357");
        invoice.supplierName =
            QStringLiteral("Pekárna O'Brien a syn, výrobní družstvo s velmi dlouhým názvem firmy");
        // The city's characters outside the address book's code page come back as '?': four for
        // the Cyrillic word and two for the emoji.
        invoice.city = QStringLiteral("Київ 😀"); // letters the address book's code page lacks
        IsdocImport import(db, kCentre);
        const IsdocInvoice inv = parsed(invoice);
        QVERIFY(!import.supplierKnown(inv.supplier.ico));
        import.addSupplier(inv.supplier);
        QVERIFY(import.supplierKnown(inv.supplier.ico));
        // The lookup matches the IČO exactly, so a trailing space finds no supplier.
        QVERIFY(!import.supplierKnown(inv.supplier.ico + QLatin1Char(' '))); // exact, as the editor's check
        const RowSet a = db.select(QStringLiteral(
            "select NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA, KOD_PLATCE from adresar where ICO = "
            "'24681357'"));
        QCOMPARE(a.rowCount(), 1);
        // The name is cut to its first 60 characters.
        QCOMPARE(a.rows[0][0].toString(), invoice.supplierName.left(60));
        QCOMPARE(a.rows[0][1].toString(), QStringLiteral("???? ??"));
        QCOMPARE(a.rows[0][2].toString(), QStringLiteral("Dlouhá 12"));
        QCOMPARE(a.rows[0][3].toString(), QStringLiteral("60200"));
        // POSTA receives the same text as SIDLO.
        QCOMPARE(a.rows[0][4].toString(), QStringLiteral("???? ??"));
        QCOMPARE(a.rows[0][5].toString(), QStringLiteral("CZ12345678"));
    }

    // Keys of a long import run ahead of the clock: the next receipt's lines continue after them.
    void lineKeysOfALongInvoice() {
        Invoice invoice;
        // Cleared first so the invoice holds exactly the 10000 lines added below.
        invoice.lines.clear();
        // Lines alternate between the alias of D4 and A1's own EAN.
        for (int i = 0; i < 10000; ++i)
            invoice.lines << line(i % 2 ? QStringLiteral("8594001234561") : QStringLiteral("2000000000053"),
                                  1, 1);
        qint64 number = 0;
        QVector<ImportLine> lines;
        const std::optional<Refusal> r = importAndSave(invoice, number, &lines);
        QVERIFY2(!r, r ? qPrintable(r->text) : "");
        // Every one of the 10000 saved rows has its own key.
        QCOMPARE(db.scalar(QStringLiteral("select count(distinct POLOZKA) from prirad where CISLODOKLA = %1")
                               .arg(number))
                     .toInt(),
                 10000);
        // Keys rise strictly in line order.
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY(lines[i - 1].line.polozka < lines[i].line.polozka);
        const QString newest = db.scalar(QStringLiteral("select max(POLOZKA) from prirad")).toString();
        // Keys have millisecond resolution, and 10000 keys handed out in a burst move one
        // millisecond each. They run up to 10 seconds past the clock. Keys are fixed-width digits
        // with the same prefix, so comparing them as strings orders them by time.
        QVERIFY(newest > polozkaKey(kWs, QDateTime::currentDateTime())); // ten seconds ahead
        ReceiptDocument next(db, kWs, kCentre);
        next.prepareNew();
        // A fresh document continues after the newest stored key, not from the clock.
        QVERIFY(next.newLine().polozka > newest);
        next.dropScratchTables();
    }

    void lineKeysWithinOneMillisecond() {
        ReceiptDocument doc(db, kWs, kCentre);
        doc.prepareNew();
        const QDateTime t(QDate(2015, 1, 28), QTime(14, 30, 15, 123));
        // Workstation, then two-digit year, month, day, hour, minute, second and milliseconds.
        QCOMPARE(doc.newLine(t).polozka, QStringLiteral("46150128143015123"));
        // The same instant again gets the next millisecond.
        QCOMPARE(doc.newLine(t).polozka, QStringLiteral("46150128143015124"));
        // An earlier time cannot go back, so it continues after the last key.
        QCOMPARE(doc.newLine(t.addMSecs(-5)).polozka, QStringLiteral("46150128143015125"));
        // One second later is past the last key, so the clock's own value is used again.
        QCOMPARE(doc.newLine(t.addSecs(1)).polozka, QStringLiteral("46150128143016123"));
        doc.dropScratchTables();
    }

    // Exit codes seen here: 0 success, 1 unreadable file or receipt open at the workstation, 2
    // usage, 3 lines without an item, 4 supplier not in the address book, 5 document already
    // received.
    void commandLine() {
        Invoice good;
        good.lines = {line(QStringLiteral("8594001234561"), 2, 10),
                      line(QStringLiteral("2000000000053"), 1, 5)};
        // A seller code with a comma must come out quoted in the CSV.
        good.lines[1].sellerCode = QStringLiteral("K,1");
        const QString goodFile = write(QStringLiteral("good.isdoc"), isdoctest::xml(good));
        Invoice partial = good;
        partial.id = QStringLiteral("FV2026002");
        // The partial invoice adds a third line with an unknown EAN and travels as an .isdocx zip,
        // so the zip reader is exercised as well.
        partial.lines << line(QStringLiteral("1234567890128"), 1, 3);
        const QString partialFile =
            write(QStringLiteral("partial.isdocx"),
                  isdoctest::zip({{QStringLiteral("faktura.isdoc"), isdoctest::xml(partial)}}));

        Run r = run({QStringLiteral("--import-isdoc"), goodFile, QStringLiteral("--check")});
        QCOMPARE(r.exitCode, 0);
        // One CSV row per invoice line. The code column is empty without a seller code, and the
        // reason column is empty on a match.
        QCOMPARE(r.out, QStringLiteral("radek,ean,kod,jkpov,mnozstvi,nc,duvod\n"
                                       "1,8594001234561,,A1,2,10,\n"
                                       "2,2000000000053,\"K,1\",D4,1,5,\n"));
        r = run({QStringLiteral("--import-isdoc"), partialFile, QStringLiteral("--check")});
        QCOMPARE(r.exitCode, 3);
        // The reason lands in the last column of the unmatched row, and the exit code is 3.
        QVERIFY(r.out.endsWith(QStringLiteral("3,1234567890128,,,1,3,EAN 1234567890128 není v seznamu.\n")));

        // --save: nothing while a line has no item
        r = run({QStringLiteral("--import-isdoc"), partialFile, QStringLiteral("--save")});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains(QStringLiteral("Řádky faktury bez karty: 3")), qPrintable(r.err));
        // Nothing is written when a line is unmatched; the unmatched row numbers go to stderr.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);

        r = run({QStringLiteral("--import-isdoc"), goodFile, QStringLiteral("--save")});
        QCOMPARE(r.exitCode, 0);
        // A successful save prints the receipt number alone on stdout.
        const qint64 number = r.out.trimmed().toLongLong();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad where CISLODOKLA = %1").arg(number))
                     .toInt(),
                 2);
        // The run leaves no scratch tables of workstation 46 behind.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp46%'")).rowCount(), 0);
        // the same document again
        r = run({QStringLiteral("--import-isdoc"), goodFile, QStringLiteral("--save")});
        // The second save of the same document is stopped and names the earlier receipt number.
        QCOMPARE(r.exitCode, 5);
        QVERIFY(r.err.contains(QStringLiteral("je již přijat příjemkou č. %1").arg(number)));

        // a supplier outside the address book only when asked for
        Invoice unknown = good;
        unknown.id = QStringLiteral("FV9");
        unknown.supplierIco = QStringLiteral("24681357");
        const QString unknownFile = write(QStringLiteral("unknown.isdoc"), isdoctest::xml(unknown));
        r = run({QStringLiteral("--import-isdoc"), unknownFile, QStringLiteral("--save")});
        // Without --pridat-dodavatele the unknown IČO stops the save, and the address book keeps
        // only init()'s row.
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from adresar")).toInt(), 1);
        // With the switch, the supplier is added and the receipt carries the name given in the
        // invoice.
        r = run({QStringLiteral("--import-isdoc"), unknownFile, QStringLiteral("--pridat-dodavatele"),
                 QStringLiteral("--save")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(
            db.scalar(
                  QStringLiteral("select NAZEVPODNI from prijem where CISLODOKLA = %1").arg(r.out.trimmed()))
                .toString(),
            QStringLiteral("Dodavatel s.r.o."));

        // a receipt open in the workstation's window is not touched
        db.exec(QStringLiteral("create table tmp46prijem (x int)"));
        Invoice third = good;
        third.id = QStringLiteral("FV3");
        r = run({QStringLiteral("--import-isdoc"),
                 write(QStringLiteral("third.isdoc"), isdoctest::xml(third)), QStringLiteral("--save")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("rozpracovaná příjemka")));
        db.exec(QStringLiteral("drop table tmp46prijem"));

        // a broken file and wrong use
        r = run({QStringLiteral("--import-isdoc"), write(QStringLiteral("broken.isdoc"), "<Invoice"),
                 QStringLiteral("--check")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("XML")), qPrintable(r.err));
        // Neither --check nor --save given is a usage error, exit 2.
        r = run({QStringLiteral("--import-isdoc"), goodFile});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("--check a --save")));
    }
};

// A test main without a GUI application.
QTEST_GUILESS_MAIN(TestIsdocImport)
#include "tst_isdocimport.moc"
