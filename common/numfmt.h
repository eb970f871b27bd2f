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

// A display pattern of formatPattern, read once for many values (a long list's column).
class NumberPattern {
public:
    explicit NumberPattern(const QString &pattern);
    // Appends the value as formatPattern shows it; without grouping, the spaces between
    // thousands are left out ("1234,50" instead of "1 234,50").
    void append(QString &out, double value, bool grouping = true) const;

private:
    QString m_pattern;
    int m_maxDecimals = 0, m_minDecimals = 0, m_minWhole = 1;
    bool m_grouping = false;
};

// Appends a database value as displayValue shows it (pattern: nullptr for none); numbers
// without the spaces between thousands when grouping is false.
void appendDisplayValue(QString &out, const QVariant &v, const NumberPattern *pattern, bool grouping = true);
