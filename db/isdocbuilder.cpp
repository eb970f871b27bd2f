/*
 * Builds ISDOC invoice XML and in-memory ZIP archives. xml walks an Invoice through a private
 * XmlWriter, which appends indented elements, one per line, to a byte buffer and tracks the
 * nesting depth so that each closing tag lines up with its opening tag. writeParty writes the
 * supplier and customer blocks. Each line amount is rounded by round2 and summed per VAT rate in a
 * map, and those sums feed TaxTotal and LegalMonetaryTotal, so all totals come from the same
 * rounded line values. lineOf relies on the one-element-per-line layout, and zip packs named
 * entries with libzip.
 */
#include "db/isdocbuilder.h"

#include <QUuid>

#include <cmath>
#include <zip.h>

namespace isdoctest {
// Only these four fields are set. Description, unit, VAT and hasQuantity keep the Line defaults,
// for example 21 % VAT and unit "ks".
Line line(const QString &ean, double quantity, double price, const QString &code) {
    Line l;
    l.ean = ean;
    l.quantity = quantity;
    l.unitPrice = price;
    l.sellerCode = code;
    return l;
}

// Rounds half away from zero to cents. For example, 12.344 becomes 1234.4, which rounds to 1234
// and gives 12.34; 6.3063 gives 6.31.
double round2(double v) {
    return std::round(v * 100) / 100 + 0.0; // + 0.0: no "-0.00"
}

// The value is rounded by round2 and always written with two decimals, so 12.1 becomes "12.10" and
// 0 becomes "0.00".
QByteArray amount(double v) {
    return QByteArray::number(round2(v), 'f', 2);
}

// up to four decimals, without trailing zeros
QByteArray decimal(double v) {
    // Rounds to four places and formats with exactly four, then strips trailing zeros and a bare
    // point. For example, 21 gives "21.0000" and then "21", and 2.25 gives "2.25".
    QByteArray s = QByteArray::number(std::round(v * 10000) / 10000 + 0.0, 'f', 4);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

QByteArray escaped(const QString &s) {
    // QString::toHtmlEscaped escapes &, <, > and double quotes, and the result is encoded as
    // UTF-8. Every text value and the unit attribute go through here.
    return s.toHtmlEscaped().toUtf8();
}

// Makes a name-based version 5 UUID under a fixed namespace, so the same invoice id gives the same
// UUID on every run.
QString uuidFor(const QString &id) {
    static const QUuid ns(QStringLiteral("{6f1c1d0e-52a4-4c8e-9a53-2f3d6b1b7a10}"));
    return QUuid::createUuidV5(ns, id).toString(QUuid::WithoutBraces);
}

namespace {
// Indented elements, one a line, so that the tests can tell a line number.
class XmlWriter {
public:
    // The document written so far. xml writes into it directly to reserve capacity and add the
    // declaration, and returns it at the end.
    QByteArray out;

    // The caller passes attributes with their leading space. Each open indents what follows by two
    // more spaces until the matching close.
    void open(const char *name, const QByteArray &attributes = {}) {
        indent();
        out += '<';
        out += name;
        out += attributes;
        out += ">\n";
        ++depth;
    }
    void close(const char *name) {
        // Depth drops before indenting, so the closing tag sits in the same column as its opening
        // tag.
        --depth;
        indent();
        out += "</";
        out += name;
        out += ">\n";
    }
    // The value is written as given, without escaping. Callers pass numbers or text that has
    // already been through escaped.
    void element(const char *name, const QByteArray &value, const QByteArray &attributes = {}) {
        indent();
        out += '<';
        out += name;
        out += attributes;
        out += '>';
        out += value;
        out += "</";
        out += name;
        out += ">\n";
    }
    // Text values go through escaped, so an id or name containing & or < still gives well-formed
    // XML.
    void element(const char *name, const QString &value) { element(name, escaped(value)); }
    // the local amount and, in a foreign-currency invoice, the foreign one (before the local one in the
    // lines and the VAT totals, after it in LegalMonetaryTotal)
    void amounts(const char *name, double local, const Invoice &invoice, bool foreignFirst = true) {
        // A foreign invoice is recognised only by a non-empty currency code. For example, a local
        // 250 at rate 25 also writes a *Curr element of 10.00.
        const bool foreign = !invoice.foreignCurrency.isEmpty();
        const QByteArray curr = QByteArray(name) + "Curr";
        if (foreign && foreignFirst) element(curr.constData(), amount(local / invoice.rate));
        element(name, amount(local));
        if (foreign && !foreignFirst) element(curr.constData(), amount(local / invoice.rate));
    }

private:
    int depth = 0;
    void indent() { out.append(2 * depth, ' '); }
};

// PartyTaxScheme is written only for a non-empty DIČ. The country name is the Czech one for "CZ";
// for any other code, the code itself is repeated.
void writeParty(XmlWriter &w, const QString &ico, const QString &dic, const QString &name,
                const QString &street, const QString &building, const QString &city, const QString &postal,
                const QString &country) {
    w.open("Party");
    w.open("PartyIdentification");
    w.element("ID", ico);
    w.close("PartyIdentification");
    w.open("PartyName");
    w.element("Name", name);
    w.close("PartyName");
    w.open("PostalAddress");
    w.element("StreetName", street);
    w.element("BuildingNumber", building);
    w.element("CityName", city);
    w.element("PostalZone", postal);
    w.open("Country");
    w.element("IdentificationCode", country);
    w.element("Name", country == QLatin1String("CZ") ? QStringLiteral("Česká republika") : country);
    w.close("Country");
    w.close("PostalAddress");
    if (!dic.isEmpty()) {
        w.open("PartyTaxScheme");
        w.element("CompanyID", dic);
        w.element("TaxScheme", QStringLiteral("VAT"));
        w.close("PartyTaxScheme");
    }
    w.close("Party");
}

} // namespace

// A document valid against the schema: every required element, a TaxSubTotal per VAT rate.
QByteArray xml(const Invoice &invoice) {
    XmlWriter w;
    // Reserves a fixed head plus about 1100 bytes per line, so long invoices need less regrowth.
    w.out.reserve(1024 + 1100 * invoice.lines.size());
    w.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    w.open("Invoice", " xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"");
    w.element("DocumentType", QByteArray::number(invoice.documentType));
    w.element("ID", invoice.id);
    // An explicit uuid wins; otherwise the UUID is derived from the id.
    w.element("UUID", invoice.uuid.isEmpty() ? uuidFor(invoice.id) : invoice.uuid);
    w.element("IssueDate", invoice.issueDate.toString(Qt::ISODate));
    // The tax point date is always the issue date.
    w.element("TaxPointDate", invoice.issueDate.toString(Qt::ISODate));
    w.element("VATApplicable", invoice.vatApplicable ? QByteArray("true") : QByteArray("false"));
    w.element("ElectronicPossibilityAgreementReference", QStringLiteral("Smlouva o elektronické fakturaci"));
    w.element("LocalCurrencyCode", invoice.localCurrency);
    if (!invoice.foreignCurrency.isEmpty()) w.element("ForeignCurrencyCode", invoice.foreignCurrency);
    // Without a foreign currency the rate is written as 1, whatever invoice.rate holds. With one,
    // a rate of 25.125 is written as "25.125".
    w.element("CurrRate", decimal(invoice.foreignCurrency.isEmpty() ? 1 : invoice.rate));
    w.element("RefCurrRate", QByteArray("1"));

    w.open("AccountingSupplierParty");
    writeParty(w, invoice.supplierIco, invoice.supplierDic, invoice.supplierName, invoice.street,
               invoice.building, invoice.city, invoice.postal, invoice.country);
    w.close("AccountingSupplierParty");
    // An empty customer IČO gives the anonymous block. Any other IČO gets fixed customer details,
    // with the DIČ built as "CZ" followed by that IČO.
    if (invoice.customerIco.isEmpty()) {
        w.open("AnonymousCustomerParty");
        w.element("ID", QStringLiteral("ANONYM"));
        w.element("IDScheme", QStringLiteral("urn:isdoctest:anonym"));
        w.close("AnonymousCustomerParty");
    } else {
        w.open("AccountingCustomerParty");
        writeParty(w, invoice.customerIco, QStringLiteral("CZ") + invoice.customerIco,
                   QStringLiteral("Odběratel a.s."), QStringLiteral("Náměstí"), QStringLiteral("1"),
                   QStringLiteral("Praha"), QStringLiteral("11000"), QStringLiteral("CZ"));
        w.close("AccountingCustomerParty");
    }

    struct Sums {
        double taxable = 0, tax = 0;
    };
    // Keyed by the exact VAT double in ascending order. Lines at 12 and 21 give two TaxSubTotals
    // with 12 first, and lines with the same rate merge into one.
    QMap<double, Sums> byRate;
    double base = 0, tax = 0;
    w.open("InvoiceLines");
    int number = 0;
    for (const Line &l : invoice.lines) {
        // Each line is rounded before it is summed. For example, 3 × 10.01 gives 30.03, and its 21
        // % tax of 6.3063 rounds to 6.31; both values go into the rate's sums and the invoice
        // totals.
        const double lineBase = round2(l.quantity * l.unitPrice);
        const double lineTax = round2(lineBase * l.vat / 100);
        Sums &s = byRate[l.vat];
        s.taxable += lineBase;
        s.tax += lineTax;
        base += lineBase;
        tax += lineTax;
        w.open("InvoiceLine");
        w.element("ID", QByteArray::number(++number));
        // With hasQuantity false the whole element is left out. An empty unit drops only the
        // unitCode attribute.
        if (l.hasQuantity)
            w.element("InvoicedQuantity", decimal(l.quantity),
                      l.unit.isEmpty() ? QByteArray() : " unitCode=\"" + escaped(l.unit) + '"');
        w.amounts("LineExtensionAmount", lineBase, invoice);
        w.amounts("LineExtensionAmountTaxInclusive", lineBase + lineTax, invoice);
        w.element("LineExtensionTaxAmount", amount(lineTax));
        w.element("UnitPrice", amount(l.unitPrice));
        // Computed from the unrounded unit price, so 10 at 21 % gives 12.10.
        w.element("UnitPriceTaxInclusive", amount(l.unitPrice * (100 + l.vat) / 100));
        w.open("ClassifiedTaxCategory");
        w.element("Percent", decimal(l.vat));
        w.element("VATCalculationMethod", QByteArray("0"));
        w.element("VATApplicable", invoice.vatApplicable ? QByteArray("true") : QByteArray("false"));
        w.close("ClassifiedTaxCategory");
        w.open("Item");
        w.element("Description", l.description);
        if (!l.ean.isEmpty()) {
            w.open("CatalogueItemIdentification");
            w.element("ID", l.ean);
            w.close("CatalogueItemIdentification");
        }
        if (!l.sellerCode.isEmpty()) {
            w.open("SellersItemIdentification");
            w.element("ID", l.sellerCode);
            w.close("SellersItemIdentification");
        }
        w.close("Item");
        w.close("InvoiceLine");
    }
    w.close("InvoiceLines");

    w.open("TaxTotal");
    for (auto it = byRate.cbegin(); it != byRate.cend(); ++it) {
        const Sums &s = it.value();
        w.open("TaxSubTotal");
        w.amounts("TaxableAmount", s.taxable, invoice);
        w.amounts("TaxAmount", s.tax, invoice);
        w.amounts("TaxInclusiveAmount", s.taxable + s.tax, invoice);
        // Nothing counts as already claimed, so each Difference amount equals the full taxable,
        // tax or inclusive sum of the rate.
        w.amounts("AlreadyClaimedTaxableAmount", 0, invoice);
        w.amounts("AlreadyClaimedTaxAmount", 0, invoice);
        w.amounts("AlreadyClaimedTaxInclusiveAmount", 0, invoice);
        w.amounts("DifferenceTaxableAmount", s.taxable, invoice);
        w.amounts("DifferenceTaxAmount", s.tax, invoice);
        w.amounts("DifferenceTaxInclusiveAmount", s.taxable + s.tax, invoice);
        w.open("TaxCategory");
        w.element("Percent", decimal(it.key()));
        w.close("TaxCategory");
        w.close("TaxSubTotal");
    }
    // The invoice tax is the sum of the rounded line taxes. It is not recomputed from the rate
    // totals.
    w.amounts("TaxAmount", tax, invoice);
    w.close("TaxTotal");

    // An explicit taxExclusive replaces the line sum only in LegalMonetaryTotal. The lines,
    // TaxTotal and the tax added here still come from the lines, so setting it makes this section
    // differ from them.
    const double exclusive = invoice.taxExclusive.value_or(base);
    w.open("LegalMonetaryTotal");
    // Passing false puts the *Curr amount after the local one, which is the order this section
    // uses.
    w.amounts("TaxExclusiveAmount", exclusive, invoice, false);
    w.amounts("TaxInclusiveAmount", exclusive + tax, invoice, false);
    w.amounts("AlreadyClaimedTaxExclusiveAmount", 0, invoice, false);
    w.amounts("AlreadyClaimedTaxInclusiveAmount", 0, invoice, false);
    w.amounts("DifferenceTaxExclusiveAmount", exclusive, invoice, false);
    w.amounts("DifferenceTaxInclusiveAmount", exclusive + tax, invoice, false);
    w.amounts("PaidDepositsAmount", 0, invoice, false);
    w.amounts("PayableAmount", exclusive + tax, invoice, false);
    w.close("LegalMonetaryTotal");
    w.close("Invoice");
    return w.out;
}

// The line (from 1) of `document` where `text` occurs the `occurrence`-th time, 0 when it does not.
int lineOf(const QByteArray &document, const QByteArray &text, int occurrence) {
    qsizetype at = -1;
    for (int i = 0; i < occurrence; ++i)
        if ((at = document.indexOf(text, at + 1)) < 0) return 0;
    return int(document.left(at).count('\n')) + 1;
}

// An archive in memory, made with libzip; a name with '/' puts the entry in a folder. (<zip.h> has a
// struct zip in the global namespace: call this one as isdoctest::zip.)
QByteArray zip(const QList<QPair<QString, QByteArray>> &entries) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable buffer source that receives the archive bytes when the archive is closed.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) qFatal("zip_source_buffer_create: %s", zip_error_strerror(&error));
    // Raises the source's reference count, so zip_close, which releases the archive's sources,
    // leaves this one readable. The zip_source_free call below drops the last reference.
    zip_source_keep(buffer); // it outlives the archive: the written bytes are read from it
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) qFatal("zip_open_from_source: %s", zip_error_strerror(&error));
    for (const auto &[name, data] : entries) {
        // With freep 0, libzip neither copies nor frees the data and reads it only when zip_close
        // writes. The entries must stay alive until then, which the caller's argument does.
        zip_source_t *s = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        // Entry names are flagged as UTF-8. Any failure ends the process through qFatal instead of
        // returning a partial archive.
        if (!s || zip_file_add(archive, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0)
            qFatal("zip_file_add: %s", zip_strerror(archive));
    }
    if (zip_close(archive) < 0) qFatal("zip_close: %s", zip_strerror(archive));

    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // After the archive has written into the source, the source must be opened again for reading.
    // Its stat size is the full archive length.
    if (zip_source_stat(buffer, &st) < 0 || zip_source_open(buffer) < 0) qFatal("zip: the archive is lost");
    out.resize(qsizetype(st.size));
    if (zip_source_read(buffer, out.data(), st.size) != zip_int64_t(st.size)) qFatal("zip: short read");
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}
} // namespace isdoctest
