#pragma once
// What a window needs of the running program: the one connection, the configuration values
// read at start-up, the program folder and the current centre. The main window owns it and
// hands it to every window it opens; no window reaches into the main window.

#include "common/config.h"
#include "common/database.h"

#include <QString>

class AppContext {
public:
    explicit AppContext(const QString &folder, const QString &connectionName = QStringLiteral("prijem"))
        : programFolder(folder), m_db(connectionName) {}
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    Db &db() { return m_db; }

    // Takes the values of prodej.ini; the current centre becomes the configured one.
    void apply(const LogOnConfig &cfg) {
        config = cfg;
        CisloPC = cfg.CisloPC;
        Stredisko = cfg.Stredisko;
        prepocitatStav = cfg.prepocitatStav;
        typprijemky = cfg.typprijemky;
        hlavniStredisko = cfg.hlavniStredisko;
    }

    // Stock is recomputed before the item picker shows its list.
    bool recomputeStockFirst() const { return prepocitatStav == QLatin1String("A"); }

    const QString programFolder;
    LogOnConfig config;      // as read at start-up
    QString CisloPC;         // the workstation number, {ws} of the scratch tables
    QString Stredisko;       // the current centre: the configured one until switched
    QString prepocitatStav;  // "A": recompute stock before the item picker shows
    qint16 typprijemky = 0;  // 1: the receipt prints with pri11.fr3
    QString hlavniStredisko; // the centre that maintains the catalogue (empty: any)

private:
    Db m_db;
};
