/*
 * Builds the catalogue's statements and runs its lookups through the Db it was given. Every query
 * is limited to the centre passed to the constructor, except supplierLine, which takes its centre
 * as an argument, and printStatement, which has no centre condition. The list statement is
 * assembled piece by piece from Conditions. The EAN search maps and cuts the typed text before one
 * lookup over both the item table and the alias table.
 */
#include "catalogue/catalogue.h"

#include "common/helpers.h"
#include "common/vocabulary.h"

// Tests are appended in a fixed order after the centre test, and filterCondition goes in as raw
// SQL after " and ", so it must be a complete condition on its own; Active::All adds no test.
SqlText Catalogue::listStatement(const Conditions &c) const {
    SqlText s{QStringLiteral("select * from seznam"),
              QStringLiteral(" where stredisko=") + quoted(m_stredisko)};
    if (c.groupOnly) s << QStringLiteral(" and skupina=") + quoted(c.group);
    if (c.active == Active::ActiveOnly) s << QStringLiteral(" and AKTIVNI=\"A\"");
    if (c.active == Active::InactiveOnly) s << QStringLiteral(" and AKTIVNI<>\"A\"");
    if (!c.filterCondition.isEmpty()) s << QStringLiteral(" and ") + c.filterCondition;
    s << QStringLiteral(" order by JKPOV;");
    return s;
}

// Numeric columns carry the right alignment twice and, where given, a money or quantity formatter;
// the first name is the database column, the second the grid title.
QList<ColumnSpec> Catalogue::columns() {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {col::JKPOV, QStringLiteral("JKP"), 100},
        {col::MJ, col::MJ, 25},
        {col::NAZEV, col::NAZEV, 250},
        {QStringLiteral("POVAHA"), QStringLiteral("POVAHA"), 18},
        {QStringLiteral("MNOZ"), QStringLiteral("Množství"), 50, right, right, fmt::quantity},
        {QStringLiteral("PC"), QStringLiteral("PC"), 60, right, right, fmt::money},
        {col::DPH, col::DPH, 25, right, right},
        {QStringLiteral("PCSD"), QStringLiteral("PCsD"), 60, right, right, fmt::money, true},
        {QStringLiteral("PNC"), QStringLiteral("poNC"), 60, right, right, fmt::money},
        {QStringLiteral("STAV"), QStringLiteral("Stav"), 70, right, right, fmt::quantity},
        {QStringLiteral("FOFRCISLO"), QStringLiteral("Fofr"), 31, right, right},
        {col::EAN, col::EAN, 82},
        {QStringLiteral("SKUPINA"), QStringLiteral("Skupina"), 30},
        {QStringLiteral("AKTIVNI"), QStringLiteral("Akt"), 25},
        {QStringLiteral("POPIS"), QStringLiteral("POPIS"), 200},
        {QStringLiteral("POPIS2"), QStringLiteral("POPIS2"), 200},
        {QStringLiteral("ZKRATKA"), QStringLiteral("ZKRATKA"), 100},
        {QStringLiteral("KATALOG"), QStringLiteral("KATALOG"), 100},
        {QStringLiteral("SLEVAPROC"), QStringLiteral("% sl."), 25, right, right},
        {QStringLiteral("SLEVAKC"), QStringLiteral("Sleva Kč"), 60, right, right, fmt::money},
    };
}

QString catalogue::normalisedEan(const QString &mapped) {
    // Only the first marker counts: "x°°8690000000011" gives "8690000000011", text after the
    // marker is cut to 20 characters, and a marker at the very end gives an empty code.
    if (const qsizetype at = mapped.indexOf(QStringLiteral("°°")); at >= 0)
        return mapped.mid(at + 2).left(20);
    return mapped;
}

Catalogue::EanSearch Catalogue::findByEan(const QString &text) {
    EanSearch r;
    // Mapping comes before the "°°" cut, and the mapped text is returned along with the result.
    r.mapped = MapKeyboardDigits(text);
    r.jkpov = itemOfEan(catalogue::normalisedEan(r.mapped));
    return r;
}

std::optional<QString> Catalogue::itemOfEan(const QString &code) {
    // UNION searches the alias table and the main EAN column at once and merges identical (EAN,
    // JKPOV) pairs; there is no ORDER BY, so when several items carry the code, the server decides
    // which row comes first.
    const RowSet rows = m_db.select(SqlText{
        QStringLiteral("select EAN,JKPOV from seznamean"),
        QStringLiteral(" where STREDISKO=") + quoted(m_stredisko), QStringLiteral(" and EAN=") + quoted(code),
        QStringLiteral("UNION "), QStringLiteral("select EAN,JKPOV from seznam"),
        QStringLiteral(" where STREDISKO=") + quoted(m_stredisko),
        QStringLiteral(" and EAN=") + quoted(code)});
    if (rows.rowCount() > 0) return rows.rows[0][1].toString();
    return std::nullopt;
}

std::optional<qint64> Catalogue::idOfItem(const QString &jkpov) {
    // Ordering by id makes the lowest id win when the centre holds the code more than once;
    // AKTIVNI is not tested.
    const RowSet r = m_db.select(SqlText{
        QStringLiteral("select id from seznam"), QStringLiteral(" where stredisko=") + quoted(m_stredisko),
        QStringLiteral(" and jkpov=") + quoted(jkpov), QStringLiteral(" order by id")});
    if (r.rowCount() == 0) return std::nullopt;
    return r.rows[0][0].toLongLong();
}

QString Catalogue::supplierLine(const QString &stredisko, const QString &jkpov) {
    // The subquery picks the highest receipt number among the item's lines in prirad for the given
    // centre, and the outer query reads that receipt from prijem; only the first returned row is
    // used, and an empty field still keeps its separating space.
    const RowSet r =
        m_db.select(SqlText{QStringLiteral("select * from prijem where cislodokla IN "),
                            QStringLiteral(" (select max(cislodokla) as cdokl from prirad"),
                            QStringLiteral("  where stredisko=") + quoted(stredisko),
                            QStringLiteral("  and jkpov=") + quoted(jkpov) + QStringLiteral(")")});
    auto v = [&](const char *c) { return r.value(0, QLatin1String(c)).toString(); };
    return v("nazevpodni") + QLatin1Char(' ') + v("sidlo") + QLatin1Char(' ') + v("ulicecislo") +
           QLatin1Char(' ') + v("posta");
}

SqlText Catalogue::printStatement(bool groupOnly, const QString &group) {
    SqlText s{QStringLiteral("select * from seznam"), QStringLiteral(" where AKTIVNI=\"A\"")};
    if (groupOnly) s << QStringLiteral(" and skupina=") + quoted(group);
    s << QStringLiteral(" order by skupina,JKPOV;");
    return s;
}
