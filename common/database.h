#pragma once
// The one connection to the shared database. Every statement goes through exec/select/
// runScript; a failure becomes a DbError carrying the server's text.

#include "common/rowset.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    DbError(const QString &text, int code = 0, const QString &statement = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code), m_statement(statement) {}
    // What the server (or the client library) said.
    const QString &text() const { return m_text; }
    int code() const { return m_code; }
    const QString &statement() const { return m_statement; }
    // The connection broke during the statement: it may or may not have taken effect.
    bool connectionLost() const { return m_code == 2006 || m_code == 2013 || m_code == 2055; }
    // No connection could be made (server down, wrong address or port).
    bool connectFailed() const { return m_code == 2002 || m_code == 2003 || m_code == 2005; }
    // The transaction was refused for a conflict with another one and rolled back: a deadlock,
    // or a cluster node's certification failure at COMMIT. The same work may simply be repeated.
    // A cluster node that aborts a transaction for another node's write while one of its tables
    // is being opened with its triggers reports the interrupted reading of a trigger instead of
    // the deadlock: "Unknown trigger has an error in its body: 'Query was empty'" (or a syntax
    // error in the middle of the trigger's text, or the trigger named), which the server sends
    // as a syntax error (1064) and not under its own code (1710, 1711): it is known by its text.
    // The same abort, taken as one; the connection that met it closes the table's kept copy
    // before the next attempt (Db::evictBrokenTriggers). A trigger that is truly broken fails
    // every attempt, and its text reaches the user once the retries give up.
    bool conflict() const {
        return m_code == 1213 || m_code == 1710 || m_code == 1711 ||
               m_text.contains(QLatin1String("has an error in its body"));
    }
    // A unique key already held the value (on a cluster: a number another node handed out too).
    bool duplicateKey() const { return m_code == 1062; }

private:
    QString m_text;
    int m_code;
    QString m_statement;
};

// How long a save refused for a conflict is tried again, and the pauses between the attempts.
// The clock, the pause and the random draw can be replaced, so that the rule is tested without
// waiting (and without chance).
struct ConflictRetry {
    // No attempt starts later than this after the first one began: the conflicts of a burst of
    // saves on several cluster nodes last a moment, a conflict that lasts longer goes to the
    // operator.
    qint64 limitMs = 15000;
    // However long they took, this many attempts are made: an attempt that waited for a row
    // lock up to the server's lock wait and was then refused by a conflict has used up the
    // limit alone, and the conflict it met is usually gone by then.
    int minAttempts = 3;
    // The pause after the first refusal; it doubles with each refusal up to maxPauseMs.
    qint64 firstPauseMs = 5;
    qint64 maxPauseMs = 320;
    std::function<qint64()> now;                // milliseconds of a monotonic clock
    std::function<void(qint64 ms)> sleep;       // waits that long
    std::function<qint64(qint64 bound)> random; // a number in [0, bound)

    // The clock, the pause and the random draw of the running program.
    static ConflictRetry standard();
    // The pause after the refused attempt `refused` (1, 2, ...): the doubled pause, capped, of
    // which a random part is left out (between none and a half), so that workstations that
    // met do not meet again at the same moment.
    qint64 pause(int refused) const;
};

// The rule the program's saves follow (ConflictRetry::standard() unless a test replaced it).
ConflictRetry conflictRetry();
// For tests: replaces the rule for every later save (nullopt: the standard one again).
void setConflictRetry(std::optional<ConflictRetry> rule);

// The one rule for saves that meet a conflict: `attempt` runs again while it fails with an error
// `retry` accepts (a conflict unless told otherwise), after the pauses of the rule, as long as
// the next attempt would start within the rule's time limit (and at least minAttempts times). Then the last
// error goes to the caller in Czech, with the server's text and its code; any other error at once. `attempt`
// must leave nothing behind when it fails (its transaction rolled back). Inside an attempt a nested
// retryOnConflict (a transaction script run by a save that is being retried) runs its work once: only the
// outermost save repeats, with all it has to do again.
void retryOnConflict(const std::function<void()> &attempt,
                     const std::function<bool(const DbError &)> &retry = &DbError::conflict);
void retryOnConflict(const std::function<void()> &attempt, const std::function<bool(const DbError &)> &retry,
                     const ConflictRetry &rule);

struct ConnectionSettings {
    QString host = QStringLiteral("localhost");
    int port = 3306;
    QString user = QStringLiteral("root");
    QString password;
    QString database = QStringLiteral("prodej");
    bool compress = true;
    int connectTimeoutSeconds = 10;
};

class Db {
public:
    explicit Db(const QString &connectionName = QStringLiteral("prijem"));
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Opens the connection and prepares the session (sql_mode). Throws DbError.
    // When the connection is later lost (server restarted, connection killed), the statement
    // that found out fails with the server's text and the next one connects again first.
    void open(const ConnectionSettings &settings);
    void close();
    bool isOpen() const;
    // What open() was given (nullopt before the first open).
    const std::optional<ConnectionSettings> &settings() const { return m_settings; }

    // Sends one statement. Throws DbError.
    void exec(const QString &sql);
    // Sends one statement and returns its whole result. Throws DbError.
    RowSet select(const QString &sql);
    // The same for a long result: its rows are converted as they arrive, while the server is
    // still sorting out, compressing and sending the rest.
    RowSet selectStreamed(const QString &sql);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql);
    // The declared length of each text column of a table of the database, by column name in
    // upper case.
    QHash<QString, int> columnLengths(const QString &table);
    // Runs a ";"-separated script statement by statement, stopping at the first error; a
    // transaction the script opened is rolled back before the error is thrown. A script that is
    // one transaction is run again after a conflict (retryOnConflict).
    void runScript(const QString &script);

    bool inTransaction() const { return m_inTransaction; }
    // Rolls back an open transaction; never throws.
    void rollback() noexcept;

    QSqlDatabase handle() const;
    const QString &connectionName() const { return m_name; }

    // For tests: called after each statement has run on the server; a non-zero error code it
    // returns is reported as the statement's error although the server did the work: 2006 or
    // 2013 as an answer lost on the way (the connection is closed), 1213 as a conflict.
    static void setAnswerFault(std::function<int(const QString &sql)> fault);

    // Session settings sent after every connect, so the statements mean what they say
    // whatever the server's global mode is.
    static QStringList sessionSetup();

private:
    QSqlQuery run(const QString &sql);
    // Before a statement: connected again if need be; throws DbError when not connected.
    void ready(const QString &sql);
    // After an error that lost the connection (2006, 2013).
    void serverGone();
    void track(const QString &sql);
    void evictBrokenTriggers() noexcept;

    QString m_name;
    bool m_inTransaction = false;
    // A trigger whose reading was interrupted was met by this statement: the kept copies of the
    // tables it writes are closed before the next statement outside a transaction
    // (evictBrokenTriggers).
    QString m_brokenTriggerStatement;
    std::optional<ConnectionSettings> m_settings; // what to connect to again, set by open()
};

// While it lives, reads on a cluster node wait until the node has applied every transaction
// committed anywhere before them (a transaction started meanwhile waits at its start); on a
// single server it does nothing.
class CausalReads {
public:
    explicit CausalReads(Db &db);
    ~CausalReads();
    CausalReads(const CausalReads &) = delete;
    CausalReads &operator=(const CausalReads &) = delete;

private:
    Db &m_db;
    bool m_on = false;
};

// Appends every statement with its duration and error to the file named by PRIJEM_SQL_LOG.
namespace StatementLog {
void record(const QString &sql, qint64 nanoseconds, const QString &error);
// For tests: log to this file (empty switches logging off).
void setFile(const QString &path);
} // namespace StatementLog
