#pragma once
// The workstation's configuration: prodej.ini in the program folder, section LogON.
// Read once at start-up, never written.

#include "common/database.h"

#include <QString>
#include <stdexcept>

// A value of prodej.ini the program cannot work with; the text names the key and the file.
class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

struct LogOnConfig {
    QString IP = QStringLiteral("localhost");
    QString User = QStringLiteral("root");
    QString Password;
    int SQLport = 3306;
    QString CisloPC = QStringLiteral("00");
    QString Stredisko = QStringLiteral("777");
    QString centrum = QStringLiteral("N");
    QString prepocitatStav = QStringLiteral("N");
    QString testovatVerzi = QStringLiteral("A");
    qint16 typprijemky = 0;
    QString hlavniStredisko;
    QString verzeURL; // the download folder of the update check (ends in "/soubory/")

    // Missing file, section or keys give the defaults. A workstation number that cannot be part
    // of a table name throws ConfigError.
    static LogOnConfig read(const QString &iniPath);
    // Why a workstation number cannot stand in the scratch tables' names ("tmp" + it + the
    // longest suffix, unquoted): empty when it can.
    static QString workstationRefusal(const QString &cisloPC);

    bool centreSwitchAllowed() const { return centrum == QLatin1String("A"); }
    bool versionCheckAtStart() const { return testovatVerzi == QLatin1String("A"); }
    bool versionCheckHidden() const { return testovatVerzi == QLatin1String("X"); }
    ConnectionSettings connection() const;
};

inline const QString kConfigFile = QStringLiteral("prodej.ini");
inline const QString kSettingsFile = QStringLiteral("prijem.ini");
