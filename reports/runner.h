#pragma once
// A report's statements run on a connection of their own in a worker thread, so that the window
// keeps painting (and its progress bar moving) while a long statement works on the server. The
// caller waits without taking user input; the rows, or the error, come back to it.

#include "common/database.h"
#include "common/rowset.h"

#include <functional>

using ReportWork = std::function<RowSet(Db &db, const std::function<void(int)> &progress)>;

// Runs `work` on a new connection made with `settings`; `progress` is called in the caller's
// thread with each position the work reports. Rethrows the work's error.
RowSet runOnOwnConnection(const ConnectionSettings &settings, const ReportWork &work,
                          const std::function<void(int)> &progress);
