#include "reports/runner.h"

#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>

RowSet runOnOwnConnection(const ConnectionSettings &settings, const ReportWork &work,
                          const std::function<void(int)> &progress) {
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("sestava-%1").arg(++serial);
    RowSet result;
    std::exception_ptr error;
    QEventLoop loop;
    QObject receiver; // lives in the caller's thread: the positions reach it queued
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            Db db(name);
            db.open(settings);
            result = work(db, [&](int position) {
                QMetaObject::invokeMethod(
                    &receiver, [&progress, position] { progress(position); }, Qt::QueuedConnection);
            });
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (error) std::rethrow_exception(error);
    return result;
}
