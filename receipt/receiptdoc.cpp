/*
 * Keeps one goods receipt in two scratch tables per workstation, a header row held through
 * m_header and a lines table named from the workstation, and moves them into prijem and prirad on
 * saving. prepareNew, prepareCorrection or resumePending must fill the scratch tables before lines
 * are read or written, and loadCodeLists must run before checkIco and lookup, which search the
 * address rows and quick numbers it loads. A line is found with lookup, checked and priced by
 * lineRules, then stored by writeLine, or stored in bulk by appendLines. save checks the whole
 * receipt and copies both tables in one writeBack. A new receipt is numbered under a per-centre
 * named lock, retried on cluster conflicts, and looked up again when the answer to COMMIT was
 * lost.
 */
#include "receipt/receiptdoc.h"

#include "common/helpers.h"
#include "common/numfmt.h"
#include "common/sqltext.h"
#include "common/vocabulary.h"

namespace {
// A text in single quotes as the messages show it.
QString shownQuoted(const QString &s) {
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Starts with a space and "and", so it can only follow a where clause; it limits seznam rows to
// cards whose AKTIVNI is "A".
const QString kActive = QStringLiteral(" and AKTIVNI=\"A\"");
} // namespace

QString Totals::text(double v) {
    // Formats one VAT group's sum with the money pattern, for the four total fields.
    return formatPattern(v, fmt::money);
}

// The workstation number followed by 15 digits of time (yyMMddHHmmsszzz, milliseconds last). After
// a fixed prefix, the keys of one workstation sort as text in time order within a century, which
// syncLineKeys relies on when it compares strings.
QString polozkaKey(const QString &cisloPC, const QDateTime &t) {
    return cisloPC + t.toString(QStringLiteral("yyMMddHHmmsszzz"));
}

// The header scratch table's name comes from the workstation number, so two workstations never
// share scratch rows; the constructor reads nothing from the database.
ReceiptDocument::ReceiptDocument(Db &db, const QString &cisloPC, const QString &stredisko)
    : m_db(db), m_ws(cisloPC), m_stredisko(stredisko), m_header(db, scratchTable(cisloPC, tbl::prijem)) {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Seven grid columns with widths in pixels; quantity uses the quantity format, NC and the row
    // total use money, MJ is centred.
    m_lines.setColumns({
        {col::JKPOV, QStringLiteral("JKP"), 100},
        {col::NAZEV, QStringLiteral("Název"), 250},
        {col::MNOZ, QStringLiteral("Množství"), 60, right, right, fmt::quantity},
        {col::MJ, col::MJ, 30, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter},
        {col::NC, col::NC, 80, right, right, fmt::money},
        {col::CENAR, QStringLiteral("Celkem řádek"), 90, right, right, fmt::money},
        {col::DPH, col::DPH, 30, right, right},
    });
}

QString ReceiptDocument::headerTable() const {
    return m_header.table();
}
// Derived afresh on each call from the workstation number, in the same way as the header table.
QString ReceiptDocument::linesTable() const {
    return scratchTable(m_ws, tbl::prirad);
}

// The header table is copied empty from prijem's structure (LIMIT 0,0) and given one row with
// number 0, this centre and the date; the real number is set only when a new receipt is saved.
void ReceiptDocument::prepareNew(const QDateTime &now) {
    // the new header row: this centre, today (the date part is what the column keeps)
    m_header.create(SqlText{QStringLiteral("CREATE TABLE IF NOT EXISTS ") + headerTable() +
                            QStringLiteral(" ENGINE=MyISAM (select * from prijem LIMIT 0,0)")},
                    SqlText{QStringLiteral("INSERT INTO ") + headerTable() +
                            QStringLiteral(" SET CISLODOKLA = 0, STREDISKO = ") + quoted(m_stredisko) +
                            QStringLiteral(", DATUM = ") + sqlValue(now.date())});
    // CREATE IF NOT EXISTS alone would keep lines left by an earlier receipt of this workstation;
    // dropping first makes the new receipt start empty.
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + linesTable());
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + linesTable() +
              QStringLiteral(" ENGINE=MyISAM (select * from prirad LIMIT 0,0)"));
    reloadLines();
}

// Copies the stored receipt's header and lines into the scratch tables with their own CISLODOKLA,
// so that a save can delete that number from prijem and prirad and insert the copies back under
// it.
void ReceiptDocument::prepareCorrection(qint64 number) {
    m_header.create(SqlText{QStringLiteral("CREATE TABLE IF NOT EXISTS ") + headerTable() +
                                QStringLiteral(" ENGINE=MyISAM"),
                            QStringLiteral("(select * from prijem WHERE cislodokla = ") + sqlNumber(number) +
                                QStringLiteral(")")});
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + linesTable());
    m_db.exec(SqlText{QStringLiteral("CREATE TABLE IF NOT EXISTS ") + linesTable() +
                          QStringLiteral(" ENGINE=MyISAM"),
                      QStringLiteral("(select * from prirad WHERE cislodokla = ") + sqlNumber(number) +
                          QStringLiteral(")")});
    reloadLines();
}

// Reports four progress texts. Only two things are read: the address book, ordered by IČO, for
// checkIco, and the quick numbers, for lookup.
void ReceiptDocument::loadCodeLists(const std::function<void(const QString &)> &progress) {
    auto step = [&](const char *text) {
        if (progress) progress(QString::fromUtf8(text));
    };
    step("Příjemka - načítám adresář");
    m_addresses = m_db.select(QStringLiteral("select * from adresar order by ico"));
    step("Příjemka - načítám seznam 2");
    step("Příjemka - načítám EAN");
    step("Příjemka - načítám FOFR");
    loadQuickNumbers();
}

// Builds the map from quick number to JKPOV for this centre's active cards with a positive quick
// number.
void ReceiptDocument::loadQuickNumbers() {
    const RowSet quick = m_db.select(SqlText{QStringLiteral("select FOFRCISLO,JKPOV from seznam"),
                                             QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                             QStringLiteral(" and FOFRCISLO>0"), kActive,
                                             QStringLiteral(" order by FOFRCISLO;")});
    m_quick.clear();
    for (const auto &row : quick.rows) {
        // The key is the number written without leading zeros; lookup normalises the entry in the
        // same way, so an entry of 007 finds quick number 7.
        const QString key = QString::number(row[0].toLongLong());
        if (!m_quick.contains(key)) // the first in the list wins
            m_quick.insert(key, row[1].toString());
    }
}

// Column lengths of prijem are read on the first call and kept; the column name is upper-cased
// before the lookup, and an unknown column gives 0.
int ReceiptDocument::textLimit(const QString &column) {
    if (m_lengths.isEmpty()) m_lengths = m_db.columnLengths(tbl::prijem);
    return m_lengths.value(column.toUpper(), 0);
}

QVariant ReceiptDocument::header(const QString &column) const {
    return m_header.value(column);
}

void ReceiptDocument::setHeader(const QString &column, const QVariant &value) {
    // an empty field over a NULL that another program left is no change: the NULL stays
    const QVariant old = header(column);
    // Only string values are skipped; any other type, such as the VNITRO flag set on saving, is
    // always written.
    if (old.isNull() && value.typeId() == QMetaType::QString && value.toString().isEmpty()) return;
    m_header.setValue(column, value);
}

void ReceiptDocument::postHeader() {
    // The ten columns the header can edit; CISLODOKLA is not among them, because it is set by the
    // save statements.
    m_header.post({col::STREDISKO, col::DATUM, col::CIDODODAV, col::ICO, col::NAZEVPODNI, col::SIDLO,
                   col::ULICECISLO, col::PSC, col::POSTA, col::VNITRO});
}

// Searches the address rows in order for an exact IČO text. The first match copies name, seat,
// street, postcode and post office into the header, and the IČO itself is not set here. When the
// address rows have no ICO column, the loop does not run and the refusal is returned.
std::optional<Refusal> ReceiptDocument::checkIco(const QString &ico) {
    const int f = m_addresses.fieldIndex(col::ICO);
    for (int r = 0; f >= 0 && r < m_addresses.rowCount(); ++r) {
        if (m_addresses.rows[size_t(r)][size_t(f)].toString() != ico) continue;
        for (const QString &c : {col::NAZEVPODNI, col::SIDLO, col::ULICECISLO, col::PSC, col::POSTA})
            setHeader(c, m_addresses.value(r, c).toString());
        return std::nullopt;
    }
    return Refusal{QStringLiteral("IČO nenalezeno."), Focus::Ico};
}

void ReceiptDocument::reloadLines() {
    // The whole scratch table is read again after each change, so the grid's row indexes are valid
    // only until the next write.
    m_lines.setRowSet(m_db.select(QStringLiteral("select * from ") + linesTable()));
}

ReceiptLine ReceiptDocument::line(int row) const {
    ReceiptLine l;
    // A row outside the grid gives a default-built ReceiptLine.
    if (row < 0 || row >= m_lines.rowCount()) return l;
    auto v = [&](const QString &c) { return m_lines.value(row, c); };
    l.id = v(col::id).toInt();
    l.cislodokla = v(col::CISLODOKLA).toLongLong();
    l.stredisko = v(col::STREDISKO).toString();
    l.jkpov = v(col::JKPOV).toString();
    l.nazev = v(col::NAZEV).toString();
    l.mj = v(col::MJ).toString();
    l.ean = v(col::EAN).toString();
    l.polozka = v(col::POLOZKA).toString();
    l.mnoz = v(col::MNOZ).toDouble();
    l.nc = v(col::NC).toDouble();
    l.cenar = v(col::CENAR).toDouble();
    l.zustatek = v(col::ZUSTATEK).toDouble();
    l.dph = v(col::DPH).toInt();
    l.kdy = v(col::KDY).toDateTime();
    // A line read from the table is not new, so writeLine updates it by id and POLOZKA instead of
    // inserting it.
    l.isNew = false;
    return l;
}

// The new line carries this centre and the header's current number, which is 0 for a new receipt
// until saving. Its key time is strictly later than the last key handed out: if the last key ended
// at 09.123 seconds and the clock still shows 09.120 or 09.123, the new key gets 09.124.
ReceiptLine ReceiptDocument::newLine(const QDateTime &now) {
    ReceiptLine l;
    l.stredisko = m_stredisko;
    l.cislodokla = header(col::CISLODOKLA).toLongLong();
    syncLineKeys(now);
    const QDateTime t = m_lastKeyTime.isValid() && now <= m_lastKeyTime ? m_lastKeyTime.addMSecs(1) : now;
    m_lastKeyTime = t;
    l.polozka = polozkaKey(m_ws, t);
    return l;
}

// A bulk import hands out one millisecond per line and so may run ahead of the clock: the keys
// of this workstation stored since the last hour, or waiting in the scratch table, are looked up
// once per receipt, so that no later line takes a key already used.
void ReceiptDocument::syncLineKeys(const QDateTime &now) {
    // Once set, later calls return at once, so the lookups run once per document object.
    if (m_keysSynced) return;
    m_keysSynced = true;
    // The window runs from an hour back to two days ahead. The workstation prefix is part of both
    // bounds, so keys of other workstations and keys of another length fall outside it.
    const QString from = polozkaKey(m_ws, now.addSecs(-3600));
    const QString to = polozkaKey(m_ws, now.addDays(2));
    auto take = [&](const QString &key) {
        if (key.size() != from.size() || key < from || key >= to) return;
        // Qt reads a two-digit year into the 1900s; the added centuries move it into the current
        // one. In a year 20xx, 100 × (20 − 19) = 100 years are added.
        const QDateTime t = QDateTime::fromString(key.mid(m_ws.size()), QStringLiteral("yyMMddHHmmsszzz"))
                                .addYears(100 * ((now.date().year() / 100) - 19));
        if (t.isValid() && (!m_lastKeyTime.isValid() || t > m_lastKeyTime)) m_lastKeyTime = t;
    };
    // The highest key this workstation has in the permanent lines table within the window, and
    // then each key waiting in the scratch table.
    take(m_db.scalar(QStringLiteral("select max(POLOZKA) from prirad where POLOZKA >= ") + quoted(from) +
                     QStringLiteral(" and POLOZKA < ") + quoted(to) +
                     QStringLiteral(" and length(POLOZKA) = ") + QString::number(from.size()))
             .toString());
    for (int r = 0; r < m_lines.rowCount(); ++r)
        take(m_lines.value(r, col::POLOZKA).toString());
}

std::optional<Refusal> ReceiptDocument::canCorrect(const ReceiptLine &l) const {
    // issuedFrom decides this; the refusal puts the focus back on the grid.
    if (issuedFrom(l)) return Refusal{QStringLiteral("Nelze opravit. Z karty se již vydávalo."), Focus::Grid};
    return std::nullopt;
}

std::optional<Refusal> ReceiptDocument::canDelete(const ReceiptLine &l) const {
    if (issuedFrom(l)) return Refusal{QStringLiteral("Nelze smazat. Z karty se již vydávalo."), Focus::Grid};
    return std::nullopt;
}

QString ReceiptDocument::lineKeyCondition(const ReceiptLine &l) const {
    // Both id and POLOZKA must match, and LIMIT 1 caps the change at one row.
    return QStringLiteral(" WHERE id = ") + QString::number(l.id) + QStringLiteral(" AND POLOZKA = ") +
           quoted(l.polozka) + QStringLiteral(" LIMIT 1");
}

void ReceiptDocument::deleteLine(const ReceiptLine &l) {
    m_db.exec(QStringLiteral("DELETE FROM ") + linesTable() + lineKeyCondition(l));
    reloadLines();
}

// Reads the two sale prices of this centre's card. With no card it returns false and leaves pc and
// pcsd as they were.
bool ReceiptDocument::salePrices(const QString &jkpov, double &pc, double &pcsd) {
    const RowSet rs = m_db.select(SqlText{QStringLiteral("select pc,pcsd from seznam"),
                                          QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                          QStringLiteral(" and JKPOV=") + quoted(jkpov)});
    if (rs.rowCount() == 0) return false;
    pc = rs.rows[0][0].toDouble();
    pcsd = rs.rows[0][1].toDouble();
    return true;
}

// Worked entry: 3°°12345678 gives quantity 3 and code 12345678. The code has 8 characters, so it
// is looked up as an EAN. An entry starting with °° gives quantity 1. A quantity that is 0 or not
// a number leaves the quantity unset, and the line keeps the one it had.
ItemLookup ReceiptDocument::lookup(const QString &entryText, ReceiptLine &l) {
    ItemLookup r;
    const Refusal notFound{QStringLiteral("Položka nenalezena."), Focus::Entry};
    r.mapped = MapKeyboardDigits(entryText);
    QString code = r.mapped;
    const QString marker = QStringLiteral("°°");
    if (const qsizetype at = r.mapped.indexOf(marker); at >= 0) {
        code = r.mapped.mid(at + 2).left(20);
        // the text before the marker is the quantity ("1" when the marker stands first)
        const auto q = parseNumber(at == 0 ? QStringLiteral("1") : r.mapped.left(at));
        if (q && *q != 0) r.quantity = *q;
    }
    // Codes of one to four characters are quick numbers only; a short code that is not a number,
    // or a number with no card, is refused before any card search.
    if (code.size() >= 1 && code.size() <= 4) {
        bool ok = false;
        const qlonglong n = code.toLongLong(&ok);
        const QString item = ok ? m_quick.value(QString::number(n)) : QString();
        if (item.isEmpty()) {
            r.refused = notFound;
            return r;
        }
        code = item;
    }
    // Codes of 8 or 13 characters are searched as EANs, both among the extra EANs and on active
    // cards; the first row found gives the JKPOV.
    if (code.size() == 8 || code.size() == 13) {
        const RowSet ean =
            m_db.select(SqlText{QStringLiteral("select EAN,JKPOV from seznamean"),
                                QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                QStringLiteral(" and EAN=") + quoted(code), QStringLiteral("UNION "),
                                QStringLiteral("select EAN,JKPOV from seznam"),
                                QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                QStringLiteral(" and EAN=") + quoted(code), kActive});
        if (ean.rowCount() == 0) {
            r.refused = notFound;
            return r;
        }
        code = ean.rows[0][1].toString();
    }
    // The final card search by JKPOV has no AKTIVNI condition.
    const RowSet item = m_db.select(SqlText{QStringLiteral("select * from seznam"),
                                            QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                            QStringLiteral(" and JKPOV=") + quoted(code)});
    if (item.rowCount() == 0) {
        r.refused = notFound;
        return r;
    }
    l.jkpov = item.value(0, col::JKPOV).toString();
    l.nazev = item.value(0, col::NAZEV).toString();
    l.mj = item.value(0, col::MJ).toString();
    l.ean = item.value(0, col::EAN).toString();
    l.dph = item.value(0, col::DPH).toInt();
    // The purchase price comes from the card's PNC; PC and PCSD go back in the result for the
    // price fields of the panel.
    l.nc = item.value(0, QStringLiteral("PNC")).toDouble();
    r.pc = item.value(0, QStringLiteral("PC")).toDouble();
    r.pcsd = item.value(0, QStringLiteral("PCSD")).toDouble();
    if (r.quantity) l.mnoz = *r.quantity;
    return r;
}

// Quantity is kept to 4 decimals and purchase price to 2 before any checks or multiplication.
void ReceiptDocument::roundLine(ReceiptLine &l) const {
    l.mnoz = RoundDecimals(4, l.mnoz);
    l.nc = RoundDecimals(2, l.nc);
}

// A negative quantity, which is a return, is checked against stock only when the card exists and
// its povaha is not "P". With stock 5 and quantity −6, 5 − 6 = −1 is refused. With NC sum 100, NC
// 30 and quantity −4, the row total is −120 and 100 − 120 = −20 is refused.
std::optional<Refusal> ReceiptDocument::processQuantity(ReceiptLine &l) {
    if (l.mnoz < 0) {
        const RowSet s = m_db.select(SqlText{QStringLiteral("select povaha,zustatek,mj,nczust from seznam"),
                                             QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                             QStringLiteral(" and JKPOV=") + quoted(l.jkpov)});
        if (s.rowCount() > 0 && s.rows[0][0].toString() != QLatin1String("P")) {
            const double zustatek = s.rows[0][1].toDouble();
            const double nczust = s.rows[0][3].toDouble();
            // compared on the rounded values: stored sums carry binary noise
            if (RoundDecimals(4, zustatek + l.mnoz) < 0)
                return Refusal{QStringLiteral("Nelze. Na skladě pouze ") + plainNumber(zustatek) +
                                   QLatin1Char(' ') + s.rows[0][2].toString(),
                               Focus::Quantity};
            l.cenar = RoundDecimals(2, l.nc * l.mnoz);
            if (RoundDecimals(2, nczust + l.cenar) < 0)
                return Refusal{QStringLiteral("Nelze. Suma NC na skladě pouze ") + plainNumber(nczust) +
                                   QStringLiteral(" Kč"),
                               Focus::Price};
        }
    }
    // Every line that passes gets its row total here, NC × quantity rounded to 2 decimals.
    l.cenar = RoundDecimals(2, l.nc * l.mnoz);
    return std::nullopt;
}

// Uses the row total already on the line. A return that empties stock exactly but leaves NC value
// behind is refused. With stock 4, quantity −4, NC sum 100 and row total −96, 4 would remain, so
// it must be done as an internal issue.
std::optional<Refusal> ReceiptDocument::writeChecks(const ReceiptLine &l) {
    if (l.mnoz == 0) return Refusal{QStringLiteral("Není vyplněno množství."), Focus::Quantity};
    if (l.nc == 0) return Refusal{QStringLiteral("Není vyplněna NC."), Focus::Price};
    if (l.mnoz < 0) {
        const RowSet s = m_db.select(SqlText{QStringLiteral("select povaha,zustatek,mj,nczust from seznam"),
                                             QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
                                             QStringLiteral(" and JKPOV=") + quoted(l.jkpov)});
        if (s.rowCount() > 0 && RoundDecimals(4, s.rows[0][1].toDouble() + l.mnoz) == 0 &&
            RoundDecimals(2, s.rows[0][3].toDouble() + l.cenar) != 0)
            return Refusal{QStringLiteral("Nelze provést tento -příjem.\rProveďte pomocí výdej-vnitro"),
                           Focus::Quantity};
    }
    return std::nullopt;
}

// The SET list shared by insert and update. The first arg call fills %1 to %9; QString::arg fills
// the lowest placeholders left, so the second call fills %10 to %13.
QString ReceiptDocument::lineValues(const ReceiptLine &l) const {
    return QStringLiteral(
               "CISLODOKLA = %1, STREDISKO = %2, JKPOV = %3, NAZEV = %4, MJ = %5, MNOZ = %6, "
               "NC = %7, CENAR = %8, POLOZKA = %9, ZUSTATEK = %10, EAN = %11, DPH = %12, KDY = %13")
        .arg(sqlNumber(l.cislodokla), quoted(l.stredisko), quoted(l.jkpov), quoted(l.nazev), quoted(l.mj),
             sqlNumber(l.mnoz), sqlNumber(l.nc), sqlNumber(l.cenar), quoted(l.polozka))
        .arg(sqlNumber(l.zustatek), quoted(l.ean), QString::number(l.dph), sqlValue(l.kdy));
}

// Runs only writeChecks. Rounding and CENAR are whatever the line carries, as lineRules left them.
std::optional<Refusal> ReceiptDocument::writeLine(ReceiptLine &l, const QDateTime &now) {
    if (auto r = writeChecks(l)) return r;
    // The remaining stock of a received line starts as its full quantity.
    l.zustatek = l.mnoz;
    l.kdy = now;
    if (l.isNew)
        m_db.exec(QStringLiteral("INSERT INTO ") + linesTable() + QStringLiteral(" SET id = 0, ") +
                  lineValues(l));
    else
        m_db.exec(QStringLiteral("UPDATE ") + linesTable() + QStringLiteral(" SET ") + lineValues(l) +
                  lineKeyCondition(l));
    l.isNew = false;
    reloadLines();
    return std::nullopt;
}

std::optional<Refusal> ReceiptDocument::lineRules(ReceiptLine &l) {
    roundLine(l);
    if (auto r = processQuantity(l)) return r;
    return writeChecks(l);
}

// Bulk insert for imported lines, without writeChecks or processQuantity. With 1200 lines, three
// statements of 500, 500 and 200 rows are sent, and the grid is reloaded once at the end.
void ReceiptDocument::appendLines(QVector<ReceiptLine> &lines, const QDateTime &now) {
    // a few hundred rows per statement keep each statement well inside the packet limit
    constexpr int kRowsPerStatement = 500;
    const QString head =
        QStringLiteral("INSERT INTO ") + linesTable() +
        QStringLiteral(" (id, CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, POLOZKA, "
                       "ZUSTATEK, EAN, DPH, KDY) VALUES ");
    QString sql;
    int rows = 0;
    auto flush = [&] {
        if (rows == 0) return;
        m_db.exec(sql);
        sql.clear();
        rows = 0;
    };
    for (ReceiptLine &l : lines) {
        l.zustatek = l.mnoz;
        l.kdy = now;
        // The first row of each batch opens with the INSERT head; the others are joined with
        // commas.
        sql += rows == 0 ? head : QStringLiteral(",");
        sql += QStringLiteral("(0, %1, %2, %3, %4, %5, %6, %7, %8, %9, ")
                   .arg(sqlNumber(l.cislodokla), quoted(l.stredisko), quoted(l.jkpov), quoted(l.nazev),
                        quoted(l.mj), sqlNumber(l.mnoz), sqlNumber(l.nc), sqlNumber(l.cenar),
                        quoted(l.polozka)) +
               QStringLiteral("%1, %2, %3, %4)")
                   .arg(sqlNumber(l.zustatek), quoted(l.ean), QString::number(l.dph), sqlValue(l.kdy));
        // Marked as stored, so a later writeLine on the same object would update it instead of
        // inserting it again.
        l.isNew = false;
        if (++rows == kRowsPerStatement) flush();
    }
    flush();
    reloadLines();
}

// Sums row totals by VAT rate: 0 goes to s0, 10 to sS, 17 and above to sV, and every other rate to
// sN. A rate of 12 goes to sN and 21 goes to sV.
Totals ReceiptDocument::totals() const {
    Totals t;
    for (int r = 0; r < m_lines.rowCount(); ++r) {
        const double cenar = m_lines.value(r, col::CENAR).toDouble();
        const int dph = m_lines.value(r, col::DPH).toInt();
        if (dph == 0)
            t.s0 += cenar;
        else if (dph == 10)
            t.sS += cenar;
        else if (dph >= 17)
            t.sV += cenar;
        else
            t.sN += cenar;
    }
    return t;
}

// Year minus 1800, written as digits, followed by the centre's digits, times 10000. An offset of
// 224 with centre 05 gives 22405 × 10000 = 224050000. The centre must be all digits and not empty.
// The limit keeps the product plus up to 9999 receipts within qint64.
std::optional<qint64> ReceiptDocument::numberBase(const QDate &datum, const QString &stredisko) {
    if (stredisko.isEmpty() || !std::all_of(stredisko.begin(), stredisko.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    bool ok = false;
    const qint64 prefix = (QString::number(datum.year() - 1800) + stredisko).toLongLong(&ok);
    if (!ok || prefix > std::numeric_limits<qint64>::max() / 10000 - 1) return std::nullopt;
    return prefix * 10000;
}

qint64 ReceiptDocument::nextNumber(const QDate &datum) {
    // A non-numeric centre gives base 0, but saveChecked refuses such a centre before it gets
    // here.
    const qint64 base = numberBase(datum, m_stredisko).value_or(0);
    const QVariant highest =
        m_db.scalar(SqlText{QStringLiteral("select cislodokla from prijem"),
                            QStringLiteral(" where stredisko = ") + quoted(m_stredisko) +
                                QStringLiteral(" and cislodokla > ") + sqlNumber(base),
                            QStringLiteral(" order by cislodokla DESC"), QStringLiteral(" LIMIT 1")});
    // The highest number above the base, plus one. With base 224050000, the first receipt is
    // 224050001, and after 224050037 the next is 224050038.
    return highest.isValid() ? highest.toLongLong() + 1 : base + 1;
}

std::optional<Refusal> ReceiptDocument::checkClosedPeriod(const QDate &datum) {
    const QVariant closed = m_db.scalar(QStringLiteral("select uzavreneuo from prodej"));
    const QString closedText = closed.isValid() ? closed.toString() : QString();
    // The closed period and the receipt's month are compared as yyyyMM text; a closed period equal
    // to or later than the receipt's month refuses the save.
    if (!(closedText < datum.toString(QStringLiteral("yyyyMM"))))
        return Refusal{
            QStringLiteral("Datum DPH je v již uzavřeném ÚO!"), Focus::Date, {QStringLiteral("Zpět")}};
    return std::nullopt;
}

// The first nonzero quantity sets the sign, and any later line of the other sign refuses the save;
// zero quantities never set or break it.
std::optional<Refusal> ReceiptDocument::checkSigns() const {
    int sign = 0;
    for (int r = 0; r < m_lines.rowCount(); ++r) {
        const double q = m_lines.value(r, col::MNOZ).toDouble();
        if ((q > 0 && sign < 0) || (q < 0 && sign > 0))
            return Refusal{QStringLiteral("Na jednom dokladu nemohou být plus i mínus položky!"),
                           Focus::None,
                           {QStringLiteral("Zpět")}};
        if (q > 0)
            sign = 1;
        else if (q < 0)
            sign = -1;
    }
    return std::nullopt;
}

// Any JKPOV that appears in more than one negative line refuses the save; the message shows the
// code and its count.
std::optional<Refusal> ReceiptDocument::checkReturnsOnce() {
    const RowSet twice =
        m_db.select(SqlText{QStringLiteral("select jkpov,count(*) as pocet from ") + linesTable(),
                            QStringLiteral(" where mnoz<0 group by jkpov;")});
    for (const auto &row : twice.rows)
        if (row[1].toLongLong() > 1)
            return Refusal{QStringLiteral("JKPOV ") + shownQuoted(row[0].toString()) +
                               QStringLiteral(" je zadáno ") + shownQuoted(row[1].toString()) +
                               QStringLiteral("x !"),
                           Focus::None,
                           {QStringLiteral("Zpět")}};
    return std::nullopt;
}

QStringList ReceiptDocument::moveStatements() const {
    // Copies all columns as they stand. This works because the scratch tables were created from
    // prijem and prirad and keep their column sets.
    return {QStringLiteral("insert into prijem select * from ") + headerTable(),
            QStringLiteral("insert into prirad select * from ") + linesTable()};
}

std::optional<Refusal> ReceiptDocument::save(EditMode editMode, qint64 &documentNumber) {
    try {
        return saveChecked(editMode, documentNumber);
    } catch (const DbError &e) {
        // The connection went (a server stopped) before anything was written: the writing steps
        // say it in their own words when it goes later.
        if (e.connectionLost() || e.connectFailed())
            throw DbError(QStringLiteral("Spojení s databází bylo přerušeno. Doklad nebyl uložen, zkuste "
                                         "Uložit znovu.\n\nSdělení serveru: ") +
                              e.text(),
                          0, e.statement());
        // Any other database error passes on unchanged.
        throw;
    }
}

std::optional<Refusal> ReceiptDocument::saveChecked(EditMode editMode, qint64 &documentNumber) {
    // Cleared on each save, so only a save that found an earlier attempt already stored reports it
    // as recovered.
    m_recovered = false;
    if (editMode == EditMode::New && m_uncertain) {
        // the last attempt lost its answer: it may already be stored
        if (const std::optional<qint64> landed = findLanded(*m_uncertain)) {
            m_uncertain.reset();
            documentNumber = *landed;
            m_recovered = true;
            return std::nullopt;
        }
        m_uncertain.reset();
    }
    // An IČO shorter than 4 characters, including an empty one, marks the receipt as internal;
    // this is set before the header is posted so that VNITRO is posted with it.
    setHeader(col::VNITRO, header(col::ICO).toString().size() < 4 ? 1 : 0);
    postHeader();
    const QDate datum = header(col::DATUM).toDate();
    if (auto r = checkClosedPeriod(datum)) return r;
    if (auto r = checkSigns()) return r;
    if (auto r = checkReturnsOnce()) return r;

    // A correction deletes the stored receipt and inserts the copies in one writeBack, keeping its
    // number.
    if (editMode != EditMode::New) {
        try {
            m_header.writeBack(
                QStringList{
                    QStringLiteral("DELETE from prijem WHERE cislodokla = ") + sqlNumber(documentNumber),
                    QStringLiteral("DELETE from prirad WHERE cislodokla = ") + sqlNumber(documentNumber)} +
                moveStatements());
        } catch (const DbError &e) {
            if (!e.connectionLost()) throw;
            // saving a correction again replaces it once more: nothing can be stored twice
            throw DbError(
                QStringLiteral("Spojení s databází bylo přerušeno, oprava dokladu se nemusela uložit. "
                               "Zkuste Uložit znovu.\n\nSdělení serveru: ") +
                e.text());
        }
        return std::nullopt;
    }
    // Checked before numbering, because numberBase cannot build a number from a non-numeric
    // centre.
    if (!numberBase(datum, m_stredisko))
        return Refusal{
            QStringLiteral("Středisko „%1“ nemá číselný kód, doklad nelze očíslovat.").arg(m_stredisko),
            Focus::None,
            {QStringLiteral("Zpět")}};
    saveNew(datum, documentNumber);
    return std::nullopt;
}

void ReceiptDocument::saveNew(const QDate &datum, qint64 &documentNumber) {
    // On a cluster the number lock holds on one server only: another server may have handed out
    // the same number, and the later save is refused (a conflict at COMMIT, or the number
    // taken). The save runs again with the next free number, by the one retry rule; an attempt
    // whose COMMIT did land despite the answer is found by its lines and not stored twice.
    qint64 number = 0;    // the number of the current attempt (0: not given yet)
    // Lets the next attempt check whether a refused COMMIT landed after all.
    qint64 attempted = 0; // the number of the last attempt that was refused
    std::optional<qint64> landed;
    int attempt = 0;
    try {
        retryOnConflict(
            [&] {
                ++attempt;
                // Only with lines: findLanded then looks for the first line's key, which belongs
                // to this receipt alone. Without lines it would match on the header fields.
                if (attempted != 0 && lineCount() > 0) {
                    landed = findLanded(attempted);
                    if (landed) return;
                }
                // Reset so that a lost connection before the next number is given is rethrown as
                // it is, not treated as a lost COMMIT answer.
                number = 0;
                // The lock is held from the number read through the writeBack and released when
                // the attempt ends, on success or error.
                const CentreNumberLock lock(m_db, m_stredisko);
                if (attempt > 1) {
                    // after a clash on a cluster: read the numbers only once this server has
                    // applied what the others committed before, or the same number comes round
                    // again
                    const CausalReads causal(m_db);
                    number = nextNumber(datum);
                } else {
                    number = nextNumber(datum);
                }
                try {
                    m_header.writeBack(
                        QStringList{QStringLiteral("UPDATE ") + headerTable() +
                                        QStringLiteral(" SET cislodokla = ") + sqlNumber(number),
                                    QStringLiteral("UPDATE ") + linesTable() +
                                        QStringLiteral(" SET cislodokla = ") + sqlNumber(number)} +
                        moveStatements());
                } catch (const DbError &e) {
                    if (e.conflict() || e.duplicateKey()) attempted = number;
                    throw;
                }
            },
            [](const DbError &e) { return e.conflict() || e.duplicateKey(); });
    } catch (const DbError &e) {
        // Only a lost connection after a number was given can have stored the receipt; every other
        // error is rethrown.
        if (!e.connectionLost() || number == 0) throw;
        recoverLostAnswer(e, number, documentNumber);
        return;
    }
    // When a refused attempt turns out to have landed, that attempt's number is given instead of
    // the current one.
    documentNumber = landed.value_or(number);
}

void ReceiptDocument::recoverLostAnswer(const DbError &e, qint64 number, qint64 &documentNumber) {
    // The answer to COMMIT can be lost after the server has committed: look before saying
    // that nothing was stored, so that "Uložit" pressed again cannot store it twice.
    m_uncertain = number;
    std::optional<qint64> landed;
    try {
        landed = findLanded(number);
    } catch (const DbError &) {
        throw DbError(
            QStringLiteral("Spojení s databází bylo přerušeno a nelze ověřit, zda se doklad uložil. "
                           "Až bude spojení k dispozici, stiskněte Uložit znovu: uložený doklad "
                           "se nezdvojí.\n\nSdělení serveru: ") +
            e.text());
    }
    // Nothing stored: the mark is cleared and the save reports that the receipt was not stored.
    if (!landed) {
        m_uncertain.reset();
        throw DbError(QStringLiteral("Spojení s databází bylo přerušeno. Doklad nebyl uložen, zkuste Uložit "
                                     "znovu.\n\nSdělení serveru: ") +
                      e.text());
    }
    m_uncertain.reset();
    documentNumber = *landed;
    // Tells the caller the number came from the lookup, not from a confirmed write.
    m_recovered = true;
}

std::optional<qint64> ReceiptDocument::findLanded(qint64 attempted) {
    // The first scratch line's POLOZKA is unique to this workstation and moment; where it is found
    // in prirad for this centre, that row's number is the stored one, whatever number was
    // attempted.
    if (lineCount() > 0) {
        const QVariant landed = m_db.scalar(
            SqlText{QStringLiteral("select cislodokla from prirad"),
                    QStringLiteral(" where stredisko = ") + quoted(m_stredisko) +
                        QStringLiteral(" and polozka = ") + quoted(m_lines.value(0, col::POLOZKA).toString()),
                    QStringLiteral(" LIMIT 1")});
        if (landed.isValid()) return landed.toLongLong();
        return std::nullopt;
    }
    // Without lines, a stored header with the attempted number, this centre and the same date, IČO
    // and supplier's number counts; <=> matches NULL to NULL.
    const QVariant landed =
        m_db.scalar(SqlText{QStringLiteral("select cislodokla from prijem"),
                            QStringLiteral(" where cislodokla = ") + sqlNumber(attempted) +
                                QStringLiteral(" and stredisko = ") + quoted(m_stredisko),
                            QStringLiteral(" and DATUM <=> ") + sqlValue(header(col::DATUM)) +
                                QStringLiteral(" and ICO <=> ") + sqlValue(header(col::ICO)) +
                                QStringLiteral(" and CIDODODAV <=> ") + sqlValue(header(col::CIDODODAV))});
    if (landed.isValid()) return landed.toLongLong();
    return std::nullopt;
}

CentreNumberLock::CentreNumberLock(Db &db, const QString &stredisko)
    : m_db(db), m_name(quoted(QStringLiteral("prijem.cislodokla.") + stredisko)) {
    // A MySQL named lock per centre, waited for up to 30 s. GET_LOCK gives 1 only when the lock is
    // taken, so a timeout (0) or NULL throws and no number is read.
    if (m_db.scalar(QStringLiteral("SELECT GET_LOCK(") + m_name + QStringLiteral(", 30)")).toInt() != 1)
        throw DbError(QStringLiteral(
            "Číslo dokladu nelze přidělit: jiná stanice ukládá déle než 30 s. Zkuste to znovu."));
}

CentreNumberLock::~CentreNumberLock() {
    // A destructor that throws while another exception unwinds ends the program, so every error of
    // the release is swallowed.
    try {
        m_db.exec(QStringLiteral("SELECT RELEASE_LOCK(") + m_name + QStringLiteral(")"));
    } catch (...) {
        // a lost connection releases the lock on the server
    }
}

// Both scratch tables must exist, the header must have exactly one row and the lines at least one.
// An empty lines table is not offered for continuing.
std::optional<ReceiptDocument::Pending> ReceiptDocument::pendingReceipt() {
    for (const QString &table : {headerTable(), linesTable()})
        if (m_db.select(QStringLiteral("show tables like ") + quoted(table)).rowCount() == 0)
            return std::nullopt;
    const RowSet header = m_db.select(QStringLiteral("select cislodokla from ") + headerTable());
    if (header.rowCount() != 1) return std::nullopt;
    Pending p;
    p.number = header.rows[0][0].toLongLong();
    p.lines = m_db.scalar(QStringLiteral("select count(*) from ") + linesTable()).toInt();
    if (p.lines == 0) return std::nullopt;
    return p;
}

void ReceiptDocument::resumePending() {
    // Reads what the scratch tables already hold without recreating them; it follows
    // pendingReceipt, which made sure they exist.
    m_header.read();
    reloadLines();
}

void ReceiptDocument::dropScratchTables() {
    // Drops the header and lines scratch tables and the workstation's nc scratch table in one
    // writeBack.
    m_header.writeBack({QStringLiteral("DROP TABLE IF EXISTS ") + headerTable(),
                        QStringLiteral("DROP TABLE IF EXISTS ") + linesTable(),
                        QStringLiteral("DROP TABLE IF EXISTS ") + scratchTable(m_ws, QStringLiteral("nc"))});
}
