/*
 * Builds a receipt from a parsed ISDOC invoice, with every query scoped to the centre in
 * m_stredisko. First come the supplier checks: refusal, supplierKnown or addSupplier, receivedAs
 * and warnings. Then match finds a catalogue item for each invoice line. It tries the EAN aliases
 * in seznamean, then the item's own EAN in seznam, then the isdocmap table of keys the operator
 * chose earlier for this supplier. Every found item goes through fill, which builds the
 * ReceiptLine and applies doc.lineRules. pick lets the operator choose an item for one line, and
 * remember stores those choices. fillHeader and writeLines put the result into the
 * ReceiptDocument, and totals compares the sums.
 */
#include "receipt/isdocimport.h"

#include "common/helpers.h"
#include "common/numfmt.h"
#include "common/sqltext.h"
#include "common/vocabulary.h"

#include <QDateTime>
#include <QSet>

namespace {
// Catalogue codes and EANs compare as the server's collation does: without regard to case and
// trailing spaces.
QString fold(const QString &s) {
    // Only trailing plain spaces are cut. Leading spaces and tabs stay, so "ab12  " and "AB12"
    // both fold to "ab12", but " ab12" does not.
    QString t = s;
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return t.toCaseFolded();
}

// `values` as quoted lists of at most `chunk` values each, for "IN (...)".
QStringList inLists(const QStringList &values, int chunk = 1000) {
    // With 2500 values and the default chunk there are three lists, of 1000, 1000 and 500. An
    // empty `values` gives no list at all, so callers that loop over the result send no query
    // rather than an empty "IN ()".
    QStringList lists;
    QStringList part;
    for (const QString &v : values) {
        part << quoted(v);
        if (part.size() == chunk) {
            lists << part.join(QLatin1Char(','));
            part.clear();
        }
    }
    if (!part.isEmpty()) lists << part.join(QLatin1Char(','));
    return lists;
}

// A length of 0 or less keeps the text whole. That happens when columnLengths has no entry for the
// column and QHash::value returns 0.
QString cut(const QString &s, int length) {
    return length > 0 ? s.left(length) : s;
}

// Matches the KOD VARCHAR(100) column created in ensureTable, so a key never outgrows the column.
constexpr int kKeyLength = 100; // isdocmap.KOD
} // namespace

// Keeps the last 10 characters: "ABC1234567890" becomes "1234567890". The same value is written to
// CIDODODAV and used in receivedAs, so two invoices whose numbers share their last 10 characters
// count as one document there.
QString supplierDocumentNumber(const QString &invoiceId) {
    return Cp1250Text(invoiceId.right(10));
}

// The "EAN:" and "TEXT:" prefixes keep an EAN or a description apart from a seller code with the
// same text. simplified() makes descriptions that differ only in whitespace share a key. A line
// with none of the three gets an empty key and can be neither looked up nor remembered. Two
// descriptions that differ only after character 100 share a key.
QString rememberedKey(const IsdocLine &l) {
    QString key;
    if (!l.sellerCode.isEmpty())
        key = l.sellerCode;
    else if (!l.ean.isEmpty())
        key = QStringLiteral("EAN:") + l.ean;
    else if (!l.description.isEmpty())
        key = QStringLiteral("TEXT:") + l.description.simplified();
    return key.left(kKeyLength);
}

QString normalisedUnit(const QString &unit) {
    static const QHash<QString, QString> unece{
        {QStringLiteral("h87"), QStringLiteral("ks")},   {QStringLiteral("c62"), QStringLiteral("ks")},
        {QStringLiteral("ea"), QStringLiteral("ks")},    {QStringLiteral("pce"), QStringLiteral("ks")},
        {QStringLiteral("pcs"), QStringLiteral("ks")},   {QStringLiteral("kus"), QStringLiteral("ks")},
        {QStringLiteral("kgm"), QStringLiteral("kg")},   {QStringLiteral("grm"), QStringLiteral("g")},
        {QStringLiteral("ltr"), QStringLiteral("l")},    {QStringLiteral("mlt"), QStringLiteral("ml")},
        {QStringLiteral("mtr"), QStringLiteral("m")},    {QStringLiteral("mtk"), QStringLiteral("m2")},
        {QStringLiteral("mtq"), QStringLiteral("m3")},   {QStringLiteral("pr"), QStringLiteral("pár")},
        {QStringLiteral("set"), QStringLiteral("sada")}, {QStringLiteral("bal"), QStringLiteral("bal")},
        {QStringLiteral("pk"), QStringLiteral("bal")},   {QStringLiteral("m²"), QStringLiteral("m2")},
        {QStringLiteral("m³"), QStringLiteral("m3")},
    };
    // Example: " H 87. " becomes "H 87." after simplified, then "H87" once spaces and dots are
    // removed, then "h87", which maps to "ks". A unit that is not in the table comes back in this
    // cleaned form, so "Krabice" gives "krabice". match runs both the invoice unit and the card's
    // MJ through here before comparing them.
    QString u = unit.simplified().remove(QLatin1Char(' ')).remove(QLatin1Char('.')).toLower();
    return unece.value(u, u);
}

// Rounded to 2 decimals. It is positive when the invoice total exceeds the receipt's sum.
double ImportTotals::difference() const {
    return RoundDecimals(2, invoice - receipt);
}

// The table is ensured here because match and remember both query isdocmap.
IsdocImport::IsdocImport(Db &db, const QString &stredisko) : m_db(db), m_stredisko(stredisko) {
    ensureTable(db);
}

void IsdocImport::ensureTable(Db &db) {
    // looked up first: a user without the right to create tables can still import
    if (db.select(QStringLiteral("show tables like 'isdocmap'")).rowCount() > 0) return;
    // The unique key (ICO, STREDISKO, KOD) allows one remembered item per supplier, centre and
    // key. The ON DUPLICATE KEY UPDATE in remember relies on it.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS isdocmap ("
                           " id INT NOT NULL AUTO_INCREMENT,"
                           " ICO VARCHAR(10) NOT NULL DEFAULT '',"
                           " KOD VARCHAR(100) NOT NULL DEFAULT '',"
                           " STREDISKO VARCHAR(10) NOT NULL DEFAULT '',"
                           " JKPOV VARCHAR(20) NOT NULL DEFAULT '',"
                           " KDY DATETIME NULL,"
                           " PRIMARY KEY (id),"
                           " UNIQUE KEY isdocmap_kod (ICO, STREDISKO, KOD)"
                           ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
}

QString IsdocImport::refusal(const IsdocInvoice &invoice) {
    const QString ico = invoice.supplier.ico;
    if (ico.isEmpty())
        return QStringLiteral("Faktura „%1“ neuvádí IČO dodavatele, příjemku z ní nelze založit.")
            .arg(invoice.id);
    // Ten characters is also the width of isdocmap.ICO, where remember stores this value.
    if (ico.size() > 10)
        return QStringLiteral("IČO dodavatele „%1“ je delší než 10 znaků, adresář ho neuloží.").arg(ico);
    return {};
}

bool IsdocImport::supplierKnown(const QString &ico) {
    // The server's comparison may return rows that differ from `ico`, for example by trailing
    // spaces, so each returned row is checked again in C++.
    const RowSet rs = m_db.select(QStringLiteral("select ICO from adresar where ICO = ") + quoted(ico));
    for (const auto &row : rs.rows)
        if (row[0].toString() == ico) return true; // the editor's check compares exactly
    return false;
}

void IsdocImport::addSupplier(const IsdocParty &p) {
    // Columns missing from `len` give 0, and cut then keeps the whole value.
    const QHash<QString, int> len = m_db.columnLengths(tbl::adresar);
    // cut to the columns and to the address book's code page
    auto v = [&](const QString &column, const QString &value) {
        return quoted(Cp1250Text(cut(value, len.value(column))));
    };
    // "Hlavní" with building number "12" gives "Hlavní 12". Without a building number the street
    // is stored alone. The city fills both SIDLO and POSTA.
    const QString street =
        p.buildingNumber.isEmpty() ? p.street : p.street + QLatin1Char(' ') + p.buildingNumber;
    m_db.exec(
        QStringLiteral("INSERT INTO adresar (id, ICO, NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA, KOD_PLATCE)"
                       " VALUES (0, %1, %2, %3, %4, %5, %6, %7)")
            .arg(v(QStringLiteral("ICO"), p.ico), v(QStringLiteral("NAZEVPODNI"), p.name),
                 v(QStringLiteral("SIDLO"), p.city), v(QStringLiteral("ULICECISLO"), street),
                 v(QStringLiteral("PSC"), p.postalZone), v(QStringLiteral("POSTA"), p.city),
                 v(QStringLiteral("KOD_PLATCE"), p.dic)));
}

std::optional<qint64> IsdocImport::receivedAs(const IsdocInvoice &invoice) {
    const QVariant n = m_db.scalar(SqlText{QStringLiteral("select CISLODOKLA from prijem"),
                                           QStringLiteral(" where ICO = ") + quoted(invoice.supplier.ico) +
                                               QStringLiteral(" and CIDODODAV = ") +
                                               quoted(supplierDocumentNumber(invoice.id)),
                                           QStringLiteral(" order by CISLODOKLA LIMIT 1")});
    // No row, or a NULL number, means the document has not been received. Otherwise the lowest
    // receipt number holding it is returned.
    if (!n.isValid() || n.isNull()) return std::nullopt;
    return n.toLongLong();
}

QStringList IsdocImport::warnings(const IsdocInvoice &invoice) {
    QStringList out;
    if (!invoice.customerIco.isEmpty()) {
        // The centre's IČO comes from its first strediska row by id. The warning is raised only
        // when both IČOs are non-empty and still differ after trimming.
        const QString own = m_db.scalar(QStringLiteral("select ICO from strediska where STREDISKO = ") +
                                        quoted(m_stredisko) + QStringLiteral(" order by id LIMIT 1"))
                                .toString()
                                .trimmed();
        if (!own.isEmpty() && own != invoice.customerIco.trimmed())
            out << QStringLiteral("Faktura je vystavena na odběratele s IČO %1, středisko %2 má IČO %3.")
                       .arg(invoice.customerIco, m_stredisko, own);
    }
    if (invoice.id.size() > 10)
        out << QStringLiteral(
                   "Číslo faktury „%1“ je delší než 10 znaků, jako číslo dokladu dodavatele se uloží "
                   "„%2“.")
                   .arg(invoice.id, supplierDocumentNumber(invoice.id));
    return out;
}

// The IN list matches under the server's collation, so rows are keyed by the folded code. When a
// code occurs more than once, the row with the lowest id wins. AKTIVNI is not filtered here, so an
// alias or a remembered code can still reach an inactive item.
QHash<QString, IsdocImport::Item> IsdocImport::items(const QStringList &codes) {
    QHash<QString, Item> out;
    for (const QString &list : inLists(codes)) {
        const RowSet rs = m_db.select(SqlText{
            QStringLiteral("select JKPOV,NAZEV,MJ,EAN,DPH,PNC,AKTIVNI from seznam"),
            QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
            QStringLiteral(" and JKPOV in (") + list + QStringLiteral(")"), QStringLiteral(" order by id")});
        for (const auto &row : rs.rows) {
            const QString key = fold(row[0].toString());
            if (out.contains(key)) continue; // the first row of a code, as line entry reads it
            out.insert(key, Item{row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(),
                                 row[6].toString(), row[4].toInt(), row[5].toDouble()});
        }
    }
    return out;
}

QString IsdocImport::fill(ImportLine &l, const Item &item, const IsdocInvoice &invoice,
                          ReceiptDocument &doc) {
    // Without a quantity the line is refused before l.line is set. Its jkpov therefore stays
    // empty, and match then records the line as Via::None.
    if (!l.source.quantity) return QStringLiteral("Řádek neuvádí množství.");
    ReceiptLine r = doc.newLine();
    r.jkpov = item.jkpov;
    r.nazev = item.nazev;
    r.mj = item.mj;
    r.ean = item.ean;
    r.dph = item.dph;
    const double q = *l.source.quantity;
    // Example: for a credit note, an invoice quantity of 5 or -5 becomes mnoz -5, and a unit price
    // of -120 becomes nc 120.
    if (invoice.creditNote()) {
        // goods taken back: a return, priced as it was received
        r.mnoz = -std::abs(q);
        r.nc = std::abs(l.source.unitPrice);
    } else {
        r.mnoz = q;
        r.nc = l.source.unitPrice;
    }
    // l.line is set before lineRules runs, so a refused line still carries the item. matched()
    // stays false because reason is non-empty.
    l.line = r;
    l.invoiceDph = l.source.vatPercent;
    // With the 0.001 tolerance, an item at 21 % and an invoice line at 12 % set dphDiffers. An
    // invoice that does not apply VAT never sets it.
    l.dphDiffers = invoice.vatApplicable && std::abs(l.source.vatPercent - item.dph) > 0.001;
    if (const std::optional<Refusal> refused = doc.lineRules(l.line)) return refused->text;
    return {};
}

QVector<ImportLine> IsdocImport::match(const IsdocInvoice &invoice, ReceiptDocument &doc) {
    QVector<ImportLine> out;
    out.reserve(invoice.lines.size());
    QStringList eans, keys;
    QSet<QString> seenEan, seenKey;
    // Collects each EAN and remembered key once, compared in folded form and kept in the spelling
    // of its first line. That way every query and the single items() call cover the whole invoice.
    for (const IsdocLine &l : invoice.lines) {
        if (!l.ean.isEmpty() && !seenEan.contains(fold(l.ean))) {
            seenEan.insert(fold(l.ean));
            eans << l.ean;
        }
        const QString key = rememberedKey(l);
        if (!key.isEmpty() && !seenKey.contains(fold(key))) {
            seenKey.insert(fold(key));
            keys << key;
        }
    }
    // an alias finds its item whatever the item's state; the item's own EAN only an active item
    QHash<QString, QString> alias, ownActive, ownInactive;
    for (const QString &list : inLists(eans)) {
        const RowSet a = m_db.select(SqlText{QStringLiteral("select EAN,JKPOV from seznamean"),
                                             QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                             QStringLiteral(" and EAN in (") + list + QStringLiteral(")"),
                                             QStringLiteral(" order by id")});
        // When seznamean holds one EAN several times, the row with the lowest id wins.
        for (const auto &row : a.rows)
            if (!alias.contains(fold(row[0].toString())))
                alias.insert(fold(row[0].toString()), row[1].toString());
        const RowSet s = m_db.select(SqlText{QStringLiteral("select EAN,JKPOV,AKTIVNI from seznam"),
                                             QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                             QStringLiteral(" and EAN in (") + list + QStringLiteral(")"),
                                             QStringLiteral(" order by id")});
        for (const auto &row : s.rows) {
            // Only AKTIVNI "A" counts as active; every other value files the EAN under inactive.
            QHash<QString, QString> &into = row[2].toString() == QLatin1String("A") ? ownActive : ownInactive;
            if (!into.contains(fold(row[0].toString())))
                into.insert(fold(row[0].toString()), row[1].toString());
        }
    }
    QHash<QString, QString> remembered;
    for (const QString &list : inLists(keys)) {
        const RowSet rs = m_db.select(SqlText{QStringLiteral("select KOD,JKPOV from isdocmap"),
                                              QStringLiteral(" where ICO=") + quoted(invoice.supplier.ico) +
                                                  QStringLiteral(" and STREDISKO=") + quoted(m_stredisko),
                                              QStringLiteral(" and KOD in (") + list + QStringLiteral(")")});
        // The keys come from the same supplier and centre, so the unique key of isdocmap leaves
        // one item per key.
        for (const auto &row : rs.rows)
            remembered.insert(fold(row[0].toString()), row[1].toString());
    }
    // removeDuplicates drops only exact copies. Codes that differ only in case still collapse to
    // one entry in items(), which folds them.
    QStringList codes;
    for (const QString &c : alias)
        codes << c;
    for (const QString &c : ownActive)
        codes << c;
    for (const QString &c : remembered)
        codes << c;
    codes.removeDuplicates();
    const QHash<QString, Item> found = items(codes);

    for (const IsdocLine &src : invoice.lines) {
        ImportLine l;
        l.source = src;
        const QString ean = fold(src.ean);
        const Item *byEan = nullptr;
        QString reason;
        // EAN order: an alias first, then an active card's own EAN, then an inactive card (only a
        // reason), then an EAN found nowhere. A reason found here is used only when no remembered
        // item saves the line below.
        if (!ean.isEmpty()) {
            QString code;
            if (alias.contains(ean)) {
                code = alias.value(ean);
                l.via = ImportLine::Via::Alias;
            } else if (ownActive.contains(ean)) {
                code = ownActive.value(ean);
                l.via = ImportLine::Via::Ean;
            } else if (ownInactive.contains(ean)) {
                reason =
                    QStringLiteral("EAN %1 patří neaktivní kartě %2.").arg(src.ean, ownInactive.value(ean));
            } else {
                reason = QStringLiteral("EAN %1 není v seznamu.").arg(src.ean);
            }
            // The code came from an alias or an EAN, but items() found no card for it in this
            // centre.
            if (!code.isEmpty()) {
                auto it = found.find(fold(code));
                if (it != found.end())
                    byEan = &it.value();
                else
                    reason =
                        QStringLiteral("EAN %1 patří kartě %2, která ve středisku není.").arg(src.ean, code);
            }
        }
        // The remembered item is looked up whether or not the EAN found something. That way it can
        // settle a unit mismatch or replace a missing EAN match.
        const auto rememberedCode = remembered.find(fold(rememberedKey(src)));
        const Item *byMemory = nullptr;
        if (rememberedCode != remembered.end()) {
            auto it = found.find(fold(rememberedCode.value()));
            if (it != found.end()) byMemory = &it.value();
        }
        // A missing invoice unit counts as fitting. Invoice "KGM" fits a card with "kg", because
        // both normalise to "kg", but "H87" does not.
        const bool unitFits =
            byEan && (src.unit.isEmpty() || normalisedUnit(src.unit) == normalisedUnit(byEan->mj));
        // The EAN's item is taken when its unit fits, or when the operator's remembered item is
        // that same card. If not, a remembered item wins; failing both, a unit mismatch is
        // reported, or else the reason from the EAN step.
        if (byEan && (unitFits || (byMemory && fold(byMemory->jkpov) == fold(byEan->jkpov)))) {
            l.reason = fill(l, *byEan, invoice, doc);
        } else if (byMemory) {
            // the operator's earlier choice for this supplier's code
            l.via = ImportLine::Via::Remembered;
            l.reason = fill(l, *byMemory, invoice, doc);
        } else if (byEan) {
            l.reason = QStringLiteral("Jednotka faktury „%1“ se liší od MJ „%2“ karty %3.")
                           .arg(src.unit, byEan->mj, byEan->jkpov);
        } else {
            // The reason can still be empty here only when the line has no EAN, since every EAN
            // branch above either sets a reason or finds an item.
            if (reason.isEmpty())
                reason = src.sellerCode.isEmpty()
                             ? QStringLiteral("Řádek neuvádí EAN.")
                             : QStringLiteral("Kód dodavatele %1 není přiřazen kartě.").arg(src.sellerCode);
            l.reason = reason;
        }
        // a line without an item came by no way
        if (l.line.jkpov.isEmpty()) l.via = ImportLine::Via::None;
        out << l;
    }
    return out;
}

QString IsdocImport::pick(ImportLine &line, const QString &jkpov, const IsdocInvoice &invoice,
                          ReceiptDocument &doc) {
    // The choice is tried on a copy. `line` changes only when fill accepts the item, so a refused
    // pick leaves the earlier state, including `skipped`, untouched.
    const QHash<QString, Item> found = items({jkpov});
    const auto it = found.find(fold(jkpov));
    if (it == found.end()) return QStringLiteral("Položka nenalezena.");
    ImportLine tried = line;
    tried.skipped = false;
    tried.via = ImportLine::Via::Picked;
    tried.reason = fill(tried, it.value(), invoice, doc);
    if (!tried.reason.isEmpty()) return tried.reason;
    line = tried;
    return {};
}

void IsdocImport::remember(const QString &ico, const QVector<ImportLine> &lines) {
    const QString now = sqlValue(QDateTime::currentDateTime());
    QStringList values;
    for (const ImportLine &l : lines) {
        // Only lines the operator picked and that are still on the receipt are remembered; matches
        // found automatically are not stored again.
        if (l.via != ImportLine::Via::Picked || !l.matched()) continue;
        const QString key = rememberedKey(l.source);
        if (key.isEmpty()) continue;
        values << QStringLiteral("(0, %1, %2, %3, %4, %5)")
                      .arg(quoted(ico), quoted(key), quoted(m_stredisko), quoted(l.line.jkpov), now);
    }
    if (values.isEmpty()) return;
    // one statement, so refused for a conflict (another cluster node remembering the same code
    // at the same moment) it was undone whole and runs again
    const QString insert =
        QStringLiteral("INSERT INTO isdocmap (id, ICO, KOD, STREDISKO, JKPOV, KDY) VALUES ") +
        values.join(QLatin1Char(',')) +
        QStringLiteral(" ON DUPLICATE KEY UPDATE JKPOV = VALUES(JKPOV), KDY = VALUES(KDY)");
    // Both conflict errors and duplicate-key errors lead to another run of the whole statement.
    retryOnConflict([&] { m_db.exec(insert); },
                    [](const DbError &e) { return e.conflict() || e.duplicateKey(); });
}

void IsdocImport::fillHeader(ReceiptDocument &doc, const IsdocInvoice &invoice) {
    doc.setHeader(col::ICO, invoice.supplier.ico);
    doc.checkIco(invoice.supplier.ico); // the supplier's name and address from the address list
    doc.setHeader(col::CIDODODAV, supplierDocumentNumber(invoice.id));
    // Called only after ICO, the checkIco lookup and CIDODODAV are all set.
    doc.postHeader();
}

void IsdocImport::writeLines(ReceiptDocument &doc, QVector<ImportLine> &lines) {
    QVector<ReceiptLine> batch;
    QVector<int> rows;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].matched() || lines[i].written) continue;
        batch << lines[i].line;
        rows << i;
    }
    if (batch.isEmpty()) return;
    doc.appendLines(batch);
    for (int i = 0; i < rows.size(); ++i) {
        lines[rows[i]].line = batch[i];
        lines[rows[i]].written = true;
    }
}

ImportTotals IsdocImport::totals(const IsdocInvoice &invoice, const Totals &receipt) {
    ImportTotals t;
    // The receipt's sum is the four s-fields added and rounded to 2 decimals.
    t.receipt = RoundDecimals(2, receipt.s0 + receipt.sS + receipt.sN + receipt.sV);
    // A credit note's total is made negative to match its negative quantities. An invoice of 1000
    // then gives -1000, which balances receipt lines totalling -1000.
    t.invoice = invoice.creditNote() ? -std::abs(invoice.taxExclusiveAmount) : invoice.taxExclusiveAmount;
    return t;
}
