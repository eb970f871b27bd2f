#pragma once
// "Sestavy příjem": the receipts of a date range as a list, a list by supplier, their lines or
// their items, each one query over prijem and prirad.

#include "common/database.h"
#include "common/rowset.h"
#include "common/sqltext.h"

#include <QDate>

class ReceiptsReport {
public:
    // "Typ sestavy ": "Seznam dokladů", "Seznam, IČO", "Rozpis dokladů", "Seznam JKP".
    enum class Type { List = 0, BySupplier = 1, Lines = 2, Items = 3 };
    struct Params {
        QDate from, to;
        QString centre; // empty: every centre
        QString jkp;    // a part of the item code; empty: every item
        Type type = Type::List;
        bool sumPerItem = false; // " Součet ": "Součet za JKP" (for the lines only)
    };

    explicit ReceiptsReport(Db &db) : m_db(db) {}

    static SqlText statement(const Params &p);
    // The template below the program folder (tmpl::sestp1, ...).
    static QString templateName(const Params &p);
    RowSet run(const Params &p) { return m_db.select(statement(p)); }

private:
    Db &m_db;
};
