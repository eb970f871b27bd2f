#pragma once
// A report computed on the server by a chain of statements, each followed by the position the
// progress bar takes after it, and then read by one result statement.

#include "common/database.h"
#include "common/rowset.h"
#include "common/sqltext.h"

#include <functional>

struct ReportStep {
    SqlText statement; // empty: the progress bar only moves
    int progress = 0;
};

// Runs the steps in their order and reads the result (progress 100 after it). A step the server
// refuses stops the run with its error.
RowSet runChain(Db &db, const QList<ReportStep> &steps, const SqlText &result,
                const std::function<void(int)> &progress);
