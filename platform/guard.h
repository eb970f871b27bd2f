#pragma once
// Every handler is entered through a guard: an error raised inside (database, file, report)
// rolls back an open transaction, shows the standard error box with the error's own text and
// skips the rest of the handler. No exception crosses into Qt.
//
// A window derives from WindowGuard (its window and its connection) and connects its buttons,
// check boxes, menu items and fields with connectGuarded; its grids (ListGrid) and hot keys
// (HotKeys) take the same guard when made, and a panel of the window runs under its window's.

#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QWidget;
class Db;
class DbError;

// The text the error box shows for a database error: a lost or failed connection is said in
// Czech with the server's text as the detail; any other error is the server's text itself.
QString connectionErrorText(const DbError &e);

// Returns false when the handler was stopped by an error.
bool guarded(QWidget *parent, Db *db, const std::function<void()> &handler);

// The guard of one window: the error box stands over `window`, and an error rolls back what is
// open on `db` (none: a window without a connection of its own).
class WindowGuard {
public:
    WindowGuard(QWidget *window, Db *db) : m_guardWindow(window), m_guardDb(db) {}
    WindowGuard(const WindowGuard &) = delete;
    WindowGuard &operator=(const WindowGuard &) = delete;

    // Ends the connections made by connectGuarded: the window's own part is gone by the time
    // its widgets (and their signals) are destroyed.
    virtual ~WindowGuard();

    // Runs the handler; false when an error stopped it (and was shown).
    virtual bool guard(const std::function<void()> &handler) const;
    QWidget *guardedWindow() const { return m_guardWindow; }
    // A connection that ends with the guard (connectGuarded's).
    void holdConnection(const QMetaObject::Connection &connection);

protected:
    // For a window whose connection is made after the guard (it owns it).
    void setGuardedConnection(Db *db) { m_guardDb = db; }

private:
    QWidget *m_guardWindow;
    Db *m_guardDb;
    std::vector<QMetaObject::Connection> m_guardedConnections;
};

namespace guard_detail {
// A handler takes every argument of the signal or none.
template <typename Receiver, typename Handler, typename... Args>
void invoke(Receiver *receiver, const Handler &handler, Args &&...args) {
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<const Handler &, Receiver *, Args...>)
            std::invoke(handler, receiver, std::forward<Args>(args)...);
        else
            std::invoke(handler, receiver);
    } else {
        if constexpr (std::is_invocable_v<const Handler &, Args...>)
            std::invoke(handler, std::forward<Args>(args)...);
        else
            std::invoke(handler);
    }
}
} // namespace guard_detail

// Connects `signal` of `sender` to `handler` (a member function of `window` or a callable), run
// under the window's guard. The connection ends with the window's guard.
template <typename Sender, typename Signal, typename Window, typename Handler>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Window *window, Handler handler) {
    static_assert(std::is_base_of_v<WindowGuard, Window> && std::is_base_of_v<QObject, Window>,
                  "a window with its guard");
    const QMetaObject::Connection connection =
        QObject::connect(sender, signal, window, [window, handler](auto &&...args) -> void {
            static_cast<const WindowGuard *>(window)->guard(
                [&] { guard_detail::invoke(window, handler, args...); });
        });
    static_cast<WindowGuard *>(window)->holdConnection(connection);
    return connection;
}
