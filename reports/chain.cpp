#include "reports/chain.h"

#include "common/sqltext.h"

#include <QRandomGenerator>
#include <atomic>
#include <exception>
#include <future>
#include <thread>

namespace {
// The side lane: its statements, one after another, on a connection of its own, once that
// connection has been found to reach the same server as the main lane's (`sameServer`): the
// lanes hand each other MyISAM holding tables, which only exist on the server that wrote them.
// A load balancer may send the second connection to another node of a cluster; the lane then
// runs nothing and the main lane runs its statements itself.
class SideLane {
public:
    SideLane(const ConnectionSettings &settings, QList<SqlText> statements, const QString &probe,
             qint64 mainConnection)
        : m_thread([this, settings, statements = std::move(statements), probe, mainConnection] {
              static std::atomic<int> serial{0};
              bool answered = false;
              try {
                  Db db(QStringLiteral("sestava-vedle-%1").arg(++serial));
                  db.open(settings);
                  // the lock the main lane holds is seen as its own only on the same server
                  const QVariant holder =
                      db.scalar(QStringLiteral("SELECT IS_USED_LOCK(") + quoted(probe) + QLatin1Char(')'));
                  const bool same =
                      holder.isValid() && !holder.isNull() && holder.toLongLong() == mainConnection;
                  m_same.set_value(same);
                  answered = true;
                  if (!same) return;
                  for (const SqlText &s : statements)
                      db.exec(s);
              } catch (...) {
                  if (answered)
                      m_error = std::current_exception();
                  else
                      m_same.set_exception(std::current_exception());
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

private:
    std::exception_ptr m_error;
    std::promise<bool> m_same;
    std::future<bool> m_sameAnswer = m_same.get_future();
    std::thread m_thread; // last: starts when the members above exist
};

// A lock name no other connection uses: held by the main lane while the side lane looks for it.
QString probeName() {
    return QStringLiteral("prijem.sestava.%1")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}
} // namespace

RowSet runChain(Db &db, const QList<ReportStep> &steps, const SqlText &result,
                const std::function<void(int)> &progress) {
    std::unique_ptr<SideLane> side;
    bool inline_ = false; // the side lane's statements run on the main connection, in their order
    for (qsizetype i = 0; i < steps.size(); ++i) {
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
                const RowSet held = db.select(QStringLiteral("SELECT GET_LOCK(") + quoted(probe) +
                                              QStringLiteral(", 0) AS held, CONNECTION_ID() AS connection"));
                const qint64 connection = held.value(0, QStringLiteral("held")).toInt() == 1
                                              ? held.value(0, QStringLiteral("connection")).toLongLong()
                                              : -1;
                side = std::make_unique<SideLane>(*db.settings(), statements, probe, connection);
                bool same = false;
                try {
                    same = side->sameServer();
                } catch (...) {
                    db.exec(QStringLiteral("SELECT RELEASE_LOCK(") + quoted(probe) + QLatin1Char(')'));
                    throw;
                }
                db.exec(QStringLiteral("SELECT RELEASE_LOCK(") + quoted(probe) + QLatin1Char(')'));
                if (!same) {
                    side->join();
                    side.reset();
                    inline_ = true;
                    if (!step.statement.isEmpty()) db.exec(step.statement);
                }
            }
            continue;
        case ReportStep::Lane::Join:
            if (side) {
                side->join();
                side.reset();
            }
            inline_ = false;
            break;
        case ReportStep::Lane::Main:
            if (step.retried)
                retryOnConflict([&] { db.exec(step.statement); });
            else if (!step.statement.isEmpty())
                db.exec(step.statement);
            break;
        }
        if (progress) progress(step.progress);
    }
    RowSet rows = db.select(result);
    if (progress) progress(100);
    return rows;
}
