/*
 * Imports a supplier's e-invoice into a new receipt for the receipt editor. prepare() reads the
 * file, stops on a refusal or when the operator goes back, and only on success keeps the
 * IsdocImport, the invoice and the reader's warnings. apply(), resolveUnmatched() and status()
 * dereference these, so they need a successful prepare() first. apply() fills the header and the
 * matched lines, and resolveUnmatched() lets the operator place the rest. m_lines is shared by all
 * of them and is what unresolved() and status() count.
 */
#include "receipt/receiptinvoice.h"

#include "common/vocabulary.h"
#include "platform/busy.h"
#include "receipt/nabcen.h"
#include "receipt/nesparovane.h"
#include "receipt/receiptdoc.h"

#include <QSet>
#include <algorithm>

ReceiptInvoice::ReceiptInvoice(QWidget *editor, AppContext &context) : m_editor(editor), m_ctx(context) {}

ReceiptInvoice::~ReceiptInvoice() = default;

void ReceiptInvoice::clear() {
    m_import.reset();
    m_invoice.reset();
    m_lines.clear();
    m_warnings.clear();
}

// The members are assigned only at the end, so a refusal or a step back leaves the previous state
// untouched.
bool ReceiptInvoice::prepare(const QString &file) {
    IsdocResult read;
    {
        const CursorScope hourglass;
        read = isdoc::readFile(file);
    }
    if (!read.ok()) {
        m_dotaz.ask(m_editor, read.error, {QStringLiteral("OK")}, MsgIcon::Stop);
        return false;
    }
    const IsdocInvoice &invoice = *read.invoice;
    if (const QString refused = IsdocImport::refusal(invoice); !refused.isEmpty()) {
        m_dotaz.ask(m_editor, refused, {QStringLiteral("OK")}, MsgIcon::Stop);
        return false;
    }
    auto import = std::make_unique<IsdocImport>(m_ctx.db(), m_ctx.Stredisko);
    if (const std::optional<qint64> number = import->receivedAs(invoice)) {
        // Any answer other than 1 counts as going back.
        if (m_dotaz.ask(m_editor,
                        QStringLiteral("Doklad dodavatele %1 je již přijat příjemkou č. %2.\rPřesto založit "
                                       "další příjemku?")
                            .arg(supplierDocumentNumber(invoice.id))
                            .arg(*number),
                        {QStringLiteral("Pokračovat"), QStringLiteral("Zpět")}, MsgIcon::Question) != 1)
            return false;
    }
    if (!import->supplierKnown(invoice.supplier.ico)) {
        const IsdocParty &p = invoice.supplier;
        // For example, street "Hlavní" with number "12" gives "Hlavní 12"; with an empty number,
        // the street alone.
        const QString street =
            p.buildingNumber.isEmpty() ? p.street : p.street + QLatin1Char(' ') + p.buildingNumber;
        if (m_dotaz.ask(
                m_editor,
                QStringLiteral("Dodavatel s IČO %1 není v adresáři.\rPřidat ho podle faktury: %2, %3, %4 "
                               "%5?")
                    .arg(p.ico, p.name, street, p.postalZone, p.city),
                {QStringLiteral("Přidat"), QStringLiteral("Zpět")}, MsgIcon::Question) != 1)
            return false;
        import->addSupplier(p);
    }
    m_warnings = import->warnings(invoice);
    m_import = std::move(import);
    m_invoice = invoice;
    return true;
}

bool ReceiptInvoice::apply(ReceiptDocument &doc) {
    // The busy indicator stays up for the whole of apply().
    BusyScope busy(m_editor, QStringLiteral("Příjemka - načítám e-fakturu"));
    IsdocImport::fillHeader(doc, *m_invoice);
    // The header goes in first; the matched lines are kept for resolveUnmatched() and status().
    m_lines = m_import->match(*m_invoice, doc);
    IsdocImport::writeLines(doc, m_lines);
    // An invoice without lines gives true, because all_of of an empty range is true.
    return std::all_of(m_lines.cbegin(), m_lines.cend(), [](const ImportLine &l) { return l.matched(); });
}

bool ReceiptInvoice::resolveUnmatched(ReceiptDocument &doc, TFnabcen *itemPicker,
                                      const NewCardWindow &newCard) {
    // The pick callback captures `doc` by reference; the window is shown modally within this call,
    // so `doc` outlives it.
    TFnesparovane window(m_editor, &m_ctx.db(), m_lines,
                         [this, &doc](ImportLine &line, const QString &jkpov) {
                             return m_import->pick(line, jkpov, *m_invoice, doc);
                         });
    if (itemPicker)
        window.pickItem = [this, itemPicker] { return itemPicker->pick(m_ctx.recomputeStockFirst()); };
    // A new card is offered only when a callback is given and either no main centre is set or the
    // current centre is the main one.
    if (newCard && (m_ctx.hlavniStredisko.isEmpty() || m_ctx.hlavniStredisko == m_ctx.Stredisko)) {
        window.newCard = [&window, &doc, &newCard](const ImportLine &l) {
            // The card draft takes the name cut to 40 characters and the VAT rate rounded (21.0
            // gives 21); the unit is normalised and then cut to 3 characters.
            QHash<QString, QVariant> draft{{QStringLiteral("NAZEV"), l.source.description.left(40)},
                                           {QStringLiteral("DPH"), qRound(l.source.vatPercent)}};
            if (!l.source.ean.isEmpty()) draft.insert(QStringLiteral("EAN"), l.source.ean);
            if (!l.source.unit.isEmpty())
                draft.insert(QStringLiteral("MJ"), normalisedUnit(l.source.unit).left(3));
            std::optional<QString> code = newCard(&window, draft);
            // The quick numbers are reloaded so that the new card's code can be found by the
            // receipt.
            if (code) doc.loadQuickNumbers();
            return code;
        };
    }
    window.showModal();
    // Codes are remembered however the window was closed.
    m_import->remember(m_invoice->supplier.ico, m_lines);
    IsdocImport::writeLines(doc, m_lines);
    // This tests `written`, not `matched`: a line counts once it is on the receipt.
    return std::all_of(m_lines.cbegin(), m_lines.cend(), [](const ImportLine &l) { return l.written; });
}

bool ReceiptInvoice::unresolved() const {
    // Without an invoice, nothing is unresolved.
    return m_invoice &&
           std::any_of(m_lines.cbegin(), m_lines.cend(), [](const ImportLine &l) { return !l.written; });
}

ReceiptInvoice::Status ReceiptInvoice::status(ReceiptDocument &doc) const {
    const ImportTotals t = IsdocImport::totals(*m_invoice, doc.totals());
    QStringList parts;
    bool warn = !m_warnings.isEmpty();
    QString total = QStringLiteral("E-faktura %1: příjemka %2 Kč, faktura bez DPH %3 Kč")
                        .arg(m_invoice->id, Totals::text(t.receipt), Totals::text(t.invoice));
    if (t.difference() != 0) {
        total += QStringLiteral(", rozdíl %1 Kč").arg(Totals::text(t.difference()));
        warn = true;
    }
    parts << total + QLatin1Char('.');
    int waiting = 0, skipped = 0;
    QSet<QString> present;
    // The item codes on the receipt now, so a VAT difference is reported only for lines the
    // operator has not removed.
    for (int r = 0; r < doc.lines().rowCount(); ++r)
        present.insert(doc.lines().value(r, col::POLOZKA).toString());
    QStringList dph;
    for (const ImportLine &l : std::as_const(m_lines)) {
        // A skipped line counts only as skipped, even when it was never written.
        if (l.skipped)
            ++skipped;
        else if (!l.written)
            ++waiting;
        else if (l.dphDiffers && present.contains(l.line.polozka))
            dph << QStringLiteral("%1 (karta %2 %, faktura %3 %)")
                       .arg(l.line.jkpov)
                       .arg(l.line.dph)
                       .arg(QString::number(l.invoiceDph, 'g', 15));
    }
    if (waiting > 0 || skipped > 0) {
        parts << QStringLiteral("Nespárované řádky: %1, vynechané: %2.").arg(waiting).arg(skipped);
        warn = true;
    }
    if (!dph.isEmpty()) {
        parts
            << QStringLiteral("Sazba DPH karty se liší od faktury: %1.").arg(dph.join(QStringLiteral(", ")));
        warn = true;
    }
    // The reader's warnings come last; `warn` was already set when they exist.
    parts << m_warnings;
    return {parts.join(QLatin1Char(' ')), warn};
}
