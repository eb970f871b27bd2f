#pragma once
// A receipt from a supplier's e-invoice: the supplier in the address book, the supplier
// document already received, the invoice's lines matched to the centre's catalogue (by EAN,
// through the EAN aliases, or by the supplier's own item code remembered from an earlier
// invoice), and the matched lines written into the receipt's scratch tables under the rules of
// line entry. Nothing reaches prijem before the receipt is saved as always.

#include "common/database.h"
#include "receipt/isdoc.h"
#include "receipt/receiptdoc.h"

#include <QHash>
#include <QVector>

// One invoice line and what became of it.
struct ImportLine {
    enum class Via { None, Ean, Alias, Remembered, Picked };
    IsdocLine source;
    Via via = Via::None;
    ReceiptLine line;     // the receipt line, when an item was found
    QString reason;       // why the line is not on the receipt; empty when it is
    bool skipped = false; // the operator left it out
    bool written = false; // in the receipt's scratch table
    bool dphDiffers = false;
    double invoiceDph = 0;
    bool matched() const { return !line.jkpov.isEmpty() && reason.isEmpty() && !skipped; }
};

// The supplier document number as prijem keeps it (at most 10 characters: the end of a longer
// number, where invoice numbers differ from one another).
QString supplierDocumentNumber(const QString &invoiceId);

// The key under which the operator's choice for a line is remembered: the supplier's item
// code, else its EAN, else its description.
QString rememberedKey(const IsdocLine &l);

// The sum of the lines' totals that the invoice's total without VAT is compared with, and the
// invoice's total with the sign of the receipt's lines.
struct ImportTotals {
    double receipt = 0;
    double invoice = 0;
    double difference() const;
};

class IsdocImport {
public:
    IsdocImport(Db &db, const QString &stredisko);

    // The table of remembered item codes, created where an older database lacks it.
    static void ensureTable(Db &db);

    // Refusals before anything is read from the catalogue: no supplier IČO, or one longer than
    // the address book keeps; an empty result when the invoice can be taken.
    static QString refusal(const IsdocInvoice &invoice);
    // Whether the address book holds the supplier's IČO (exact value).
    bool supplierKnown(const QString &ico);
    // Adds the supplier to the address book from the invoice's party data.
    void addSupplier(const IsdocParty &party);
    // The receipt that already holds this supplier's document, if any.
    std::optional<qint64> receivedAs(const IsdocInvoice &invoice);
    // Warnings that do not stop the import: an invoice for another customer than the centre,
    // a document number cut to what prijem keeps.
    QStringList warnings(const IsdocInvoice &invoice);

    // Matches every line. `doc` gives the line keys and the rules of returns; nothing is written.
    QVector<ImportLine> match(const IsdocInvoice &invoice, ReceiptDocument &doc);
    // The operator's choice of an item for a line; the line rules' refusal text when the item
    // cannot take it (the line stays unmatched then).
    QString pick(ImportLine &line, const QString &jkpov, const IsdocInvoice &invoice, ReceiptDocument &doc);
    // Remembers the chosen item for the supplier's key of each picked line.
    void remember(const QString &ico, const QVector<ImportLine> &lines);

    // The header of the new receipt: the supplier (from the address list the document read)
    // and the supplier document number.
    static void fillHeader(ReceiptDocument &doc, const IsdocInvoice &invoice);
    // Writes the matched lines that are not on the receipt yet; they are marked written.
    static void writeLines(ReceiptDocument &doc, QVector<ImportLine> &lines);

    static ImportTotals totals(const IsdocInvoice &invoice, const Totals &receipt);

private:
    struct Item {
        QString jkpov, nazev, mj, ean, aktivni;
        int dph = 0;
        double pnc = 0;
    };
    QHash<QString, Item> items(const QStringList &codes);
    // Fills the receipt line from the item and the invoice line; the line rules' refusal, or empty.
    QString fill(ImportLine &l, const Item &item, const IsdocInvoice &invoice, ReceiptDocument &doc);

    Db &m_db;
    QString m_stredisko;
};

// The invoice's unit in the catalogue's terms: UN/ECE codes (H87, KGM, ...) as the Czech
// abbreviations, lower case, without spaces.
QString normalisedUnit(const QString &unit);
