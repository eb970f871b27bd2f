#pragma once
// One record edited in a workstation's scratch table ("tmp" + {ws} + suffix) instead of the
// shared table: the scratch table is made afresh from a copy of the row or from a template
// row, its one row is held in memory where fields are read and set, post() writes fields back
// into the scratch row, and writeBack() carries it into the shared table by statements run in
// one transaction. The receipt header, the item card, the address book, the centres and the
// customer cards all edit their record this way.

#include "common/database.h"
#include "common/sqltext.h"

#include <QStringList>
#include <QVariant>

class ScratchRecord {
public:
    ScratchRecord(Db &db, const QString &table);

    const QString &table() const { return m_table; }

    // Drops the scratch table and creates it by `create` (a copy of the row being corrected,
    // or an empty copy of the layout); a non-empty `insert` then adds the template row. The
    // row is read afterwards.
    void create(const SqlText &create, const SqlText &insert = {});
    // Reads the scratch row again (empty when the table has no row).
    void read();
    bool hasRow() const { return !m_row.rows.empty(); }
    const RowSet &row() const { return m_row; }
    QStringList fields() const { return m_row.fields; }

    // A field of the row in memory; an invalid QVariant for an unknown column or without a row.
    QVariant value(const QString &column) const;
    // Sets a field of the row in memory; false for an unknown column or without a row.
    bool setValue(const QString &column, const QVariant &value);

    // Writes these fields of the row in memory into the scratch row (one UPDATE).
    void post(const QStringList &columns);
    // Runs the statements between "START TRANSACTION;" and "COMMIT;", one by one; on an error
    // the transaction is rolled back and the error thrown, the scratch row stays for another try.
    void writeBack(const QStringList &statements);
    // "DROP TABLE IF EXISTS" the scratch table; the row in memory is emptied.
    void drop();

private:
    Db &m_db;
    QString m_table;
    RowSet m_row;
};
