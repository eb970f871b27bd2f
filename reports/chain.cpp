#include "reports/chain.h"

#include "common/sqltext.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {
// A name no other connection uses, for the server locks below.
QString uniqueName(const QString &prefix) {
    return prefix +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Statements one after another on one connection, the stop looked at before each.
void runInTurn(Db &db, const QList<SqlText> &statements, ChainStop *stop) {
    for (const SqlText &s : statements) {
        if (stop) stop->check();
        db.exec(s);
    }
}

// The jobs that either lane may take, in their order.
class JobQueue {
public:
    struct Job {
        QList<SqlText> statements;
        int progress = 0; // of the job's last step
    };
    explicit JobQueue(QList<Job> jobs) : m_jobs(std::move(jobs)) {}
    // The next job not yet taken; none once every job is taken or the queue was given up.
    std::optional<Job> take() {
        const std::lock_guard guard(m_mutex);
        if (m_abandoned || m_next >= m_jobs.size()) return std::nullopt;
        return m_jobs[m_next++];
    }
    // After an error of either lane no further job begins.
    void abandon() {
        const std::lock_guard guard(m_mutex);
        m_abandoned = true;
    }

private:
    std::mutex m_mutex;
    QList<Job> m_jobs;
    qsizetype m_next = 0;
    bool m_abandoned = false;
};

// The jobs of the steps from `from` up to the next join: the steps of one job number in a row
// make one job.
std::shared_ptr<JobQueue> jobsUntilJoin(const QList<ReportStep> &steps, qsizetype from) {
    QList<JobQueue::Job> jobs;
    int current = 0;
    for (qsizetype k = from; k < steps.size() && steps[k].lane != ReportStep::Lane::Join; ++k) {
        const ReportStep &step = steps[k];
        if (step.lane != ReportStep::Lane::Either) continue;
        if (jobs.isEmpty() || step.job != current) {
            jobs.append(JobQueue::Job{});
            current = step.job;
        }
        if (!step.statement.isEmpty()) jobs.last().statements << step.statement;
        jobs.last().progress = step.progress;
    }
    return std::make_shared<JobQueue>(std::move(jobs));
}

// The side lane: its statements, one after another, on a connection of its own, once that
// connection has been found to reach the same server as the main lane's (`sameServer`): the
// lanes hand each other MyISAM holding tables, which only exist on the server that wrote them.
// A load balancer may send the second connection to another node of a cluster; the lane then
// runs nothing and the main lane runs its statements itself. After its own statements the lane
// takes jobs from `jobs` (when given) until none is left, and then reads the result `read` (when
// given).
class SideLane {
public:
    SideLane(const ConnectionSettings &settings, QList<SqlText> statements, std::shared_ptr<JobQueue> jobs,
             const QString &probe, qint64 mainConnection, ChainStop *stop, SqlText read = {})
        : m_thread([this, settings, statements = std::move(statements), jobs = std::move(jobs), probe,
                    mainConnection, stop, read = std::move(read)] {
              static std::atomic<int> serial{0};
              bool answered = false;
              Db db(QStringLiteral("sestava-vedle-%1").arg(++serial));
              try {
                  db.open(settings);
                  std::optional<ChainStop::Lane> lane;
                  if (stop) lane.emplace(stop, db);
                  // the lock the main lane holds is seen as its own only on the same server
                  const QVariant holder =
                      db.scalar(QStringLiteral("SELECT IS_USED_LOCK(") + quoted(probe) + QLatin1Char(')'));
                  const bool same =
                      holder.isValid() && !holder.isNull() && holder.toLongLong() == mainConnection;
                  m_same.set_value(same);
                  answered = true;
                  if (!same) return;
                  runInTurn(db, statements, stop);
                  while (jobs) {
                      const std::optional<JobQueue::Job> job = jobs->take();
                      if (!job) break;
                      runInTurn(db, job->statements, stop);
                  }
                  if (!read.isEmpty()) {
                      if (stop) stop->check();
                      m_rows = db.selectStreamed(read);
                  }
              } catch (...) {
                  if (jobs) jobs->abandon();
                  std::exception_ptr error = std::current_exception();
                  if (stop && stop->requested()) {
                      // whatever a killed statement had begun goes; the connection closes next
                      if (db.isOpen()) try {
                              db.exec(QStringLiteral("ROLLBACK"));
                          } catch (...) {
                          }
                      error = std::make_exception_ptr(ChainStopped());
                  }
                  if (answered)
                      m_error = error;
                  else
                      m_same.set_exception(error);
              }
          }) {}
    ~SideLane() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Whether the lane runs (its connection reached the main lane's server); its connection's
    // error if it could not tell.
    bool sameServer() { return m_sameAnswer.get(); }
    void join() {
        m_thread.join();
        if (m_error) std::rethrow_exception(m_error);
    }
    // After join(): the result the lane read.
    RowSet &rows() { return m_rows; }

private:
    RowSet m_rows;
    std::exception_ptr m_error;
    std::promise<bool> m_same;
    std::future<bool> m_sameAnswer = m_same.get_future();
    std::thread m_thread; // last: starts when the members above exist
};

// A lock name no other connection uses: held by the main lane while the side lane looks for it.
QString probeName() {
    return uniqueName(QStringLiteral("prijem.sestava."));
}

// Takes the lock `probe` on the main lane's connection; its id, or -1 when the lock was not had.
qint64 holdProbe(Db &db, const QString &probe) {
    const RowSet held = db.select(QStringLiteral("SELECT GET_LOCK(") + quoted(probe) +
                                  QStringLiteral(", 0) AS held, CONNECTION_ID() AS connection"));
    return held.value(0, QStringLiteral("held")).toInt() == 1
               ? held.value(0, QStringLiteral("connection")).toLongLong()
               : -1;
}

void releaseProbe(Db &db, const QString &probe) {
    db.exec(QStringLiteral("SELECT RELEASE_LOCK(") + quoted(probe) + QLatin1Char(')'));
}

// Below this many rows a result is read at once: a second connection would cost more than it saves.
constexpr qint64 kPartedRows = 20000;

// The result, in two parts at once when it is long (ChainResult). The main lane reads the first
// half while the second connection finds out whether it reached the same server; when it did not,
// the main lane reads the rest after the first half.
RowSet readResult(Db &db, const ChainResult &result, ChainStop *stop) {
    if (result.count.isEmpty() || !db.settings()) return db.selectStreamed(result.statement);
    const qint64 count = db.scalar(result.count).toLongLong();
    if (count < kPartedRows) return db.selectStreamed(result.statement);
    const qint64 half = count / 2;
    SqlText first = result.statement, rest = result.statement;
    first << QStringLiteral(" LIMIT %1").arg(half);
    rest << QStringLiteral(" LIMIT %1,18446744073709551615").arg(half);
    const QString probe = probeName();
    const qint64 connection = holdProbe(db, probe);
    SideLane side(*db.settings(), {}, nullptr, probe, connection, stop, rest);
    RowSet rows;
    bool same = false;
    try {
        rows = db.selectStreamed(first);
        same = side.sameServer();
    } catch (...) {
        try {
            releaseProbe(db, probe);
        } catch (...) {
        }
        throw; // the side lane is waited for as it goes
    }
    releaseProbe(db, probe);
    side.join();
    if (stop) stop->check();
    RowSet more = same ? std::move(side.rows()) : db.selectStreamed(rest);
    rows.rows.insert(rows.rows.end(), std::make_move_iterator(more.rows.begin()),
                     std::make_move_iterator(more.rows.end()));
    return rows;
}
} // namespace

ChainStop::ChainStop(std::optional<ConnectionSettings> settings) : m_settings(std::move(settings)) {}

ChainStop::~ChainStop() {
    if (m_killer.joinable()) m_killer.join();
}

void ChainStop::check() const {
    if (requested()) throw ChainStopped();
}

void ChainStop::request() {
    if (m_requested.exchange(true) || !m_settings) return;
    m_killer = std::thread([this] { kill(); });
}

ChainStop::Lane::Lane(ChainStop *stop, Db &db) : m_stop(stop), m_db(db) {
    if (!m_stop) return;
    m_stop->check();
    // held until the lane's connection closes
    const QString lock = uniqueName(QStringLiteral("prijem.zastaveni."));
    const RowSet held = m_db.select(QStringLiteral("SELECT GET_LOCK(") + quoted(lock) +
                                    QStringLiteral(", 0) AS held, CONNECTION_ID() AS connection"));
    {
        const std::lock_guard guard(m_stop->m_mutex);
        m_key = ++m_stop->m_nextKey;
        m_stop->m_lanes << Entry{m_key, held.value(0, QStringLiteral("connection")).toLongLong(),
                                 held.value(0, QStringLiteral("held")).toInt() == 1 ? lock : QString()};
    }
    m_stop->check(); // a stop that came meanwhile may have missed this lane
}

ChainStop::Lane::~Lane() {
    if (!m_stop) return;
    {
        const std::lock_guard guard(m_stop->m_mutex);
        m_stop->m_lanes.removeIf([this](const Entry &e) { return e.key == m_key; });
    }
    m_stop->m_changed.notify_all();
}

// Kills the statement of every lane, again and again until the lanes have left: a statement sent
// just after a kill (or between the flag's check and its start) is caught by the next round.
void ChainStop::kill() {
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("sestava-zastaveni-%1").arg(++serial);
    std::optional<Db> db;
    QList<int> unreachable;
    std::unique_lock lock(m_mutex);
    while (!m_lanes.isEmpty()) {
        const QList<Entry> lanes = m_lanes;
        lock.unlock();
        auto present = [this](int key) {
            const std::lock_guard guard(m_mutex);
            return std::any_of(m_lanes.cbegin(), m_lanes.cend(),
                               [key](const Entry &e) { return e.key == key; });
        };
        for (const Entry &lane : lanes) {
            if (lane.lock.isEmpty() || unreachable.contains(lane.key)) continue;
            bool done = false;
            for (int attempt = 0; attempt < 8 && !done && present(lane.key); ++attempt) {
                try {
                    if (!db) {
                        db.emplace(name);
                        db->open(*m_settings);
                    }
                    const QVariant holder = db->scalar(QStringLiteral("SELECT IS_USED_LOCK(") +
                                                       quoted(lane.lock) + QLatin1Char(')'));
                    if (holder.isValid() && !holder.isNull() && holder.toLongLong() == lane.connection) {
                        db->exec(QStringLiteral("KILL QUERY ") + QString::number(lane.connection));
                        done = true;
                    } else {
                        db.reset(); // another server: connect again, maybe to the lane's
                    }
                } catch (const DbError &e) {
                    if (e.code() == 1094) // the lane's connection has just ended
                        done = true;
                    else
                        db.reset();
                }
            }
            if (!done && present(lane.key)) unreachable << lane.key;
        }
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(200));
    }
}

namespace {
RowSet runSteps(Db &db, const QList<ReportStep> &steps, const ChainResult &result,
                const std::function<void(int)> &progress, ChainStop *stop) {
    std::unique_ptr<SideLane> side;
    bool inline_ = false;           // the side lane's statements run on the main connection, in their order
    std::shared_ptr<JobQueue> jobs; // of the steps up to the next join
    bool jobsTaken = false;         // the main lane has taken its jobs
    // an error of the main lane: the side lane begins no further job, and is waited for
    const auto giveUp = qScopeGuard([&] {
        if (jobs) jobs->abandon();
    });
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (stop) stop->check();
        const ReportStep &step = steps[i];
        switch (step.lane) {
        case ReportStep::Lane::Side:
            if (inline_) {
                if (!step.statement.isEmpty()) db.exec(step.statement);
            } else if (!side) {
                QList<SqlText> statements;
                for (qsizetype k = i; k < steps.size() && steps[k].lane != ReportStep::Lane::Join; ++k)
                    if (steps[k].lane == ReportStep::Lane::Side) statements << steps[k].statement;
                if (!db.settings()) throw DbError(QStringLiteral("Spojení s databází není otevřeno."));
                const QString probe = probeName();
                const qint64 connection = holdProbe(db, probe);
                if (!jobs) jobs = jobsUntilJoin(steps, i);
                side = std::make_unique<SideLane>(*db.settings(), statements, jobs, probe, connection, stop);
                bool same = false;
                try {
                    same = side->sameServer();
                } catch (...) {
                    releaseProbe(db, probe);
                    throw;
                }
                releaseProbe(db, probe);
                if (!same) {
                    side->join();
                    side.reset();
                    inline_ = true;
                    if (!step.statement.isEmpty()) db.exec(step.statement);
                }
            }
            continue;
        case ReportStep::Lane::Either:
            // the jobs the side lane has not taken (every job without a side lane)
            if (!jobs) jobs = jobsUntilJoin(steps, i);
            if (!jobsTaken) {
                jobsTaken = true;
                while (const std::optional<JobQueue::Job> job = jobs->take()) {
                    runInTurn(db, job->statements, stop);
                    if (progress) progress(job->progress);
                }
            }
            continue;
        case ReportStep::Lane::Join:
            if (side) {
                side->join();
                side.reset();
            }
            inline_ = false;
            jobs.reset();
            jobsTaken = false;
            break;
        case ReportStep::Lane::Main: {
            auto run = [&] {
                if (step.completedBy.isEmpty()) {
                    if (!step.statement.isEmpty()) db.exec(step.statement);
                    return;
                }
                db.exec(QStringLiteral("START TRANSACTION"));
                try {
                    db.exec(step.statement);
                    for (const SqlText &next : step.completedBy) {
                        if (stop) stop->check(); // a killed statement may have ended without an error
                        db.exec(next);
                    }
                    if (stop) stop->check();
                    db.exec(QStringLiteral("COMMIT"));
                } catch (...) {
                    db.rollback();
                    throw;
                }
            };
            if (step.retried)
                retryOnConflict(run);
            else
                run();
            break;
        }
        }
        if (progress) progress(step.progress);
    }
    if (stop) stop->check();
    RowSet rows = readResult(db, result, stop);
    if (progress) progress(100);
    return rows;
}
} // namespace

RowSet runChain(Db &db, const QList<ReportStep> &steps, const ChainResult &result,
                const std::function<void(int)> &progress, ChainStop *stop) {
    try {
        return runSteps(db, steps, result, progress, stop);
    } catch (const ChainStopped &) {
        throw;
    } catch (const DbError &) {
        if (stop && stop->requested()) throw ChainStopped(); // the statement was killed
        throw;
    }
}
