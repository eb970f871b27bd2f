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
// A sum of values rounded line by line to the scratch column's decimals.
QString summed(const QString &expression, const char *decimals) {
    return QStringLiteral("sum(CAST(%1 AS DECIMAL(12,%2)))").arg(expression, QLatin1String(decimals));
}
} // namespace

StockReport::StockReport(Db &db, const QString &workstation) : m_db(db), m_ws(workstation) {}

QString StockReport::table(int n) const {
    return scratchTable(m_ws, QStringLiteral("sest") + QString::number(n));
}

QString StockReport::itemPattern(const Params &p) {
    return p.jkp.isEmpty() ? QString() : likePattern(p.jkp, Like::Contains);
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

// "Obrat skladu", "Inventura" and "Seznam karet": the movements of the range summed per centre
// and item into tmp{ws}sest1, their totals per item in tmp{ws}sest2, and each type's own ending.
QList<StockReport::Step> StockReport::movementChain(const Params &p) const {
    QList<Step> s = scratchTables();
    s += tillSumSteps(p);
    s += receiptSteps(p);
    s += deliveryNoteSteps(p);
    s << Step{SqlText{}, 55, Step::Lane::Join}; // the till sums are ready
    if (p.type == Type::Cards) s += cardCatalogueCopy(p);
    s += foldedSums();
    s += totals();
    s += catalogueNames();
    if (p.type == Type::Inventory)
        s += inventoryEnding();
    else if (p.type == Type::Cards)
        s += cardListEnding();
    return s;
}

QList<StockReport::Step> StockReport::scratchTables() const {
    return {Step{sessionMemory(), 15}, Step{createMovements(), 20},
            Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + table(2)}, 25}, Step{createTotals(), 30}};
}

// The movements go into tmp{ws}sest1 summed per centre and item within each of the six sources
// (receipts, till sales and delivery notes, each before and within the range), in the order of
// the sources. Quantities and values are rounded line by line to the scratch columns' decimals
// before they are summed, and the columns that are not summed come from the source's first line
// of the item, read in the same order as line by line: so the totals of tmp{ws}sest2 and the
// values its loose grouping takes are those of a table that held every line. The grouping is on
// expressions, so that no index of the source changes the order in which its lines are read.
SqlText StockReport::receiptSums(const Params &p, const QString &columns, bool opening) const {
    const QString from = date(p.from), to = dayAfter(p.to), jkp = itemPattern(p);
    SqlText q{QStringLiteral("INSERT INTO ") + table(1), columns,
              QStringLiteral("select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,") +
                  summed(QStringLiteral("r.MNOZ"), "4") + QStringLiteral(",r.NC,") +
                  summed(QStringLiteral("r.CENAR"), "2"),
              QStringLiteral(" from prijem p, prirad r where (p.CISLODOKLA=r.CISLODOKLA)")};
    if (!p.centre.isEmpty()) q << QStringLiteral(" and p.STREDISKO=") + quoted(p.centre);
    if (opening) {
        q << QStringLiteral(" and p.datum<") + from;
    } else {
        q << QStringLiteral(" and p.datum>=") + from << QStringLiteral(" and p.datum<") + to;
    }
    if (!jkp.isEmpty()) q << QStringLiteral(" and r.JKPOV LIKE ") + jkp;
    q << QStringLiteral(" group by CONCAT(p.STREDISKO),CONCAT(r.JKPOV) order by null");
    return q;
}

// Till sales (no `prefix`: the lines alone) and delivery notes (`prefix` "p.": the heads and
// their lines) carry an additional amount, kept apart here in the holding table `into` and
// folded into the purchase value when the sums join tmp{ws}sest1.
SqlText StockReport::issueSums(const Params &p, const QString &into, const QString &prefix,
                               bool opening) const {
    const QString from = date(p.from), to = dayAfter(p.to), jkp = itemPattern(p);
    const QString sign = opening ? QStringLiteral("-") : QString();
    const QString r = prefix.isEmpty() ? QString() : QStringLiteral("r.");
    SqlText q{QStringLiteral("INSERT INTO ") + into};
    q << (opening ? QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO)")
                  : QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO)"));
    q << QStringLiteral("select %1CISLODOKLA,%1STREDISKO,%1DATUM,%2JKPOV,%2NAZEV,%2MJ,").arg(prefix, r) +
             summed(sign + r + QStringLiteral("MNOZ"), "4") + QLatin1Char(',') + r + QStringLiteral("NC,") +
             summed(sign + r + QStringLiteral("CENAR"), "2") + QLatin1Char(',') +
             summed(sign + r + QStringLiteral("VOCASEK"), "2");
    const QString centre = prefix + QStringLiteral("STREDISKO");
    if (prefix.isEmpty()) {
        q << QStringLiteral(" from uctenkynakl");
        if (opening)
            q << QStringLiteral(" where datum<") + from;
        else
            q << QStringLiteral(" where datum>=") + from << QStringLiteral(" and datum<") + to;
        if (!p.centre.isEmpty()) q << QStringLiteral(" and STREDISKO=") + quoted(p.centre);
    } else {
        q << QStringLiteral(" from dl p, dlrad r where (p.CISLODOKLA=r.CISLODOKLA)");
        if (!p.centre.isEmpty()) q << QStringLiteral(" and p.STREDISKO=") + quoted(p.centre);
        if (opening)
            q << QStringLiteral(" and p.datum<") + from;
        else
            q << QStringLiteral(" and p.datum>=") + from << QStringLiteral(" and p.datum<") + to;
    }
    if (!jkp.isEmpty()) q << QStringLiteral(" and ") + r + QStringLiteral("JKPOV LIKE ") + jkp;
    q << QStringLiteral(" group by CONCAT(%1),CONCAT(%2JKPOV) order by null").arg(centre, r);
    return q;
}

// A holding table of the layout of tmp{ws}sest1, made anew.
QList<StockReport::Step> StockReport::holdingTable(const QString &name, int progress, Step::Lane lane) const {
    return {Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + name}, progress, lane},
            Step{SqlText{QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" LIKE ") + table(1)},
                 progress, lane}};
}

// The till sales, the longest scan, on the side lane.
QList<StockReport::Step> StockReport::tillSumSteps(const Params &p) const {
    using Lane = Step::Lane;
    const QString tills = tillSums();
    QList<Step> s{Step{sessionMemory(), 30, Lane::Side}};
    s += holdingTable(tills, 30, Lane::Side);
    s << Step{issueSums(p, tills, QString(), true), 45, Lane::Side};
    s << Step{issueSums(p, tills, QString(), false), 50, Lane::Side};
    return s;
}

// The receipts on the main lane meanwhile, straight into tmp{ws}sest1.
QList<StockReport::Step> StockReport::receiptSteps(const Params &p) const {
    return {
        Step{receiptSums(p, QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC)"), true),
             35},
        Step{
            receiptSums(p, QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,PRI,NC,PRINC)"), false),
            40}};
}

// The delivery notes on the main lane, into their holding table.
QList<StockReport::Step> StockReport::deliveryNoteSteps(const Params &p) const {
    const QString notes = deliverySums();
    QList<Step> s = holdingTable(notes, 40, Step::Lane::Main);
    s << Step{issueSums(p, notes, QStringLiteral("p."), true), 45};
    s << Step{issueSums(p, notes, QStringLiteral("p."), false), 50};
    return s;
}

// The card list's copy of the catalogue needs none of the movements: made on the side lane
// alongside them.
QList<StockReport::Step> StockReport::cardCatalogueCopy(const Params &p) const {
    using Lane = Step::Lane;
    const QString t4 = table(4), jkp = itemPattern(p);
    SqlText cards{QStringLiteral("CREATE TABLE ") + t4,
                  QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                  QStringLiteral("select * from seznam"), QStringLiteral(" where AKTIVNI = \"A\"")};
    if (!p.centre.isEmpty()) cards << QStringLiteral(" and stredisko = ") + quoted(p.centre);
    if (!p.group.isEmpty()) cards << QStringLiteral(" and skupina = ") + quoted(p.group);
    if (!jkp.isEmpty()) cards << QStringLiteral(" and JKPOV LIKE ") + jkp;
    return {Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t4}, 80, Lane::Side},
            Step{cards, 90, Lane::Side},
            Step{SqlText{QStringLiteral("UPDATE ") + t4 + QStringLiteral(" SET mnoz=0")}, 90, Lane::Side}};
}

// The till and delivery-note sums join tmp{ws}sest1, their additional amount folded into the
// purchase value, and their holding tables go.
QList<StockReport::Step> StockReport::foldedSums() const {
    const QString t1 = table(1), tills = tillSums(), notes = deliverySums();
    auto fold = [&](const QString &sums) {
        return SqlText{
            QStringLiteral("INSERT INTO ") + t1,
            QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO,VYD,VYDNC,"
                           "VYDVO)"),
            QStringLiteral("select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC+POCVO,POCVO,"
                           "VYD,VYDNC+VYDVO,VYDVO"),
            QStringLiteral(" from ") + sums};
    };
    return {Step{fold(tills), 58}, Step{fold(notes), 60},
            Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + tills}, 62},
            Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + notes}, 62}};
}

// The totals per centre and item into tmp{ws}sest2; items without any movement are left out.
QList<StockReport::Step> StockReport::totals() const {
    const QString t2 = table(2);
    return {
        Step{SqlText{QStringLiteral("INSERT INTO ") + t2,
                     QStringLiteral(
                         "(STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,POC,PRI,VYD,POCNC,PRINC,VYDNC,ZUS,ZUSNC)"),
                     QStringLiteral("select STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,sum(POC) as POC,"),
                     QStringLiteral("sum(PRI) as PRI,sum(VYD) as VYD,sum(POCNC) as POCNC,"),
                     QStringLiteral("sum(PRINC) as PRINC,sum(VYDNC) as VYDNC,"),
                     // the balances of the sums as the columns keep them: exact decimals
                     QStringLiteral(
                         "sum(POC)+sum(PRI)-sum(VYD) as ZUS,sum(POCNC)+sum(PRINC)-sum(VYDNC) as ZUSNC"),
                     QStringLiteral(" from ") + table(1) +
                         QStringLiteral(" group by STREDISKO,JKPOV order by stredisko,jkpov")},
             65},
        Step{SqlText{QStringLiteral("DELETE from ") + t2, QStringLiteral(" where POC=0 and PRI=0 and VYD=0 "),
                     QStringLiteral(" and POCNC=0 and PRINC=0 and VYDNC=0")},
             70},
        Step{SqlText{}, 80}};
}

// The catalogue's group, name and nature of each item; work items are not listed.
QList<StockReport::Step> StockReport::catalogueNames() const {
    const QString t2 = table(2);
    return {Step{SqlText{QStringLiteral("UPDATE ") + t2 + QStringLiteral(" t, seznam s"),
                         QStringLiteral(" SET t.SKUPINA=s.SKUPINA, t.NAZEV=s.NAZEV, t.POVAHA=s.POVAHA"),
                         QStringLiteral(" where t.STREDISKO=s.STREDISKO and t.JKPOV=s.JKPOV")},
                 85},
            Step{SqlText{QStringLiteral("DELETE from ") + t2 + QLatin1Char(' '),
                         QStringLiteral(" where POVAHA=\"P\"")},
                 87}};
}

// "Inventura": the purchase price of what is left, and only what is left.
QList<StockReport::Step> StockReport::inventoryEnding() const {
    const QString t2 = table(2);
    return {
        Step{SqlText{QStringLiteral("UPDATE ") + t2, QStringLiteral(" SET NC=ZUSNC/ZUS where ZUS<>0")}, 90},
        Step{SqlText{QStringLiteral("DELETE from ") + t2, QStringLiteral(" where ZUS=0 and ZUSNC=0")}, 95}};
}

// "Seznam karet": the balance per item into the catalogue copy once the side lane made it.
QList<StockReport::Step> StockReport::cardListEnding() const {
    const QString t3 = table(3), t4 = table(4);
    return {
        Step{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t3}, 87},
        Step{SqlText{QStringLiteral("CREATE TABLE ") + t3,
                     QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                     QStringLiteral("select STREDISKO, JKPOV, sum(ZUS) as ZUS from ") + table(2),
                     QStringLiteral(" group by STREDISKO, JKPOV")},
             80},
        Step{SqlText{}, 90, Step::Lane::Join}, // the copy of the catalogue is ready
        Step{SqlText{QStringLiteral("UPDATE ") + t4 + QStringLiteral(" se, ") + t3 + QStringLiteral(" st"),
                     QStringLiteral(" SET se.MNOZ=st.ZUS"),
                     QStringLiteral(" where se.STREDISKO=st.STREDISKO and se.JKPOV=st.JKPOV")},
             95}};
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
}
