#pragma once
// Printing a receipt: the print query (receipt, lines, centre, sale prices) and the template.

#include "common/database.h"
#include "common/sqltext.h"

// One row per line (or one row with empty line columns for a receipt without lines).
SqlText receiptPrintStatement(const QString &number);
// tmpl::pri11 for typprijemky 1, tmpl::pri1 otherwise.
QString receiptTemplate(qint16 typprijemky);
// The rows of the print query for the receipt number (none for an empty number).
RowSet receiptPrintRows(Db &db, const QString &number);
