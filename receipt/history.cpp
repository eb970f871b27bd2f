/*
 * Gathers one item's movements in one centre into a scratch table named after the workstation and
 * feeds them to a list model. build() recreates the table from receipt lines, till receipts and
 * delivery-note lines and sums the quantity per TYP letter. filter() reads the whole table once
 * after each build and copies the rows of the chosen kinds, from the chosen date on, into the
 * model. build() has to run before filter() so the table exists, and drop() removes it when the
 * history is closed.
 */
#include "receipt/history.h"

#include "common/helpers.h"
#include "common/vocabulary.h"

#include <QFile>
#include <QStringEncoder>
#include <optional>

namespace {
// The kind of a movement by the letter its row carries in TYP.
std::optional<ItemHistory::Kind> kindOf(const QString &letter) {
    // Only these three letters map to a kind, so a row with any other TYP gets no total in build()
    // and is skipped by filter().
    if (letter == QLatin1String("P")) return ItemHistory::Kind::Receipt;
    if (letter == QLatin1String("V")) return ItemHistory::Kind::Delivery;
    if (letter == QLatin1String("U")) return ItemHistory::Kind::Till;
    return std::nullopt;
}
} // namespace

ItemHistory::ItemHistory(Db &db, const QString &workstationNumber, const QString &itemCode,
                         const QString &centreCode)
    : m_db(db), m_ws(workstationNumber), m_item(itemCode), m_centre(centreCode) {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Six columns in display order; the scratch table's ZUSTATEK, STREDISKO and NAZEV fields are
    // not among them.
    m_list.setColumns({
        {col::CISLODOKLA, QStringLiteral("Číslo dokladu"), 85},
        {QStringLiteral("TYP"), QStringLiteral("TYP"), 25, Qt::AlignHCenter | Qt::AlignVCenter,
         Qt::AlignHCenter | Qt::AlignVCenter},
        {col::DATUM, QStringLiteral("Datum"), 90, right, right},
        {col::MNOZ, QStringLiteral("Množství"), 70, right, right, fmt::quantity},
        {col::NC, col::NC, 80, right, right, fmt::money},
        {col::NAZEVPODNI, QStringLiteral("      Podnik"), 150},
    });
}

QString ItemHistory::table() const {
    // The name is built from the workstation number and a fixed tag, not from the item or centre,
    // so each build() replaces whatever history that workstation built before.
    return scratchTable(m_ws, QStringLiteral("histo"));
}

QString ItemHistory::total(Kind kind) const {
    // A kind with no rows in build() has no entry in the map, hence the default.
    return m_totals.value(kind, QStringLiteral("0"));
}

void ItemHistory::build() {
    // Reset first, so the next filter() rereads the rebuilt table instead of rows cached from the
    // previous item.
    m_loaded = false;
    const QString i = quoted(m_item), c = quoted(m_centre);
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table());
    // The table takes its nine columns from this select, so the two inserts below must list their
    // values in the same order.
    m_db.exec(SqlText{QStringLiteral("CREATE TABLE ") + table(),
                      QStringLiteral("select r.CISLODOKLA,\"P\" as "
                                     "TYP,h.DATUM,r.MNOZ,r.NC,r.ZUSTATEK,r.STREDISKO,h.NAZEVPODNI,r.NAZEV "
                                     "from prirad r, prijem h"),
                      QStringLiteral(" where (h.CISLODOKLA=r.CISLODOKLA) and r.JKPOV=") + i +
                          QStringLiteral(" and r.stredisko=") + c});
    // Till receipts have no balance and no company, so 0 and an empty string fill those places,
    // and cisuctenky lands in CISLODOKLA.
    m_db.exec(
        SqlText{QStringLiteral("insert into ") + table(),
                QStringLiteral("select cisuctenky,\"U\",DATUM,MNOZ,NC,0,STREDISKO,\"\",nazev from uctenky"),
                QStringLiteral(" where JKPOV=") + i + QStringLiteral(" and stredisko=") + c});
    m_db.exec(
        SqlText{QStringLiteral("insert into ") + table(),
                QStringLiteral(
                    "select r.CISLODOKLA,\"V\" as TYP,h.DATUM,r.MNOZ,r.NC,0,r.STREDISKO,h.NAZEVPODNI,r.nazev "
                    "from dlrad r, dl h"),
                QStringLiteral(" where (h.CISLODOKLA=r.CISLODOKLA) and r.JKPOV=") + i +
                    QStringLiteral(" and r.stredisko=") + c});
    m_totals.clear();
    const RowSet sums = m_db.select(SqlText{QStringLiteral("select typ,sum(mnoz) as summa from ") + table(),
                                            QStringLiteral(" group by typ")});
    for (const auto &row : sums.rows) {
        // Totals are rounded to four places and printed with up to 15 significant digits and a
        // decimal comma: a sum of 12.5 shows as "12,5", a sum of 3.0 as "3".
        if (const std::optional<Kind> kind = kindOf(row[0].toString()))
            m_totals.insert(*kind, QString::number(RoundDecimals(4, row[1].toDouble()), 'g', 15)
                                       .replace(QLatin1Char('.'), QLatin1Char(',')));
    }
}

SqlText ItemHistory::filterStatement(bool receipts, bool deliveries, bool tills, bool fromDate,
                                     const QDate &date) const {
    SqlText sql;
    sql << QStringLiteral("select * from ") + table();
    // TYP="X" matches none of the letters build() writes; it only keeps the OR chain well formed,
    // so with no kind ticked nothing matches.
    QString condition = QStringLiteral(" where (TYP=\"X\"");
    if (receipts) condition += QStringLiteral(" OR TYP=\"P\"");
    if (deliveries) condition += QStringLiteral(" OR TYP=\"V\"");
    if (tills) condition += QStringLiteral(" OR TYP=\"U\"");
    sql << condition + QStringLiteral(")");
    if (fromDate) sql << QStringLiteral(" and datum>=") + quoted(DateToSqlText(date));
    // filter() keeps m_all in this order, so the shown rows come out sorted by date and then by
    // document number.
    sql << QStringLiteral(" ORDER BY DATUM,cislodokla");
    return sql;
}

void ItemHistory::filter(bool receipts, bool deliveries, bool tills, bool fromDate, const QDate &date) {
    const SqlText statement = filterStatement(receipts, deliveries, tills, fromDate, date);
    QFile a(QStringLiteral("a.txt"));
    if (a.open(QIODevice::WriteOnly | QIODevice::Truncate))
        a.write(QStringEncoder("windows-1250")(statement.text()));
    // The unfiltered statement is read once per build; later calls with other ticks or dates reuse
    // m_all without querying again.
    if (!m_loaded) {
        m_all = m_db.select(filterStatement(true, true, true, false, {}));
        m_loaded = true;
    }
    // The field list and types are copied so the model sees the same columns whatever rows are
    // kept.
    RowSet shown;
    shown.fields = m_all.fields;
    shown.tables = m_all.tables;
    shown.types = m_all.types;
    const int typ = m_all.fieldIndex(QStringLiteral("TYP"));
    const int datum = m_all.fieldIndex(col::DATUM);
    for (const auto &row : m_all.rows) {
        const std::optional<Kind> kind = kindOf(row[size_t(typ)].toString());
        const bool wanted = (receipts && kind == Kind::Receipt) || (deliveries && kind == Kind::Delivery) ||
                            (tills && kind == Kind::Till);
        if (!wanted) continue;
        // With the date filter on, a row without a date is dropped, just as a NULL comparison
        // fails in SQL.
        if (fromDate && (row[size_t(datum)].isNull() || row[size_t(datum)].toDate() < date)) continue;
        shown.rows.push_back(row);
    }
    m_list.setRowSet(std::move(shown));
}

void ItemHistory::drop() {
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table());
}
