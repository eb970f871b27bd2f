#pragma once
// The catalogue's filter condition: one column, one of seven comparisons and a value, turned
// into the text the catalogue's list statement adds after " and ". Values are matched as they
// stand: quotes, backslashes, "%" and "_" in them mean themselves.

#include <QString>
#include <QStringList>

namespace catalogue {

// The comparisons in their list order, leading spaces included.
const QStringList &filterComparisons();

// The condition for the column `field` (its database name); `floating` for a floating-point
// column, where a decimal comma becomes a point. An unknown comparison (a typed one, -1), an
// empty field, or "obsahuje každé" without any word give an empty text: no filter.
QString filterCondition(const QString &field, bool floating, int comparison, QString value);

} // namespace catalogue
