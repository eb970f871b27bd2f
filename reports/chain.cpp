#include "reports/chain.h"

#include <atomic>
#include <exception>
#include <thread>

namespace {
// The side lane: its statements, one after another, on a connection of its own.
class SideLane {
public:
    SideLane(const ConnectionSettings &settings, QList<SqlText> statements)
        : m_thread([this, settings, statements = std::move(statements)] {
              static std::atomic<int> serial{0};
              try {
                  Db db(QStringLiteral("sestava-vedle-%1").arg(++serial));
                  db.open(settings);
                  for (const SqlText &s : statements)
                      db.exec(s);
              } catch (...) {
                  m_error = std::current_exception();
              }
          }) {}
    ~SideLane() {
        if (m_thread.joinable()) m_thread.join();
    }
    void join() {
        m_thread.join();
        if (m_error) std::rethrow_exception(m_error);
    }

private:
    std::exception_ptr m_error;
    std::thread m_thread; // last: starts when the members above exist
};
} // namespace

RowSet runChain(Db &db, const QList<ReportStep> &steps, const SqlText &result,
                const std::function<void(int)> &progress) {
    std::unique_ptr<SideLane> side;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const ReportStep &step = steps[i];
        switch (step.lane) {
        case ReportStep::Lane::Side:
            if (!side) {
                QList<SqlText> statements;
                for (qsizetype k = i; k < steps.size() && steps[k].lane != ReportStep::Lane::Join; ++k)
                    if (steps[k].lane == ReportStep::Lane::Side) statements << steps[k].statement;
                if (!db.settings()) throw DbError(QStringLiteral("Spojení s databází není otevřeno."));
                side = std::make_unique<SideLane>(*db.settings(), statements);
            }
            continue;
        case ReportStep::Lane::Join:
            if (side) {
                side->join();
                side.reset();
            }
            break;
        case ReportStep::Lane::Main:
            if (!step.statement.isEmpty()) db.exec(step.statement);
            break;
        }
        if (progress) progress(step.progress);
    }
    RowSet rows = db.select(result);
    if (progress) progress(100);
    return rows;
}
