// Delivery notes (dl) and their lines (dlrad).
#include "db/gendemo/gendemo.h"

#include <algorithm>
#include <cmath>

namespace gendemo {

// A delivery note of several lines of the large set, some day between the receipt of `d` and the
// next one (`days` later).
void History::writeLargeDeliveryNote(CentreRun &run, const QDate &d, int days) {
    const Centre &c = run.c;
    const QDate sd = days > 0 ? d.addDays(rnd(0, days)) : d;
    const int second = rnd(8 * 3600, 16 * 3600);
    const int seq = ++run.noteSeqByYear[sd.year()];
    // the numbers of the year are used up (with --years the large centre's go on past them)
    if (seq > 4999 && !years) return;
    const qint64 dlc =
        QStringLiteral("%1%2").arg(sd.year() - 1800).arg(c.code).toLongLong() * 10000 + 5000 + seq;
    m_insDl.add({QString::number(dlc), q(c.code), dd(sd), q(pick(m_suppliers).name)});
    const int lines = rnd(2, 11);
    std::vector<int> taken;
    for (int l = 0; l < lines && !run.sellable.empty(); ++l) {
        const int item = pick(run.sellable);
        if (std::find(taken.begin(), taken.end(), item) != taken.end()) continue;
        taken.push_back(item);
        const Item &it = m_items[size_t(item)];
        const double want =
            it.povaha == 'V' ? std::round(rnd01() * 10000.0 + 500) / 1000.0 : double(rnd(1, 12));
        const double qty = std::min(run.stock[size_t(item)], want);
        writeDeliveryLine(c, dlc, it, qty, it.pnc);
        takeFromCards(run, item, qty);
        stockChanged(run, item, secondsAt(sd, second), -qty);
    }
}

void History::writeDeliveryNote(CentreRun &run, const Item &it, double qty, const QDate &sd, double cost) {
    const Centre &c = run.c;
    const qint64 dlc = QStringLiteral("%1%2").arg(sd.year() - 1800).arg(c.code).toLongLong() * 10000 +
                       (++run.dlSeq % 10000) + 5000;
    m_insDl.add(
        {QString::number(dlc + qint64(c.code.toInt()) * 0), q(c.code), dd(sd), q(pick(m_suppliers).name)});
    writeDeliveryLine(c, dlc, it, qty, cost);
}

void History::writeDeliveryLine(const Centre &c, qint64 dlc, const Item &it, double qty, double cost) {
    m_insDlr.add({QString::number(dlc), q(c.code), q(it.jkpov), q(it.nazev), q(it.mj), num(qty, 4),
                  num(cost, 2), num(round2(qty * cost), 2), num(0, 2)});
}

} // namespace gendemo
