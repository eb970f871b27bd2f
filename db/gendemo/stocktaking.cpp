// Terminal counts of a stock-taking (sklinv).
#include "db/gendemo/gendemo.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace gendemo {

void History::writeTerminalCounts(const Centre &c, const std::vector<double> &stock) {
    Inserter ins(QStringLiteral("sklinv"),
                 QStringLiteral("STREDISKO,JKPOV,SKUPINA,DATUMCAS,STAVINV,MJ,NAZEV,POVAHA,zustatekpc,"
                                "prodej,rozdil,DATUM,CAS"));
    const QDateTime counted(m_today.addDays(-3), QTime(18, 30));
    for (int i = 0; i < 150; ++i) {
        const Item &it = m_items[size_t(i * 13 % itemCount)];
        if (it.povaha == 'P') continue;
        const double st = std::max(0.0, stock[size_t(i * 13 % itemCount)] + (i % 9 == 0 ? -1 : 0));
        ins.add({q(c.code), q(it.jkpov), q(it.skupina), dt(counted.addSecs(i * 17)), num(st, 4), q(it.mj),
                 q(it.nazev), q(QString(QLatin1Char(it.povaha))), num(0, 4), num(0, 4), num(0, 4),
                 QStringLiteral("NULL"), q(QString())});
    }
}

// The stock-taking in progress in the large set: on the evenings from a week ago on, the
// terminals have counted group after group, shelf by shelf, about 30,000 scans. An item stocked
// in two places was scanned twice (about one in nine), and a few items without stock in the books
// were found on the shelf. A count is the stock at the moment of its scan, with a shortage or a
// surplus here and there; the till sales after the scan are what the report corrects for.
void History::writeStockTaking(CentreRun &run) {
    const Centre &c = run.c;
    constexpr int scans = 30000;
    Inserter ins(QStringLiteral("sklinv"),
                 QStringLiteral("STREDISKO,JKPOV,SKUPINA,DATUMCAS,STAVINV,MJ,NAZEV,POVAHA,zustatekpc,"
                                "prodej,rozdil,DATUM,CAS"));
    std::map<QString, std::vector<int>> byGroup;
    for (int i = 0; i < c.items; ++i)
        if (m_items[size_t(i)].povaha != 'P') byGroup[m_items[size_t(i)].skupina].push_back(i);
    std::vector<const std::vector<int> *> groups;
    for (const auto &g : byGroup)
        groups.push_back(&g.second);
    for (size_t k = groups.size(); k > 1; --k) // the order the groups were counted in
        std::swap(groups[k - 1], groups[size_t(rnd(0, int(k) - 1))]);
    QDate day = m_countFirstDay;
    int second = 18 * 3600;
    int rows = 0;
    auto write = [&](const Item &it, const QDate &d, int s, double counted) {
        ins.add({q(c.code), q(it.jkpov), q(it.skupina), stamp(d, s), num(counted, 4), q(it.mj), q(it.nazev),
                 q(QString(QLatin1Char(it.povaha))), num(0, 4), num(0, 4), num(0, 4), QStringLiteral("NULL"),
                 q(QString())});
        ++rows;
    };
    for (const std::vector<int> *group : groups) {
        for (const int item : *group) {
            if (rows >= scans) return;
            const Item &it = m_items[size_t(item)];
            const bool weighed = it.povaha == 'V';
            // the stock in the books at the moment of the scan
            const qint64 at = secondsAt(day, second);
            double book = run.stock[size_t(item)];
            const auto moves = run.recent.find(item);
            if (moves != run.recent.end())
                for (const Movement &m : moves->second)
                    if (m.at > at) book -= m.qty;
            book = std::round(book * 10000.0) / 10000.0;
            double counted = book;
            if (book < 0.001) {
                if (rnd(1, 100) > 2) continue; // nothing on the shelf, nothing scanned
                counted = weighed ? rnd(100, 2000) / 1000.0 : rnd(1, 3);
            } else if (rnd(1, 100) <= 8) {
                counted += weighed ? rnd(-500, 300) / 1000.0 : rnd(-3, 2);
                counted = std::max(0.0, std::round(counted * 10000.0) / 10000.0);
            }
            if (rnd(1, 9) == 1 && counted >= 2) {
                const double first = weighed ? std::round(counted * (0.3 + 0.4 * rnd01()) * 1000.0) / 1000.0
                                             : std::floor(counted / 2);
                write(it, day, second, first);
                write(it, day, std::min(second + rnd(600, 5400), 86399),
                      std::round((counted - first) * 10000.0) / 10000.0);
            } else {
                write(it, day, second, counted);
            }
            second += rnd(1, 4);
            if (second > 22 * 3600) { // the next evening
                day = day.addDays(1);
                second = 18 * 3600;
            }
        }
    }
}

} // namespace gendemo
