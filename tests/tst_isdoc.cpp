// The e-invoice reader: complete invoices from .isdoc and .isdocx files, the refusals with their
// Czech reasons (broken XML, wrong documents, schema errors, DTDs and entities, bad archives), a
// 10,000-line invoice and one in a foreign currency. The invoices are written by db/isdocbuilder.h.
#include "db/isdocbuilder.h"
#include "receipt/isdoc.h"

#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

using namespace isdoctest;

namespace {
// Minimal PDF bytes, stored beside the invoice in the test archives.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");

// Sample with every supplier field and three lines. Line fields run ean, seller code, description,
// quantity, has-quantity, unit, unit price, VAT.
Invoice sample() {
    Invoice in;
    in.id = QStringLiteral("FV2026/0042");
    in.uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    in.issueDate = QDate(2026, 2, 3);
    in.supplierIco = QStringLiteral("25596641");
    in.supplierDic = QStringLiteral("CZ25596641");
    // The ampersand must survive escaping when written and unescaping when read.
    in.supplierName = QStringLiteral("Pekárna Novák & syn s.r.o.");
    in.street = QStringLiteral("Husova");
    in.building = QStringLiteral("5/117");
    in.city = QStringLiteral("Jihlava");
    in.postal = QStringLiteral("586 01");
    in.customerIco = QStringLiteral("47114983");
    // The first description has blanks around it and a '<', so it is read back escaped and
    // trimmed. The second line has no quantity. The third has a fractional quantity: 2.5 × 18.9 =
    // 47.25.
    in.lines = {
        Line{QStringLiteral("8594001234561"), QStringLiteral("ROH-01"),
             QStringLiteral("\n   Rohlík tukový <43 g>  "), 120, true, QStringLiteral("ks"), 2.35, 12},
        Line{QString(), QString(), QStringLiteral("Doprava"), 1, false, QString(), 150, 21},
        Line{QStringLiteral("4000000000017"), QString(), QStringLiteral("Mouka hladká 1 kg"), 2.5, true,
             QStringLiteral("kg"), 18.9, 12},
    };
    return in;
}

// Every field read against what the builder was given.
void compare(const IsdocInvoice &out, const Invoice &in) {
    QCOMPARE(out.documentType, in.documentType);
    QCOMPARE(out.id, in.id);
    // An empty uuid in the builder means it writes uuidFor(id) instead.
    QCOMPARE(out.uuid, in.uuid.isEmpty() ? uuidFor(in.id) : in.uuid);
    QCOMPARE(out.issueDate, in.issueDate);
    QCOMPARE(out.vatApplicable, in.vatApplicable);
    QCOMPARE(out.localCurrency, in.localCurrency);
    QCOMPARE(out.foreignCurrency, in.foreignCurrency);
    QCOMPARE(out.supplier.ico, in.supplierIco);
    QCOMPARE(out.supplier.dic, in.supplierDic);
    QCOMPARE(out.supplier.name, in.supplierName);
    QCOMPARE(out.supplier.street, in.street);
    QCOMPARE(out.supplier.buildingNumber, in.building);
    QCOMPARE(out.supplier.city, in.city);
    QCOMPARE(out.supplier.postalZone, in.postal);
    QCOMPARE(out.supplier.country, in.country);
    QCOMPARE(out.customerIco, in.customerIco);
    QCOMPARE(out.lines.size(), in.lines.size());
    double sum = 0;
    for (int i = 0; i < in.lines.size(); ++i) {
        const Line &l = in.lines[i];
        const IsdocLine &o = out.lines[i];
        // Lines are numbered from 1, and each line's ID is that number as text.
        QCOMPARE(o.number, i + 1);
        QCOMPARE(o.id, QString::number(i + 1));
        QCOMPARE(o.description, l.description.trimmed());
        QCOMPARE(o.ean, l.ean);
        QCOMPARE(o.sellerCode, l.sellerCode);
        // A quantity is read only when the builder wrote one, and the unit only with it.
        QCOMPARE(o.quantity, l.hasQuantity ? std::optional<double>(l.quantity) : std::nullopt);
        QCOMPARE(o.unit, l.hasQuantity ? l.unit : QString());
        QCOMPARE(o.unitPrice, round2(l.unitPrice));
        QCOMPARE(o.vatPercent, l.vat);
        // The amount is quantity × price rounded to 2 places. A line without a quantity still
        // counts its default quantity here: 1 × 150 for the transport line.
        QCOMPARE(o.lineAmount, round2(l.quantity * l.unitPrice));
        sum += o.lineAmount;
    }
    // An explicit tax-exclusive amount wins. Otherwise the sum of line amounts, e.g. 282 + 150 +
    // 47.25 = 479.25 for the sample.
    QCOMPARE(out.taxExclusiveAmount, in.taxExclusive.value_or(round2(sum)));
}

// The file written to `dir` under `name` and read back.
IsdocResult readWritten(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // A failed write aborts the whole run with qFatal instead of letting a row test a broken file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    f.close();
    return isdoc::readFile(path);
}

// An archive whose only entry claims to unpack to `claimed` bytes: the sizes in both of its headers are
// overwritten (no ZIP64, so 32-bit fields).
QByteArray withClaimedSize(QByteArray archive, quint32 claimed) {
    // Writes `claimed` little-endian into 4 bytes starting at `at`.
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            archive[at + i] = char((claimed >> (8 * i)) & 0xFF);
    };
    // The only entry's local header starts at offset 0. Its uncompressed size sits after the
    // signature, versions, flags, method, time, date, CRC and compressed size: 22 bytes in.
    put(22); // the local header's uncompressed size
    // The first central directory signature. In that header the uncompressed size comes 2 bytes
    // later than in the local header, at offset 24.
    const qsizetype central = archive.indexOf(QByteArrayLiteral("PK\x01\x02"));
    if (central < 0) qFatal("no central directory");
    put(central + 24);
    // libzip must believe it, or the row would test the declared sizes again
    zip_error_t error;
    zip_error_init(&error);
    // Flag 0 leaves the buffer owned by `archive`.
    zip_source_t *source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t *opened = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_stat_t st;
    // libzip must report `claimed` as the entry size, so the reader faces a false header and not a
    // true one.
    if (!opened || zip_stat_index(opened, 0, 0, &st) < 0 || st.size != claimed)
        qFatal("the size was not overwritten");
    // Closes without writing anything back.
    zip_discard(opened);
    zip_error_fini(&error);
    return archive;
}

// the same document with its elements as i:Name, a comment, and a description in CDATA
QByteArray withPrefix(const QByteArray &document) {
    // Turns every start or end tag into i:Name. Tags whose '<' is followed by a character that is
    // not a letter (such as '?' or '!') are left as they are.
    QByteArray out;
    out.reserve(document.size() * 2);
    for (qsizetype i = 0; i < document.size(); ++i) {
        out += document[i];
        if (document[i] != '<' || i + 1 >= document.size()) continue;
        // Copies the '/' of an end tag so the prefix goes after it: "</ID>" becomes "</i:ID>".
        if (document[i + 1] == '/')
            out += document[++i];
        else if (!QChar::isLetter(uchar(document[i + 1])))
            continue;
        out += "i:";
    }
    // The default namespace becomes the i prefix, so the elements stay in the ISDOC namespace.
    out.replace(" xmlns=", " xmlns:i=");
    // These replacements run after prefixing, so the CDATA section and the comment get no "i:"
    // inserted into them.
    out.replace(">Doprava<", "><![CDATA[Doprava]]><");
    out.replace("<i:InvoiceLines>", "<i:InvoiceLines>\n<!-- řádky faktury -->");
    return out;
}

QByteArray withDoctype(const QByteArray &document, const QByteArray &doctype) {
    QByteArray out = document;
    // Inserts after the first line, the XML declaration. With no newline, indexOf gives −1 and the
    // DOCTYPE goes at the very start.
    out.insert(out.indexOf('\n') + 1, doctype + '\n');
    return out;
}
} // namespace

// Needed so Invoice can be a QTest data column.
Q_DECLARE_METATYPE(isdoctest::Invoice)

class TestIsdoc : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void readsCompleteInvoice_data() {
        QTest::addColumn<Invoice>("invoice");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("viaFile");
        QTest::addColumn<bool>("prefixed"); // written with a namespace prefix, a comment and a CDATA section
        const Invoice in = sample();
        QTest::newRow("isdoc") << in << false << false << false;
        QTest::newRow("isdocx") << in << true << false << false;
        QTest::newRow("isdoc file") << in << false << true << false;
        QTest::newRow("isdocx file") << in << true << true << false;
        QTest::newRow("isdoc with a namespace prefix") << in << false << false << true;
        Invoice anonymous = sample();
        anonymous.customerIco.clear();
        anonymous.supplierDic.clear();
        anonymous.vatApplicable = false;
        // Type 7 without a customer ICO, DIC or VAT must still read as a complete invoice.
        anonymous.documentType = 7;
        for (Line &l : anonymous.lines)
            l.vat = 0;
        QTest::newRow("simplified, anonymous customer, no VAT") << anonymous << false << false << false;
        Invoice credit = sample();
        credit.documentType = 2;
        // The default unit price is 10, so −4 × 10 gives the −40 set just below.
        credit.lines = {Line{QStringLiteral("8594001234561"), QString(), QStringLiteral("Vratka"), -4}};
        credit.taxExclusive = -40;
        QTest::newRow("credit note") << credit << true << true << false;
    }
    void readsCompleteInvoice() {
        QFETCH(Invoice, invoice);
        QFETCH(bool, archive);
        QFETCH(bool, viaFile);
        QFETCH(bool, prefixed);
        const QByteArray document = prefixed ? withPrefix(xml(invoice)) : xml(invoice);
        if (prefixed)
            QVERIFY(document.contains("<i:InvoiceLine>") && document.contains("<![CDATA[Doprava]]>"));
        // the .isdoc in capitals at the root, beside its PDF; another .isdoc in a folder is not the invoice
        const QByteArray bytes =
            archive ? isdoctest::zip({{QStringLiteral("FAKTURA.ISDOC"), document},
                                      {QStringLiteral("faktura.pdf"), kPdf},
                                      {QStringLiteral("prilohy/dodaci-list.isdoc"), "<jine/>"}})
                    : document;
        // The same bytes read from a file with the matching extension, or from memory with the
        // matching reader.
        const IsdocResult r =
            viaFile
                ? readWritten(dir, archive ? QStringLiteral("f.isdocx") : QStringLiteral("f.isdoc"), bytes)
            : archive ? isdoc::readArchive(bytes)
                      : isdoc::readXml(bytes);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(r.error.isEmpty());
        compare(*r.invoice, invoice);
        // Only document type 2 counts as a credit note.
        QCOMPARE(r.invoice->creditNote(), invoice.documentType == 2);
    }

    // the sample's figures as written in the document, not only as the builder meant them
    void readsTheSampleFigures() {
        const IsdocResult r = isdoc::readXml(xml(sample()));
        QVERIFY2(r.ok(), qPrintable(r.error));
        const IsdocInvoice &i = *r.invoice;
        // Trimmed, with the escaped '<' read back as a character.
        QCOMPARE(i.lines[0].description, QStringLiteral("Rohlík tukový <43 g>"));
        QCOMPARE(i.lines[0].lineAmount, 282.0);
        QCOMPARE(i.lines[0].unitPrice, 2.35);
        QVERIFY(!i.lines[1].quantity);
        QCOMPARE(i.lines[2].quantity.value_or(0), 2.5);
        QCOMPARE(i.lines[2].lineAmount, 47.25);
        // 282 + 150 + 47.25 for the three lines.
        QCOMPARE(i.taxExclusiveAmount, 479.25);
        QCOMPARE(i.supplier.name, QStringLiteral("Pekárna Novák & syn s.r.o."));
    }

    void readsDecimals_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<double>("value");
        QTest::newRow("two decimals") << QByteArray("12.50") << 12.5;
        QTest::newRow("negative integer") << QByteArray("-3") << -3.0;
        QTest::newRow("plus, no digit before the point") << QByteArray("+.5") << 0.5;
        QTest::newRow("trailing point") << QByteArray("7.") << 7.0;
        QTest::newRow("blanks around") << QByteArray(" \n 1.25\t") << 1.25;
        QTest::newRow("leading zeros") << QByteArray("0003.0100") << 3.01;
    }
    void readsDecimals() {
        QFETCH(QByteArray, written);
        QFETCH(double, value);
        // The default invoice has one line whose quantity is written as 1 and unit price as 10.00.
        // Both are replaced with the same text.
        QByteArray document = xml(Invoice{});
        document.replace(">1</InvoicedQuantity>", ">" + written + "</InvoicedQuantity>");
        document.replace("<UnitPrice>10.00<", "<UnitPrice>" + written + "<");
        const IsdocResult r = isdoc::readXml(document);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // value_or(−1) makes a missing quantity fail the comparison.
        QCOMPARE(r.invoice->lines[0].quantity.value_or(-1), value);
        QCOMPARE(r.invoice->lines[0].unitPrice, value);
    }

    void refusesBadInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        // An empty name makes the test read a file that does not exist.
        QTest::addColumn<QString>("name"); // empty: no such file
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("line"); // the line the message names, 0: none

        const QByteArray valid = xml(Invoice{});
        const QString notXml = QStringLiteral("není platný dokument XML");
        const QString notIsdoc = QStringLiteral("není faktura ISDOC");
        const QString schema = QStringLiteral("neodpovídá schématu ISDOC 6.0.2");
        const QString dtd = QStringLiteral("obsahuje definici typu dokumentu nebo entity");
        const QString tooBig = QStringLiteral("přesahuje 50 MB");

        // No file and an empty file get their own messages before any XML parsing.
        QTest::newRow("no file") << QByteArray() << QString() << QStringLiteral("nelze otevřít") << 0;
        QTest::newRow("empty") << QByteArray() << QStringLiteral("prazdna.isdoc") << QStringLiteral("prázdný")
                               << 0;
        QTest::newRow("plain text") << QByteArray("Toto není faktura.\n") << QStringLiteral("text.isdoc")
                                    << notXml << 1;
        QTest::newRow("unclosed element")
            << QByteArray("<?xml version=\"1.0\"?>\n<Invoice>\n  <ID>1</Invoice>\n")
            << QStringLiteral("f.isdoc") << notXml << 3;
        QTest::newRow("undefined entity") << QByteArray("<?xml version=\"1.0\"?>\n<Invoice>&x;</Invoice>\n")
                                          << QStringLiteral("f.isdoc") << notXml << 2;
        QTest::newRow("undeclared prefix") << QByteArray("<?xml version=\"1.0\"?>\n\n<a:Invoice/>\n")
                                           << QStringLiteral("f.isdoc") << notXml << 3;
        // A document outside the ISDOC namespace, or in none, is refused before any schema check.
        QTest::newRow("another namespace")
            << QByteArray(valid).replace("http://isdoc.cz/namespace/2013", "http://example.com/faktura")
            << QStringLiteral("f.isdoc") << notIsdoc << 0;
        QTest::newRow("no namespace")
            << QByteArray(valid).replace(" xmlns=\"http://isdoc.cz/namespace/2013\"", "")
            << QStringLiteral("f.isdoc") << notIsdoc << 0;
        // The right namespace with another root element is refused, and the message names that
        // root.
        QTest::newRow("another root element")
            << QByteArray("<?xml version=\"1.0\"?>\n<Order xmlns=\"http://isdoc.cz/namespace/2013\"/>\n")
            << QStringLiteral("f.isdoc") << QStringLiteral("kořenový prvek je „Order“") << 0;

        QByteArray noId = valid;
        noId.replace("  <ID>FV2026001</ID>\n", "");
        // Removing ID makes UUID the first unexpected element. The message lists the expected
        // elements and names the line UUID now stands on.
        QTest::newRow("missing ID")
            << noId << QStringLiteral("f.isdoc")
            << schema +
                   QStringLiteral(" (řádek %1): místo prvku UUID se očekává jeden z prvků SubDocumentType, "
                                  "TargetConsolidator, ClientOnTargetConsolidator, ClientBankAccount, ID.")
                       .arg(lineOf(noId, "<UUID>"))
            << lineOf(noId, "<UUID>");
        const QByteArray abc = QByteArray(valid).replace(">1</InvoicedQuantity>", ">abc</InvoicedQuantity>");
        QTest::newRow("quantity abc")
            << abc << QStringLiteral("f.isdoc")
            << QStringLiteral("hodnota „abc“ prvku InvoicedQuantity není číslo.") << lineOf(abc, "abc");
        const QByteArray type9 = QByteArray(valid).replace("<DocumentType>1<", "<DocumentType>9<");
        QTest::newRow("document type 9") << type9 << QStringLiteral("f.isdoc")
                                         << QStringLiteral("hodnota „9“ prvku DocumentType není povolena")
                                         << lineOf(type9, "<DocumentType>");
        // "Kč" is 2 characters but 3 bytes in UTF-8, so the length check must count characters to
        // reach "length 3".
        const QByteArray currency = QByteArray(valid).replace(">CZK<", ">Kč<");
        QTest::newRow("currency code length")
            << currency << QStringLiteral("f.isdoc")
            << QStringLiteral("prvku LocalCurrencyCode má nesprávnou délku, předepsaná délka je 3.")
            << lineOf(currency, "Kč");
        const QByteArray uuid = QByteArray(valid).replace("<UUID>", "<UUID>x");
        QTest::newRow("uuid pattern")
            << uuid << QStringLiteral("f.isdoc") << QStringLiteral("prvku UUID nemá předepsaný tvar")
            << lineOf(uuid, "<UUID>");
        const QByteArray date = QByteArray(valid).replace("<IssueDate>2026-01-15<", "<IssueDate>15.1.2026<");
        QTest::newRow("date") << date << QStringLiteral("f.isdoc")
                              << QStringLiteral("hodnota „15.1.2026“ prvku IssueDate není datum")
                              << lineOf(date, "15.1.2026");
        const QByteArray noVersion = QByteArray(valid).replace(" version=\"6.0.2\"", "");
        QTest::newRow("no version") << noVersion << QStringLiteral("f.isdoc")
                                    << QStringLiteral("prvku Invoice chybí povinný atribut version") << 2;
        Invoice two;
        two.lines = {Line{}, Line{}};
        // Two lines with the same ID 1 are refused as a repeated value.
        const QByteArray twice = xml(two).replace("<ID>2</ID>", "<ID>1</ID>");
        QTest::newRow("line ID twice") << twice << QStringLiteral("f.isdoc")
                                       << QStringLiteral("hodnota „1“ v prvku InvoiceLine se opakuje")
                                       << lineOf(twice, "<InvoiceLine>", 2);
        Invoice advance;
        advance.documentType = 4;
        // Type 4 is refused with an explanation of what such a document is.
        QTest::newRow("advance invoice")
            << xml(advance) << QStringLiteral("f.isdoc")
            << QStringLiteral("Doklad typu 4 je zálohová faktura (nedaňový zálohový list)") << 0;

        // Ten nested entities, each holding ten references to the previous one, so lol9 would
        // expand to 10^9 copies of "lol". The DTD is refused before any expansion.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE Invoice [\n  <!ENTITY lol \"lol\">\n";
        for (int i = 1; i <= 9; ++i) {
            laughs += "  <!ENTITY lol" + QByteArray::number(i) + " \"";
            for (int j = 0; j < 10; ++j)
                laughs += "&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ';';
            laughs += "\">\n";
        }
        laughs += "]>\n<Invoice xmlns=\"http://isdoc.cz/namespace/2013\">&lol9;</Invoice>\n";
        QTest::newRow("billion laughs") << laughs << QStringLiteral("f.isdoc") << dtd << 0;
        // A system entity pointing at a local file, used as the invoice ID. The test later checks
        // that no line of that file shows in the message.
        QTest::newRow("external entity")
            << withDoctype(valid, "<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")
                   .replace(">FV2026001<", ">&x;<")
            << QStringLiteral("f.isdoc") << dtd << 0;
        QTest::newRow("external DTD")
            << withDoctype(valid, "<!DOCTYPE Invoice SYSTEM \"http://isdoc.example.com/invoice.dtd\">")
            << QStringLiteral("f.isdoc") << dtd << 0;
        // Even a DOCTYPE without declarations is refused.
        QTest::newRow("empty DOCTYPE")
            << withDoctype(valid, "<!DOCTYPE Invoice>") << QStringLiteral("f.isdoc") << dtd << 0;

        // An .isdoc only inside a folder does not count.
        QTest::newRow("isdoc only in a folder")
            << isdoctest::zip(
                   {{QStringLiteral("faktura/faktura.isdoc"), valid}, {QStringLiteral("faktura.pdf"), kPdf}})
            << QStringLiteral("f.isdocx")
            << QStringLiteral("Archiv ISDOCX neobsahuje v kořeni soubor .isdoc.") << 0;
        QTest::newRow("two isdoc at the root")
            << isdoctest::zip({{QStringLiteral("a.isdoc"), valid}, {QStringLiteral("b.isdoc"), valid}})
            << QStringLiteral("f.isdocx") << QStringLiteral("více souborů .isdoc") << 0;
        QTest::newRow("isdocx with a broken isdoc")
            << isdoctest::zip({{QStringLiteral("faktura.isdoc"),
                                QByteArray(valid).replace(">1</InvoicedQuantity>", ">x</InvoicedQuantity>")}})
            << QStringLiteral("f.isdocx") << schema << lineOf(valid, "</InvoicedQuantity>");
        // 60 MB of zeros compresses to a small archive but unpacks past the 50 MB limit.
        const QByteArray zeros(60 * 1024 * 1024, '\0');
        const QByteArray bomb =
            isdoctest::zip({{QStringLiteral("faktura.isdoc"), zeros}, {QStringLiteral("faktura.pdf"), kPdf}});
        QTest::newRow("zip bomb") << bomb << QStringLiteral("bomba.isdocx") << tooBig << 0;
        // The headers claim 1000 bytes, so the limit has to be applied to the bytes actually
        // unpacked.
        QTest::newRow("zip bomb with a false size")
            << withClaimedSize(isdoctest::zip({{QStringLiteral("faktura.isdoc"), zeros}}), 1000)
            << QStringLiteral("bomba.isdocx") << tooBig << 0;
        // Each PDF is 30 MB, under the limit, but together they exceed it.
        QTest::newRow("entries too big together")
            << isdoctest::zip({{QStringLiteral("faktura.isdoc"), valid},
                               {QStringLiteral("a.pdf"), zeros.left(30 * 1024 * 1024)},
                               {QStringLiteral("b.pdf"), zeros.left(30 * 1024 * 1024)}})
            << QStringLiteral("f.isdocx") << tooBig << 0;
        QTest::newRow("not a ZIP named isdocx")
            << QByteArray("Toto není archiv.") << QStringLiteral("f.isdocx")
            << QStringLiteral("není archiv ZIP") << 0;
        QTest::newRow("broken ZIP") << QByteArray("PK\x03\x04 a tady nic") << QStringLiteral("f.isdocx")
                                    << QStringLiteral("Archiv ISDOCX je poškozený nebo neúplný") << 0;
        // One byte over the limit, for a plain file.
        QTest::newRow("file over 50 MB")
            << QByteArray(isdoc::kMaxUnpacked + 1, ' ') << QStringLiteral("velka.isdoc")
            << QStringLiteral("větší než 50 MB") << 0;
    }
    void refusesBadInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, phrase);
        QFETCH(int, line);
        // Rows with a name are written to that file. The row without one reads a file that was
        // never written.
        const IsdocResult r = name.isEmpty() ? isdoc::readFile(dir.filePath(QStringLiteral("chybi.isdoc")))
                                             : readWritten(dir, name, bytes);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(phrase), qPrintable(r.error));
        if (line > 0) QVERIFY2(r.error.contains(QStringLiteral("řádek %1").arg(line)), qPrintable(r.error));
        // The message stays short whatever the input, so large or hostile content is not echoed
        // into it.
        QVERIFY2(r.error.size() < 400, qPrintable(r.error));
        // nothing of a local file finds its way into a message
        QFile passwd(QStringLiteral("/etc/passwd"));
        // On systems without that file the check is skipped.
        if (passwd.open(QIODevice::ReadOnly))
            for (const QByteArray &l : passwd.readAll().split('\n'))
                if (!l.isEmpty()) QVERIFY2(!r.error.contains(QString::fromUtf8(l)), qPrintable(r.error));
        // the bytes themselves say the same as the file
        if (!name.isEmpty()) {
            const IsdocResult direct =
                name.endsWith(QLatin1Char('x')) ? isdoc::readArchive(bytes) : isdoc::readXml(bytes);
            QCOMPARE(direct.error, r.error);
        }
    }

    void readsLongInvoice() {
        Invoice in;
        in.lines.clear();
        for (int i = 0; i < 10000; ++i) {
            Line l;
            l.ean = QString::number(8590000000000LL + i);
            l.sellerCode = QStringLiteral("K%1").arg(i);
            l.description = QStringLiteral("Zboží č. %1").arg(i);
            // Quantities run from 1 to 7.75 in steps of 0.25. For i = 5: 1 + 5 + 0.25 = 6.25. They
            // round-trip exactly through two decimals.
            l.quantity = 1 + i % 7 + (i % 4) * 0.25;
            l.unitPrice = 0.5 + i % 100;
            // VAT is 12 for every third line (i % 3 == 0), 21 for the others.
            l.vat = i % 3 ? 21 : 12;
            in.lines.append(l);
        }
        QByteArray document = xml(in);
        const IsdocResult r = isdoc::readXml(document);
        QVERIFY2(r.ok(), qPrintable(r.error));
        compare(*r.invoice, in);

        // the line number of an error far down (past 65535) is told exactly
        const qsizetype last = document.lastIndexOf("</InvoicedQuantity>");
        // The '>' just before the last closing tag ends its start tag. The text between them is
        // replaced with "abc".
        const qsizetype open = document.lastIndexOf('>', last - 1);
        document.replace(open + 1, last - open - 1, "abc");
        const int line = lineOf(document, ">abc<");
        // Beyond 65535 lines, so a line count held in 16 bits would be reported wrong.
        QVERIFY(line > 65535);
        const IsdocResult bad = isdoc::readXml(document);
        QVERIFY(!bad.ok());
        QVERIFY2(bad.error.contains(QStringLiteral("(řádek %1)").arg(line)), qPrintable(bad.error));
    }

    void readsForeignCurrencyInLocalPrices() {
        Invoice in;
        in.foreignCurrency = QStringLiteral("EUR");
        in.rate = 25;
        in.lines = {Line{QStringLiteral("4000000000024"), QString(), QStringLiteral("Káva"), 2, true,
                         QStringLiteral("ks"), 250, 12}};
        const QByteArray document = xml(in);
        // The builder writes the foreign amount: 2 × 250 / 25 = 20.
        QVERIFY(document.contains("<LineExtensionAmountCurr>20.00</LineExtensionAmountCurr>"));
        const IsdocResult r = isdoc::readXml(document);
        QVERIFY2(r.ok(), qPrintable(r.error));
        compare(*r.invoice, in);
        QCOMPARE(r.invoice->localCurrency, QStringLiteral("CZK"));
        QCOMPARE(r.invoice->foreignCurrency, QStringLiteral("EUR"));
        // The reader keeps the local prices: unit price 250 and line amount 2 × 250 = 500.
        QCOMPARE(r.invoice->lines[0].unitPrice, 250.0);
        QCOMPARE(r.invoice->lines[0].lineAmount, 500.0);
        QCOMPARE(r.invoice->taxExclusiveAmount, 500.0);
    }
};

// The invoice tests need no widgets, so the application runs without a GUI.
QTEST_GUILESS_MAIN(TestIsdoc)
#include "tst_isdoc.moc"
