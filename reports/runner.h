#pragma once
// A report's statements run on a connection of their own in a worker thread, so that the window
// keeps painting (and its progress bar moving) while a long statement works on the server. The
// rows, or the error, come back to the caller.

#include "common/database.h"
#include "common/rowset.h"
#include "reports/chain.h"

#include <functional>

// The work gets the connection, the progress to report, and the stop to pass to its chain
// (nullptr: the run cannot be stopped).
using ReportWork = std::function<RowSet(Db &db, const std::function<void(int)> &progress, ChainStop *stop)>;

// Runs `work` on a new connection made with `settings`; `progress` is called in the caller's
// thread with each position the work reports. Rethrows the work's error.
//
// Without a `stop` the caller waits without taking user input. With one, the caller's events
// all go on (the caller keeps from the user what must not start meanwhile), the connection is a
// lane of the stop, and once the stop is requested the run ends with ChainStopped: a statement
// killed, a transaction the work had open rolled back, nothing read.
RowSet runOnOwnConnection(const ConnectionSettings &settings, const ReportWork &work,
                          const std::function<void(int)> &progress, ChainStop *stop = nullptr);
