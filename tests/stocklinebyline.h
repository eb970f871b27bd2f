#pragma once
// The stock report computed line by line, as the reference for the report's own chain: every
// movement line copied into tmp{ws}sest1, the additional amounts folded in by an UPDATE, and the
// per-item totals made by the server's loose grouping over that table. The lines of each source
// are copied in a defined order (documents by date, number and line id, till lines by time and
// id), so that the values the grouping takes from an item's first row do not depend on the plan
// the server chooses for the copy; the catalogue's values are looked up by the index on centre
// and item for each total, as the report does. Used by the chain's test
// and by the report benchmark on the large data.
#include "common/helpers.h"
#include "common/rowset.h"
#include "common/sqltext.h"
#include "reports/stock.h"

namespace linebyline {

// The statements with every line in tmp{ws}sest1, up to the result that
// StockReport(db, ws).resultStatement(p) reads; the scratch layouts are taken from the tables the
// report made for workstation `oursWs`.
inline QList<SqlText> chain(const QString &ws, const QString &oursWs, const StockReport::Params &p) {
    const QString t1 = QStringLiteral("tmp") + ws + QStringLiteral("sest1");
    const QString t2 = QStringLiteral("tmp") + ws + QStringLiteral("sest2");
    const QString from = quoted(DateToSqlText(p.from)), to = quoted(DateToSqlText(p.to.addDays(1)));
    const QString centre = p.centre.isEmpty() ? QString() : quoted(p.centre);
    const QString jkp = p.jkp.isEmpty() ? QString() : likePattern(p.jkp, Like::Contains);
    const QString ours2 = QStringLiteral("tmp") + oursWs + QStringLiteral("sest2");
    QList<SqlText> s;
    for (const QString &t : {t1, t2})
        s << SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t};
    s << StockReport::createMovements(t1);
    s << SqlText{QStringLiteral("CREATE TABLE ") + t2 + QStringLiteral(" LIKE ") + ours2};
    auto heads = [&](SqlText q, bool opening) {
        if (!centre.isEmpty()) q << QStringLiteral(" and p.STREDISKO=") + centre;
        if (opening)
            q << QStringLiteral(" and p.datum<") + from;
        else
            q << QStringLiteral(" and p.datum>=") + from << QStringLiteral(" and p.datum<") + to;
        if (!jkp.isEmpty()) q << QStringLiteral(" and r.JKPOV LIKE ") + jkp;
        // the lines in a defined order, which the loose grouping's values depend on
        q << QStringLiteral(" order by p.DATUM,p.CISLODOKLA,r.id");
        return q;
    };
    for (bool opening : {true, false})
        s << heads(
            SqlText{QStringLiteral("INSERT INTO ") + t1,
                    opening ? QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC)")
                            : QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,PRI,NC,PRINC)"),
                    QStringLiteral("select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,r.MNOZ,"
                                   "r.NC,r.CENAR"),
                    QStringLiteral(" from prijem p, prirad r where (p.CISLODOKLA=r.CISLODOKLA)")},
            opening);
    for (bool opening : {true, false}) {
        SqlText q{QStringLiteral("INSERT INTO ") + t1};
        if (opening)
            q << QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO)")
              << QStringLiteral("select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,-MNOZ,NC,-CENAR,-VOCASEK")
              << QStringLiteral(" from uctenkynakl") << QStringLiteral(" where datum<") + from;
        else
            q << QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO)")
              << QStringLiteral("select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,VOCASEK")
              << QStringLiteral(" from uctenkynakl") << QStringLiteral(" where datum>=") + from
              << QStringLiteral(" and datum<") + to;
        if (!centre.isEmpty()) q << QStringLiteral(" and STREDISKO=") + centre;
        if (!jkp.isEmpty()) q << QStringLiteral(" and JKPOV LIKE ") + jkp;
        q << QStringLiteral(" order by DATUM,id");
        s << q;
    }
    for (bool opening : {true, false})
        s << heads(
            SqlText{QStringLiteral("INSERT INTO ") + t1,
                    opening
                        ? QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO)")
                        : QStringLiteral("(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO)"),
                    opening ? QStringLiteral("select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,"
                                             "-r.MNOZ,r.NC,-r.CENAR,-r.VOCASEK")
                            : QStringLiteral("select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,"
                                             "r.MNOZ,r.NC,r.CENAR,r.VOCASEK"),
                    QStringLiteral(" from dl p, dlrad r where (p.CISLODOKLA=r.CISLODOKLA)")},
            opening);
    s << SqlText{QStringLiteral("UPDATE ") + t1, QStringLiteral(" SET POCNC=POCNC+POCVO,VYDNC=VYDNC+VYDVO;")};
    s << SqlText{QStringLiteral("INSERT INTO ") + t2,
                 QStringLiteral("(STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,POC,PRI,VYD,POCNC,PRINC,VYDNC)"),
                 QStringLiteral("select STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,sum(POC) as POC,"),
                 QStringLiteral("sum(PRI) as PRI,sum(VYD) as VYD,sum(POCNC) as POCNC,"),
                 QStringLiteral("sum(PRINC) as PRINC,sum(VYDNC) as VYDNC"),
                 QStringLiteral(" from ") + t1 +
                     QStringLiteral(" group by STREDISKO,JKPOV order by stredisko,jkpov")};
    s << SqlText{QStringLiteral("DELETE from ") + t2, QStringLiteral(" where POC=0 and PRI=0 and VYD=0 "),
                 QStringLiteral(" and POCNC=0 and PRINC=0 and VYDNC=0")};
    s << SqlText{QStringLiteral("UPDATE ") + t2,
                 QStringLiteral(" SET ZUS=POC+PRI-VYD,ZUSNC=POCNC+PRINC-VYDNC")};
    s << SqlText{QStringLiteral("UPDATE ") + t2 +
                     QStringLiteral(" t STRAIGHT_JOIN seznam s FORCE INDEX (seznam_str_jkp)"),
                 QStringLiteral(" ON t.STREDISKO=s.STREDISKO and t.JKPOV=s.JKPOV"),
                 QStringLiteral(" SET t.SKUPINA=s.SKUPINA, t.NAZEV=s.NAZEV, t.POVAHA=s.POVAHA")};
    s << SqlText{QStringLiteral("DELETE from ") + t2 + QLatin1Char(' '),
                 QStringLiteral(" where POVAHA=\"P\"")};
    if (p.type == StockReport::Type::Inventory) {
        s << SqlText{QStringLiteral("UPDATE ") + t2, QStringLiteral(" SET NC=ZUSNC/ZUS where ZUS<>0")};
        s << SqlText{QStringLiteral("DELETE from ") + t2, QStringLiteral(" where ZUS=0 and ZUSNC=0")};
    } else if (p.type == StockReport::Type::Cards) {
        const QString t3 = QStringLiteral("tmp") + ws + QStringLiteral("sest3");
        const QString t4 = QStringLiteral("tmp") + ws + QStringLiteral("sest4");
        s << SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t3};
        s << SqlText{QStringLiteral("CREATE TABLE ") + t3,
                     QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                     QStringLiteral("select STREDISKO, JKPOV, sum(ZUS) as ZUS from ") + t2,
                     QStringLiteral(" group by STREDISKO, JKPOV")};
        s << SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t4};
        SqlText cards{QStringLiteral("CREATE TABLE ") + t4,
                      QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                      QStringLiteral("select * from seznam"), QStringLiteral(" where AKTIVNI = \"A\"")};
        if (!centre.isEmpty()) cards << QStringLiteral(" and stredisko = ") + centre;
        if (!p.group.isEmpty()) cards << QStringLiteral(" and skupina = ") + quoted(p.group);
        if (!jkp.isEmpty()) cards << QStringLiteral(" and JKPOV LIKE ") + jkp;
        s << cards;
        s << SqlText{QStringLiteral("UPDATE ") + t4 + QStringLiteral(" SET mnoz=0")};
        s << SqlText{QStringLiteral("UPDATE ") + t4 + QStringLiteral(" se, ") + t3 + QStringLiteral(" st"),
                     QStringLiteral(" SET se.MNOZ=st.ZUS"),
                     QStringLiteral(" where se.STREDISKO=st.STREDISKO and se.JKPOV=st.JKPOV")};
    }
    return s;
}

// A row as text, column by column, for the message of a difference.
inline QString rowText(const RowSet &rs, int r) {
    QStringList out;
    for (qsizetype c = 0; c < rs.fields.size(); ++c)
        out << rs.fields[c] + QLatin1Char('=') + rs.rows[r][c].toString();
    return out.join(QLatin1Char(' '));
}

// Empty when both results hold the same rows with the same values; else the first difference.
inline QString firstDifference(const RowSet &ours, const RowSet &expected) {
    if (ours.fields != expected.fields)
        return QStringLiteral("columns %1 / %2")
            .arg(ours.fields.join(QLatin1Char(',')), expected.fields.join(QLatin1Char(',')));
    if (ours.rowCount() != expected.rowCount())
        return QStringLiteral("%1 rows / %2 rows").arg(ours.rowCount()).arg(expected.rowCount());
    for (int r = 0; r < ours.rowCount(); ++r)
        for (qsizetype c = 0; c < ours.fields.size(); ++c)
            if (ours.rows[r][c] != expected.rows[r][c])
                return QStringLiteral("row %1 column %2\n ours:         %3\n line by line: %4")
                    .arg(r)
                    .arg(ours.fields[c], rowText(ours, r), rowText(expected, r));
    return {};
}

} // namespace linebyline
