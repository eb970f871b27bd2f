/*
 * Edits master tables one row at a time through a per-workstation scratch table. A start recreates
 * the scratch table, either empty with a template row whose id is 0 or as a copy of one row. The
 * window then posts the edited fields into it, and save writes it back through
 * ScratchRecord::writeBack. The base class supplies the length checks, backed by a lazily loaded
 * column-length cache, plus the single-cell update and the delete-and-reinsert write-back. Each
 * subclass supplies its table's statements, and customer cards replace the write-back with an
 * insert or a column-limited update plus card numbering.
 */
#include "masterdata/masteredit.h"

#include "common/vocabulary.h"

MasterEdit::MasterEdit(Db &db, const QString &workstation, const QString &table, const QString &suffix)
    : m_db(db), m_table(table), m_record(db, scratchTable(workstation, suffix)) {}

int MasterEdit::textLimit(const QString &column) {
    // Column lengths are fetched once, on the first query, and kept for the editor's lifetime.
    // Keys are upper-case, so the column name is upper-cased for the lookup, and an unknown column
    // gives 0.
    if (m_lengths.isEmpty()) m_lengths = m_db.columnLengths(m_table);
    return m_lengths.value(column.toUpper(), 0);
}

void MasterEdit::checkLength(const QString &column, const QVariant &value) {
    const int limit = textLimit(column);
    // A limit of 0 skips the check. Lengths are counted in QString characters, so with a limit of
    // 10 an 11-character text throws DbError before any statement is sent.
    if (limit > 0 && value.toString().size() > limit)
        throw DbError(
            QStringLiteral("Text „%1“ je delší než %2 znaků, které sloupec %3 pojme. Nic nebylo uloženo.")
                .arg(value.toString())
                .arg(limit)
                .arg(column));
}

void MasterEdit::updateCell(qint64 id, const QString &column, const QVariant &value) {
    checkLength(column, value);
    // one statement: refused for a conflict (a cluster node changing the row at that moment) it
    // was undone whole and runs again
    const SqlText update{QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + column +
                             QStringLiteral(" = ") + sqlValue(value),
                         QStringLiteral(" where id = ") + sqlNumber(id)};
    retryOnConflict([&] { m_db.exec(update); });
}

void MasterEdit::close() {
    // Editing ends before the drop, so the editor is idle even if the drop throws.
    m_editing = false;
    m_record.drop();
}

void MasterEdit::postEdited(const QStringList &editedColumns) {
    // Every edited column is checked before anything is posted, so one overlong value leaves the
    // scratch row as it was.
    for (const QString &c : editedColumns)
        checkLength(c, m_record.value(c));
    m_record.post(editedColumns);
}

qint64 MasterEdit::replaceFromScratch(const QStringList &editedColumns) {
    postEdited(editedColumns);
    // A new row carries id 0 from the template, so its real id is read afterwards with
    // LAST_INSERT_ID through the same Db.
    const qint64 id = m_record.value(col::id).toLongLong();
    m_record.writeBack(
        {SqlText{QStringLiteral(" DELETE from ") + m_table, QStringLiteral(" where id = ") + sqlNumber(id)},
         QStringLiteral("INSERT into ") + m_table + QStringLiteral(" SELECT * from ") + scratch()});
    m_editing = false;
    if (id != 0) return id;
    return m_db.scalar(QStringLiteral("select LAST_INSERT_ID()")).toLongLong();
}

// The address book

AddressBook::AddressBook(Db &db, const QString &workstation)
    : MasterEdit(db, workstation, tbl::adresar, QStringLiteral("adr")) {}

SqlText AddressBook::listStatement() const {
    return SqlText{QStringLiteral("select * from adresar order by nazevpodni")};
}

void AddressBook::startNew() {
    // CREATE TABLE with LIMIT 0,0 copies the table's columns but no rows. The template row then
    // sets id 0 and empty strings for the text columns the form starts on.
    m_record.create(SqlText{QStringLiteral("CREATE TABLE ") + scratch(),
                            QStringLiteral(" select * from adresar LIMIT 0,0")},
                    SqlText{QStringLiteral("INSERT into ") + scratch(),
                            QStringLiteral("(`id`,`ICO`,`NAZEVPODNI`,`SIDLO`,`ULICECISLO`,`PSC`,`POSTA`)"),
                            QStringLiteral(" VALUES (0,\"\",\"\",\"\",\"\",\"\",\"\")")});
    m_editing = true;
}

void AddressBook::startCorrect(qint64 id) {
    // The scratch table becomes a copy of just row id.
    m_record.create(SqlText{QStringLiteral("CREATE TABLE ") + scratch(),
                            QStringLiteral(" select * from adresar"),
                            QStringLiteral(" where id = ") + sqlNumber(id)});
    m_editing = true;
}

void AddressBook::remove(qint64 id) {
    retryOnConflict([&] { m_db.exec(QStringLiteral("DELETE FROM adresar WHERE id = ") + sqlNumber(id)); });
}

// The centres

Centres::Centres(Db &db, const QString &workstation)
    : MasterEdit(db, workstation, tbl::strediska, QStringLiteral("sez")) {}

SqlText Centres::listStatement() const {
    return SqlText{QStringLiteral("select * from strediska order by stredisko")};
}

void Centres::startNew() {
    m_record.create(SqlText{QStringLiteral("CREATE TABLE ") + scratch(),
                            QStringLiteral(" select * from strediska LIMIT 0,0")},
                    SqlText{QStringLiteral("INSERT into ") + scratch(), QStringLiteral("(`id`)"),
                            QStringLiteral(" VALUES (0)")});
    m_editing = true;
}

void Centres::startCorrect(qint64 id) {
    m_record.create(SqlText{QStringLiteral("CREATE TABLE ") + scratch(),
                            QStringLiteral(" select * from strediska"),
                            QStringLiteral(" where id = ") + sqlNumber(id)});
    m_editing = true;
}

// The customer cards

CustomerCards::CustomerCards(Db &db, const QString &workstation)
    : MasterEdit(db, workstation, tbl::zakarty, QStringLiteral("zka")) {}

SqlText CustomerCards::listStatement() const {
    return SqlText{QStringLiteral("select * from zakarty order by nazevpodni")};
}

void CustomerCards::startNew() {
    // The customer cards' scratch tables are created with the MyISAM engine.
    m_record.create(SqlText{QStringLiteral("CREATE TABLE ") + scratch() + QStringLiteral(" ENGINE=MyISAM"),
                            QStringLiteral(" select * from zakarty LIMIT 0,0")},
                    SqlText{QStringLiteral("INSERT into ") + scratch(),
                            QStringLiteral("(`id`,`ICO`,`NAZEVPODNI`,`SLEVA`,`DATUMZAL`,`PLATI`)"),
                            QStringLiteral(" VALUES (0,\"\",\"\",0,NOW(),\"A\")")});
    m_editing = true;
}

void CustomerCards::startCorrect(qint64 id) {
    m_record.create(SqlText{QStringLiteral("CREATE TABLE ") + scratch() + QStringLiteral(" ENGINE=MyISAM"),
                            QStringLiteral(" select * from zakarty"),
                            QStringLiteral(" where id = ") + sqlNumber(id)});
    m_editing = true;
}

QString CustomerCards::numberingStatement() {
    // Sets the card number to "209" followed by the id left-padded to five digits, so id 42 gives
    // 20900042. Callers append a where clause to limit it to one card.
    return QStringLiteral("UPDATE zakarty SET cislokarty=concat(\"209\",LPAD(id,5,\"0\"))");
}

qint64 CustomerCards::save(const QStringList &editedColumns) {
    postEdited(editedColumns);
    const qint64 id = m_record.value(col::id).toLongLong();
    // Read after postEdited, so a number typed into the panel counts and stops the numbering.
    const bool unnumbered = m_record.value(QStringLiteral("CISLOKARTY")).toString().isEmpty();
    QStringList script;
    if (id == 0) {
        // The whole scratch row, including its id 0, is inserted as a new card.
        script << QStringLiteral("INSERT into zakarty SELECT * from ") + scratch();
        if (unnumbered)
            script << SqlText{numberingStatement(), QStringLiteral(" where id = + LAST_INSERT_ID()")};
    } else {
        // only what the panel edits: other programs keep what they wrote meanwhile (SUMAKC)
        QStringList sets;
        for (const QString &c : editedColumns)
            sets << c + QStringLiteral(" = ") + sqlValue(m_record.value(c));
        // With no edited columns, no UPDATE is sent.
        if (!sets.isEmpty())
            script << SqlText{QStringLiteral("UPDATE zakarty SET ") + sets.join(QStringLiteral(", ")),
                              QStringLiteral(" where id = ") + sqlNumber(id)};
        if (unnumbered)
            script << SqlText{numberingStatement(), QStringLiteral(" where id = ") + sqlNumber(id)};
    }
    m_record.writeBack(script);
    m_editing = false;
    // A correction returns its own id; a new card's id comes from LAST_INSERT_ID after the script.
    if (id != 0) return id;
    return m_db.scalar(QStringLiteral("select LAST_INSERT_ID()")).toLongLong();
}

RowSet CustomerCards::addresses() {
    return m_db.select(QStringLiteral("select * from adresar order by ico"));
}

RowSet CustomerCards::printRows(qint64 id) {
    return m_db.select(
        SqlText{QStringLiteral(" select * from zakarty"), QStringLiteral(" where id = ") + sqlNumber(id)});
}
