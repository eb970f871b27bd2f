/*
 * Turns numbers and database values into Czech display text and reads typed numbers back. A
 * pattern string is parsed once into the limits of a NumberPattern. append takes the digits from
 * roundedDigits, trims optional decimals, pads the whole part, and inserts group spaces and the
 * comma. appendDisplayValue chooses by the QVariant's type: numbers go to a pattern when one is
 * given, and dates go to a fast d.M.yyyy writer.
 */
#include "common/numfmt.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

QString plainNumber(double v) {
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as "0,3".
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<double> parseNumber(QString text) {
    // Both kinds of space are removed and a full stop becomes a comma before the Czech locale
    // reads the text, so "1 234.5" is read as "1234,5", which is 1234.5.
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text.isEmpty()) return 0.0;
    bool ok = false;
    const double v = QLocale(QLocale::Czech).toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

NumberPattern::NumberPattern(const QString &pattern) : m_pattern(pattern) {
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? pattern : pattern.left(dot);
    const QString frac = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Example "### ### ##0.00": the whole part is "### ### ##0" and the fraction "00", so there
    // are at most and at least 2 decimals, grouping is on, and one whole digit is forced. Only the
    // leading "0"s of the fraction set the minimum, so "#0" gives none.
    m_maxDecimals = int(frac.count(QLatin1Char('#')) + frac.count(QLatin1Char('0')));
    for (QChar c : frac) {
        if (c == QLatin1Char('0'))
            ++m_minDecimals;
        else
            break;
    }
    m_grouping = whole.trimmed().contains(QLatin1Char(' '));
    // At least one whole digit is shown, so 0.5 shows as "0,5" and never as ",5".
    m_minWhole = std::max<int>(1, int(whole.count(QLatin1Char('0'))));
}

namespace {
// The digits of a magnitude rounded to `decimals` places as Qt's text conversion rounds it: an
// exact half goes up (std::to_chars alone would round it to even). Returns the end, or nullptr
// for a number beyond the buffer.
char *roundedDigits(char *begin, char *bufferEnd, double magnitude, int decimals) {
    // one place more: an exact half ends in 5 there, and its digits are divisible by 5^(decimals+1)
    // (it is a whole number of halves of the last place, a binary fraction); below 2^52 it is then
    // the double itself
    const auto longer = std::to_chars(begin, bufferEnd, magnitude, std::chars_format::fixed, decimals + 1);
    if (longer.ec != std::errc()) return nullptr;
    char *end = longer.ptr;
    // Example with 0.125 and 2 decimals: the longer form "0.125" has digits 125, which leave no
    // rest modulo 5^3, and reading it back gives 0.125 exactly, so it is a half and becomes
    // "0.13". The double nearest 2.675 also prints as "2.675", but 2675 leaves 50 modulo 125, so
    // it goes to the plain conversion and gives "2.67", following its binary value below the half.
    bool half = end[-1] == '5' && magnitude < 4503599627370496.0;
    if (half) {
        std::uint64_t fives = 1;
        for (int i = 0; i <= decimals; ++i)
            fives *= 5;
        std::uint64_t rest = 0;
        // The rest is reduced modulo fives after each digit, so the running number stays below the
        // divisor.
        for (const char *p = begin; p < end; ++p)
            if (*p != '.') rest = (rest * 10 + std::uint64_t(*p - '0')) % fives;
        double back = 0;
        half = rest == 0 && std::from_chars(begin, end, back).ec == std::errc() && back == magnitude;
    }
    if (!half) {
        const auto exact = std::to_chars(begin, bufferEnd, magnitude, std::chars_format::fixed, decimals);
        return exact.ec == std::errc() ? exact.ptr : nullptr;
    }
    // the half: its digits without the 5, one unit up in the last place (the carry runs left)
    --end;
    // "0.5" with 0 decimals becomes "0" here, with the point dropped; the carry below then turns
    // it into "1".
    if (end[-1] == '.') --end;
    char *p = end - 1;
    while (p >= begin && (*p == '9' || *p == '.')) {
        if (*p == '9') *p = '0';
        --p;
    }
    // If the loop ran past the front, every digit was 9. For 9.5 with 0 decimals the 9 becomes 0,
    // the digits move one place right, and a leading 1 gives "10". append keeps the buffer's last
    // byte free for this extra digit.
    if (p >= begin) {
        ++*p;
        return end;
    }
    // all nines: one digit more in front
    std::memmove(begin + 1, begin, size_t(end - begin));
    *begin = '1';
    return end + 1;
}
} // namespace

void NumberPattern::append(QString &out, double value, bool grouping) const {
    grouping = grouping && m_grouping;
    char digits[420];
    char *begin = digits;
    char *end = std::isfinite(value)
                    ? roundedDigits(digits, digits + sizeof digits - 1, std::fabs(value), m_maxDecimals)
                    : nullptr;
    if (!end) {
        // not a finite number (or beyond any list's range): as the text conversion gives it
        out += QString::number(value, 'f', m_maxDecimals);
        return;
    }
    const char *point = std::find(static_cast<const char *>(begin), static_cast<const char *>(end), '.');
    const char *intBegin = begin;
    const char *intEnd = point;
    const char *fracBegin = point == end ? end : point + 1;
    const char *fracEnd = end;
    // Zeros after the last significant decimal are dropped, but never below the pattern's minimum.
    while (fracEnd - fracBegin > m_minDecimals && fracEnd[-1] == '0')
        --fracEnd;
    const int intDigits = int(intEnd - intBegin);
    const int padding = std::max(0, m_minWhole - intDigits);
    const int wholeDigits = intDigits + padding;
    // A value that rounds to zero gets no minus sign: -0.001 with "0.00" gives "0,00".
    bool zero = std::all_of(intBegin, intEnd, [](char c) { return c == '0'; }) &&
                std::all_of(fracBegin, fracEnd, [](char c) { return c == '0'; });
    if (value < 0 && !zero) out += QLatin1Char('-');
    for (int i = 0; i < wholeDigits; ++i) {
        // Example 1234.5 with "### ###.####": the digits "1234.5000" are trimmed to "1234.5", and
        // a space goes before the digit that has three digits after it, which gives "1 234,5".
        if (grouping && i > 0 && (wholeDigits - i) % 3 == 0) out += QLatin1Char(' ');
        out += QLatin1Char(i < padding ? '0' : intBegin[i - padding]);
    }
    if (fracEnd > fracBegin) {
        out += QLatin1Char(',');
        out += QLatin1String(fracBegin, fracEnd);
    }
}

QString formatPattern(double value, const QString &pattern) {
    QString out;
    NumberPattern(pattern).append(out, value);
    return out;
}

QString formatDate(const QDate &d) {
    return d.isValid() ? d.toString(QStringLiteral("d.M.yyyy")) : QString();
}

QString formatDateTime(const QDateTime &dt) {
    if (!dt.isValid()) return {};
    if (dt.time() == QTime(0, 0)) return formatDate(dt.date());
    return dt.toString(QStringLiteral("d.M.yyyy H:mm:ss"));
}

namespace {
void appendNumber(QString &out, int n, int width = 0) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    // Zeros are added up to width, so year 987 with width 4 gives "0987".
    for (int pad = width - int(r.ptr - buf); pad > 0; --pad)
        out += QLatin1Char('0');
    out += QLatin1String(buf, r.ptr);
}

// d.M.yyyy, as QDate::toString gives it, without reading the format each time
void appendDate(QString &out, const QDate &d) {
    if (!d.isValid()) return;
    // Years outside 1 to 9999 are left to QDate::toString through formatDate.
    if (d.year() < 1 || d.year() > 9999) {
        out += formatDate(d);
        return;
    }
    appendNumber(out, d.day());
    out += QLatin1Char('.');
    appendNumber(out, d.month());
    out += QLatin1Char('.');
    appendNumber(out, d.year(), 4);
}
} // namespace

void appendDisplayValue(QString &out, const QVariant &v, const NumberPattern *pattern, bool grouping) {
    const int type = v.typeId();
    if (type == QMetaType::QString) {
        out += *static_cast<const QString *>(v.constData()); // NULL text is an empty text as well
        return;
    }
    if (!v.isValid() || v.isNull()) return;
    switch (type) {
    case QMetaType::QDate:
        appendDate(out, v.toDate());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return;
        const QDate d = dt.date();
        const QTime t = dt.time();
        if (d.year() < 1 || d.year() > 9999) {
            out += formatDateTime(dt);
            return;
        }
        appendDate(out, d);
        // Midnight shows the date alone, as formatDateTime does.
        if (t == QTime(0, 0)) return;
        out += QLatin1Char(' ');
        appendNumber(out, t.hour());
        out += QLatin1Char(':');
        appendNumber(out, t.minute(), 2);
        out += QLatin1Char(':');
        appendNumber(out, t.second(), 2);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        if (pattern)
            pattern->append(out, v.toDouble(), grouping);
        else
            out += QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        if (pattern)
            pattern->append(out, v.toDouble(), grouping);
        else
            out += v.toString();
        return;
    default:
        out += v.toString();
    }
}

QString displayValue(const QVariant &v, const QString &pattern) {
    QString out;
    if (pattern.isEmpty()) {
        appendDisplayValue(out, v, nullptr);
    } else {
        // The pattern is parsed on every call. For many values in one column, keep one
        // NumberPattern and call appendDisplayValue.
        const NumberPattern parsed(pattern);
        appendDisplayValue(out, v, &parsed);
    }
    return out;
}
