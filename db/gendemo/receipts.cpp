// Receipts with their lines and stock cards; the history of each centre starts here.
#include "db/gendemo/gendemo.h"

#include <cmath>
#include <map>

namespace gendemo {

// Posting time of a receipt: old receipts are posted a few days later, recent ones wait.
QString postingTime(const QDate &d, int r, const QDate &today) {
    // A receipt stays unposted (NULL) unless one of the cases below sets a time.
    QString zauct = QStringLiteral("NULL");
    const qint64 age = d.daysTo(today);
    // Receipts older than 60 days are posted 3–25 days after their date in 92 of 100 cases.
    // Younger ones stay unposted.
    if (age > 60 && rnd01() < 0.92)
        zauct = dt(QDateTime(d.addDays(rnd(3, 25)), QTime(rnd(8, 15), rnd(0, 59), 0)));
    // Receipts 13, 110, 207 … get a posting in 2001, earlier than their own date. Receipts 44, 133
    // … get one in 2005, and that later override wins when both match.
    if (r % 97 == 13) zauct = dt(QDateTime(QDate(2001, 3, 15), QTime(10, 0)));
    if (r % 89 == 44) zauct = dt(QDateTime(QDate(2005, 1, 1), QTime(0, 0)));
    return zauct;
}

void History::writeCentre(const Centre &c) {
    // One run per centre: each item's card list and stock start empty, and the receipt dates are
    // drawn up front.
    CentreRun run{c, std::vector<std::vector<Card>>(m_items.size()), std::vector<double>(m_items.size(), 0.0),
                  receiptDates(c)};
    // Only a centre of the large set with more items than itemCount takes the large path. Filling
    // sellablePos is what turns stockChanged on.
    const bool large = m_large && c.items > itemCount;
    if (large) run.sellablePos.assign(m_items.size(), -1);
    // Sales follow each receipt's lines, so goods just received can be sold before the next
    // receipt.
    for (int r = 0; r < c.receipts; ++r) {
        const ReceiptHead head = writeReceipt(run, r);
        addLines(run, head);
        if (large)
            writeLargeSales(run, r);
        else
            writeSales(run, r);
    }
    // terminal counts of a stock-taking in progress (centre 777 only)
    if (large) {
        // Till lines are collected during the loop and written here in sorted order. The
        // stock-taking then rebuilds the book stock from the final stock and the recent movements.
        writeTillReceipts(run);
        writeStockTaking(run);
    } else if (c.code == QLatin1String("777"))
        writeTerminalCounts(c, run.stock);
}

// Receipt dates spread from 2012 (with --years, the large centre's from N years ago) to today,
// in order.
std::vector<QDate> History::receiptDates(const Centre &c) {
    const QDate first = years && c.items > itemCount ? m_today.addYears(-years) : QDate(2012, 1, 2);
    const qint64 span = first.daysTo(m_today);
    std::vector<QDate> dates;
    dates.reserve(size_t(c.receipts));
    for (int i = 0; i < c.receipts; ++i)
        dates.push_back(first.addDays(qint64(double(span) * (double(i) + rnd01()) / c.receipts)));
    return dates;
}

ReceiptHead History::writeReceipt(CentreRun &run, int r) {
    const Centre &c = run.c;
    const QDate d = run.dates[size_t(r)];
    const int year = d.year();
    // The number is year minus 1800, then the centre code, times 10000. For example, centre 777's
    // receipts in 2015 are numbered 2157770001, 2157770002 and so on, restarting each year.
    const qint64 base = QStringLiteral("%1%2").arg(year - 1800).arg(c.code).toLongLong() * 10000;
    const qint64 cislo = base + (++run.seqByYear[year]);
    const bool internal = rnd01() < 0.1;
    // Drawn only for non-internal receipts because of the short-circuit; about 3% of those return
    // goods.
    const bool isReturn = !internal && rnd01() < 0.03;
    const Supplier &s = pick(m_suppliers);
    const QDateTime kdy(d, QTime(rnd(7, 17), rnd(0, 59), rnd(0, 59)));
    const QString zauct = postingTime(d, r, m_today);
    // An internal receipt names a centre from 1 to 99 as its source. External receipts with r mod
    // 211 equal to 17 have no IČO.
    const QString ico = internal ? QString::number(rnd(1, 99)) : (r % 211 == 17 ? QString() : s.ico);
    const QString name = internal ? QStringLiteral("Převodka ze střediska %1").arg(ico) : s.name;
    // The flag column is 1 when the IČO has fewer than four characters, that is, for internal
    // receipts and for those without an IČO.
    m_insPrijem.add(
        {QString::number(cislo), q(c.code), dd(d),
         q(internal ? QStringLiteral("VP%1").arg(r) : QStringLiteral("FA%1").arg(m_receiptCounter + 240001)),
         q(ico), q(name), q(internal ? QString() : s.town), q(internal ? QString() : s.street),
         q(internal ? QString() : s.psc), q(internal ? QString() : s.town),
         ico.size() < 4 ? QStringLiteral("1") : QStringLiteral("0"), QString::number(d.month()),
         QString::number(year), zauct});
    ++m_prijemRows;
    ++m_receiptCounter;
    return {cislo, isReturn, kdy};
}

// The receipt's lines, each with a new stock card.
void History::addLines(CentreRun &run, const ReceiptHead &head) {
    const Centre &c = run.c;
    // Repeated items are skipped, not redrawn, so a receipt can have fewer than n lines.
    const int n = rnd(c.linesMin, c.linesMax);
    std::map<int, bool> usedItems;
    for (int l = 0; l < n; ++l) {
        int item = rnd(0, c.items - 1);
        if (usedItems.count(item)) continue;
        const Item &it = m_items[size_t(item)];
        double qty;
        if (head.isReturn) {
            // A return line has a negative quantity of 1 to 3 units, capped by the stock.
            if (it.povaha == 'P' || run.stock[size_t(item)] < 1) continue;
            qty = -std::min(run.stock[size_t(item)], double(rnd(1, 3)));
        } else {
            // Weighed items get 0.5 to 20.5 at three decimals; other items get whole units from 1
            // to 48.
            qty = it.povaha == 'V' ? std::round(rnd01() * 20000.0 + 500) / 1000.0 : double(rnd(1, 48));
        }
        usedItems[item] = true;
        // The price varies by ±5% around the item's base and is stored as pnc, the cost that later
        // sales use.
        const double nc = round2(it.nc * (0.95 + rnd01() * 0.1));
        m_items[size_t(item)].pnc = nc;
        // Card ids start at 1 and m_remaining is indexed by id−1, so these pushes must stay in
        // step.
        ++m_cardId;
        const QString polozka = QStringLiteral("00") +
                                head.kdy.addSecs(l).toString(QStringLiteral("yyMMddHHmmss")) +
                                QStringLiteral("%1").arg(l, 3, 10, QLatin1Char('0'));
        m_lines.push_back(
            {m_cardId, head.cislo, c.code, item, qty, nc, round2(qty * nc), polozka, head.kdy.addSecs(l)});
        m_remaining.push_back(qty);
        run.cards[size_t(item)].push_back({m_cardId, qty});
        run.stock[size_t(item)] += qty;
        stockChanged(run, item, secondsAt(head.kdy) + l, qty);
    }
}

// Takes qty off the item's cards, oldest first.
void History::takeFromCards(CentreRun &run, int item, double qty) {
    // The stock drops by the whole quantity even if the cards hold less.
    run.stock[size_t(item)] -= qty;
    // Cards are kept in the order received, so the oldest are used first. Taking 6 from cards
    // holding 5 and 3 leaves them at 0 and 2.
    for (Card &card : run.cards[size_t(item)]) {
        if (qty <= 1e-9) break;
        if (card.zustatek <= 0) continue;
        const double take = std::min(card.zustatek, qty);
        // Rounded to four decimals so repeated subtractions leave no tiny remainders.
        card.zustatek = std::round((card.zustatek - take) * 10000.0) / 10000.0;
        // m_remaining mirrors each card's remainder for writeReceiptLines.
        m_remaining[size_t(card.id - 1)] = card.zustatek;
        qty -= take;
    }
}

// The large set: after a change of the item's stock by qty at the moment `at`, keeps the goods
// in stock and the movements since the stock-taking began. Nothing outside the large set.
void History::stockChanged(CentreRun &run, int item, qint64 at, double qty) {
    // sellablePos is filled only on the large path.
    if (run.sellablePos.empty()) return;
    const size_t i = size_t(item);
    const bool inStock = m_items[i].povaha != 'P' && run.stock[i] >= 0.001;
    int &pos = run.sellablePos[i];
    // sellable holds the items in stock, and sellablePos holds each item's place in it (−1 if
    // absent), so adding and removing take constant time.
    if (inStock && pos < 0) {
        pos = int(run.sellable.size());
        run.sellable.push_back(item);
    } else if (!inStock && pos >= 0) {
        // Removal moves the last item into the gap, so removing 9 from [4, 9, 2] gives [4, 2].
        const int last = run.sellable.back();
        run.sellable[size_t(pos)] = last;
        run.sellablePos[size_t(last)] = pos;
        run.sellable.pop_back();
        pos = -1;
    }
    // Movements from m_countFrom on let the stock-taking undo the changes made after each scan.
    if (at >= m_countFrom) run.recent[item].push_back({at, qty});
}

// The prirad rows with their remaining quantities, then the rest of every table.
void History::writeReceiptLines() {
    // Written only at the end, so the remaining quantities include every later sale.
    for (const Line &l : m_lines) {
        const Item &it = m_items[size_t(l.item)];
        m_insPrirad.add({QString::number(l.id), QString::number(l.cislo), q(l.centre), q(it.jkpov),
                         q(it.nazev), q(it.mj), num(l.mnoz, 4), num(l.nc, 2), num(l.cenar, 2), q(l.polozka),
                         num(m_remaining[size_t(l.id - 1)], 4), q(it.ean), QString::number(it.dph),
                         dt(l.kdy)});
    }
    // Writes out the batches still below 1000 rows.
    m_insPrijem.flush();
    m_insPrirad.flush();
    m_insUct.flush();
    m_insUctN.flush();
    m_insDl.flush();
    m_insDlr.flush();
}

} // namespace gendemo
