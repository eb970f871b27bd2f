#include "reports/stock.h"

#include "common/helpers.h"
#include "common/vocabulary.h"

namespace {
struct Column {
    const char *name;
    const char *type;
    const char *def; // nullptr: no default
};

// The scratch layouts; the document number holds the 10-digit numbers of three-digit centres.
const Column kMovements[] = {{"CISLODOKLA", "BIGINT", "0"},
                             {"STREDISKO", "VARCHAR(10)", ""},
                             {"DATUM", "DATE", nullptr},
                             {"JKPOV", "VARCHAR(20)", ""},
                             {"NAZEV", "VARCHAR(40)", ""},
                             {"MJ", "CHAR(3)", ""},
                             {"SKUPINA", "VARCHAR(10)", ""},
                             {"POVAHA", "CHAR(1)", ""},
                             {"POC", "DECIMAL(12,4)", "0.0000"},
                             {"POCNC", "DECIMAL(12,2)", "0.00"},
                             {"POCVO", "DECIMAL(12,2)", "0.00"},
                             {"PRI", "DECIMAL(12,4)", "0.0000"},
                             {"PRINC", "DECIMAL(12,2)", "0.00"},
                             {"VYD", "DECIMAL(12,4)", "0.0000"},
                             {"VYDNC", "DECIMAL(12,2)", "0.00"},
                             {"VYDVO", "DECIMAL(12,2)", "0.00"},
                             {"ZUS", "DECIMAL(12,4)", "0.0000"},
                             {"ZUSNC", "DECIMAL(12,2)", "0.00"},
                             {"MNOZ", "DECIMAL(12,4)", "0.0000"},
                             {"NC", "DECIMAL(12,2)", "0.00"},
                             {"CENAR", "DECIMAL(12,2)", "0.00"},
                             {"POLOZKA", "CHAR(20)", ""},
                             {"ZUSTATEK", "DECIMAL(12,4)", "0.0000"}};
const char *const kTotals[] = {"CISLODOKLA", "STREDISKO", "JKPOV", "NAZEV", "MJ",     "SKUPINA", "POVAHA",
                               "NC",         "POC",       "POCNC", "PRI",   "PRINC",  "VYD",     "VYDNC",
                               "ZUS",        "ZUSNC",     "MNOZ",  "CENAR", "POLOZKA"};

QString columnLine(const Column &c, bool last) {
    QString line = QStringLiteral("\t`%1` %2 NOT NULL").arg(QLatin1String(c.name), QLatin1String(c.type));
    if (c.def) line += QStringLiteral(" DEFAULT \"%1\"").arg(QLatin1String(c.def));
    return last ? line : line + QLatin1Char(',');
}

SqlText createTable(const QString &name, const QList<Column> &columns,
                    const QString &engine = QStringLiteral("MyISAM"), const QString &index = {}) {
    SqlText s{QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (")};
    for (qsizetype i = 0; i < columns.size(); ++i)
        s << columnLine(columns[i], i + 1 == columns.size() && index.isEmpty());
    if (!index.isEmpty()) s << QLatin1Char('\t') + index;
    s << QStringLiteral(") ENGINE=") + engine + QStringLiteral(" DEFAULT CHARSET=cp1250");
    return s;
}

QString date(const QDate &d) {
    return quoted(DateToSqlText(d));
}
// The range's last day as a whole day: the till lines carry a time of day.
QString dayAfter(const QDate &d) {
    return quoted(DateToSqlText(d.addDays(1)));
}
} // namespace

StockReport::StockReport(Db &db, const QString &workstation) : m_db(db), m_ws(workstation) {}

QString StockReport::table(int n) const {
    return scratchTable(m_ws, QStringLiteral("sest") + QString::number(n));
}

QString StockReport::tillSums() const {
    return table(1) + QLatin1Char('u');
}

QString StockReport::deliverySums() const {
    return table(1) + QLatin1Char('d');
}

// Grouping a hundred thousand items with their names in memory rather than on disk: the
// server's default of 16 MB would move the temporary table to disk and take ten times longer.
SqlText StockReport::sessionMemory() {
    return SqlText{QStringLiteral("SET SESSION tmp_table_size=268435456, max_heap_table_size=268435456")};
}

SqlText StockReport::createMovements(const QString &name) {
    return createTable(name, QList<Column>(std::begin(kMovements), std::end(kMovements)));
}

// One centre's totals are written and sorted in memory (a quarter less than on disk for a
// hundred thousand items); every centre's may not fit there.
SqlText StockReport::createTotals(const Params &p) const {
    QList<Column> columns;
    for (const char *name : kTotals)
        for (const Column &c : kMovements)
            if (qstrcmp(c.name, name) == 0) columns << c;
    return createTable(table(2), columns,
                       p.centre.isEmpty() ? QStringLiteral("MyISAM") : QStringLiteral("MEMORY"));
}

QList<StockReport::Step> StockReport::chain(const Params &p) const {
    QList<Step> steps{{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + table(1)}, 15}};
    steps += p.type == Type::Check ? checkChain(p) : movementChain(p);
    return steps;
}

// Every quantity ever received, delivered and sold, summed per centre and item straight from
// the lines (whatever keeps seznam_stav() fast is not asked: this is the check of it). With the
// indexes of db/schema.sql, whose centre-and-item index of each line table carries MNOZ, each
// sum reads that index alone, in its order, into a table in memory with its index made at once:
// the receipt and delivery-note lines on the main lane, the till lines, the longest, on the side
// lane meanwhile (into a shared MEMORY table: the lanes are on one server). With "Středisko" only
// that centre's lines are summed (its rows are the only ones listed).
//
// tmp{ws}sest1 keeps the layout of the catalogue copy, but only the rows the result lists are
// written to it: one join of the catalogue with the three sums gives each row its balance
// (received - delivered - sold, subtracted in that order, a DOUBLE as the catalogue's MNOZ), so
// the rows and their values are those of a full copy whose MNOZ was overwritten.
QList<StockReport::Step> StockReport::checkChain(const Params &p) const {
    using Lane = Step::Lane;
    const QString t1 = table(1), tills = tillSums();
    const QString centre = p.centre.isEmpty() ? QString() : quoted(p.centre);
    auto sums = [&](const QString &from) {
        return QStringLiteral("select STREDISKO,JKPOV,sum(MNOZ) as MNOZ from ") + from +
               (centre.isEmpty() ? QString() : QStringLiteral(" where STREDISKO=") + centre) +
               QStringLiteral(" group by STREDISKO,JKPOV");
    };
    auto inMemory = [](const QString &create, const QString &select) {
        return SqlText{create + QStringLiteral(" (INDEX `STRJKP` (`STREDISKO`,`JKPOV`)) ENGINE=MEMORY ") +
                       select + QLatin1Char(';')};
    };
    const QString balance = QStringLiteral("COALESCE(p.MNOZ,0)-COALESCE(d.MNOZ,0)-COALESCE(u.MNOZ,0)");
    QList<Step> s;
    s << Step{sessionMemory(), 15, Lane::Side};
    s << Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + tills}, 15, Lane::Side};
    s << Step{inMemory(QStringLiteral("CREATE TABLE ") + tills, sums(QStringLiteral("uctenkynakl"))), 15,
              Lane::Side};
    s << Step{sessionMemory(), 15};
    s << Step{SqlText{QStringLiteral("call seznam_stav()")}, 10};
    s << Step{
        SqlText{QStringLiteral("CREATE TABLE ") + t1 + QStringLiteral(" ENGINE=MyISAM"),
                QStringLiteral(" select JKPOV,STREDISKO,NAZEV,MJ,MNOZ,STAV,ZUSTATEK,NC from seznam LIMIT 0")},
        20};
    s << Step{SqlText{QStringLiteral("drop temporary table if exists aa1;")}, 35};
    s << Step{SqlText{QStringLiteral("drop temporary table if exists aa2;")}, 40};
    s << Step{SqlText{QStringLiteral("drop temporary table if exists aa3;")}, 45};
    s << Step{inMemory(QStringLiteral("create TEMPORARY table aa1"), sums(QStringLiteral("prirad"))), 60};
    s << Step{inMemory(QStringLiteral("create TEMPORARY table aa2"), sums(QStringLiteral("dlrad"))), 70};
    s << Step{SqlText{}, 80, Lane::Join}; // the till sums are ready
    SqlText listed{QStringLiteral("INSERT INTO ") + t1,
                   QStringLiteral("select s.JKPOV,s.STREDISKO,s.NAZEV,s.MJ,") + balance +
                       QStringLiteral(",s.STAV,s.ZUSTATEK,s.NC from seznam s"),
                   QStringLiteral(" LEFT JOIN aa1 p ON s.STREDISKO=p.STREDISKO and s.JKPOV=p.JKPOV"),
                   QStringLiteral(" LEFT JOIN aa2 d ON s.STREDISKO=d.STREDISKO and s.JKPOV=d.JKPOV"),
                   QStringLiteral(" LEFT JOIN ") + tills +
                       QStringLiteral(" u ON s.STREDISKO=u.STREDISKO and s.JKPOV=u.JKPOV"),
                   // the result's condition, on the value the column takes
                   QStringLiteral(" where (round(") + balance +
                       QStringLiteral(",4)<>round(s.ZUSTATEK,4) or round(s.ZUSTATEK,4)<>round(s.STAV,4))")};
    if (!centre.isEmpty()) listed << QStringLiteral(" and s.STREDISKO=") + centre;
    s << Step{listed, 95};
    s << Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + tills}, 95};
    return s;
}

namespace {
using Step = StockReport::Step;
using Lane = Step::Lane;
using Type = StockReport::Type;

// The three sources of movements, in the order in which the literal chain copied their lines
// into tmp{ws}sest1: an item's columns that are not summed come from the first of them that
// has a line of the item (the opening before the range of each source).
enum class Source { Receipts, Tills, Notes };

// The order of a source's lines as one number, by which the first line of an item is chosen:
// documents by date, number and line id, till lines by time and id. The line's id is the
// number's last eleven digits; stav_mesice keeps the same number for each month (db/stav.sql).
const char *const kDocumentOrder = "CAST(TO_DAYS(p.DATUM) AS DECIMAL(40,0))*1000000000000000000000000000000"
                                   "+CAST(p.CISLODOKLA AS DECIMAL(40,0))*100000000000+r.id";
const char *const kTillOrder = "CAST(TO_SECONDS(DATUM) AS DECIMAL(40,0))*100000000000+id";
// The order number below which every line of a source lies before the day `day`, written out as
// the server's CAST(TO_DAYS(day) AS DECIMAL(40,0))*10^30 (for till lines TO_SECONDS and 10^11)
// gives it: the server works such a constant out again for every row where it stands in a select
// list, which cost a tenth of the time of the holdings' statements.
QString orderBound(Source source, const QDate &day) {
    const qint64 toDays = day.toJulianDay() - 1721060; // the server's TO_DAYS()
    return source == Source::Tills ? QString::number(toDays * 86400) + QString(11, QLatin1Char('0'))
                                   : QString::number(toDays) + QString(30, QLatin1Char('0'));
}
// The sources' letters in stav_mesice and stav_celkem, by Source.
const char kZdroj[] = {'P', 'U', 'D'};

// Every trigger of db/stav.sql: with all of them in place the month totals are kept.
const char *const kLogTriggers[] = {"stav_prirad_ins",      "stav_prirad_upd",      "stav_prirad_del",
                                    "stav_dlrad_ins",       "stav_dlrad_upd",       "stav_dlrad_del",
                                    "stav_uctenkynakl_ins", "stav_uctenkynakl_upd", "stav_uctenkynakl_del",
                                    "stav_seznam_ins",      "stav_seznam_upd",      "stav_prijem_ins",
                                    "stav_prijem_upd",      "stav_prijem_del",      "stav_dl_ins",
                                    "stav_dl_upd",          "stav_dl_del"};

// What the movement chain works with: its tables and the report's choices as SQL text.
struct Movements {
    const StockReport::Params &p;
    QString t2, t3, t4;
    QString holding[3]; // the sums of each source, by Source
    QString catalogue;  // the catalogue's group, name and kind of each centre and code
    QString split;      // the item at which the totals' upper half begins
    QString upper;      // the upper half's totals, made on the side lane
    QString from, to;   // the range as SQL dates, `to` the day after its last
    QString month;      // the first day of the month of "Datum od"
    QString nextMonth;  // the first day of the month after it
    QString jkp;        // the LIKE pattern of the item code, or empty
    QString wholeFrom;  // the whole months of the range, [wholeFrom, wholeTo) (empty: none)
    QString wholeTo;
    bool months; // opening balances from stav_mesice
    bool recent; // ... as stav_celkem less what came after (fewer months after than before)

    const QString &sums(Source s) const { return holding[int(s)]; }
    QString centre(const QString &column) const {
        return p.centre.isEmpty() ? QString()
                                  : QStringLiteral(" and ") + column + QLatin1Char('=') + quoted(p.centre);
    }
    QString code(const QString &column) const {
        return jkp.isEmpty() ? QString() : QStringLiteral(" and ") + column + QStringLiteral(" LIKE ") + jkp;
    }
    // One centre's items fit in memory; every centre's of a large chain may not.
    QString engine() const {
        return p.centre.isEmpty() ? QStringLiteral("MyISAM") : QStringLiteral("MEMORY");
    }
};

// The holding table of one source: one row per centre and item (the key, in the collation of
// the scratch tables, which groups the codes as the literal chain's grouping did), with the sums
// of the opening (M0, C0, V0) and of the range (M1, C1, V1): quantity, value and additional
// amount, each line taken to the scratch columns' decimals; P0 and P1 the order number of the
// period's first line (NULL: the item has no line in that period, and the period no row in the
// literal chain); and the item's first line ever as the totals keep it, KPORADI its order number,
// which serves the period whose first line it is.
QList<SqlText> holdingTable(const Movements &m, Source source) {
    const QString &name = m.sums(source);
    return {
        SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + name},
        SqlText{
            QStringLiteral("CREATE TABLE ") + name,
            QStringLiteral(" (`STREDISKO` VARCHAR(10) NOT NULL, `JKPOV` VARCHAR(20) NOT NULL,"),
            QStringLiteral(" `M0` DECIMAL(24,4) NOT NULL DEFAULT 0, `C0` DECIMAL(24,2) NOT NULL DEFAULT 0,"
                           " `V0` DECIMAL(24,2) NOT NULL DEFAULT 0, `P0` DECIMAL(40,0) NULL,"),
            QStringLiteral(" `M1` DECIMAL(24,4) NOT NULL DEFAULT 0, `C1` DECIMAL(24,2) NOT NULL DEFAULT 0,"
                           " `V1` DECIMAL(24,2) NOT NULL DEFAULT 0, `P1` DECIMAL(40,0) NULL,"),
            QStringLiteral(" `KPORADI` DECIMAL(40,0) NULL, `PSTREDISKO` VARCHAR(10) NULL, `PJKPOV` "
                           "VARCHAR(20) NULL,"),
            QStringLiteral(" `NAZEV` VARCHAR(40) NULL, `MJ` CHAR(3) NULL, `NC` DOUBLE NULL,"),
            QStringLiteral(" PRIMARY KEY (`STREDISKO`,`JKPOV`)) ENGINE=") + m.engine() +
                QStringLiteral(" DEFAULT CHARSET=cp1250")}};
}

// The lines of one source dated from `since` (empty: from the beginning) up to `until`, summed
// per centre and item: STREDISKO, JKPOV, MNOZ, CENAR, VOCASEK and PORADI, the order number of
// the first. The plan is fixed: the headers (or the till lines) are read by their date index,
// the document lines by their document's number.
SqlText lineSums(const Movements &m, Source source, const QString &since, const QString &until) {
    auto dated = [&](const QString &column) {
        QString w = QStringLiteral(" where ");
        if (!since.isEmpty()) w += column + QStringLiteral(">=") + since + QStringLiteral(" and ");
        return w + column + QLatin1Char('<') + until;
    };
    if (source == Source::Tills) {
        SqlText q{QStringLiteral("select STREDISKO,JKPOV,sum(CAST(MNOZ AS DECIMAL(12,4))) as MNOZ,"
                                 "sum(CAST(CENAR AS DECIMAL(12,2))) as CENAR,sum(CAST(VOCASEK AS "
                                 "DECIMAL(12,2))) as VOCASEK,min(%1) as PORADI")
                      .arg(QLatin1String(kTillOrder))};
        q << QStringLiteral(" from uctenkynakl FORCE INDEX (uctenkynakl_dat)")
          << dated(QStringLiteral("datum"))
          << m.centre(QStringLiteral("STREDISKO")) + m.code(QStringLiteral("JKPOV"));
        q << QStringLiteral(" group by STREDISKO,JKPOV order by null");
        return q;
    }
    const bool receipts = source == Source::Receipts;
    SqlText q{
        QStringLiteral("select p.STREDISKO as STREDISKO,r.JKPOV as JKPOV,sum(CAST(r.MNOZ AS "
                       "DECIMAL(12,4))) as MNOZ,sum(CAST(r.CENAR AS DECIMAL(12,2))) as CENAR,%1 as "
                       "VOCASEK,min(%2) as PORADI")
            .arg(receipts ? QStringLiteral("0") : QStringLiteral("sum(CAST(r.VOCASEK AS DECIMAL(12,2)))"),
                 QLatin1String(kDocumentOrder))};
    if (receipts)
        q << QStringLiteral(" from prijem p FORCE INDEX (prijem_datum)"
                            " STRAIGHT_JOIN prirad r FORCE INDEX (prirad_cis) ON r.CISLODOKLA=p.CISLODOKLA");
    else
        q << (m.p.centre.isEmpty() ? QStringLiteral(" from dl p")
                                   : QStringLiteral(" from dl p FORCE INDEX (dl_str_dat)"))
          << QStringLiteral(" STRAIGHT_JOIN dlrad r FORCE INDEX (dlrad_cis) ON r.CISLODOKLA=p.CISLODOKLA");
    q << dated(QStringLiteral("p.datum"))
      << m.centre(QStringLiteral("p.STREDISKO")) + m.code(QStringLiteral("r.JKPOV"));
    q << QStringLiteral(" group by p.STREDISKO,r.JKPOV order by null");
    return q;
}

// Whole months from the month totals, summed per centre and item as lineSums() sums lines:
// those `months` selects (a condition on MESIC), read by the month index, which carries every
// column read.
SqlText monthSums(const Movements &m, Source source, const QString &months) {
    return SqlText{
        QStringLiteral("select STREDISKO,JKPOV,sum(MNOZ) as MNOZ,sum(CENAR) as CENAR,sum(VOCASEK) as "
                       "VOCASEK,min(PORADI) as PORADI"),
        QStringLiteral(" from stav_mesice FORCE INDEX (stav_mesice_mesic) where ZDROJ='%1'")
                .arg(QLatin1Char(kZdroj[int(source)])) +
            m.centre(QStringLiteral("STREDISKO")),
        months + m.code(QStringLiteral("JKPOV")), QStringLiteral(" group by STREDISKO,JKPOV order by null")};
}

// Sums (lineSums() or monthSums()) added to `period` (0 opening, 1 range) of the source's
// holding table; the period's first line is the lowest order number. With `fromOpening` (the
// range's sums only) they are also taken away from the opening of the items that have one, as
// takeAway() does: the lines of days that lie both in the range and before a recent opening's
// end are read once, for both.
SqlText addSums(const Movements &m, Source source, int period, const SqlText &sums,
                bool fromOpening = false) {
    const QString n = QString::number(period);
    SqlText q{
        QStringLiteral("INSERT INTO ") + m.sums(source) +
        QStringLiteral(" (STREDISKO,JKPOV,M%1,C%1,V%1,P%1) select STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,PORADI"
                       " from (")
            .arg(n)};
    q << sums;
    QString update = QStringLiteral(") s ON DUPLICATE KEY UPDATE ");
    if (fromOpening)
        update += QStringLiteral("M0=IF(P0 IS NULL,M0,M0-VALUES(M%1)),C0=IF(P0 IS NULL,C0,C0-VALUES(C%1)),"
                                 "V0=IF(P0 IS NULL,V0,V0-VALUES(V%1)),")
                      .arg(n);
    q << update + QStringLiteral("M%1=M%1+VALUES(M%1),C%1=C%1+VALUES(C%1),V%1=V%1+VALUES(V%1),"
                                 "P%1=IF(P%1 IS NULL OR VALUES(P%1)<P%1,VALUES(P%1),P%1)")
                      .arg(n);
    return q;
}

// Sums taken away from the opening of the items that have one (an item whose every line came
// after "Datum od" has no opening, and what came after makes none).
SqlText takeAway(const Movements &m, Source source, const SqlText &sums) {
    SqlText q{QStringLiteral("UPDATE (")};
    q << sums;
    q << QStringLiteral(") s STRAIGHT_JOIN ") + m.sums(source) +
             QStringLiteral(" h ON h.STREDISKO=s.STREDISKO and h.JKPOV=s.JKPOV")
      << QStringLiteral(" SET h.M0=h.M0-s.MNOZ,h.C0=h.C0-s.CENAR,h.V0=h.V0-s.VOCASEK where h.P0 IS NOT NULL");
    return q;
}

// The first line columns stav_celkem keeps, as the holding table names them.
const char *const kKept = "PSTREDISKO,PJKPOV,NAZEV,MJ,NC";

// The first lines ever that came within the range, as the totals keep them, for the items the
// range has (an opening of the months before reads no row of the totals).
SqlText keptFirstLines(const Movements &m, Source source) {
    QString update;
    for (const QString &c : QString::fromLatin1(kKept).split(QLatin1Char(',')))
        update += QLatin1Char(',') + c + QStringLiteral("=VALUES(") + c + QLatin1Char(')');
    return SqlText{
        QStringLiteral("INSERT INTO ") + m.sums(source) +
            QStringLiteral(" (STREDISKO,JKPOV,KPORADI,%1)").arg(QLatin1String(kKept)),
        QStringLiteral(
            "select STREDISKO,JKPOV,PORADI,%1 from stav_celkem FORCE INDEX (PRIMARY) where ZDROJ='%2'")
                .arg(QLatin1String(kKept))
                .arg(QLatin1Char(kZdroj[int(source)])) +
            m.centre(QStringLiteral("STREDISKO")) + m.code(QStringLiteral("JKPOV")),
        QStringLiteral(" and PRVNI=1 and PORADI>=%1 and PORADI<%2")
            .arg(orderBound(source, m.p.from), orderBound(source, m.p.to.addDays(1))),
        QStringLiteral(" ON DUPLICATE KEY UPDATE KPORADI=VALUES(KPORADI)") + update};
}

// The sums of a recent "Datum od" in one statement: the item's every line (stav_celkem) joined
// with its months from the month of "Datum od" on (from the first of a month: from that month,
// else from the next), read once by the month index. The opening is every line less those
// months, where the item's first line came before "Datum od"; the range's whole months are
// those before `wholeTo`. The totals' row also gives the item's first line ever, which serves
// the period whose first line it is. The lines from "Datum od" to the end of its month are taken
// away, and the range's days outside its whole months added, by the statements after it.
SqlText recentTotals(const Movements &m, Source source) {
    const QString before = orderBound(source, m.p.from);
    const QString since = m.from == m.month ? m.month : m.nextMonth;
    const bool whole = !m.wholeFrom.isEmpty();
    const QChar zdroj = QLatin1Char(kZdroj[int(source)]);
    SqlText q{
        QStringLiteral("INSERT INTO ") + m.sums(source) +
        QStringLiteral(" (STREDISKO,JKPOV,M0,C0,V0,P0,M1,C1,V1,P1,KPORADI,%1)").arg(QLatin1String(kKept))};
    q << QStringLiteral(
             "select c.STREDISKO,c.JKPOV,IF(c.PORADI<%1,c.MNOZ-IFNULL(a.MNOZ,0),0),"
             "IF(c.PORADI<%1,c.CENAR-IFNULL(a.CENAR,0),0),IF(c.PORADI<%1,c.VOCASEK-IFNULL(a.VOCASEK,0),0),"
             "IF(c.PORADI<%1,c.PORADI,NULL)")
             .arg(before);
    q << (whole ? QStringLiteral(",IFNULL(a.M1,0),IFNULL(a.C1,0),IFNULL(a.V1,0),a.P1")
                : QStringLiteral(",0,0,0,NULL"));
    QString kept;
    for (const QString &c : QString::fromLatin1(kKept).split(QLatin1Char(',')))
        kept += QStringLiteral(",c.") + c;
    q << QStringLiteral(",IF(c.PRVNI=1,c.PORADI,NULL)") + kept;
    q << QStringLiteral(
        " from stav_celkem c FORCE INDEX (PRIMARY) LEFT JOIN (select STREDISKO,JKPOV,sum(MNOZ) as "
        "MNOZ,sum(CENAR) as CENAR,sum(VOCASEK) as VOCASEK");
    if (whole)
        q << QStringLiteral(",sum(IF(MESIC<%1,MNOZ,0)) as M1,sum(IF(MESIC<%1,CENAR,0)) as C1,sum(IF(MESIC<%1,"
                            "VOCASEK,0)) as V1,min(IF(MESIC<%1,PORADI,NULL)) as P1")
                 .arg(m.wholeTo);
    q << QStringLiteral(" from stav_mesice FORCE INDEX (stav_mesice_mesic) where ZDROJ='%1'").arg(zdroj) +
             m.centre(QStringLiteral("STREDISKO")) + QStringLiteral(" and MESIC>=") + since +
             m.code(QStringLiteral("JKPOV"));
    q << QStringLiteral(
        " group by STREDISKO,JKPOV order by null) a ON a.STREDISKO=c.STREDISKO and a.JKPOV=c.JKPOV");
    q << QStringLiteral(" where c.ZDROJ='%1'").arg(zdroj) + m.centre(QStringLiteral("c.STREDISKO")) +
             m.code(QStringLiteral("c.JKPOV")) + QStringLiteral(" and c.PORADI<") +
             orderBound(source, m.p.to.addDays(1));
    return q;
}

// The range's last days, from the first of their month `start` up to its end: from the lines,
// or, when fewer days of that month come after the range than lie in it, as the month's totals
// less the lines after the range. The month's first line is then the first of those days unless
// it came after the range, and then those days have none.
QList<SqlText> rangeTail(const Movements &m, Source source, const QDate &start) {
    const QDate after = m.p.to.addDays(1), next = start.addMonths(1);
    if (start.daysTo(after) <= after.daysTo(next))
        return {addSums(m, source, 1, lineSums(m, source, date(start), m.to))};
    SqlText month{
        QStringLiteral("select STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,IF(PORADI<%1,PORADI,NULL) as PORADI from (")
            .arg(orderBound(source, after))};
    month << monthSums(m, source, QStringLiteral(" and MESIC=") + date(start));
    month << QStringLiteral(") t");
    SqlText later{QStringLiteral("UPDATE (")};
    later << lineSums(m, source, m.to, date(next));
    later << QStringLiteral(") s STRAIGHT_JOIN ") + m.sums(source) +
                 QStringLiteral(" h ON h.STREDISKO=s.STREDISKO and h.JKPOV=s.JKPOV")
          << QStringLiteral(" SET h.M1=h.M1-s.MNOZ,h.C1=h.C1-s.CENAR,h.V1=h.V1-s.VOCASEK");
    return {addSums(m, source, 1, month), later};
}

// The first of the month in which the range's last day falls.
QDate lastMonth(const Movements &m) {
    const QDate after = m.p.to.addDays(1);
    return QDate(after.year(), after.month(), 1);
}

// The range's days outside its whole months, from the lines (without a whole month, every day).
QList<SqlText> rangeDays(const Movements &m, Source source) {
    if (m.wholeFrom.isEmpty()) return {addSums(m, source, 1, lineSums(m, source, m.from, m.to))};
    QList<SqlText> q;
    if (m.from != m.wholeFrom) q << addSums(m, source, 1, lineSums(m, source, m.from, m.wholeFrom));
    if (m.wholeTo != m.to) q += rangeTail(m, source, lastMonth(m));
    return q;
}

// A recent "Datum od": the totals less what came after, and the range's days that are not whole
// months. From the middle of a month, the lines from "Datum od" to the end of its month are taken
// from the opening, and the range's days before its first whole month (or, without one, up to
// its end) added to the range: the days the two share are read once, for both.
QList<SqlText> recentSums(const Movements &m, Source source) {
    QList<SqlText> q{recentTotals(m, source)};
    if (m.from == m.month) return q + rangeDays(m, source);
    const QDate next = QDate(m.p.from.year(), m.p.from.month(), 1).addMonths(1);
    const QDate after = m.p.to.addDays(1);
    if (!m.wholeFrom.isEmpty()) {
        // the whole months begin with the next month: the days before them are those taken away
        q << addSums(m, source, 1, lineSums(m, source, m.from, m.nextMonth), true);
        if (m.wholeTo != m.to) q += rangeTail(m, source, lastMonth(m));
    } else if (after <= next) {
        q << addSums(m, source, 1, lineSums(m, source, m.from, m.to), true);
        if (after < next) q << takeAway(m, source, lineSums(m, source, m.to, m.nextMonth));
    } else {
        q << addSums(m, source, 1, lineSums(m, source, m.from, m.nextMonth), true);
        q += rangeTail(m, source, next);
    }
    return q;
}

// One source's opening sums: whole months from the totals and the lines from the first of the
// month up to "Datum od"; without the totals every line before "Datum od".
QList<SqlText> openingSums(const Movements &m, Source source) {
    if (!m.months) return {addSums(m, source, 0, lineSums(m, source, QString(), m.from))};
    // the whole months before the month of "Datum od"
    QList<SqlText> q{addSums(m, source, 0, monthSums(m, source, QStringLiteral(" and MESIC<") + m.month))};
    if (m.month != m.from) q << addSums(m, source, 0, lineSums(m, source, m.month, m.from));
    return q;
}

// One source's sums of the range: its whole months from the totals and the lines of the days
// before and after them; without the totals (or without a whole month) every line of the range.
// Of an item whose first line ever came within the range, the totals keep that line.
QList<SqlText> rangeSums(const Movements &m, Source source) {
    if (!m.months) return {addSums(m, source, 1, lineSums(m, source, m.from, m.to))};
    QList<SqlText> q;
    if (!m.wholeFrom.isEmpty())
        q << addSums(m, source, 1,
                     monthSums(m, source,
                               QStringLiteral(" and MESIC>=") + m.wholeFrom + QStringLiteral(" and MESIC<") +
                                   m.wholeTo));
    q += rangeDays(m, source);
    q << keptFirstLines(m, source);
    return q;
}

// Each item's first line, of its opening or else of its range, as the literal chain took the
// columns that are not summed from it: KPORADI is made its order number, and where that is not
// the line the totals kept, the columns are read by the line's id (the order number's last
// eleven digits) and, for documents, its header's centre.
SqlText firstLines(const Movements &m, Source source) {
    // each source's line table and its header table (the till lines have none)
    const char *const lines[] = {"prirad", "uctenkynakl", "dlrad"};
    const char *const headers[] = {"prijem", nullptr, "dl"};
    const char *header = headers[int(source)];
    const QString first = QStringLiteral("COALESCE(h.P0,h.P1)");
    SqlText q{
        QStringLiteral("UPDATE ") + m.sums(source) +
        QStringLiteral(" h LEFT JOIN %1 r FORCE INDEX (PRIMARY) ON r.id=CAST(%2 MOD 100000000000 AS SIGNED)")
            .arg(QLatin1String(lines[int(source)]), first)};
    if (header)
        q << QStringLiteral(" LEFT JOIN %1 d ON d.CISLODOKLA=r.CISLODOKLA").arg(QLatin1String(header));
    q << QStringLiteral(
             " SET h.KPORADI=%1,h.PSTREDISKO=%2.STREDISKO,h.PJKPOV=r.JKPOV,h.NAZEV=r.NAZEV,h.MJ=r.MJ,"
             "h.NC=r.NC")
             .arg(first, header ? QStringLiteral("d") : QStringLiteral("r"));
    q << QStringLiteral(" where NOT (h.KPORADI <=> %1)").arg(first);
    return q;
}

// All of one source's sums, and its items' first lines.
QList<SqlText> sourceSums(const Movements &m, Source source) {
    QList<SqlText> q = holdingTable(m, source);
    if (m.recent) {
        q += recentSums(m, source);
    } else {
        q += openingSums(m, source);
        q += rangeSums(m, source);
    }
    q << firstLines(m, source);
    return q;
}

// The scratch table of the totals (the movements go into the holding tables).
QList<Step> scratchTables(const Movements &m, const SqlText &memory, const SqlText &totals) {
    return {Step{memory, 15}, Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.t2}, 25},
            Step{totals, 30}};
}

// The month totals brought up to date with what the lines' writers logged since the last call;
// a conflict on a cluster undoes it whole, so it runs again.
QList<Step> foldMonthTotals(const Movements &m) {
    if (!m.months) return {};
    Step s{SqlText{QStringLiteral("call seznam_stav_mesice()")}, 32};
    s.retried = true;
    return {s};
}

// The catalogue's group, name and kind per centre and code, as the index on them compares:
// of a code held twice, the first row by that index (the lowest id). Read in the index's order,
// each centre and code's first row is the one kept. "Seznam karet" needs only the kind, and its
// copy of the catalogue has each card's own: only the codes held more than once are looked up.
QList<SqlText> catalogueRows(const Movements &m) {
    const QString columns = QStringLiteral("id,STREDISKO,JKPOV,NAZEV,SKUPINA,POVAHA");
    SqlText rows{QStringLiteral("CREATE TABLE ") + m.catalogue +
                 QStringLiteral(" (PRIMARY KEY (STREDISKO,JKPOV)) ENGINE=") + m.engine() +
                 QStringLiteral(" IGNORE")};
    if (m.p.type == Type::Cards) {
        rows << QStringLiteral(" select c.%1 from (select STREDISKO,JKPOV from seznam FORCE INDEX "
                               "(seznam_str_jkp) where 1=1")
                        .arg(QString(columns).replace(QLatin1Char(','), QStringLiteral(",c."))) +
                    m.centre(QStringLiteral("STREDISKO"))
             << QStringLiteral(" group by STREDISKO,JKPOV having count(*)>1) g STRAIGHT_JOIN seznam c FORCE "
                               "INDEX (seznam_str_jkp) ON c.STREDISKO=g.STREDISKO and c.JKPOV=g.JKPOV")
             << QStringLiteral(" order by c.STREDISKO,c.JKPOV,c.id");
    } else {
        rows << QStringLiteral(" select %1 from seznam FORCE INDEX (seznam_str_jkp) where 1=1").arg(columns) +
                    m.centre(QStringLiteral("STREDISKO"))
             << QStringLiteral(" order by STREDISKO,JKPOV,id");
    }
    return {SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.catalogue}, rows};
}

// The item at which the totals' upper half begins, and the upper half's table. Any item splits
// the totals right (each item is in exactly one half); the catalogue's middle code of the
// report's items, read by the index on centre and code (none without a catalogue: all items
// are in the lower half), splits them into halves of about the same size, and is found in a
// small part of the time the middle of the receipts' sums took.
QList<SqlText> halves(const Movements &m) {
    const QString codes = QStringLiteral(" from seznam FORCE INDEX (seznam_str_jkp) where 1=1") +
                          m.centre(QStringLiteral("STREDISKO")) + m.code(QStringLiteral("JKPOV"));
    const QString middle = QStringLiteral("CREATE TABLE ") + m.split +
                           QStringLiteral(" ENGINE=MEMORY select STREDISKO,JKPOV") + codes +
                           QStringLiteral(" order by STREDISKO,JKPOV limit ?,1");
    return {SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.split},
            SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.upper},
            SqlText{QStringLiteral("SET @stav_pulka = (select count(*) div 2") + codes + QLatin1Char(')')},
            SqlText{QStringLiteral("PREPARE stav_pulka FROM ") + quoted(middle)},
            SqlText{QStringLiteral("EXECUTE stav_pulka USING @stav_pulka")},
            SqlText{QStringLiteral("DEALLOCATE PREPARE stav_pulka")},
            SqlText{QStringLiteral("CREATE TABLE ") + m.upper + QStringLiteral(" LIKE ") + m.t2}};
}

// The sums of each source, the catalogue's rows and the card list's copy of the catalogue are
// jobs that either lane takes when it is free, the longest first (each source's time varies
// from run to run): the card list's copy, the receipts, the till lines, the delivery notes, the
// catalogue's rows, the item that splits the totals.
QList<Step> sumLanes(const Movements &m, const SqlText &memory, const QList<SqlText> &cards) {
    QList<Step> s{Step{memory, 30, Lane::Side}};
    int job = 0;
    auto add = [&](const QList<SqlText> &statements, int progress) {
        ++job;
        for (const SqlText &q : statements) {
            Step step{q, progress, Lane::Either};
            step.job = job;
            s << step;
        }
    };
    if (!cards.isEmpty()) add(cards, 35);
    add(sourceSums(m, Source::Receipts), 40);
    add(sourceSums(m, Source::Tills), 45);
    add(sourceSums(m, Source::Notes), 48);
    add(catalogueRows(m), 50);
    if (cards.isEmpty()) add(halves(m), 52);
    return s;
}

// The card list's copy of the catalogue needs none of the movements: made while the sums are
// made. Its rows are of fixed length, so that setting the balance rewrites each row in place (with
// packed rows every balance written afterwards split its row); one centre's cards are kept in
// memory, where the list is also read faster.
QList<SqlText> catalogueCopy(const Movements &m) {
    if (m.p.type != Type::Cards) return {};
    SqlText cards{
        QStringLiteral("CREATE TABLE ") + m.t4,
        QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=") +
            (m.p.centre.isEmpty() ? QStringLiteral("MyISAM ROW_FORMAT=FIXED") : QStringLiteral("MEMORY")),
        QStringLiteral("select * from seznam"), QStringLiteral(" where AKTIVNI = \"A\"")};
    if (!m.p.centre.isEmpty()) cards << QStringLiteral(" and stredisko = ") + quoted(m.p.centre);
    if (!m.p.group.isEmpty()) cards << QStringLiteral(" and skupina = ") + quoted(m.p.group);
    if (!m.jkp.isEmpty()) cards << QStringLiteral(" and JKPOV LIKE ") + m.jkp;
    return {SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.t4}, cards};
}

// The sums of an item over its rows p, u and d of the three holding tables, as the literal
// chain's rows carried them: each period's sums where the period has a line, the till and
// delivery-note sums with their additional amounts in the value, taken away before the range.
struct Sums {
    QString poc, pocnc, pri, princ, vyd, vydnc;
};
Sums sumsOf() {
    auto ifHas = [](const char *s, int period, const QString &value) {
        return QStringLiteral("IF(%1.P%2 IS NOT NULL,%3,0)").arg(QLatin1String(s)).arg(period).arg(value);
    };
    return {QStringLiteral("%1-%2-%3")
                .arg(ifHas("p", 0, QStringLiteral("p.M0")), ifHas("u", 0, QStringLiteral("u.M0")),
                     ifHas("d", 0, QStringLiteral("d.M0"))),
            QStringLiteral("%1-%2-%3")
                .arg(ifHas("p", 0, QStringLiteral("p.C0")), ifHas("u", 0, QStringLiteral("u.C0+u.V0")),
                     ifHas("d", 0, QStringLiteral("d.C0+d.V0"))),
            ifHas("p", 1, QStringLiteral("p.M1")),
            ifHas("p", 1, QStringLiteral("p.C1")),
            QStringLiteral("%1+%2").arg(ifHas("u", 1, QStringLiteral("u.M1")),
                                        ifHas("d", 1, QStringLiteral("d.M1"))),
            QStringLiteral("%1+%2").arg(ifHas("u", 1, QStringLiteral("u.C1+u.V1")),
                                        ifHas("d", 1, QStringLiteral("d.C1+d.V1")))};
}

// The holding tables of the three sources joined by `key` (a table alias with STREDISKO and
// JKPOV) as p, u and d.
QString joinSums(const Movements &m, const QString &key) {
    const char *const aliases[] = {"p", "u", "d"};
    QString join;
    for (const Source source : {Source::Receipts, Source::Tills, Source::Notes})
        join += QStringLiteral(" LEFT JOIN %1 %2 ON %2.STREDISKO=%3.STREDISKO and %2.JKPOV=%3.JKPOV")
                    .arg(m.sums(source), QLatin1String(aliases[int(source)]), key);
    return join;
}

// The items of one half: from the split item on, or before it (all of them when there is none).
QString inHalf(const Movements &m, const QString &alias, bool upper) {
    return QStringLiteral("IFNULL((%1.STREDISKO,%1.JKPOV)>=(select STREDISKO,JKPOV from %2),0)=%3")
        .arg(alias, m.split, upper ? QStringLiteral("1") : QStringLiteral("0"));
}

// The totals per item, as the literal chain gave them: it copied each source's lines of the
// opening and of the range into tmp{ws}sest1 (receipts, till lines, delivery notes; each its
// opening first), grouped them per centre and item into tmp{ws}sest2 taking the columns that are
// not summed (code and centre as written, name, unit, price) from the item's first row there,
// dropped the items nothing moved, gave the rest the catalogue's group, name and kind (of a code
// held twice, the first row by the index on centre and code) and dropped the work items. Here
// those columns come from the first line of the first source that has a line of the item
// (firstLines()); "Inventura" also takes the average price of what is left and drops the items
// with nothing left.
//
// The items of one half that the receipts' holding table has, read from it (nearly every item
// is received before it is sold or delivered); for the upper half, then every item that only
// the till lines or the delivery notes have, of either half, into the same table: finding them
// reads the whole of both tables, which is done once. Each item is in one of the statements.
QList<SqlText> itemRows(const Movements &m, bool upper) {
    const bool inventory = m.p.type == Type::Inventory;
    auto first = [](const char *column) {
        return QStringLiteral("IF(p.KPORADI IS NOT NULL,p.%1,IF(u.KPORADI IS NOT NULL,u.%1,d.%1))")
            .arg(QLatin1String(column));
    };
    const QString price = QStringLiteral("CAST(y.NC AS DECIMAL(12,2))");
    const QString left = QStringLiteral("y.POC+y.PRI-y.VYD"),
                  leftValue = QStringLiteral("y.POCNC+y.PRINC-y.VYDNC");
    const Sums sums = sumsOf();
    // `items`: the items' keys as `key`, with the holding tables joined as p, u and d
    auto rows = [&](const QString &key, const QString &items) {
        SqlText q{
            QStringLiteral("INSERT INTO ") + (upper ? m.upper : m.t2),
            QStringLiteral(
                "(STREDISKO,JKPOV,NAZEV,MJ,NC,SKUPINA,POVAHA,POC,PRI,VYD,POCNC,PRINC,VYDNC,ZUS,ZUSNC)")};
        q << QStringLiteral("select y.STREDISKO,y.JKPOV,IF(s.id IS NULL,y.NAZEV,s.NAZEV),y.MJ,") +
                 (inventory ? QStringLiteral("IF(%1<>0,(%2)/(%1),%3)").arg(left, leftValue, price) : price);
        q << QStringLiteral(
                 ",IFNULL(s.SKUPINA,''),IFNULL(s.POVAHA,''),y.POC,y.PRI,y.VYD,y.POCNC,y.PRINC,y.VYDNC,") +
                 left + QLatin1Char(',') + leftValue;
        // y: each item with its first line's columns and its sums
        q << QStringLiteral(
                 " from (select %6.STREDISKO as KSTREDISKO,%6.JKPOV as KJKPOV,COALESCE(%1,%6.STREDISKO) as "
                 "STREDISKO,COALESCE(%2,%6.JKPOV) as JKPOV,COALESCE(%3,'') as NAZEV,COALESCE(%4,'') as MJ,"
                 "COALESCE(%5,0) as NC")
                 .arg(first("PSTREDISKO"), first("PJKPOV"), first("NAZEV"), first("MJ"), first("NC"), key);
        q << QStringLiteral(
            ",p.KPORADI IS NOT NULL or u.KPORADI IS NOT NULL or d.KPORADI IS NOT NULL as MOVED");
        q << QStringLiteral(",%1 as POC,%2 as POCNC,%3 as PRI,%4 as PRINC,%5 as VYD,%6 as VYDNC")
                 .arg(sums.poc, sums.pocnc, sums.pri, sums.princ, sums.vyd, sums.vydnc);
        q << items;
        q << QStringLiteral(") y LEFT JOIN %1 s ON s.STREDISKO=y.KSTREDISKO and s.JKPOV=y.KJKPOV")
                 .arg(m.catalogue);
        q << QStringLiteral(
            " where y.MOVED and not (y.POC=0 and y.PRI=0 and y.VYD=0 and y.POCNC=0 and y.PRINC=0 "
            "and y.VYDNC=0) and IFNULL(s.POVAHA,'')<>\"P\"");
        if (inventory) q << QStringLiteral(" and not (%1=0 and %2=0)").arg(left, leftValue);
        return q;
    };
    auto on = [](const char *alias, const char *key) {
        return QStringLiteral(" ON %1.STREDISKO=%2.STREDISKO and %1.JKPOV=%2.JKPOV")
            .arg(QLatin1String(alias), QLatin1String(key));
    };
    const QString receipts = m.sums(Source::Receipts), tills = m.sums(Source::Tills),
                  notes = m.sums(Source::Notes);
    const QString received = QStringLiteral(" from ") + receipts + QStringLiteral(" p LEFT JOIN ") + tills +
                             QStringLiteral(" u") + on("u", "p") + QStringLiteral(" LEFT JOIN ") + notes +
                             QStringLiteral(" d") + on("d", "p") + QStringLiteral(" where ") +
                             inHalf(m, QStringLiteral("p"), upper);
    if (!upper) return {rows(QStringLiteral("p"), received)};
    // the items of a table a that the receipts' table has not
    auto notReceived = [&](const QString &table) {
        return QStringLiteral(
                   "select a.STREDISKO,a.JKPOV from %1 a LEFT JOIN %2 b ON b.STREDISKO=a.STREDISKO and "
                   "b.JKPOV=a.JKPOV where b.STREDISKO IS NULL")
            .arg(table, receipts);
    };
    const QString notReceivedItems = QStringLiteral(" from (") + notReceived(tills) +
                                     QStringLiteral(" union ") + notReceived(notes) + QStringLiteral(") k") +
                                     joinSums(m, QStringLiteral("k"));
    return {rows(QStringLiteral("p"), received), rows(QStringLiteral("k"), notReceivedItems)};
}

// The holding tables and the other work tables go.
QList<Step> dropWork(const Movements &m) {
    QList<Step> s;
    for (const QString &sums : m.holding)
        s << Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + sums}, 85};
    for (const QString &t : {m.catalogue, m.split, m.upper})
        s << Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t}, 87};
    return s;
}

// The totals of the items into tmp{ws}sest2, in two halves at once (split by halves()): the
// upper half goes into a table of its own on the side lane and is added after it. The items
// that were never received are added once, by the side lane after its half (looking for them
// reads the whole of the till lines' and delivery notes' tables, whatever the half). The
// holding tables go.
QList<Step> itemTotals(const Movements &m, const SqlText &memory) {
    QList<Step> s;
    s << Step{memory, 60, Lane::Side};
    for (const SqlText &q : itemRows(m, true))
        s << Step{q, 60, Lane::Side};
    s << Step{itemRows(m, false).constFirst(), 75};
    s << Step{SqlText{}, 80, Lane::Join};
    s << Step{SqlText{QStringLiteral("INSERT INTO ") + m.t2 + QStringLiteral(" select * from ") + m.upper},
              82};
    return s + dropWork(m);
}

// "Seznam karet": each card's closing balance, what "Obrat skladu" lists as "ZUS", straight from
// the sums of its centre and code into the copy of the catalogue: 0 for a card nothing moved and
// for a work item (the kind of the catalogue's first row of the code: the card's own unless the
// code is held more than once), which the totals leave out.
QList<Step> cardsFinish(const Movements &m) {
    const Sums sums = sumsOf();
    QList<Step> s{
        Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.t3}, 60},
        Step{SqlText{
                 QStringLiteral("UPDATE ") + m.t4 + QStringLiteral(" se") + joinSums(m, QStringLiteral("se")),
                 QStringLiteral(" LEFT JOIN %1 s ON s.STREDISKO=se.STREDISKO and s.JKPOV=se.JKPOV")
                     .arg(m.catalogue),
                 QStringLiteral(
                     " SET se.MNOZ=IF(IFNULL(IF(s.id IS NULL,se.POVAHA,s.POVAHA),'')=\"P\",0,(%1)+(%2)-(%3))")
                     .arg(sums.poc, sums.pri, sums.vyd)},
             80}};
    return s + dropWork(m);
}
} // namespace

QString StockReport::receiptSums() const {
    return table(1) + QLatin1Char('p');
}

QString StockReport::catalogueRows() const {
    return table(1) + QLatin1Char('s');
}

// Whether the month of `from` lies nearer to today than to the first month of the centre's
// movements (of any centre's receipts when no centre is chosen): its opening balance is then
// quicker taken as everything less what came after.
bool StockReport::recentMonth(const QDate &from, const QString &centre) const {
    QDate first;
    if (centre.isEmpty()) {
        first = m_db.scalar(QStringLiteral("select min(DATUM) from prijem")).toDate();
    } else {
        // each source's first month by the month index; none: the year 9999
        QStringList months;
        for (const char zdroj : kZdroj)
            months << QStringLiteral(
                          "COALESCE((select min(MESIC) from stav_mesice FORCE INDEX (stav_mesice_mesic) "
                          "where ZDROJ='%1' and STREDISKO=%2),'9999-12-01')")
                          .arg(QLatin1Char(zdroj))
                          .arg(quoted(centre));
        first =
            m_db.scalar(QStringLiteral("select least(") + months.join(QLatin1Char(',')) + QLatin1Char(')'))
                .toDate();
        if (first.year() == 9999) return false;
    }
    if (!first.isValid()) return false;
    auto months = [](const QDate &a, const QDate &b) {
        return (b.year() - a.year()) * 12 + b.month() - a.month();
    };
    return months(from, QDate::currentDate()) < months(first, from);
}

// Whether the month totals are kept: every trigger of db/stav.sql is in place, with the
// procedure that brings the months up to date.
bool StockReport::monthTotalsKept() const {
    QStringList names;
    for (const char *name : kLogTriggers)
        names << quoted(QLatin1String(name));
    return m_db.scalar(
                   QStringLiteral("select count(*) from information_schema.TRIGGERS where TRIGGER_SCHEMA = "
                                  "database() and TRIGGER_NAME in (") +
                   names.join(QLatin1Char(',')) + QLatin1Char(')'))
                   .toInt() == int(std::size(kLogTriggers)) &&
           m_db.scalar(
                   QStringLiteral("select count(*) from information_schema.ROUTINES where ROUTINE_SCHEMA = "
                                  "database() and ROUTINE_NAME = 'seznam_stav_mesice'"))
                   .toInt() == 1;
}

// The movement of the range per centre and item: each source's lines summed per item into its
// holding table (the opening balance from the month totals and the lines of the month of "Datum
// od" before it), the totals of the three in tmp{ws}sest2.
QList<StockReport::Step> StockReport::movementChain(const Params &p) const {
    Movements m{p,
                table(2),
                table(3),
                table(4),
                {receiptSums(), tillSums(), deliverySums()},
                catalogueRows(),
                table(1) + QLatin1Char('x'),
                table(1) + QLatin1Char('b'),
                date(p.from),
                dayAfter(p.to),
                date(QDate(p.from.year(), p.from.month(), 1)),
                date(QDate(p.from.year(), p.from.month(), 1).addMonths(1)),
                p.jkp.isEmpty() ? QString() : likePattern(p.jkp, Like::Contains),
                {},
                {},
                monthTotalsKept(),
                false};
    // the range's whole months: from its first day, or the first of the next month, up to the
    // first of the month in which the day after the range falls
    const QDate wholeFrom = p.from.day() == 1 ? p.from : QDate(p.from.year(), p.from.month(), 1).addMonths(1);
    const QDate after = p.to.addDays(1);
    const QDate wholeTo(after.year(), after.month(), 1);
    if (wholeFrom < wholeTo) {
        m.wholeFrom = date(wholeFrom);
        m.wholeTo = date(wholeTo);
    }
    m.recent = m.months && recentMonth(p.from, p.centre);
    QList<Step> s = scratchTables(m, sessionMemory(), createTotals(p));
    s += foldMonthTotals(m);
    s += sumLanes(m, sessionMemory(), catalogueCopy(m));
    s << Step{SqlText{}, 55, Lane::Join};
    s += p.type == Type::Cards ? cardsFinish(m) : itemTotals(m, sessionMemory());
    return s;
}

SqlText StockReport::resultStatement(const Params &p) const {
    if (p.type == Type::Check) {
        // The balances are sums of DOUBLE quantities added up in different orders: they are
        // compared to the four decimals a quantity has, or every weighed item would be listed
        // for a difference in the last bits.
        SqlText s{
            QStringLiteral("SELECT * from ") + table(1) +
            QStringLiteral(" where (round(mnoz,4)<>round(zustatek,4) or round(zustatek,4)<>round(stav,4))")};
        if (!p.centre.isEmpty()) s << QStringLiteral(" and STREDISKO=") + quoted(p.centre);
        s << QStringLiteral(" order by stredisko,jkpov;");
        return s;
    }
    if (p.type == Type::Cards) {
        return SqlText{QStringLiteral("select * from ") + table(4),
                       p.alphabetical ? QStringLiteral(" order by stredisko,skupina,nazev,jkpov")
                                      : QStringLiteral("order by stredisko,skupina,jkpov")};
    }
    SqlText s{QStringLiteral("select * from ") + table(2)};
    if (!p.group.isEmpty()) s << QStringLiteral(" where skupina = ") + quoted(p.group);
    if (p.groupTotals)
        s << (p.alphabetical ? QStringLiteral(" order by stredisko,skupina,nazev,jkpov")
                             : QStringLiteral("order by stredisko,skupina, jkpov"));
    else if (p.alphabetical)
        s << QStringLiteral(" order by stredisko,nazev,jkpov");
    else
        s << (p.type == Type::Turnover ? QStringLiteral(" order by stredisko,jkpov")
                                       : QStringLiteral("order by stredisko,jkpov"));
    return s;
}

QString StockReport::templateName(const Params &p) {
    switch (p.type) {
    case Type::Turnover:
        return p.groupTotals ? tmpl::sest12 : tmpl::sest11;
    case Type::Inventory:
        return p.groupTotals ? tmpl::sest21 : tmpl::sest2;
    case Type::Cards:
        return tmpl::sestsez1;
    case Type::Check:
        return tmpl::sestkon2;
    }
    return {};
}

// The number of the result's rows, by which a long list is read in two parts at once: the
// totals and the card list are ordered down to the centre and code, which no two of their rows
// share ("Kontrola" lists the catalogue's rows, whose codes may repeat, and is read at once).
SqlText StockReport::resultCount(const Params &p) const {
    if (p.type == Type::Check) return {};
    if (p.type == Type::Cards) return SqlText{QStringLiteral("select count(*) from ") + table(4)};
    SqlText s{QStringLiteral("select count(*) from ") + table(2)};
    if (!p.group.isEmpty()) s << QStringLiteral(" where skupina = ") + quoted(p.group);
    return s;
}

RowSet StockReport::run(const Params &p, const std::function<void(int)> &progress, ChainStop *stop) {
    return runChain(m_db, chain(p), ChainResult(resultStatement(p), resultCount(p)), progress, stop);
}

void StockReport::drop() {
    for (int n = 1; n <= 4; ++n)
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table(n));
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + tillSums());
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + deliverySums());
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + receiptSums());
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + catalogueRows());
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table(1) + QLatin1Char('x'));
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table(1) + QLatin1Char('b'));
}
