#pragma once
// The item picker's list: the active items of the current centre by name, and the stock
// recompute of the database procedure that fills their STAV.

#include "common/database.h"
#include "common/sqltext.h"

class ItemList {
public:
    ItemList(Db &db, const QString &stredisko) : m_db(db), m_stredisko(stredisko) {}

    static SqlText statement(const QString &stredisko);
    RowSet read() { return m_db.select(statement(m_stredisko)); }
    // "call seznam_stav()", sent as it stands (a prepared CALL breaks the connection's results).
    // On a cluster two nodes folding the same changes at once meet a conflict; the procedure
    // then rolls back and is simply called again.
    void recomputeStock() {
        retryOnConflict([this] { m_db.exec(QStringLiteral("call seznam_stav()")); });
    }
    Db &db() { return m_db; }

private:
    Db &m_db;
    QString m_stredisko;
};
