#include "reports/stocktaking.h"

#include "common/vocabulary.h"

#include <QDate>

StockTaking::StockTaking(Db &db, const QString &workstation) : m_db(db), m_ws(workstation) {}

QString StockTaking::table(int n) const {
    return scratchTable(m_ws, QStringLiteral("sest") + QString::number(n));
}

QList<StockTaking::Archive> StockTaking::archives(const QString &centre) {
    m_db.exec(QStringLiteral("set lc_time_names=\"cs_CZ\";"));
    const RowSet rows =
        m_db.select(SqlText{// the weekday comes in the connection's character set, the time in the table's
                            QStringLiteral("select DISTINCT DATUM, CAS, CONCAT(DATE_FORMAT(DATUM,\"%W\"),\"  "
                                           "\",DATE_FORMAT(datum,\"%e.%c.%Y\"),"
                                           "\"  \",CONVERT(CAS USING utf8mb4)) as DCCZ from sklinvarch"),
                            QStringLiteral(" where STREDISKO=") + quoted(centre),
                            QStringLiteral("  order by datum DESC, cas DESC")});
    QList<Archive> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << Archive{rows.value(r, QStringLiteral("DATUM")).toDate().toString(Qt::ISODate),
                       rows.value(r, QStringLiteral("CAS")).toString(),
                       rows.value(r, QStringLiteral("DCCZ")).toString()};
    return out;
}

QList<StockTaking::Step> StockTaking::chain(const Params &p) const {
    const QString t1 = table(1), t2 = table(2), t3 = table(3);
    const QString centre = quoted(p.centre);
    QList<Step> s{{SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t1}, 10},
                  {SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t2}, 15},
                  {SqlText{QStringLiteral("DROP TABLE IF EXISTS ") + t3}, 17},
                  {SqlText{}, 20}};
    if (p.archive) {
        // the archive of this centre only: another centre's archive of the same minute stays out
        s << Step{SqlText{QStringLiteral("CREATE TABLE ") + t1, QStringLiteral(" select * from sklinvarch"),
                          QStringLiteral(" where datum = ") + quoted(p.archive->datum),
                          QStringLiteral(" and cas = ") + quoted(p.archive->cas),
                          QStringLiteral(" and STREDISKO = ") + centre},
                  30};
        return s;
    }
    s << Step{
        SqlText{QStringLiteral("CREATE TABLE ") + t1 + QStringLiteral(" select * from sklinv LIMIT 0,0;")},
        30};
    s << Step{
        SqlText{QStringLiteral("CREATE TABLE ") + t2 + QStringLiteral(" select * from sklinv LIMIT 0,0;")},
        33};
    // the counts are shared: two workstations comparing at once on two cluster nodes meet here;
    // the groups are cleared and taken again in one transaction, so that a stop between the two
    // never leaves them empty
    s << Step{
        SqlText{QStringLiteral("UPDATE sklinv SET skupina=\"\"")},
        40,
        Step::Lane::Main,
        true,
        {SqlText{QStringLiteral("UPDATE sklinv i, seznam s "), QStringLiteral("SET i.skupina=s.skupina"),
                 QStringLiteral("where i.STREDISKO=s.STREDISKO and i.JKPOV=s.JKPOV")}}};
    // The counts of the centre as they are now, each row numbered: the comparison is computed
    // from them, and archiving clears exactly these (the terminal import may add more meanwhile).
    s << Step{SqlText{QStringLiteral("CREATE TABLE ") + t3 +
                          QStringLiteral(" (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY)"),
                      QStringLiteral(" select STREDISKO,JKPOV,SKUPINA,DATUMCAS,STAVINV from sklinv"),
                      QStringLiteral(" where STREDISKO=") + centre},
              45, Step::Lane::Main, true}; // reads the shared counts as the updates above
    if (!p.group.isEmpty()) {
        s << Step{
            SqlText{
                QStringLiteral("INSERT INTO ") + t1 +
                    QStringLiteral(" (STREDISKO,JKPOV,DATUMCAS,mj,zustatekpc,nazev,povaha,skupina) "),
                QStringLiteral("select STREDISKO,JKPOV,NOW(),mj,zustatek,nazev,povaha,skupina from seznam"),
                QStringLiteral(" where STREDISKO=") + centre,
                QStringLiteral(" and SKUPINA=") + quoted(p.group), QStringLiteral(" and AKTIVNI=\"A\"")},
            50};
        s << Step{
            SqlText{QStringLiteral("INSERT INTO ") + t2 +
                        QStringLiteral(" (STREDISKO,JKPOV,DATUMCAS,STAVINV) "),
                    QStringLiteral(
                        "select STREDISKO,JKPOV,MIN(DATUMCAS) as DATUMCAS,sum(stavinv) AS STAVINV from ") +
                        t3,
                    QStringLiteral(" where STREDISKO=") + centre,
                    QStringLiteral(" group by jkpov order by datumcas desc")},
            60};
        s << Step{
            SqlText{QStringLiteral("UPDATE ") + t1 + QStringLiteral(" i, ") + t2 + QStringLiteral(" s "),
                    QStringLiteral(" SET i.DATUMCAS=s.DATUMCAS, i.STAVINV=s.STAVINV"),
                    QStringLiteral("where i.STREDISKO=s.STREDISKO and i.JKPOV=s.JKPOV")},
            70};
    } else {
        s << Step{SqlText{QStringLiteral("INSERT INTO ") + t1 +
                              QStringLiteral(" (STREDISKO,JKPOV,DATUMCAS,STAVINV,SKUPINA) "),
                          QStringLiteral("select STREDISKO,JKPOV,MIN(DATUMCAS) as DATUMCAS,sum(stavinv) AS "
                                         "STAVINV,SKUPINA from ") +
                              t3,
                          QStringLiteral(" where STREDISKO=") + centre,
                          QStringLiteral(" group by jkpov order by datumcas desc")},
                  50};
        s << Step{SqlText{QStringLiteral("UPDATE ") + t1 + QStringLiteral(" i, seznam s "),
                          QStringLiteral("SET i.mj=s.mj, i.nazev=s.nazev,"),
                          QStringLiteral(" i.povaha=s.povaha, i.zustatekpc=s.zustatek"),
                          QStringLiteral("where i.STREDISKO=s.STREDISKO and i.JKPOV=s.JKPOV")},
                  60};
    }
    // no later sale is 0 sold, as the column holds no empty value
    s << Step{
        SqlText{QStringLiteral("UPDATE ") + t1 + QStringLiteral(" i  "),
                QStringLiteral("SET i.prodej = IFNULL((SELECT SUM(s.mnoz) from uctenky s "),
                QStringLiteral("where s.STREDISKO=i.STREDISKO and s.JKPOV=i.JKPOV and s.datum>i.datumcas"),
                QStringLiteral(" group by s.JKPOV), 0)")},
        80};
    s << Step{SqlText{QStringLiteral("UPDATE ") + t1 + QStringLiteral(" i"),
                      QStringLiteral("SET i.rozdil=i.stavinv-i.prodej-i.zustatekpc")},
              90};
    return s;
}

SqlText StockTaking::resultStatement(const Params &p) const {
    static const char *const orders[] = {"order by stredisko,jkpov", " order by stredisko,nazev,jkpov",
                                         " order by stredisko,skupina,jkpov",
                                         " order by stredisko,skupina,nazev,jkpov"};
    return SqlText{QStringLiteral("select * from ") + table(1), QLatin1String(orders[int(p.order)])};
}

QString StockTaking::templateName(Order order) {
    return order == Order::GroupCode || order == Order::GroupName ? tmpl::sestit2 : tmpl::sestit1;
}

RowSet StockTaking::run(const Params &p, const std::function<void(int)> &progress, ChainStop *stop) {
    return runChain(m_db, chain(p), resultStatement(p), progress, stop);
}

namespace {
// A count as the multiset of counts knows it: the item, the time of the count and the quantity
// (the text the server gives for each; the same value always reads back the same).
QString countKey(const RowSet &rows, int r) {
    return rows.value(r, QStringLiteral("JKPOV")).toString() + QLatin1Char('\x1f') +
           rows.value(r, QStringLiteral("DATUMCAS")).toDateTime().toString(Qt::ISODate) +
           QLatin1Char('\x1f') +
           QString::number(rows.value(r, QStringLiteral("STAVINV")).toDouble(), 'g', 17);
}
} // namespace

int StockTaking::archive(const Params &p) {
    const QString t1 = table(1), t3 = table(3);
    const QString centre = quoted(p.centre);
    int later = 0;
    // The comparison may have been computed on another connection, which a load balancer can
    // have sent to another node of a cluster: the archive reads it once this node has applied
    // it, or it would archive less than it clears.
    const CausalReads causal(m_db);
    retryOnConflict([&] {
        try {
            later = 0;
            m_db.exec(QStringLiteral("START TRANSACTION"));
            // the centre's counts now; the import waits with new ones until the end
            const RowSet now = m_db.select(
                SqlText{QStringLiteral("select JKPOV,DATUMCAS,STAVINV from sklinv"),
                        QStringLiteral(" where STREDISKO=") + centre, QStringLiteral(" for update")}
                    .text());
            const RowSet read =
                m_db.select(SqlText{QStringLiteral("select id,SKUPINA,JKPOV,DATUMCAS,STAVINV from ") + t3,
                                    QStringLiteral(" where STREDISKO=") + centre}
                                .text());
            QHash<QString, int> present, compared;
            QHash<QString, qint64> anyRow; // a row of the comparison per count, to copy from
            for (int r = 0; r < now.rowCount(); ++r)
                ++present[countKey(now, r)];
            for (int r = 0; r < read.rowCount(); ++r) {
                const QString key = countKey(read, r);
                ++compared[key];
                if (p.group.isEmpty() || read.value(r, QStringLiteral("SKUPINA")).toString() == p.group)
                    anyRow.insert(key, read.value(r, QStringLiteral("id")).toLongLong());
            }
            m_db.exec(SqlText{QStringLiteral("UPDATE ") + t1 + QLatin1Char(' '),
                              QStringLiteral(" set datum = DATE_FORMAT(NOW(),\"%Y-%m-%d\"), cas = "
                                             "DATE_FORMAT(NOW(),\"%H:%i\")")}
                          .text());
            m_db.exec(QStringLiteral("INSERT into sklinvarch select * from ") + t1);
            // the counts the comparison read (of the group, with one), every copy of each
            SqlText del{
                QStringLiteral("DELETE i FROM sklinv i, ") + t3 + QStringLiteral(" k"),
                QStringLiteral(" where i.STREDISKO=") + centre + QStringLiteral(" and k.STREDISKO=") + centre,
                QStringLiteral(" and i.JKPOV=k.JKPOV and i.DATUMCAS<=>k.DATUMCAS and i.STAVINV=k.STAVINV")};
            if (!p.group.isEmpty()) del << QStringLiteral(" and k.SKUPINA=") + quoted(p.group);
            m_db.exec(del.text());
            // a count that came again, alike to the second, after the comparison goes back
            for (auto it = present.cbegin(); it != present.cend(); ++it) {
                const int extra = it.value() - compared.value(it.key());
                if (extra <= 0) continue;
                later += extra;
                const auto copyFrom = anyRow.constFind(it.key());
                if (copyFrom == anyRow.cend()) continue; // never deleted
                for (int n = 0; n < extra; ++n)
                    m_db.exec(SqlText{
                        QStringLiteral("INSERT INTO sklinv (STREDISKO,JKPOV,SKUPINA,DATUMCAS,STAVINV)"),
                        QStringLiteral(" select STREDISKO,JKPOV,SKUPINA,DATUMCAS,STAVINV from ") + t3,
                        QStringLiteral(" where id=%1").arg(copyFrom.value())}
                                  .text());
            }
            m_db.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            m_db.rollback();
            throw;
        }
    });
    return later;
}

QString StockTaking::laterCountsNote(int later) {
    if (later <= 0) return {};
    return QStringLiteral("%1 načtení z terminálu přibylo po porovnání; zůstávají pro další inventuru.")
        .arg(later);
}

void StockTaking::drop() {
    for (int n = 1; n <= 4; ++n)
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table(n));
}
