#include "common/database.h"

#include "common/sqltext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <memory>
#include <mutex>
#include <mysql.h>
#include <utility>

namespace {
// Reports run their statements on a connection of their own, in another thread: the file is
// opened once when the state is first made (a function-local static is made exactly once) and
// every use of it after that holds the mutex.
struct LogState {
    LogState() { open(qEnvironmentVariable("PRIJEM_SQL_LOG")); }
    void open(const QString &path) {
        file.reset();
        if (path.isEmpty()) return;
        file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::Append | QIODevice::Text)) file.reset();
    }
    std::unique_ptr<QFile> file;
    std::mutex mutex;
};
LogState &logState() {
    static LogState s;
    return s;
}

QString errorText(const QSqlError &e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.driverText();
    if (t.isEmpty()) t = e.text();
    return t.trimmed();
}

int errorCode(const QSqlError &e) {
    return e.nativeErrorCode().toInt();
}
} // namespace

namespace StatementLog {
void setFile(const QString &path) {
    LogState &s = logState();
    const std::lock_guard lock(s.mutex);
    s.open(path);
}

void record(const QString &sql, qint64 nanoseconds, const QString &error) {
    LogState &s = logState();
    const std::lock_guard lock(s.mutex);
    if (!s.file) return;
    QString entry = QStringLiteral("-- %1 | %2 ms | %3\n")
                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                        .arg(QString::number(double(nanoseconds) / 1e6, 'f', 3))
                        .arg(error.isEmpty() ? QStringLiteral("OK") : QStringLiteral("CHYBA: ") + error);
    entry += sql;
    entry += QStringLiteral("\n;\n");
    s.file->write(entry.toUtf8());
    s.file->flush();
}
} // namespace StatementLog

Db::Db(const QString &connectionName) : m_name(connectionName) {}

Db::~Db() {
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QStringList Db::sessionSetup() {
    return {QStringLiteral("SET SESSION sql_mode = "
                           "'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'")};
}

void Db::open(const ConnectionSettings &settings) {
    close();
    m_settings = settings;
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    if (!db.isValid()) throw DbError(QStringLiteral("Databázový ovladač QMYSQL není k dispozici."));
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setDatabaseName(settings.database);
    QStringList options;
    if (settings.compress) options << QStringLiteral("CLIENT_COMPRESS=1");
    options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(settings.connectTimeoutSeconds);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    QElapsedTimer t;
    t.start();
    const bool ok = db.open();
    const QString what = QStringLiteral("-- connect %1@%2:%3/%4")
                             .arg(settings.user, settings.host)
                             .arg(settings.port)
                             .arg(settings.database);
    if (!ok) {
        const QSqlError e = db.lastError();
        StatementLog::record(what, t.nsecsElapsed(), errorText(e));
        throw DbError(errorText(e), errorCode(e));
    }
    StatementLog::record(what, t.nsecsElapsed(), {});
    m_inTransaction = false;
    for (const QString &s : sessionSetup())
        exec(s);
}

void Db::close() {
    m_settings.reset();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) db.close();
    }
    m_inTransaction = false;
}

bool Db::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Db::handle() const {
    return QSqlDatabase::database(m_name, false);
}

void Db::track(const QString &sql) {
    const QString head = sql.trimmed().left(20).toUpper();
    if (head.startsWith(QLatin1String("START TRANSACTION")) || head.startsWith(QLatin1String("BEGIN")))
        m_inTransaction = true;
    else if (head.startsWith(QLatin1String("COMMIT")) || head.startsWith(QLatin1String("ROLLBACK")))
        m_inTransaction = false;
}

namespace {
// The tests' fault is set on the main thread while a report's connection may run statements on
// another: it is read and written under a lock, and called on a copy.
struct AnswerFault {
    std::mutex mutex;
    std::function<int(const QString &)> fault;
};
AnswerFault &answerFaultState() {
    static AnswerFault s;
    return s;
}
std::function<int(const QString &)> answerFault() {
    AnswerFault &s = answerFaultState();
    const std::lock_guard lock(s.mutex);
    return s.fault;
}
} // namespace

void Db::setAnswerFault(std::function<int(const QString &sql)> fault) {
    AnswerFault &s = answerFaultState();
    const std::lock_guard lock(s.mutex);
    s.fault = std::move(fault);
}

// A table's triggers are read when the server opens a copy of the table, and the copy is kept
// for the next statement of any connection. When a cluster node aborts a transaction while one
// of its tables is being opened, the reading of a trigger is cut short and the kept copy reports
// "... has an error in its body" to every later write, although the trigger is sound: no retry
// of the save could succeed until the copy is closed. So the copies of the tables with triggers
// that the statement names (all of them when it names none) are closed here, on this server
// only, waiting at most two seconds for the transactions that use them. Without the RELOAD
// privilege the statement is refused and the retries go on as before; a trigger that is truly
// broken fails again after it.
void Db::evictBrokenTriggers() noexcept {
    const QString statement = std::exchange(m_brokenTriggerStatement, QString());
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("select distinct EVENT_OBJECT_TABLE from information_schema.TRIGGERS where "
                               "TRIGGER_SCHEMA = database()")))
        return;
    QStringList all, named;
    while (q.next()) {
        const QString table = q.value(0).toString();
        all << table;
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                      QRegularExpression::CaseInsensitiveOption);
        if (word.match(statement).hasMatch()) named << table;
    }
    const QStringList &tables = named.isEmpty() ? all : named;
    if (tables.isEmpty()) return;
    QString flush = QStringLiteral("SET STATEMENT lock_wait_timeout=2 FOR FLUSH LOCAL TABLES ");
    for (qsizetype i = 0; i < tables.size(); ++i)
        flush += (i ? QStringLiteral(", `") : QStringLiteral("`")) + tables[i] + QLatin1Char('`');
    QElapsedTimer t;
    t.start();
    QSqlQuery f(handle());
    const bool ok = f.exec(flush);
    StatementLog::record(flush, t.nsecsElapsed(), ok ? QString() : errorText(f.lastError()));
}

void Db::ready(const QString &sql) {
    if (!isOpen() && m_settings)
        open(ConnectionSettings(*m_settings)); // connect again after a lost or failed connection
    if (!m_brokenTriggerStatement.isEmpty() && !m_inTransaction && isOpen()) evictBrokenTriggers();
    if (!isOpen()) {
        StatementLog::record(sql, 0, QStringLiteral("not connected"));
        throw DbError(QStringLiteral("Není spojení s databází."), 0, sql);
    }
}

// The server has gone: what the session had (transaction, temporary tables) is lost; the next
// statement connects again.
void Db::serverGone() {
    const std::optional<ConnectionSettings> settings = m_settings;
    handle().close();
    m_inTransaction = false;
    m_settings = settings;
}

QSqlQuery Db::run(const QString &sql) {
    ready(sql);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    QElapsedTimer t;
    t.start();
    const bool ok = q.exec(sql);
    const qint64 ns = t.nsecsElapsed();
    const std::function<int(const QString &)> fault = ok ? answerFault() : nullptr;
    const int faultCode = fault ? fault(sql) : 0;
    if (!ok || faultCode) {
        const QSqlError e =
            faultCode
                ? QSqlError(faultCode == 1213
                                ? QStringLiteral("Deadlock found when trying to get lock; try restarting "
                                                 "transaction")
                                : QStringLiteral("Lost connection to server during query"),
                            {}, QSqlError::ConnectionError, QString::number(faultCode))
                : q.lastError();
        StatementLog::record(sql, ns, errorText(e));
        const int code = errorCode(e);
        if (errorText(e).contains(QLatin1String("has an error in its body"))) m_brokenTriggerStatement = sql;
        if (code == 2006 || code == 2013) {
            q = QSqlQuery();
            serverGone();
        }
        throw DbError(errorText(e), code, sql);
    }
    StatementLog::record(sql, ns, {});
    track(sql);
    return q;
}

void Db::exec(const QString &sql) {
    run(sql);
}

QHash<QString, int> Db::columnLengths(const QString &table) {
    QHash<QString, int> out;
    const RowSet rs = select(
        QStringLiteral("select COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
                       "TABLE_SCHEMA = DATABASE() and TABLE_NAME = ") +
        quoted(table) + QStringLiteral(" and CHARACTER_MAXIMUM_LENGTH is not null"));
    for (const auto &row : rs.rows)
        out.insert(row[0].toString().toUpper(), row[1].toInt());
    return out;
}

RowSet Db::select(const QString &sql) {
    QSqlQuery q = run(sql);
    return RowSet::fromQuery(q);
}

RowSet Db::selectStreamed(const QString &sql) {
    ready(sql);
    const QVariant h = handle().driver()->handle();
    MYSQL *mysql =
        h.isValid() && (qstrcmp(h.typeName(), "MYSQL*") == 0 || qstrcmp(h.typeName(), "st_mysql*") == 0)
            ? *static_cast<MYSQL *const *>(h.constData())
            : nullptr;
    // another driver, or a test's faults: the whole result first
    if (!mysql || answerFault()) return select(sql);
    QElapsedTimer t;
    t.start();
    const QByteArray text = sql.toUtf8();
    RowSet rows;
    bool ok = mysql_real_query(mysql, text.constData(), text.size()) == 0;
    if (ok) {
        MYSQL_RES *res = mysql_use_result(mysql);
        if (res) {
            rows = RowSet::fromStream(res);
            mysql_free_result(res);
        }
        ok = mysql_errno(mysql) == 0;
    }
    if (!ok) {
        const int code = int(mysql_errno(mysql));
        const QString error = QString::fromUtf8(mysql_error(mysql)).trimmed();
        StatementLog::record(sql, t.nsecsElapsed(), error);
        if (code == 2006 || code == 2013) serverGone();
        throw DbError(error, code, sql);
    }
    StatementLog::record(sql, t.nsecsElapsed(), {});
    track(sql);
    return rows;
}

QVariant Db::scalar(const QString &sql) {
    QSqlQuery q = run(sql);
    if (q.next()) return q.value(0);
    return {};
}

void Db::runScript(const QString &script) {
    const QStringList statements = splitScript(script);
    auto runAll = [&] {
        for (const QString &statement : statements) {
            try {
                exec(statement);
            } catch (const DbError &) {
                rollback();
                throw;
            }
        }
    };
    // only a script that is one transaction is undone whole by a conflict, and so may run again
    const QString head = statements.isEmpty() ? QString() : statements.first().trimmed().toUpper();
    if (head.startsWith(QLatin1String("START TRANSACTION")) || head.startsWith(QLatin1String("BEGIN")))
        retryOnConflict(runAll);
    else
        runAll();
}

ConflictRetry ConflictRetry::standard() {
    ConflictRetry rule;
    rule.now = [] {
        static const QElapsedTimer started = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return started.elapsed();
    };
    rule.sleep = [](qint64 ms) { QThread::msleep(ulong(std::max<qint64>(ms, 0))); };
    rule.random = [](qint64 bound) { return bound > 0 ? QRandomGenerator::global()->bounded(bound) : 0; };
    return rule;
}

qint64 ConflictRetry::pause(int refused) const {
    qint64 ceiling = std::max<qint64>(firstPauseMs, 1);
    for (int n = 1; n < refused && ceiling < maxPauseMs; ++n)
        ceiling *= 2;
    ceiling = std::min(ceiling, std::max<qint64>(maxPauseMs, 1));
    return ceiling - random(ceiling / 2 + 1);
}

namespace {
std::mutex ruleLock;
std::optional<ConflictRetry> &replacedRule() {
    static std::optional<ConflictRetry> rule;
    return rule;
}
// attempts of retryOnConflict running in this thread, outermost first
thread_local int retryDepth = 0;
} // namespace

ConflictRetry conflictRetry() {
    const std::lock_guard lock(ruleLock);
    if (replacedRule()) return *replacedRule();
    static const ConflictRetry standard = ConflictRetry::standard();
    return standard;
}

void setConflictRetry(std::optional<ConflictRetry> rule) {
    const std::lock_guard lock(ruleLock);
    replacedRule() = std::move(rule);
}

void retryOnConflict(const std::function<void()> &attempt,
                     const std::function<bool(const DbError &)> &retry) {
    if (retryDepth > 0) {
        attempt(); // the outer save repeats, with all it has to do
        return;
    }
    retryOnConflict(attempt, retry, conflictRetry());
}

void retryOnConflict(const std::function<void()> &attempt, const std::function<bool(const DbError &)> &retry,
                     const ConflictRetry &rule) {
    struct Depth {
        Depth() { ++retryDepth; }
        ~Depth() { --retryDepth; }
    };
    const qint64 started = rule.now();
    for (int refused = 1;; ++refused) {
        qint64 pause = 0;
        try {
            const Depth depth;
            attempt();
            return;
        } catch (const DbError &e) {
            if (!retry(e)) throw;
            pause = rule.pause(refused);
            const qint64 elapsed = rule.now() - started;
            if (refused >= rule.minAttempts && elapsed + pause > rule.limitMs)
                throw DbError(
                    QStringLiteral("Databáze odmítala uložení %1 s kvůli souběhu s jinými stanicemi "
                                   "(%2 pokusů). Nic nebylo uloženo, zkuste to znovu.\n\n"
                                   "Sdělení serveru: %3")
                        .arg(QString::number(double(elapsed) / 1000.0, 'f', 1)
                                 .replace(QLatin1Char('.'), QLatin1Char(',')))
                        .arg(refused)
                        .arg(e.text()),
                    e.code(), e.statement());
        }
        rule.sleep(pause);
    }
}

CausalReads::CausalReads(Db &db) : m_db(db) {
    try {
        m_db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        m_on = true;
    } catch (const DbError &) {
        // a server without a cluster has no such setting, and needs none
    }
}

CausalReads::~CausalReads() {
    if (!m_on) return;
    try {
        m_db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
    } catch (...) {
        // a lost connection takes the setting with it
    }
}

void Db::rollback() noexcept {
    if (!m_inTransaction) return;
    m_inTransaction = false;
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // the connection is gone; the server rolls back on its own
    }
    m_inTransaction = false;
}
