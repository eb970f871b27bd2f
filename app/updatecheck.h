#pragma once
// The update check: asks the chain's download folder (an http address ending in "/soubory/")
// whether a newer build of the program is offered, and fetches the updater. Files live in the
// program folder: "obnovar.ver" (the version list, its second line is read), "verze.log" (the
// two time stamps compared) and the updater "obnovar". No widgets: the menu item drives it.

#include <QDateTime>
#include <QString>
#include <QUrl>

struct UpdateSettings {
    QString baseUrl;       // the download folder; empty: no check, nothing on the network
    QString programFolder; // where the files go, with a trailing separator
    QString programPath;   // the installed program file, whose last-write time is its version
    int timeoutMs = 10000; // for every request
};

class UpdateCheck {
public:
    explicit UpdateCheck(UpdateSettings settings) : m_settings(std::move(settings)) {}

    // Fetches url into target: only a complete answer with HTTP status 200 replaces the target
    // (written to a temporary file and renamed into place); otherwise the target is untouched
    // and false comes back, with the reason in lastError().
    bool DownloadFile(const QUrl &url, const QString &target);
    const QString &lastError() const { return m_lastError; }

    // The file's last-write time in local time, at the two-second steps of the DOS file date;
    // 30.12.1899 00:00 when the file does not exist.
    static QDateTime FileAgeDateTime(const QString &name);

    enum class Result {
        Offered,   // a newer version is offered (and, with fetch, the updater arrived whole)
        None,      // none, or no answer, or a version list of fewer than two lines
        NotFetched // a newer version is offered but the updater could not be fetched
    };
    // `program` is the name the version list carries.
    Result CheckNewVersion(const QString &base, const QString &program, bool fetch);

    // Where the updater `base` is put and started from.
    QString updaterPath(const QString &base) const;
    // The offered time stamp read from a version list's second line (empty when absent).
    static QString offeredStamp(const QString &secondLine, const QString &program);

private:
    QString inFolder(const QString &name) const;

    UpdateSettings m_settings;
    QString m_lastError;
};
