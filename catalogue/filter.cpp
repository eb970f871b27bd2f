/*
 * Turns a filter choice into SQL text. The comparison's position in filterComparisons() selects
 * the operator, so that list's order and the operators array must stay aligned.
 */
#include "catalogue/filter.h"

#include "common/helpers.h"
#include "common/sqltext.h"

namespace catalogue {

const QStringList &filterComparisons() {
    static const QStringList list{QStringLiteral("       ="),      QStringLiteral("       >"),
                                  QStringLiteral("       >="),     QStringLiteral("       <"),
                                  QStringLiteral("       <="),     QStringLiteral("   obsahuje"),
                                  QStringLiteral("obsahuje každé")};
    return list;
}

QString filterCondition(const QString &field, bool floating, int comparison, QString value) {
    if (field.isEmpty() || comparison < 0 || comparison >= filterComparisons().size()) return {};
    if (floating) value = ReplaceChar(value, QLatin1Char(','), QStringLiteral("."));
    static const char *const operators[] = {" = ", " > ", " >= ", " < ", " <= "};
    // Positions 0 to 4 map one to one onto operators; for example, field PC, comparison 2 and
    // value "12,5" with floating give PC >= followed by the quoted "12.5".
    if (comparison <= 4) return field + QLatin1String(operators[comparison]) + quoted(value);
    if (comparison == 5) return field + QStringLiteral(" LIKE ") + likePattern(value, Like::Contains);
    // every word, in any order: the first 22 pieces between spaces, empty pieces skipped
    QStringList parts;
    // "kol  zel" yields two LIKE tests joined by " and "; words beyond the 22nd are ignored, and a
    // value of spaces only joins nothing into an empty text.
    for (int i = 0; i < 22; ++i) {
        const QString word = NthToken(value, QLatin1Char(' '), i);
        if (!word.isEmpty()) parts << field + QStringLiteral(" LIKE ") + likePattern(word, Like::Contains);
    }
    return parts.join(QStringLiteral(" and "));
}

} // namespace catalogue
