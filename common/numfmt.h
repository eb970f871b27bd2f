#pragma once
// Display of numbers and dates the Czech way: decimal comma, a space between thousands.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Pattern of "#" and "0" digit places: a space in the whole part groups thousands, "." is the
// decimal separator (shown as a comma), "0" places are always shown, "#" places only when
// significant. Examples: "### ###.####" gives 1 234,5; "### ### ##0.00" gives 0,50.
QString formatPattern(double value, const QString &pattern);

// The shortest plain decimal form with a decimal comma and no grouping: 12.5 shows as "12,5".
QString plainNumber(double value);

// A number typed the Czech way: decimal comma (a full stop is taken as well), spaces ignored.
// An empty text is 0; nullopt when the text is not a number.
std::optional<double> parseNumber(QString text);

// d.M.yyyy; a date-time also shows H:mm:ss unless it is midnight.
QString formatDate(const QDate &d);
QString formatDateTime(const QDateTime &dt);

// A database value as a grid shows it (pattern for numbers, Czech dates).
QString displayValue(const QVariant &v, const QString &pattern = {});
