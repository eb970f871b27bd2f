#pragma once
// The reports without windows, for a branch's nightly automation:
//   prijem --report sklad|prijemky|inventura ... (--pdf FILE | --csv FILE)
// The same statements as the report windows; the result goes through the window's template to
// a PDF, or as CSV (UTF-8, a header row of the result's column names, a decimal point).

#include <QStringList>

class Db;
struct RowSet;

// True when the arguments ask for a report (or for the commands' help).
bool isReportCommand(const QStringList &arguments);
// Returns the process exit code: 0 done, 1 an error while running, 2 wrong usage; messages in
// Czech go to stderr.
int reportCommand(const QStringList &arguments);
// The commands' help text.
QString commandHelp();
// The rows as CSV text.
QByteArray csvText(const RowSet &rows);
