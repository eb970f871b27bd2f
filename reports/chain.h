#pragma once
// A report computed on the server by a chain of statements, each followed by the position the
// progress bar takes after it, and then read by one result statement.
//
// Steps of the side lane run on a second connection of their own, alongside the main lane: they
// start when the chain reaches the first of them and the main lane waits for them at the next
// join step. The server then works on two cores for the long scans.

#include "common/database.h"
#include "common/rowset.h"
#include "common/sqltext.h"

#include <functional>

struct ReportStep {
    enum class Lane { Main, Side, Join };
    SqlText statement; // empty: the progress bar only moves
    int progress = 0;  // the side lane reports none
    Lane lane = Lane::Main;
    // A statement of the main lane that changes a shared table: refused for a conflict (a
    // cluster node's certification failure) it was undone whole, and runs again.
    bool retried = false;
};

// Runs the steps in their order and reads the result (progress 100 after it). A step the server
// refuses stops the run with its error; a side lane still running is waited for first.
RowSet runChain(Db &db, const QList<ReportStep> &steps, const SqlText &result,
                const std::function<void(int)> &progress);
