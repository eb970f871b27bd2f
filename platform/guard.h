#pragma once
// Every handler is entered through guarded(): an error raised inside (database, file, report)
// rolls back an open transaction, shows the standard error box with the error's own text and
// skips the rest of the handler. No exception crosses into Qt.

#include <QString>
#include <functional>

class QWidget;
class Db;
class DbError;

// The text the error box shows for a database error: a lost or failed connection is said in
// Czech with the server's text as the detail; any other error is the server's text itself.
QString connectionErrorText(const DbError &e);

// Returns false when the handler was stopped by an error.
bool guarded(QWidget *parent, Db *db, const std::function<void()> &handler);
