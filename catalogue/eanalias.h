#pragma once
// The extra EAN codes of one item of one centre (seznamean): the list, the check of a new code
// against every code of the centre, adding and deleting.

#include "common/database.h"
#include "common/rowset.h"

#include <optional>

class EanAliases {
public:
    EanAliases(Db &db, const QString &stredisko, const QString &jkpov)
        : m_db(db), m_stredisko(stredisko), m_jkpov(jkpov) {}

    RowSet readList();
    static QList<ColumnSpec> columns();

    // Leaving the EAN field: the code after the keyboard-row mapping and the "°°" cut (a scan
    // arrives whole), then at most kMaxChars characters; the note when it had to be shortened;
    // and the message when the code is already an alias of any item of the centre (this one
    // included) or the main EAN of an item of the centre.
    static constexpr int kMaxChars = 20; // seznamean.EAN
    struct Check {
        QString normalised;
        std::optional<QString> refusal;
        std::optional<QString> note;
    };
    Check check(const QString &text);

    // "Zapsat": the code as an alias of the item; "Smazat": the alias row `id`.
    void add(const QString &ean);
    void remove(qint64 id);
    // A code changed in the list.
    void updateCode(qint64 id, const QString &ean);

private:
    Db &m_db;
    QString m_stredisko, m_jkpov;
};
