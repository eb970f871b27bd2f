#pragma once
// Master data edited one row at a time: the list of a table, the row being added or corrected
// in the workstation's scratch table, and its way back into the table, each save in one
// transaction (a failed save rolls back: the row stays as it was, the scratch row stays for
// another try). Also the in-place edit of one cell of the list. The address book, the centres
// and the customer cards are its three tables.

#include "common/database.h"
#include "common/scratchrecord.h"
#include "common/sqltext.h"

#include <QHash>
#include <QStringList>

class MasterEdit {
public:
    virtual ~MasterEdit() = default;

    const QString &table() const { return m_table; }
    // The list's statement and its rows.
    virtual SqlText listStatement() const = 0;
    RowSet readList() { return m_db.select(listStatement()); }

    // "Přidat": the scratch table made afresh with the template row.
    virtual void startNew() = 0;
    // "Opravit": the scratch table made afresh as a copy of row `id`.
    virtual void startCorrect(qint64 id) = 0;
    bool editing() const { return m_editing; }
    // "Zpět": nothing is written; the scratch table stays until the next start or closing.
    void cancel() { m_editing = false; }
    // "Zapsat": the fields of the row in memory go to the scratch row and the row to the table.
    // Returns the row's id in the table.
    virtual qint64 save(const QStringList &editedColumns) = 0;

    // The row being edited.
    ScratchRecord &record() { return m_record; }
    // Characters a text column takes (0: not a text column).
    int textLimit(const QString &column);

    // A cell changed in the list: written by its own UPDATE of that column of row `id`. A text
    // longer than the column is refused with a message and nothing is written.
    void updateCell(qint64 id, const QString &column, const QVariant &value);

    // Closing the window: the scratch table is dropped (where the window does so).
    virtual void close();

protected:
    MasterEdit(Db &db, const QString &workstation, const QString &table, const QString &suffix);
    QString scratch() const { return m_record.table(); }
    // The Part's way back: the old row deleted by id, the scratch row inserted, in one transaction.
    qint64 replaceFromScratch(const QStringList &editedColumns);
    // A value's length checked against its column before it is sent.
    void checkLength(const QString &column, const QVariant &value);
    // The edited fields checked and written into the scratch row.
    void postEdited(const QStringList &editedColumns);

    Db &m_db;
    QString m_table;
    ScratchRecord m_record;
    bool m_editing = false;
    QHash<QString, int> m_lengths;
};

// "Adresář partnerů": table adresar, scratch tmp{ws}adr.
class AddressBook : public MasterEdit {
public:
    AddressBook(Db &db, const QString &workstation);
    SqlText listStatement() const override;
    void startNew() override;
    void startCorrect(qint64 id) override;
    qint64 save(const QStringList &editedColumns) override { return replaceFromScratch(editedColumns); }
    // "Zrušit" answered "Zrušit": the partner's row is deleted.
    void remove(qint64 id);
};

// The centres: table strediska, scratch tmp{ws}sez.
class Centres : public MasterEdit {
public:
    Centres(Db &db, const QString &workstation);
    SqlText listStatement() const override;
    void startNew() override;
    void startCorrect(qint64 id) override;
    qint64 save(const QStringList &editedColumns) override { return replaceFromScratch(editedColumns); }
};

// The customer cards: table zakarty, scratch tmp{ws}zka (kept after the window closes).
class CustomerCards : public MasterEdit {
public:
    CustomerCards(Db &db, const QString &workstation);
    SqlText listStatement() const override;
    void startNew() override;
    void startCorrect(qint64 id) override;
    // A new card is inserted from the scratch row and numbered from its new id; a correction
    // updates only the columns the panel edits (the tills may have changed SUMAKC meanwhile)
    // and numbers a card without a number by its own id.
    qint64 save(const QStringList &editedColumns) override;
    void close() override {} // the scratch table stays
    // The address book for the card's company ("Nabídka").
    RowSet addresses();
    // The card to print.
    RowSet printRows(qint64 id);
    static QString numberingStatement();
};
