#pragma once
// A report computed on the server by a chain of statements, each followed by the position the
// progress bar takes after it, and then read by one result statement.
//
// Steps of the side lane run on a second connection of their own, alongside the main lane: they
// start when the chain reaches the first of them and the main lane waits for them at the next
// join step. The server then works on two cores for the long scans.
//
// Steps that either lane may run come in jobs (the steps of one job number, one after another on
// one connection): up to the next join, each lane takes the next job not yet taken once it has
// nothing else to do, the side lane after its own steps, the main lane when it reaches the first
// of them. Listed longest first, the jobs keep both lanes busy whatever each one's time.

#include "common/database.h"
#include "common/rowset.h"
#include "common/sqltext.h"

#include <QList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct ReportStep {
    enum class Lane { Main, Side, Join, Either };
    SqlText statement; // empty: the progress bar only moves
    int progress = 0;  // the side lane reports none
    Lane lane = Lane::Main;
    // A statement of the main lane that changes a shared table: refused for a conflict (a
    // cluster node's certification failure) it was undone whole, and runs again.
    bool retried = false;
    // Statements of the main lane that complete this one: run after it in one transaction, so
    // that a stop, an error or a lost connection between them leaves the shared table as it
    // was (with `retried`, the transaction runs again whole).
    QList<SqlText> completedBy;
    // Lane::Either: the job the step belongs to.
    int job = 0;
};

// A run that was stopped ("Zrušit", Esc): what the lanes were doing was given up.
class ChainStopped : public DbError {
public:
    ChainStopped() : DbError(QStringLiteral("Sestava byla zastavena."), 1317) {}
};

// Stops a running chain from another thread. The lanes announce their connections (enter);
// request() sets the flag that the chain looks at before each statement and ends the statement
// each lane is running on the server with KILL QUERY, sent from a connection of its own made
// with the same settings, until every lane has left.
//
// A connection id names a connection only on its own server: behind a load balancer the
// killing connection may reach another node of a cluster, where the same id is someone else's.
// Each lane therefore holds a server lock of a name no other connection uses, and a lane's
// statement is killed only through a connection that sees that lock held by the lane's id
// (the lock is seen only on the lane's own server). The killing connection is made again, up to
// eight times per lane, until it reaches that server; when it never does (a balancer that keeps
// sending it elsewhere), the lane's statement runs to its end and the chain stops before the
// next one.
class ChainStop {
public:
    explicit ChainStop(std::optional<ConnectionSettings> settings);
    ~ChainStop();
    ChainStop(const ChainStop &) = delete;
    ChainStop &operator=(const ChainStop &) = delete;

    // From any thread; returns at once, the statements are ended in the background.
    void request();
    bool requested() const { return m_requested.load(); }
    // Throws ChainStopped once a stop was requested.
    void check() const;

    // A lane's connection, from the lane's thread: announced while the object lives. Throws
    // ChainStopped when the stop came before.
    class Lane {
    public:
        Lane(ChainStop *stop, Db &db);
        ~Lane();
        Lane(const Lane &) = delete;
        Lane &operator=(const Lane &) = delete;

    private:
        ChainStop *m_stop;
        Db &m_db;
        int m_key = 0;
    };

private:
    struct Entry {
        int key;
        qint64 connection;
        QString lock;
    };
    void kill();

    const std::optional<ConnectionSettings> m_settings;
    std::atomic<bool> m_requested{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Entry> m_lanes;
    int m_nextKey = 0;
    std::thread m_killer;
};

// The statement that reads a chain's result. With `count` (a statement that gives the number of
// its rows), a long result is read in two parts at once: the first half on the main connection,
// the rest on a second one that reaches the same server. The server then orders, sends and
// compresses each part on a core of its own, and the program reads each on a thread of its own.
// The parts are the statement cut by LIMIT: its order must be complete (its last columns a
// unique key of the rows), so that both parts see the same order.
struct ChainResult {
    ChainResult(SqlText rows, SqlText rowCount = {})
        : statement(std::move(rows)), count(std::move(rowCount)) {}
    SqlText statement;
    SqlText count;
};

// Runs the steps in their order and reads the result (progress 100 after it). A step the server
// refuses stops the run with its error; a side lane still running is waited for first. With a
// `stop`, the flag is looked at before each statement of either lane, and a run stopped (its
// statement killed, or the flag set) ends with ChainStopped.
RowSet runChain(Db &db, const QList<ReportStep> &steps, const ChainResult &result,
                const std::function<void(int)> &progress, ChainStop *stop = nullptr);
