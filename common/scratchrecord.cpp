#include "common/scratchrecord.h"

ScratchRecord::ScratchRecord(Db &db, const QString &table) : m_db(db), m_table(table) {}

void ScratchRecord::create(const SqlText &create, const SqlText &insert) {
    // The copy of a shared row reads it under a shared lock: on a cluster a row another node
    // changed at that moment aborts the copy (a conflict), which is simply made again.
    retryOnConflict([&] {
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_table);
        m_db.exec(create);
        if (!insert.isEmpty()) m_db.exec(insert);
    });
    read();
}

void ScratchRecord::read() {
    m_row = m_db.select(QStringLiteral("select * from ") + m_table);
}

QVariant ScratchRecord::value(const QString &column) const {
    return m_row.value(0, column);
}

bool ScratchRecord::setValue(const QString &column, const QVariant &value) {
    const int f = m_row.fieldIndex(column);
    if (f < 0 || m_row.rows.empty()) return false;
    m_row.rows[0][size_t(f)] = value;
    return true;
}

void ScratchRecord::post(const QStringList &columns) {
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ") + sqlValue(value(c));
    if (sets.isEmpty()) return;
    m_db.exec(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") +
              sets.join(QStringLiteral(", ")));
}

void ScratchRecord::writeBack(const QStringList &statements) {
    QString script = QStringLiteral("START TRANSACTION;\n");
    for (const QString &s : statements)
        script += s + QStringLiteral(";\n");
    script += QStringLiteral("COMMIT;");
    m_db.runScript(script);
}

void ScratchRecord::drop() {
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_table);
    m_row = RowSet{};
}
