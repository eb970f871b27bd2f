#pragma once
// A supplier's e-invoice in the Czech ISDOC format (version 6.0.2): an .isdoc file (XML) or an
// .isdocx file (a ZIP archive holding the .isdoc at its root, beside its PDF). The file is checked
// against the standard's schema before anything is read from it; every refusal is one Czech
// sentence for the operator. Nothing is fetched from the network and no other file is read: a
// document type definition (DOCTYPE) or an entity is refused outright, and an archive is
// unpacked in memory only, never beyond kMaxUnpacked bytes.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

struct IsdocParty {
    QString ico;            // PartyIdentification/ID
    QString dic;            // PartyTaxScheme/CompanyID (the first), may be empty
    QString name;           // PartyName/Name
    QString street;         // PostalAddress/StreetName
    QString buildingNumber; // PostalAddress/BuildingNumber
    QString city;           // PostalAddress/CityName
    QString postalZone;     // PostalAddress/PostalZone
    QString country;        // PostalAddress/Country/IdentificationCode
};

struct IsdocLine {
    int number = 0;                 // position in the invoice, from 1
    QString id;                     // InvoiceLine/ID
    QString description;            // Item/Description, or empty
    QString ean;                    // Item/CatalogueItemIdentification/ID, or empty
    QString sellerCode;             // Item/SellersItemIdentification/ID, or empty
    std::optional<double> quantity; // InvoicedQuantity, when given
    QString unit;                   // InvoicedQuantity/@unitCode, or empty
    double unitPrice = 0;           // UnitPrice: in the local currency, without VAT
    double vatPercent = 0;          // ClassifiedTaxCategory/Percent
    double lineAmount = 0;          // LineExtensionAmount: local currency, without VAT
};

struct IsdocInvoice {
    int documentType = 1; // 1 invoice, 2 credit note, 3 debit note, 7 simplified invoice
    QString id;           // the invoice's number (ID)
    QString uuid;
    QDate issueDate;
    bool vatApplicable = true;
    QString localCurrency;   // LocalCurrencyCode
    QString foreignCurrency; // ForeignCurrencyCode, empty for an invoice in the local currency
    IsdocParty supplier;     // AccountingSupplierParty/Party
    QString customerIco;     // AccountingCustomerParty/Party/PartyIdentification/ID, or empty
    QVector<IsdocLine> lines;
    double taxExclusiveAmount = 0; // LegalMonetaryTotal/TaxExclusiveAmount (local currency)

    // A credit note takes goods back: its lines are returns.
    bool creditNote() const { return documentType == 2; }
};

// The invoice, or the Czech reason why the file was refused.
struct IsdocResult {
    std::optional<IsdocInvoice> invoice;
    QString error;
    bool ok() const { return invoice.has_value(); }
};

namespace isdoc {
// The most an .isdoc file, or everything an .isdocx archive unpacks to, may take.
constexpr qint64 kMaxUnpacked = 50 * 1024 * 1024;

// Reads a file: an archive when it starts as a ZIP does, otherwise XML.
IsdocResult readFile(const QString &path);
// The XML of an .isdoc.
IsdocResult readXml(const QByteArray &xml);
// The bytes of an .isdocx archive.
IsdocResult readArchive(const QByteArray &zip);
} // namespace isdoc
