#pragma once
// Printing without windows, for automation:
//   prijem --print-receipt NUMBER --pdf FILE
// reads prodej.ini from the program folder, renders the receipt with the template the program
// would choose and writes the PDF. Needs a Gui application object, no widgets.

#include <QStringList>

// True when the arguments ask for a command instead of the windows.
bool isPrintCommand(const QStringList &arguments);
// Returns the process exit code: 0 done, 1 any error, 2 wrong usage; messages go to stderr.
int printReceiptCommand(const QStringList &arguments);
// Inside a catch block of a command: the message of the error being handled (database,
// template or other).
QString commandFailure();
