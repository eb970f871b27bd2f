/*
 * Builds the SQL for the receipts report and picks its template, both by switching on the same
 * report type. The statement joins header rows of prijem to line rows of prirad on the document
 * number. It then filters by centre, item code and date range, and ends with the grouping and
 * order that the type needs. ReceiptsReport::run passes the statement to the window's Db.
 */
#include "reports/receipts.h"

#include "common/helpers.h"
#include "common/vocabulary.h"

namespace {
// Sums quantity and price per group. It serves Items and the summed Lines; the group by added
// later decides whether the sums are per document and item or per item alone.
const QString kSums = QStringLiteral("select r.CISLODOKLA,r.STREDISKO,r.JKPOV,r.NAZEV,r.MJ,sum(r.MNOZ) as "
                                     "mnoz,sum(r.CENAR) as suma from prijem h, "
                                     "prirad r");
}

SqlText ReceiptsReport::statement(const Params &p) {
    SqlText s;
    switch (p.type) {
    case Type::List:
    case Type::BySupplier:
        s << QStringLiteral("select h.*,sum(r.cenar) as suma from prijem h, prirad r");
        break;
    case Type::Lines:
        s << (p.sumPerItem ? kSums : QStringLiteral("select r.* from prijem h, prirad r"));
        break;
    case Type::Items:
        s << kSums;
        break;
    }
    // The join opens the where clause, so every filter after it can begin with " and ".
    s << QStringLiteral(" where (h.CISLODOKLA=r.CISLODOKLA)");
    if (!p.centre.isEmpty()) s << QStringLiteral(" and h.STREDISKO=") + quoted(p.centre);
    if (!p.jkp.isEmpty()) s << QStringLiteral(" and r.JKPOV LIKE ") + likePattern(p.jkp, Like::Contains);
    s << QStringLiteral(" and h.datum>=") + quoted(DateToSqlText(p.from));
    // the last day as a whole day
    s << QStringLiteral(" and h.datum<") + quoted(DateToSqlText(p.to.addDays(1)));
    switch (p.type) {
    case Type::List:
        s << QStringLiteral(" group by h.CISLODOKLA") << QStringLiteral(" order by h.CISLODOKLA");
        break;
    case Type::BySupplier:
        s << QStringLiteral(" group by h.CISLODOKLA") << QStringLiteral(" order by h.ICO");
        break;
    case Type::Lines:
        // Without sumPerItem there is no grouping, and each prirad line comes out as it is.
        if (p.sumPerItem) s << QStringLiteral(" group by r.CISLODOKLA,r.JKPOV");
        s << QStringLiteral(" order by r.CISLODOKLA,r.JKPOV");
        break;
    case Type::Items:
        s << QStringLiteral(" group by r.JKPOV") << QStringLiteral(" order by r.JKPOV");
        break;
    }
    return s;
}

QString ReceiptsReport::templateName(const Params &p) {
    switch (p.type) {
    case Type::List:
        return tmpl::sestp1;
    case Type::BySupplier:
        return tmpl::sestp4;
    case Type::Lines:
        return p.sumPerItem ? tmpl::sestp3 : tmpl::sestp2;
    case Type::Items:
        return tmpl::sestp5;
    }
    // Reached only for a value outside the enum; the caller then gets an empty template name.
    return {};
}
