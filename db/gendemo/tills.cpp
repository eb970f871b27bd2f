// Till sales: the receipts' lines (uctenky) and their costs (uctenkynakl).
#include "db/gendemo/gendemo.h"

#include <algorithm>
#include <cmath>

namespace gendemo {

// A moment of a till sale: the shop is open from 7 to 20 h, busiest in the morning and after
// work.
int shopSecond() {
    static const int weights[] = {3, 6, 8, 9, 8, 7, 6, 7, 9, 10, 9, 6, 2}; // 7 h ... 19 h
    int x = rnd(1, 90);
    int hour = 7;
    for (const int w : weights) {
        if (x <= w) break;
        x -= w;
        ++hour;
    }
    return hour * 3600 + rnd(0, 3599);
}

// Till sales and delivery notes until the next receipt.
void History::writeSales(CentreRun &run, int r) {
    const Centre &c = run.c;
    const QDate d = run.dates[size_t(r)];
    const QDate next = r + 1 < c.receipts ? run.dates[size_t(r) + 1] : m_today;
    const int sales = m_large ? (r % 20 == 0 ? 2 : 0) : rnd(2, 8);
    for (int sIdx = 0; sIdx < sales; ++sIdx) {
        const int item = rnd(0, itemCount - 1);
        const Item &it = m_items[size_t(item)];
        if (it.povaha == 'P' || run.stock[size_t(item)] <= 0) continue;
        const double qty =
            std::min(run.stock[size_t(item)],
                     it.povaha == 'V' ? std::round(rnd01() * 3000.0 + 100) / 1000.0 : double(rnd(1, 6)));
        const QDate sd = d.daysTo(next) > 0 ? d.addDays(rnd(0, int(d.daysTo(next)))) : d;
        const QDateTime st(sd, QTime(rnd(8, 18), rnd(0, 59), rnd(0, 59)));
        const double cost = m_items[size_t(item)].pnc;
        if (rnd01() < 0.85)
            writeTillSale(c, it, qty, sd, st, cost);
        else
            writeDeliveryNote(run, it, qty, sd, cost);
        takeFromCards(run, item, qty);
    }
}

// Till receipts and delivery notes until the next receipt, in the large set: till receipts of one
// to five lines (now and then a large basket) at any hour the shop is open, and about every
// other time a delivery note of several lines. The items are drawn from those in stock, so that
// every draw becomes a line.
void History::writeLargeSales(CentreRun &run, int r) {
    const Centre &c = run.c;
    if (run.sellable.empty()) return;
    const QDate d = run.dates[size_t(r)];
    const QDate next = r + 1 < c.receipts ? run.dates[size_t(r) + 1] : m_today;
    const int days = int(std::max<qint64>(0, d.daysTo(next)));
    const int tills = rnd(4, 9);
    for (int t = 0; t < tills; ++t) {
        const QDate sd = days > 0 ? d.addDays(rnd(0, days)) : d;
        const qint64 at = secondsAt(sd, shopSecond());
        ++run.tillReceipts;
        const int lines = rnd(1, 50) == 1 ? rnd(6, 15) : rnd(1, 5); // now and then a large basket
        for (int l = 0; l < lines && !run.sellable.empty(); ++l) {
            const int item = pick(run.sellable);
            const Item &it = m_items[size_t(item)];
            const double want = it.povaha == 'V' ? std::round(rnd01() * 3000.0 + 100) / 1000.0
                                                 : (rnd01() < 0.7 ? 1.0 : double(rnd(2, 6)));
            const double qty = std::min(run.stock[size_t(item)], want);
            run.tillLines.push_back({at, run.tillReceipts, item, qty, it.pnc});
            takeFromCards(run, item, qty);
            stockChanged(run, item, at, -qty);
        }
    }
    if (rnd01() >= 0.45) return;
    writeLargeDeliveryNote(run, d, days);
}

// The till receipts of the large set in the order of their moments, numbered on within each year.
void History::writeTillReceipts(CentreRun &run) {
    std::stable_sort(run.tillLines.begin(), run.tillLines.end(), [](const TillLine &a, const TillLine &b) {
        return a.at < b.at || (a.at == b.at && a.receipt < b.receipt);
    });
    int receipt = -1;
    qint64 cis = 0;
    QString when;
    for (const TillLine &t : run.tillLines) {
        if (t.receipt != receipt) {
            receipt = t.receipt;
            const QDate d = QDate::fromJulianDay(t.at / 86400);
            when = stamp(d, int(t.at % 86400));
            cis = QStringLiteral("%1%2").arg(d.year() - 1800).arg(run.c.code).toLongLong() * 100000 +
                  ++run.tillSeqByYear[d.year()];
        }
        writeTillLine(run.c, m_items[size_t(t.item)], t.qty, cis, when, t.cost);
    }
    run.tillLines = std::vector<TillLine>();
}

void History::writeTillSale(const Centre &c, const Item &it, double qty, const QDate &sd, const QDateTime &st,
                            double cost) {
    ++m_saleCounter;
    const qint64 cis = QStringLiteral("%1%2").arg(sd.year() - 1800).arg(c.code).toLongLong() * 100000 +
                       m_saleCounter % 100000;
    writeTillLine(c, it, qty, cis, dt(st), cost);
}

// One line of a till receipt: the sale (uctenky) and its cost (uctenkynakl).
void History::writeTillLine(const Centre &c, const Item &it, double qty, qint64 cis, const QString &when,
                            double cost) {
    m_insUct.add(
        {QString::number(cis), q(c.code), when, q(it.jkpov), q(it.nazev), num(qty, 4), num(it.pc, 2)});
    m_insUctN.add({QString::number(cis), q(c.code), when, q(it.jkpov), q(it.nazev), q(it.mj), num(qty, 4),
                   num(cost, 2), num(round2(qty * cost), 2), num(round2(qty * cost * 0.01), 2)});
}

} // namespace gendemo
