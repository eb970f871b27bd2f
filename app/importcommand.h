#pragma once
// A receipt from a supplier's e-invoice without windows:
//   prijem --import-isdoc FILE [--stredisko C] --check
// prints how the invoice's lines match the centre's catalogue as CSV (exit 0: every line
// matched, 3: some did not);
//   prijem --import-isdoc FILE [--stredisko C] [--pridat-dodavatele] --save
// saves the receipt when every line matched and prints its number. Nothing is saved otherwise.

#include <QStringList>

bool isImportCommand(const QStringList &arguments);
// The process exit code: 0 done, 1 an error (a refused file, the database, the receipt's
// rules), 2 wrong usage, 3 lines without an item, 4 the supplier missing from the address book,
// 5 the supplier document already received. Czech messages go to stderr.
int importCommand(const QStringList &arguments);
