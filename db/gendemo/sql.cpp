// What every part of the demo data uses: the output, the random numbers, SQL values, the
// INSERT statements, codes and moments.
#include "db/gendemo/gendemo.h"

#include <cmath>

namespace gendemo {

QTextStream out(stdout);
std::mt19937 rng(20261211);
// --years N: centre 777 of the large set holds N years of movements at the large set's volume
// a year, ending today (0: the large set, from 2012 on)
int years = 0;

int rnd(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
double rnd01() {
    return std::uniform_real_distribution<double>(0, 1)(rng);
}

QString q(const QString &s) {
    QString r = s;
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}
QString num(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}
QString dt(const QDateTime &d) {
    return q(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
QString dd(const QDate &d) {
    return q(d.toString(QStringLiteral("yyyy-MM-dd")));
}
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

void Inserter::add(const QStringList &values) {
    m_rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    if (m_rows.size() >= 1000) flush();
}

void Inserter::flush() {
    if (m_rows.isEmpty()) return;
    out << m_head << m_rows.join(QStringLiteral(",\n")) << ";\n";
    m_rows.clear();
    // --years: tens of millions of rows are committed in parts, not in one transaction
    static int statements = 0;
    if (years && ++statements % 200 == 0) out << "COMMIT;\n";
}

QString ean13(const QString &twelve) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

QString ico8(int base) {
    // company number with its modulo-11 check digit
    QString seven = QStringLiteral("%1").arg(base % 10000000, 7, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (seven.at(i).unicode() - '0') * (8 - i);
    const int c = (11 - sum % 11) % 10;
    return seven + QString::number(c);
}

// A moment as seconds from the start of the Julian calendar, to compare moments cheaply.
qint64 secondsAt(const QDate &d, int secondsOfDay) {
    return d.toJulianDay() * 86400 + secondsOfDay;
}
qint64 secondsAt(const QDateTime &t) {
    return secondsAt(t.date(), t.time().msecsSinceStartOfDay() / 1000);
}

// The quoted DATETIME of a day and a second of it, as dt() writes it.
QString stamp(const QDate &d, int secondsOfDay) {
    return QString::asprintf("'%04d-%02d-%02d %02d:%02d:%02d'", d.year(), d.month(), d.day(),
                             secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60);
}

} // namespace gendemo
