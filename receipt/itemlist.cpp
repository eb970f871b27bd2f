/*
 * Builds the picker's query: the centre's items marked AKTIVNI "A", sorted by name.
 */
#include "receipt/itemlist.h"

SqlText ItemList::statement(const QString &stredisko) {
    return SqlText{QStringLiteral("select * from seznam"),
                   QStringLiteral(" where STREDISKO=") + quoted(stredisko),
                   QStringLiteral(" and AKTIVNI=\"A\""), QStringLiteral(" order by nazev;")};
}
