#pragma once
// "Sestava inventura - terminál": the counts of a stock-taking (sklinv) compared with the
// catalogue's balances, corrected for till sales made after each item was counted; archiving
// the comparison (sklinvarch) ends the stock-taking; an archived one can be shown again.

#include "common/database.h"
#include "common/rowset.h"
#include "common/sqltext.h"
#include "reports/chain.h"

#include <functional>
#include <optional>

class StockTaking {
public:
    // " Třídit ": "JKP", "Abecedně", "Skupina, JKP", "Skupina, abecedně".
    enum class Order { Code = 0, Name = 1, GroupCode = 2, GroupName = 3 };
    // One archived stock-taking of a centre: its day and time as the archive list gives them.
    struct Archive {
        QString datum, cas, label; // label: weekday, day.month.year, time
    };
    struct Params {
        QString centre;
        QString group; // empty: the counted items; otherwise every active item of the group
        Order order = Order::Code;
        std::optional<Archive> archive; // show this archive instead of the current counts
    };
    using Step = ReportStep;

    StockTaking(Db &db, const QString &workstation);

    QString table(int n) const; // tmp{ws}sest<n>; sest3 holds the counts a comparison read
    // The archives of a centre, the newest first (weekday names in Czech).
    QList<Archive> archives(const QString &centre);
    QList<Step> chain(const Params &p) const;
    SqlText resultStatement(const Params &p) const;
    static QString templateName(Order order);
    RowSet run(const Params &p, const std::function<void(int)> &progress = {}, ChainStop *stop = nullptr);
    // Archiving the comparison just computed, in one transaction: its rows go to the archive and
    // exactly the counts it read are cleared (of the group, with one); counts the terminal import
    // added after the comparison stay for the next one. Returns how many stayed so.
    int archive(const Params &p);
    // The message for counts that arrived after the comparison; empty for none.
    static QString laterCountsNote(int later);
    void drop();

private:
    Db &m_db;
    QString m_ws;
};
