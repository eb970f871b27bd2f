/*
 * Builds the print query of one receipt and picks its template; receiptPrintRows runs that query
 * on the connection it is given.
 */
#include "app/receiptprint.h"

#include "common/vocabulary.h"

SqlText receiptPrintStatement(const QString &number) {
    // The LEFT JOINs keep the receipt row even without lines or centre, and sale prices match on
    // both the line's centre and its item.
    return SqlText{QStringLiteral("select prijem.*,prirad.*,strediska.*,seznam.pcsd from prijem"),
                   QStringLiteral(" LEFT JOIN prirad"),
                   QStringLiteral(" ON (prijem.cislodokla=prirad.cislodokla)"),
                   QStringLiteral(" LEFT JOIN strediska"),
                   QStringLiteral(" ON (prijem.stredisko=strediska.stredisko)"),
                   QStringLiteral(" LEFT JOIN seznam"),
                   QStringLiteral(" ON (prirad.stredisko=seznam.stredisko and prirad.jkpov=seznam.jkpov)"),
                   QStringLiteral(" where prijem.CISLODOKLA = ") + quoted(number)};
}

QString receiptTemplate(qint16 typprijemky) {
    return typprijemky == 1 ? tmpl::pri11 : tmpl::pri1;
}

RowSet receiptPrintRows(Db &db, const QString &number) {
    return db.select(receiptPrintStatement(number));
}
