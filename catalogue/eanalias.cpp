/*
 * Reads and writes the aliases of one item in one centre through the Db it holds. check() only
 * reads, while add(), remove() and updateCode() write without checking anything themselves.
 * remove() and updateCode() address a row by its id alone, with no centre or item condition.
 */
#include "catalogue/eanalias.h"

#include "catalogue/catalogue.h"
#include "common/helpers.h"
#include "common/sqltext.h"
#include "common/vocabulary.h"

RowSet EanAliases::readList() {
    return m_db.select(SqlText{QStringLiteral("select * from seznamean"),
                               QStringLiteral(" where stredisko=") + quoted(m_stredisko),
                               QStringLiteral(" and jkpov = ") + quoted(m_jkpov)});
}

QList<ColumnSpec> EanAliases::columns() {
    return {{col::EAN, col::EAN, 120}};
}

EanAliases::Check EanAliases::check(const QString &text) {
    Check r;
    // The "°°" cut already limits a marked scan to 20 characters, so only unmarked text can still
    // be longer here; for example, 25 typed digits are cut to 20 and the note is set.
    r.normalised = catalogue::normalisedEan(MapKeyboardDigits(text));
    if (r.normalised.size() > kMaxChars) {
        r.normalised.truncate(kMaxChars);
        r.note = QStringLiteral("Pole pojme nejvýše %1 znaků, text byl zkrácen.").arg(kMaxChars);
    }
    // Aliases are searched first and across the whole centre, so a code already listed under this
    // same item is refused too, naming its owner; the main EAN column is searched only when no
    // alias matches.
    const RowSet alias = m_db.select(SqlText{QStringLiteral("select * from seznamean"),
                                             QStringLiteral(" where stredisko=") + quoted(m_stredisko),
                                             QStringLiteral(" and ean = ") + quoted(r.normalised)});
    if (alias.rowCount() > 0) {
        r.refusal = QStringLiteral("Tento EAN je u JKP ") + alias.value(0, col::JKPOV).toString();
        return r;
    }
    const RowSet item = m_db.select(SqlText{QStringLiteral("select * from seznam"),
                                            QStringLiteral(" where stredisko=") + quoted(m_stredisko),
                                            QStringLiteral(" and ean = ") + quoted(r.normalised)});
    if (item.rowCount() > 0)
        r.refusal = QStringLiteral("Tento EAN již existuje.\n") + item.value(0, col::JKPOV).toString() +
                    QLatin1Char(' ') + item.value(0, col::NAZEV).toString();
    return r;
}

void EanAliases::add(const QString &ean) {
    m_db.exec(SqlText{
        QStringLiteral("INSERT into seznamean"), QStringLiteral(" SET JKPOV=") + quoted(m_jkpov),
        QStringLiteral(" ,STREDISKO=") + quoted(m_stredisko), QStringLiteral(" ,EAN=") + quoted(ean)});
}

void EanAliases::remove(qint64 id) {
    m_db.exec(
        SqlText{QStringLiteral("DELETE from seznamean"), QStringLiteral(" where id =") + sqlNumber(id)});
}

void EanAliases::updateCode(qint64 id, const QString &ean) {
    m_db.exec(QStringLiteral("UPDATE seznamean SET EAN = ") + quoted(ean) + QStringLiteral(" WHERE id = ") +
              sqlNumber(id));
}
