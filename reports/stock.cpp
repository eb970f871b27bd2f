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

SqlText createTable(const QString &name, const QList<Column> &columns) {
    SqlText s{QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (")};
    for (qsizetype i = 0; i < columns.size(); ++i)
        s << columnLine(columns[i], i + 1 == columns.size());
    s << QStringLiteral(") ENGINE=MyISAM DEFAULT CHARSET=cp1250");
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

SqlText StockReport::createMovements() const {
    return createTable(table(1), QList<Column>(std::begin(kMovements), std::end(kMovements)));
}

SqlText StockReport::createTotals() const {
    QList<Column> columns;
    for (const char *name : kTotals)
        for (const Column &c : kMovements)
            if (qstrcmp(c.name, name) == 0) columns << c;
    return createTable(table(2), columns);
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

// The three sources of movements, in the order in which their rows enter tmp{ws}sest1.
enum class Source { Receipts, Tills, Notes };

// The order of a source's lines as one number, by which the first line of an item is chosen:
// documents by date, number and line id, till lines by time and id. The line's id is the
// number's last eleven digits; stav_mesice keeps the same number for each month (db/stav.sql).
const char *const kDocumentOrder = "CAST(TO_DAYS(p.DATUM) AS DECIMAL(40,0))*1000000000000000000000000000000"
                                   "+CAST(p.CISLODOKLA AS DECIMAL(40,0))*100000000000+r.id";
const char *const kTillOrder = "CAST(TO_SECONDS(DATUM) AS DECIMAL(40,0))*100000000000+id";
const char *const kLineId = "CAST(PORADI MOD 100000000000 AS SIGNED)";
// The sources' letters in stav_mesice and stav_celkem, by Source.
const char kZdroj[] = {'P', 'U', 'D'};
// The order number of sums that are taken away: above every line's, so never the first.
const char *const kNoLine = "1000000000000000000000000000000000000000";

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
    QString t1, t2, t3, t4;
    QString holding[3]; // the sums of each source, by Source
    QString from, to;   // the range as SQL dates, `to` the day after its last
    QString month;      // the first day of the month of "Datum od"
    QString nextMonth;  // the first day of the month after it
    QString jkp;        // the LIKE pattern of the item code, or empty
    QString wholeFrom;  // the whole months of the range, [wholeFrom, wholeTo) (empty: none)
    QString wholeTo;
    bool months; // opening balances from stav_mesice
    bool recent; // ... as stav_celkem less what came after (fewer months after than before)

    const QString &sums(Source s) const { return holding[int(s)]; }
};

// The holding table of one source: per centre and item of the opening (OBDOBI 0) or the range
// (OBDOBI 1), the quantity, value and additional amount, each line taken to the scratch
// columns' decimals, and the order number of the item's first line; where the totals keep
// what the report takes from that line (PRVNI 1), those columns too.
QList<SqlText> holdingTable(const QString &name) {
    return {
        SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + name},
        SqlText{
            QStringLiteral("CREATE TABLE ") + name,
            QStringLiteral(" (`OBDOBI` TINYINT NOT NULL, `STREDISKO` VARCHAR(10) NOT NULL, `JKPOV` "
                           "VARCHAR(20) NOT NULL,"),
            QStringLiteral(" `MNOZ` DECIMAL(24,4) NOT NULL, `CENAR` DECIMAL(24,2) NOT NULL, `VOCASEK` "
                           "DECIMAL(24,2) NOT NULL,"),
            QStringLiteral(
                " `PORADI` DECIMAL(40,0) NOT NULL, `CISLODOKLA` BIGINT NULL, `PSTREDISKO` VARCHAR(10) NULL,"),
            QStringLiteral(" `PJKPOV` VARCHAR(20) NULL, `DATUM` DATE NULL,"),
            QStringLiteral(" `NAZEV` VARCHAR(40) NULL, `MJ` CHAR(3) NULL, `NC` DOUBLE NULL,"),
            QStringLiteral(" `PRVNI` TINYINT NOT NULL DEFAULT 0)"
                           " ENGINE=MyISAM DEFAULT CHARSET=cp1250")}};
}

// The lines of one source dated from `since` (empty: from the beginning) up to `until`, summed
// into its holding table as `period` (0 opening, 1 range), or with `away` as sums taken away
// from the opening. The plan is fixed: the headers (or the till lines) are read by their date
// index, the document lines by their document's number.
SqlText lineSums(const Movements &m, Source source, int period, const QString &since, const QString &until,
                 bool away = false) {
    const QString sign = away ? QStringLiteral("-") : QString();
    auto dated = [&](const QString &column) {
        QString w = QStringLiteral(" where ");
        if (!since.isEmpty()) w += column + QStringLiteral(">=") + since + QStringLiteral(" and ");
        return w + column + QLatin1Char('<') + until;
    };
    SqlText q{QStringLiteral("INSERT INTO ") + m.sums(source),
              QStringLiteral("(OBDOBI,STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,PORADI)")};
    const QString centre = m.p.centre.isEmpty() ? QString() : quoted(m.p.centre);
    if (source == Source::Tills) {
        q << QStringLiteral("select %1,STREDISKO,JKPOV,%2sum(CAST(MNOZ AS DECIMAL(12,4))),"
                            "%2sum(CAST(CENAR AS DECIMAL(12,2))),%2sum(CAST(VOCASEK AS DECIMAL(12,2))),%3")
                 .arg(period)
                 .arg(sign, away ? QLatin1String(kNoLine)
                                 : QStringLiteral("min(%1)").arg(QLatin1String(kTillOrder)));
        q << QStringLiteral(" from uctenkynakl FORCE INDEX (uctenkynakl_dat)")
          << dated(QStringLiteral("datum"));
        if (!centre.isEmpty()) q << QStringLiteral(" and STREDISKO=") + centre;
        if (!m.jkp.isEmpty()) q << QStringLiteral(" and JKPOV LIKE ") + m.jkp;
        q << QStringLiteral(" group by STREDISKO,JKPOV order by null");
        return q;
    }
    const bool receipts = source == Source::Receipts;
    q << QStringLiteral("select %1,p.STREDISKO,r.JKPOV,%2sum(CAST(r.MNOZ AS DECIMAL(12,4))),"
                        "%2sum(CAST(r.CENAR AS DECIMAL(12,2))),%3,%4")
             .arg(period)
             .arg(sign,
                  receipts ? QStringLiteral("0")
                           : sign + QStringLiteral("sum(CAST(r.VOCASEK AS DECIMAL(12,2)))"),
                  away ? QLatin1String(kNoLine)
                       : QStringLiteral("min(%1)").arg(QLatin1String(kDocumentOrder)));
    if (receipts)
        q << QStringLiteral(" from prijem p FORCE INDEX (prijem_datum)"
                            " STRAIGHT_JOIN prirad r FORCE INDEX (prirad_cis) ON r.CISLODOKLA=p.CISLODOKLA");
    else
        q << (centre.isEmpty() ? QStringLiteral(" from dl p")
                               : QStringLiteral(" from dl p FORCE INDEX (dl_str_dat)"))
          << QStringLiteral(" STRAIGHT_JOIN dlrad r FORCE INDEX (dlrad_cis) ON r.CISLODOKLA=p.CISLODOKLA");
    q << dated(QStringLiteral("p.datum"));
    if (!centre.isEmpty()) q << QStringLiteral(" and p.STREDISKO=") + centre;
    if (!m.jkp.isEmpty()) q << QStringLiteral(" and r.JKPOV LIKE ") + m.jkp;
    q << QStringLiteral(" group by p.STREDISKO,r.JKPOV order by null");
    return q;
}

// Whole months from the month totals into the holding table as `period`'s sums (0 opening,
// 1 range): those `months` selects (a condition on MESIC), read by `index`.
SqlText monthSums(const Movements &m, Source source, int period, const char *index, const QString &months) {
    SqlText q{
        QStringLiteral("INSERT INTO ") + m.sums(source),
        QStringLiteral("(OBDOBI,STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,PORADI)"),
        QStringLiteral("select %1,STREDISKO,JKPOV,sum(MNOZ),sum(CENAR),sum(VOCASEK),min(PORADI)").arg(period),
        QStringLiteral(" from stav_mesice FORCE INDEX (%1) where ZDROJ='%2'")
            .arg(QLatin1String(index))
            .arg(QLatin1Char(kZdroj[int(source)]))};
    if (!m.p.centre.isEmpty()) q << QStringLiteral(" and STREDISKO=") + quoted(m.p.centre);
    q << months;
    if (!m.jkp.isEmpty()) q << QStringLiteral(" and JKPOV LIKE ") + m.jkp;
    q << QStringLiteral(" group by STREDISKO,JKPOV order by null");
    return q;
}

// The opening sums of a recent "Datum od": every line of the item (stav_celkem) where its first
// line came before "Datum od", less the months after its month and the lines from "Datum od" to
// the end of its month (from the first of a month: less that month and those after it). The
// first line ever is the first before "Datum od" when it came before.
QList<SqlText> openingFromTheEnd(const Movements &m, Source source) {
    const QString zdroj = QStringLiteral("ZDROJ='%1'").arg(QLatin1Char(kZdroj[int(source)]));
    const QString bound =
        source == Source::Tills
            ? QStringLiteral("CAST(TO_SECONDS(%1) AS DECIMAL(40,0))*100000000000").arg(m.from)
            : QStringLiteral("CAST(TO_DAYS(%1) AS DECIMAL(40,0))*1000000000000000000000000000000")
                  .arg(m.from);
    const QString centre =
        m.p.centre.isEmpty() ? QString() : QStringLiteral(" and STREDISKO=") + quoted(m.p.centre);
    const QString jkp = m.jkp.isEmpty() ? QString() : QStringLiteral(" and JKPOV LIKE ") + m.jkp;
    const QString into = QStringLiteral("INSERT INTO ") + m.sums(source) +
                         QStringLiteral("(OBDOBI,STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,PORADI)");
    // from the first of a month: its whole month is taken away with the months after it
    const bool fromMonthStart = m.from == m.month;
    QList<SqlText> q{
        SqlText{QStringLiteral("INSERT INTO ") + m.sums(source) +
                    QStringLiteral(
                        "(OBDOBI,STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,PORADI,CISLODOKLA,PSTREDISKO,PJKPOV,"
                        "DATUM,NAZEV,MJ,NC,PRVNI)"),
                QStringLiteral(
                    "select 0,STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,PORADI,CISLODOKLA,PSTREDISKO,PJKPOV,DATUM,"
                    "NAZEV,MJ,NC,PRVNI"),
                QStringLiteral(" from stav_celkem FORCE INDEX (PRIMARY) where ") + zdroj + centre + jkp,
                QStringLiteral(" and PORADI<") + bound},
        SqlText{into,
                QStringLiteral("select 0,STREDISKO,JKPOV,-sum(MNOZ),-sum(CENAR),-sum(VOCASEK),%1")
                    .arg(QLatin1String(kNoLine)),
                QStringLiteral(" from stav_mesice FORCE INDEX (stav_mesice_mesic) where ") + zdroj + centre,
                (fromMonthStart ? QStringLiteral(" and MESIC>=") : QStringLiteral(" and MESIC>")) + m.month +
                    jkp,
                QStringLiteral(" group by STREDISKO,JKPOV order by null")}};
    if (!fromMonthStart) q << lineSums(m, source, 0, m.from, m.nextMonth, true);
    return q;
}

// One source's opening sums: whole months from the totals and the lines from the first of the
// month up to "Datum od" (or, for a recent "Datum od", all less what came after); without the
// totals every line before "Datum od".
QList<SqlText> openingSums(const Movements &m, Source source) {
    if (!m.months) return {lineSums(m, source, 0, QString(), m.from)};
    if (m.recent) return openingFromTheEnd(m, source);
    // the whole months before the month of "Datum od"
    QList<SqlText> q{monthSums(m, source, 0, "PRIMARY", QStringLiteral(" and MESIC<") + m.month)};
    if (m.month != m.from) q << lineSums(m, source, 0, m.month, m.from);
    return q;
}

// One source's sums of the range: its whole months from the totals and the lines of the days
// before and after them; without the totals (or without a whole month) every line of the range.
QList<SqlText> rangeSums(const Movements &m, Source source) {
    if (!m.months || m.wholeFrom.isEmpty()) return {lineSums(m, source, 1, m.from, m.to)};
    // by the month index, which carries every column read
    QList<SqlText> q{
        monthSums(m, source, 1, "stav_mesice_mesic",
                  QStringLiteral(" and MESIC>=") + m.wholeFrom + QStringLiteral(" and MESIC<") + m.wholeTo)};
    if (m.from != m.wholeFrom) q << lineSums(m, source, 1, m.from, m.wholeFrom);
    if (m.wholeTo != m.to) q << lineSums(m, source, 1, m.wholeTo, m.to);
    return q;
}

// The scratch tables of the movements and of the totals.
QList<Step> scratchTables(const Movements &m, const SqlText &memory, const SqlText &movements,
                          const SqlText &totals) {
    return {Step{memory, 15}, Step{movements, 20},
            Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.t2}, 25}, Step{totals, 30}};
}

// The month totals brought up to date with what the lines' writers logged since the last call;
// a conflict on a cluster undoes it whole, so it runs again.
QList<Step> foldMonthTotals(const Movements &m) {
    if (!m.months) return {};
    Step s{SqlText{QStringLiteral("call seznam_stav_mesice()")}, 32};
    s.retried = true;
    return {s};
}

// The till lines, the longest scan, summed on the side lane.
QList<Step> tillLane(const Movements &m, const SqlText &memory) {
    QList<Step> s{Step{memory, 30, Lane::Side}};
    for (const SqlText &q : holdingTable(m.sums(Source::Tills)))
        s << Step{q, 30, Lane::Side};
    for (const SqlText &q : openingSums(m, Source::Tills))
        s << Step{q, 45, Lane::Side};
    for (const SqlText &q : rangeSums(m, Source::Tills))
        s << Step{q, 50, Lane::Side};
    return s;
}

// The receipts and the delivery notes summed on the main lane meanwhile.
QList<Step> documentSums(const Movements &m) {
    QList<Step> s;
    for (const Source source : {Source::Receipts, Source::Notes}) {
        const int at = source == Source::Receipts ? 35 : 45;
        for (const SqlText &q : holdingTable(m.sums(source)))
            s << Step{q, at};
        for (const SqlText &q : openingSums(m, source))
            s << Step{q, at};
        for (const SqlText &q : rangeSums(m, source))
            s << Step{q, at + 5};
    }
    return s;
}

// The card list's copy of the catalogue needs none of the movements: made on the side lane
// while the movements are folded.
QList<Step> catalogueCopy(const Movements &m) {
    if (m.p.type != Type::Cards) return {};
    QList<Step> s{Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.t4}, 80, Lane::Side}};
    SqlText cards{QStringLiteral("CREATE TABLE ") + m.t4,
                  QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                  QStringLiteral("select * from seznam"), QStringLiteral(" where AKTIVNI = \"A\"")};
    if (!m.p.centre.isEmpty()) cards << QStringLiteral(" and stredisko = ") + quoted(m.p.centre);
    if (!m.p.group.isEmpty()) cards << QStringLiteral(" and skupina = ") + quoted(m.p.group);
    if (!m.jkp.isEmpty()) cards << QStringLiteral(" and JKPOV LIKE ") + m.jkp;
    s << Step{cards, 90, Lane::Side};
    s << Step{SqlText{QStringLiteral("UPDATE ") + m.t4 + QStringLiteral(" SET mnoz=0")}, 90, Lane::Side};
    return s;
}

// One source's sums of the opening or the range as rows of tmp{ws}sest1, one per centre and
// item. The columns that are not summed (document, date, code, name, unit, price) are those of
// the item's first line in the source's order, so that the loose grouping of tmp{ws}sest2 takes
// what it would take from a table that held every line in that order: kept with the totals
// (f), or else read from the line (r) and its header (p). Till and delivery-note sums carry the
// additional amount, folded into the purchase value here.
SqlText intoMovements(const Movements &m, Source source, int period) {
    const bool opening = period == 0, receipts = source == Source::Receipts;
    SqlText q{QStringLiteral("INSERT INTO ") + m.t1};
    if (receipts)
        q << (opening ? QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC)")
                      : QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,PRI,NC,PRINC)"));
    else
        q << (opening ? QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO)")
                      : QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO)"));
    // the first line kept with the totals (h.K: the item's first row holds it; only the totals'
    // row of an item does), or the line (r), and for documents its header (p)
    const QString head = source == Source::Tills ? QStringLiteral("r") : QStringLiteral("p");
    // IF(h.K, kept, read from the line), each with what stands in for a missing value
    auto first = [&](const char *column, const QString &line, const QString &missing) {
        return QStringLiteral("IF(h.K,COALESCE(h.K%1,%3),COALESCE(%2,%3))")
            .arg(QLatin1String(column), line, missing);
    };
    q << QStringLiteral("select ") +
             first("CISLODOKLA", head + QStringLiteral(".CISLODOKLA"), QStringLiteral("0")) +
             QLatin1Char(',') +
             first("STREDISKO", head + QStringLiteral(".STREDISKO"), QStringLiteral("h.STREDISKO")) +
             QLatin1Char(',') + first("DATUM", head + QStringLiteral(".DATUM"), m.from) + QLatin1Char(',') +
             first("JKPOV", QStringLiteral("r.JKPOV"), QStringLiteral("h.JKPOV")) + QLatin1Char(',') +
             first("NAZEV", QStringLiteral("r.NAZEV"), QStringLiteral("''")) + QLatin1Char(',') +
             first("MJ", QStringLiteral("r.MJ"), QStringLiteral("''")) + QLatin1Char(',');
    const QString nc = first("NC", QStringLiteral("r.NC"), QStringLiteral("0"));
    if (receipts)
        q << QStringLiteral("h.MNOZ,%1,h.CENAR").arg(nc);
    else if (opening)
        q << QStringLiteral("-h.MNOZ,%1,-h.CENAR-h.VOCASEK,-h.VOCASEK").arg(nc);
    else
        q << QStringLiteral("h.MNOZ,%1,h.CENAR+h.VOCASEK,h.VOCASEK").arg(nc);
    // each aggregate once (g), the choice between the kept line and the line read from them (h)
    QString kept;
    for (const char *column : {"CISLODOKLA", "STREDISKO", "JKPOV", "DATUM", "NAZEV", "MJ", "NC"}) {
        const QLatin1String c(column);
        const QString stored = c == QLatin1String("STREDISKO") || c == QLatin1String("JKPOV")
                                   ? QLatin1Char('P') + c
                                   : QString(c);
        kept += QStringLiteral(",max(IF(PRVNI=1,%1,NULL)) as K%2").arg(stored, c);
    }
    q << QStringLiteral(
             " from (select STREDISKO,JKPOV,MNOZ,CENAR,VOCASEK,%1 as id,"
             "PRVNI=1 and PRVNIPORADI=PORADI as K,KCISLODOKLA,KSTREDISKO,KJKPOV,KDATUM,KNAZEV,KMJ,KNC")
             .arg(QLatin1String(kLineId))
      << QStringLiteral(" from (select STREDISKO,JKPOV,sum(MNOZ) as MNOZ,sum(CENAR) as CENAR,sum(VOCASEK) as "
                        "VOCASEK,min(PORADI) as PORADI,sum(PRVNI) as PRVNI,min(IF(PRVNI=1,PORADI,NULL)) as "
                        "PRVNIPORADI")
      << kept
      << QStringLiteral(" from %1 where OBDOBI=%2 group by STREDISKO,JKPOV having min(PORADI)<%3) g) h")
             .arg(m.sums(source))
             .arg(period)
             .arg(QLatin1String(kNoLine));
    // the line only where nothing is kept (a NULL id reads nothing)
    const QString id = QStringLiteral(" r ON r.id=IF(h.K,NULL,h.id)");
    switch (source) {
    case Source::Receipts:
        q << QStringLiteral(" LEFT JOIN prirad") + id +
                 QStringLiteral(" LEFT JOIN prijem p ON p.CISLODOKLA=r.CISLODOKLA");
        break;
    case Source::Tills:
        q << QStringLiteral(" LEFT JOIN uctenkynakl") + id;
        break;
    case Source::Notes:
        q << QStringLiteral(" LEFT JOIN dlrad") + id +
                 QStringLiteral(" LEFT JOIN dl p ON p.CISLODOKLA=r.CISLODOKLA");
        break;
    }
    return q;
}

// The sums into tmp{ws}sest1 in the order of the sources, each before and within the range.
QList<Step> movementRows(const Movements &m) {
    QList<Step> s;
    int at = 56;
    for (const Source source : {Source::Receipts, Source::Tills, Source::Notes})
        for (const int period : {0, 1})
            s << Step{intoMovements(m, source, period), at++};
    for (const QString &sums : m.holding)
        s << Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + sums}, 62};
    return s;
}

// The totals per item, as the loose grouping of tmp{ws}sest1 gives them, without the items
// nothing moved and the work items, with the catalogue's group, name and kind: each total looks
// up its catalogue rows by the index on centre and item (of a code held twice, the first row
// in that index), never the other way round.
QList<Step> itemTotals(const Movements &m) {
    QList<Step> s;
    s << Step{
        SqlText{
            QStringLiteral("INSERT INTO ") + m.t2,
            QStringLiteral("(STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,POC,PRI,VYD,POCNC,PRINC,VYDNC,ZUS,ZUSNC)"),
            QStringLiteral("select STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,sum(POC) as POC,"),
            QStringLiteral("sum(PRI) as PRI,sum(VYD) as VYD,sum(POCNC) as POCNC,"),
            QStringLiteral("sum(PRINC) as PRINC,sum(VYDNC) as VYDNC,"),
            // the balances of the sums as the columns keep them: exact decimals
            QStringLiteral("sum(POC)+sum(PRI)-sum(VYD) as ZUS,sum(POCNC)+sum(PRINC)-sum(VYDNC) as ZUSNC"),
            QStringLiteral(" from ") + m.t1 +
                QStringLiteral(" group by STREDISKO,JKPOV order by stredisko,jkpov")},
        65};
    s << Step{SqlText{QStringLiteral("DELETE from ") + m.t2,
                      QStringLiteral(" where POC=0 and PRI=0 and VYD=0 "),
                      QStringLiteral(" and POCNC=0 and PRINC=0 and VYDNC=0")},
              70};
    s << Step{SqlText{}, 80};
    s << Step{SqlText{QStringLiteral("UPDATE ") + m.t2 +
                          QStringLiteral(" t STRAIGHT_JOIN seznam s FORCE INDEX (seznam_str_jkp)"),
                      QStringLiteral(" ON t.STREDISKO=s.STREDISKO and t.JKPOV=s.JKPOV"),
                      QStringLiteral(" SET t.SKUPINA=s.SKUPINA, t.NAZEV=s.NAZEV, t.POVAHA=s.POVAHA")},
              85};
    s << Step{SqlText{QStringLiteral("DELETE from ") + m.t2 + QLatin1Char(' '),
                      QStringLiteral(" where POVAHA=\"P\"")},
              87};
    return s;
}

// "Inventura": the average price of what is left; items with nothing left go.
QList<Step> inventoryFinish(const Movements &m) {
    return {
        Step{SqlText{QStringLiteral("UPDATE ") + m.t2, QStringLiteral(" SET NC=ZUSNC/ZUS where ZUS<>0")}, 90},
        Step{SqlText{QStringLiteral("DELETE from ") + m.t2, QStringLiteral(" where ZUS=0 and ZUSNC=0")}, 95}};
}

// "Seznam karet": the closing balances into the copy of the catalogue.
QList<Step> cardsFinish(const Movements &m) {
    return {Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + m.t3}, 87},
            Step{SqlText{QStringLiteral("CREATE TABLE ") + m.t3,
                         QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                         QStringLiteral("select STREDISKO, JKPOV, sum(ZUS) as ZUS from ") + m.t2,
                         QStringLiteral(" group by STREDISKO, JKPOV")},
                 80},
            Step{SqlText{}, 90, Lane::Join}, // the copy of the catalogue is ready
            Step{SqlText{QStringLiteral("UPDATE ") + m.t4 + QStringLiteral(" se, ") + m.t3 +
                             QStringLiteral(" st"),
                         QStringLiteral(" SET se.MNOZ=st.ZUS"),
                         QStringLiteral(" where se.STREDISKO=st.STREDISKO and se.JKPOV=st.JKPOV")},
                 95}};
}
} // namespace

QString StockReport::receiptSums() const {
    return table(1) + QLatin1Char('p');
}

// Whether the month of `from` lies nearer to today than to the first receipt: its opening
// balance is then quicker taken as everything less what came after.
bool StockReport::recentMonth(const QDate &from) const {
    const QDate first = m_db.scalar(QStringLiteral("select min(DATUM) from prijem")).toDate();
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

// The movement of the range per centre and item: each source's lines summed per item (the
// opening balance from the month totals and the lines of the month of "Datum od" before it),
// the sums as rows of tmp{ws}sest1, and their totals in tmp{ws}sest2.
QList<StockReport::Step> StockReport::movementChain(const Params &p) const {
    Movements m{p,
                table(1),
                table(2),
                table(3),
                table(4),
                {receiptSums(), tillSums(), deliverySums()},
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
    m.recent = m.months && recentMonth(p.from);
    QList<Step> s = scratchTables(m, sessionMemory(), createMovements(), createTotals());
    s += foldMonthTotals(m);
    s += tillLane(m, sessionMemory());
    s += documentSums(m);
    s << Step{SqlText{}, 55, Lane::Join};
    s += catalogueCopy(m);
    s += movementRows(m);
    s += itemTotals(m);
    if (p.type == Type::Inventory)
        s += inventoryFinish(m);
    else if (p.type == Type::Cards)
        s += cardsFinish(m);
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

RowSet StockReport::run(const Params &p, const std::function<void(int)> &progress, ChainStop *stop) {
    return runChain(m_db, chain(p), resultStatement(p), progress, stop);
}

void StockReport::drop() {
    for (int n = 1; n <= 4; ++n)
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table(n));
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + tillSums());
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + deliverySums());
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + receiptSums());
}
