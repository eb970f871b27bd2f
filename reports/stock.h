#pragma once
// "Sestavy sklad": the stock movement of a date range per centre and item, computed on the
// server by a chain of statements over the workstation's scratch tables tmp{ws}sest1 to
// tmp{ws}sest4, and the check of the recorded balances against all movements ever made. Each
// statement of a chain carries the position the progress bar takes after it.

#include "common/database.h"
#include "common/rowset.h"
#include "common/sqltext.h"
#include "reports/chain.h"

#include <QDate>
#include <functional>

class StockReport {
public:
    // "Typ sestavy ": "Obrat skladu", "Inventura", "Seznam karet", "Kontrola".
    enum class Type { Turnover = 0, Inventory = 1, Cards = 2, Check = 3 };
    struct Params {
        QDate from, to;
        QString centre; // empty: every centre
        QString group;  // empty: every group
        QString jkp;    // a part of the item code; empty: every item
        Type type = Type::Turnover;
        bool groupTotals = false;  // " Součet ": "Skupiny"
        bool alphabetical = false; // " Třídit ": "Abecedně"
    };
    using Step = ReportStep;

    StockReport(Db &db, const QString &workstation);

    QString table(int n) const; // tmp{ws}sest<n>
    // Every statement of the run in its order, up to the result.
    QList<Step> chain(const Params &p) const;
    // The result the template reads.
    SqlText resultStatement(const Params &p) const;
    // The number of its rows, when it may be read in two parts (ChainResult); empty otherwise.
    SqlText resultCount(const Params &p) const;
    // The layout of tmp{ws}sest1 (as `name`) that the literal chain copies every movement line
    // into and groups per item. The report no longer fills it (its sums go into one row per
    // item and source); the line-by-line comparison of the tests and benchmarks does.
    static SqlText createMovements(const QString &name);
    // The template below the program folder (tmpl::sest11, ...).
    static QString templateName(const Params &p);

    // Runs the chain and reads the result; `progress` gets each step's position. A step the
    // server refuses stops the run with its error.
    RowSet run(const Params &p, const std::function<void(int)> &progress = {}, ChainStop *stop = nullptr);
    // Closing the window: every scratch table of the report is dropped.
    void drop();

private:
    // The holding tables of the receipt, till and delivery-note sums while the two lanes run.
    QString tillSums() const;
    QString deliverySums() const;
    QString receiptSums() const;
    // The catalogue's group, name and kind per centre and code, while the totals are made.
    QString catalogueRows() const;
    bool monthTotalsKept() const;
    bool recentMonth(const QDate &from, const QString &centre) const;
    static SqlText sessionMemory();
    SqlText createTotals(const Params &p) const;
    QList<Step> checkChain(const Params &p) const;
    QList<Step> movementChain(const Params &p) const;

    Db &m_db;
    QString m_ws;
};
