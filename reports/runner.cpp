/*
 * Runs a report's work on a worker thread over a fresh, separately named connection, while the
 * caller spins a local event loop until the thread finishes. Positions the work reports are posted
 * to a receiver object in the caller's thread. The rows or the exception come back through
 * captured locals, which are read only after the thread has been joined.
 */
#include "reports/runner.h"

#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

RowSet runOnOwnConnection(const ConnectionSettings &settings, const ReportWork &work,
                          const std::function<void(int)> &progress, ChainStop *stop) {
    static std::atomic<int> serial{0};
    // The counter gives each run its own connection name: sestava-1, sestava-2 and so on.
    const QString name = QStringLiteral("sestava-%1").arg(++serial);
    RowSet result;
    std::exception_ptr error;
    QEventLoop loop;
    // Calls posted to it run in the caller's thread during loop.exec.
    QObject receiver; // lives in the caller's thread: the positions reach it queued
    std::unique_ptr<QThread> thread(QThread::create([&] {
        Db db(name);
        try {
            db.open(settings);
            std::optional<ChainStop::Lane> lane;
            if (stop) lane.emplace(stop, db);
            result = work(
                db,
                [&](int position) {
                    QMetaObject::invokeMethod(
                        &receiver, [&progress, position] { progress(position); }, Qt::QueuedConnection);
                },
                stop);
            // check throws once a stop has been requested.
            if (stop) stop->check(); // stopped while the result was read: not shown either
        } catch (...) {
            error = std::current_exception();
            if (stop && stop->requested()) {
                // a procedure killed inside its transaction leaves it open: undone before the
                // connection closes
                if (db.isOpen()) try {
                        db.exec(QStringLiteral("ROLLBACK"));
                    } catch (...) {
                    }
                // After a requested stop, whatever failed is reported as ChainStopped.
                error = std::make_exception_ptr(ChainStopped());
            }
        }
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(stop ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // The loop quits on finished, and wait makes sure the thread has ended before result and error
    // are read.
    thread->wait();
    if (error) std::rethrow_exception(error);
    return result;
}
