/*
 * Reads the LogON section of an ini file into a LogOnConfig that starts from the struct's
 * defaults, so a missing file, section or key keeps the default. The workstation number is checked
 * last, and a refused one throws ConfigError. workstationRefusal gives empty text for an
 * acceptable number, or a Czech message naming the key and the file. connection copies host, port,
 * user and password into ConnectionSettings and leaves its other fields at their defaults.
 */
#include "common/config.h"

#include "common/inifile.h"
#include "common/vocabulary.h"

#include <algorithm>
#include <limits>

LogOnConfig LogOnConfig::read(const QString &iniPath) {
    const IniFile ini(iniPath);
    const QString s = QStringLiteral("LogON");
    LogOnConfig c;
    c.IP = ini.value(s, QStringLiteral("IP"), c.IP);
    c.User = ini.value(s, QStringLiteral("User"), c.User);
    c.Password = ini.value(s, QStringLiteral("Password"), c.Password);
    c.SQLport = ini.intValue(s, QStringLiteral("SQLport"), c.SQLport);
    c.CisloPC = ini.value(s, QStringLiteral("CisloPC"), c.CisloPC);
    c.Stredisko = ini.value(s, QStringLiteral("Stredisko"), c.Stredisko);
    c.centrum = ini.value(s, QStringLiteral("centrum"), c.centrum);
    c.prepocitatStav = ini.value(s, QStringLiteral("prepocitatStav"), c.prepocitatStav);
    c.testovatVerzi = ini.value(s, QStringLiteral("testovatVerzi"), c.testovatVerzi);
    const int typ = ini.intValue(s, QStringLiteral("typprijemky"), c.typprijemky);
    // The key is read as an int and kept only when it fits in qint16; 70000, for example, leaves
    // the default 0.
    if (typ >= std::numeric_limits<qint16>::min() && typ <= std::numeric_limits<qint16>::max())
        c.typprijemky = qint16(typ);
    c.hlavniStredisko = ini.value(s, QStringLiteral("hlavniStredisko"), c.hlavniStredisko);
    c.verzeURL = ini.value(s, QStringLiteral("verzeURL"), c.verzeURL);
    // A missing CisloPC key is checked too, as the default "00", which passes.
    if (const QString refused = workstationRefusal(c.CisloPC); !refused.isEmpty()) throw ConfigError(refused);
    return c;
}

QString LogOnConfig::workstationRefusal(const QString &cisloPC) {
    // Only ASCII letters and digits pass, so an accented letter or a dash is refused. all_of is
    // true on an empty string, which is why emptiness is tested separately below.
    const bool plain = std::all_of(cisloPC.cbegin(), cisloPC.cend(), [](QChar ch) {
        return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
               (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
               (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
    });
    // "PC7" passes when kMaxWorkstationLength is at least 3, while "" and "PC-7" get the message.
    if (plain && !cisloPC.isEmpty() && cisloPC.size() <= kMaxWorkstationLength) return {};
    return QStringLiteral(
               "Číslo stanice „%1“ (klíč CisloPC v oddílu [LogON] souboru prodej.ini) smí obsahovat "
               "jen písmena bez diakritiky a číslice, nejméně jeden a nejvýše %2 znaků. Opravte "
               "ho v souboru prodej.ini; program se ukončí.")
        .arg(cisloPC)
        .arg(kMaxWorkstationLength);
}

ConnectionSettings LogOnConfig::connection() const {
    ConnectionSettings cs;
    cs.host = IP;
    cs.port = SQLport;
    cs.user = User;
    cs.password = Password;
    return cs;
}
