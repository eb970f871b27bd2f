/*
 * Runs handlers inside a catch-all and reports what escapes them. guarded calls the handler; when
 * it throws, it turns the exception into the error box's text, rolls back the connection, clears
 * any busy cursors and shows the standard error box, then returns false. WindowGuard ties one
 * window and one connection to that routine. It keeps the signal connections handed to it and
 * disconnects them when it is destroyed.
 */
#include "platform/guard.h"

#include "common/database.h"
#include "platform/messagebox.h"

#include <QApplication>

QString connectionErrorText(const DbError &e) {
    // A lost connection is checked before a failed connect, so an error that reports both gets the
    // lost-connection text.
    if (e.connectionLost())
        return QStringLiteral(
                   "Spojení s databází bylo přerušeno, akce se nedokončila. Další akce se k databázi "
                   "připojí znovu.\n\nSdělení serveru: ") +
               e.text();
    if (e.connectFailed())
        return QStringLiteral("K databázi se nelze připojit.\n\nSdělení serveru: ") + e.text();
    return e.text();
}

bool guarded(QWidget *parent, Db *db, const std::function<void()> &handler) {
    QString text;
    try {
        handler();
        return true;
    } catch (const DbError &e) {
        text = connectionErrorText(e);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Neočekávaná chyba.");
    }
    // The rollback and the cursor reset come before the modal box, so the box never waits over an
    // open transaction or a busy cursor. Override cursors stack, so one restore is needed for each
    // set, hence the loop.
    if (db) db->rollback();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    showErrorBox(parent, text);
    return false;
}

bool WindowGuard::guard(const std::function<void()> &handler) const {
    return guarded(m_guardWindow, m_guardDb, handler);
}

WindowGuard::~WindowGuard() {
    for (const QMetaObject::Connection &c : m_guardedConnections)
        QObject::disconnect(c);
}

void WindowGuard::holdConnection(const QMetaObject::Connection &connection) {
    // those of widgets gone meanwhile (a property panel built again) are dropped
    std::erase_if(m_guardedConnections, [](const QMetaObject::Connection &c) { return !c; });
    m_guardedConnections.push_back(connection);
}
