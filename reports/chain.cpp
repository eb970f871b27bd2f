#include "reports/chain.h"

RowSet runChain(Db &db, const QList<ReportStep> &steps, const SqlText &result,
                const std::function<void(int)> &progress) {
    for (const ReportStep &step : steps) {
        if (!step.statement.isEmpty()) db.exec(step.statement);
        if (progress) progress(step.progress);
    }
    RowSet rows = db.select(result);
    if (progress) progress(100);
    return rows;
}
