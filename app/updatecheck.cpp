/*
 * Checks for a newer build of the program and fetches the updater into the program folder.
 * DownloadFile streams one HTTP answer into a QSaveFile, bounded by a single-shot timer and a
 * local event loop, and records why it failed in m_lastError. CheckNewVersion first downloads the
 * version list. It then compares the list's offered stamp, as text, with the installed program
 * file's rounded last-write time. It writes both stamps to the log, and when asked it downloads
 * the updater and marks it executable.
 */
#include "app/updatecheck.h"

#include "common/helpers.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <QTimer>

namespace {
// Fixed-width and zero-padded, so comparing two stamps as text gives the same order as comparing
// the times; the offered stamp must be in this same form.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

QString UpdateCheck::inFolder(const QString &name) const {
    return PathInFolder(m_settings.programFolder, name);
}

QString UpdateCheck::updaterPath(const QString &base) const {
    return inFolder(base); // the updater's Linux build carries the base name alone
}

bool UpdateCheck::DownloadFile(const QUrl &url, const QString &target) {
    m_lastError.clear();
    // Uses the system's proxy settings; this is a process-wide setting.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Varnex"));
    // always from the server, never from a cache
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The transfer timeout fires only when no data arrives for this long; the deadline timer below
    // limits the whole download to the same value.
    request.setTransferTimeout(m_settings.timeoutMs);

    // QSaveFile writes to a temporary file, so the target stays as it was until commit().
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Aborting makes the reply finish with an error, which also quits the loop, so the loop cannot
    // wait longer than timeoutMs.
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    // Writes each chunk as it arrives, so a large file is not held in memory.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { file.write(reply->readAll()); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_settings.timeoutMs);
    // The loop is skipped if the reply has already finished, because no further finished signal
    // would come to quit it. User input is excluded, so the window's controls do not act while the
    // download runs.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Picks up any data left after the last readyRead.
    file.write(reply->readAll());

    // The status is 0 when no HTTP answer arrived.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // If the deadline timer is still running, the network error is Qt's own, so its text is used;
    // if the timer has stopped, the deadline aborted the reply, for example "10 s" with timeoutMs
    // 10000. With no network error, any status other than 200, such as 404, is reported by its
    // number.
    bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    if (!ok)
        m_lastError =
            reply->error() != QNetworkReply::NoError
                ? (deadline.isActive()
                       ? reply->errorString()
                       : QStringLiteral("Server neodpověděl do %1 s.").arg(m_settings.timeoutMs / 1000))
                : QStringLiteral("Server odpověděl stavem %1.").arg(status);
    // A short body is caught when the server sent a length, for example 4096 bytes written against
    // a Content-Length of 5000.
    if (ok && length.isValid() && length.toLongLong() != file.size()) {
        ok = false;
        m_lastError =
            QStringLiteral("Soubor nepřišel celý (%1 z %2 bajtů).").arg(file.size()).arg(length.toLongLong());
    }
    reply->deleteLater();
    if (!ok) {
        // Discards the temporary file, so a failed download never replaces an earlier good file.
        file.cancelWriting();
        return false;
    }
    // The rename into place can still fail; the target then also stays untouched.
    if (!file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    return true;
}

QDateTime UpdateCheck::FileAgeDateTime(const QString &name) {
    const QFileInfo info(name);
    if (!info.exists()) return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // Converted to local time, so the stamp can be compared with the offered stamp as local
    // wall-clock text.
    const QDateTime t = info.lastModified().toLocalTime();
    // Seconds are rounded down to even, so 14:07:33 becomes 14:07:32.
    const QTime time = t.time();
    // the DOS file date counts seconds in steps of two
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
}

QString UpdateCheck::offeredStamp(const QString &secondLine, const QString &program) {
    // Both the program name and the ".000" marker become '|' separators; the stamp is the piece at
    // index 1, with spaces trimmed.
    QString line = ReplaceText(secondLine, program, QStringLiteral("|"));
    line = ReplaceText(line, QStringLiteral(".000"), QStringLiteral("|"));
    return NthToken(line, QLatin1Char('|'), 1).trimmed();
}

UpdateCheck::Result UpdateCheck::CheckNewVersion(const QString &base, const QString &program, bool fetch) {
    const QString ver = base + QStringLiteral(".ver");
    QFile::remove(inFolder(ver)); // an old list can never announce a new version
    // An empty base address means nothing is requested from the network.
    if (m_settings.baseUrl.isEmpty()) return Result::None;
    if (!DownloadFile(QUrl(m_settings.baseUrl + ver), inFolder(ver))) return Result::None;

    QFile list(inFolder(ver));
    if (!list.open(QIODevice::ReadOnly)) return Result::None;
    QTextStream in(&list);
    // The list is read as Latin-1; only its second line is used.
    in.setEncoding(QStringConverter::Latin1);
    in.readLine();
    const bool hasSecond = !in.atEnd();
    const QString offered = hasSecond ? offeredStamp(in.readLine(), program) : QString();
    const QString installed = FileAgeDateTime(m_settings.programPath).toString(kStampFormat);
    // The comparison is on text: an offered "2015-04-02 08:00:00" beats an installed "2015-04-01
    // 17:30:00". A missing program file gives "1899-12-30 00:00:00", which any later offer beats.
    const Result result = hasSecond && offered > installed ? Result::Offered : Result::None;

    // The log is rewritten on each check that obtained a list, whatever the result.
    QFile log(inFolder(QStringLiteral("verze.log")));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream out(&log);
        out << "Verze programu: " << installed << '\n' << "Verze internet: " << offered << '\n';
    }

    if (result == Result::Offered && fetch) {
        const QString updater = updaterPath(base);
        // The updater's address is the base address followed by its base name.
        if (!DownloadFile(QUrl(m_settings.baseUrl + base), updater)) return Result::NotFetched;
        // The downloaded file is made executable so it can be started.
        QFile::setPermissions(updater, QFile::permissions(updater) | QFileDevice::ExeOwner |
                                           QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }
    return result;
}
