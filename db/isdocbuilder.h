#pragma once
// E-invoices in the ISDOC 6.0.2 format, written from the schema, for the tests, the benchmarks
// and the demo data: a valid document for the given lines (a test breaks it by replacing text
// where it needs a broken one), and ZIP archives made in memory for the .isdocx cases.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

namespace isdoctest {
struct Line {
    QString ean;        // CatalogueItemIdentification/ID; empty: left out
    QString sellerCode; // SellersItemIdentification/ID; empty: left out
    QString description = QStringLiteral("Zboží");
    double quantity = 1;
    bool hasQuantity = true;             // false: no InvoicedQuantity element
    QString unit = QStringLiteral("ks"); // unitCode attribute; empty: no attribute
    double unitPrice = 10;               // local currency, without VAT
    double vat = 21;
};

// A line of this EAN, quantity, price and supplier's code.
Line line(const QString &ean, double quantity = 1, double price = 10, const QString &code = {});

struct Invoice {
    int documentType = 1;
    QString id = QStringLiteral("FV2026001");
    QString supplierIco = QStringLiteral("12345678");
    QString supplierDic = QStringLiteral("CZ12345678");
    QString supplierName = QStringLiteral("Dodavatel s.r.o.");
    QString street = QStringLiteral("Dlouhá"), building = QStringLiteral("12"), city = QStringLiteral("Brno"),
            postal = QStringLiteral("60200");
    QString customerIco = QStringLiteral("87654321"); // empty: AnonymousCustomerParty
    QString localCurrency = QStringLiteral("CZK");
    QString foreignCurrency; // non-empty: a foreign-currency invoice; the *Curr amounts are then the local
                             // ones divided by `rate`
    double rate = 1;
    bool vatApplicable = true;
    QVector<Line> lines{Line{}};
    std::optional<double> taxExclusive; // LegalMonetaryTotal/TaxExclusiveAmount; default: sum of the lines'
                                        // round(q*price,2)
    QDate issueDate{2026, 1, 15};
    QString uuid; // empty: derived from the id
    QString country = QStringLiteral("CZ");
};

double round2(double v);
QByteArray amount(double v);
// up to four decimals, without trailing zeros
QByteArray decimal(double v);
QByteArray escaped(const QString &s);
QString uuidFor(const QString &id);
// A document valid against the schema: every required element, a TaxSubTotal per VAT rate.
QByteArray xml(const Invoice &invoice);
// The line (from 1) of `document` where `text` occurs the `occurrence`-th time, 0 when it does not.
int lineOf(const QByteArray &document, const QByteArray &text, int occurrence = 1);
// An archive in memory, made with libzip; a name with '/' puts the entry in a folder. (<zip.h> has a
// struct zip in the global namespace: call this one as isdoctest::zip.)
QByteArray zip(const QList<QPair<QString, QByteArray>> &entries);
} // namespace isdoctest
