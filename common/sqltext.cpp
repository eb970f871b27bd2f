/*
 * Turns values into SQL text and splits scripts into statements. quoted() is the one escaping step
 * that sqlValue() and likePattern() both end in, and splitScript() walks a script one character at
 * a time, noting whether it is inside a literal.
 */
#include "common/sqltext.h"

#include <QDateTime>
#include <QLocale>

// Every character is copied except the three the server reads specially; O'Brien becomes
// 'O''Brien' and a\b becomes 'a\\b'.
QString quoted(const QString &value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (QChar ch : value) {
        switch (ch.unicode()) {
        case u'\'':
            out += QStringLiteral("''");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\0':
            out += QStringLiteral("\\0");
            break;
        default:
            out += ch;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString sqlNumber(double value) {
    // Seventeen significant digits in the C locale read back as the same double, with a point and
    // no grouping whatever the user's locale; 0.1 becomes 0.10000000000000001.
    return QLocale::c().toString(value, 'g', 17);
}
QString sqlNumber(qint64 value) {
    return QString::number(value);
}

QString sqlValue(const QVariant &v) {
    // An invalid variant and a null one both give NULL before the type is looked at.
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return quoted(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
        return quoted(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlNumber(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    // A bool goes out as 1 or 0 through toLongLong().
    case QMetaType::Bool:
        return sqlNumber(v.toLongLong());
    // Text and every type not listed above are quoted from toString().
    default:
        return quoted(v.toString());
    }
}

QString likePattern(const QString &value, Like wildcards) {
    // LIKE reads "\" as its escape character; quoted() then escapes the backslashes once more
    // for the string literal
    QString escaped;
    escaped.reserve(value.size() + 4);
    for (QChar ch : value) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    // Exact adds no wildcard; "50%" with Contains is escaped to 50\% and ends as '%50\\%%'.
    const bool front = wildcards == Like::EndsWith || wildcards == Like::Contains;
    const bool back = wildcards == Like::StartsWith || wildcards == Like::Contains;
    return quoted((front ? QStringLiteral("%") : QString()) + escaped +
                  (back ? QStringLiteral("%") : QString()));
}

QStringList splitScript(const QString &script) {
    QStringList out;
    QString current;
    QChar quote; // the open literal's delimiter, or null outside a literal
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = script.at(i);
        if (!quote.isNull()) {
            current += ch;
            // Inside a single- or double-quoted literal a backslash takes the next character with
            // it, so an escaped quote does not close the literal; backtick names have no backslash
            // escape.
            if (ch == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < n) {
                current += script.at(++i);
            } else if (ch == quote) {
                if (i + 1 < n && script.at(i + 1) == quote)
                    current += script.at(++i); // doubled delimiter stays inside
                else
                    quote = QChar();
            }
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            quote = ch;
            current += ch;
        } else if (ch == QLatin1Char('-') && i + 2 < n && script.at(i + 1) == QLatin1Char('-') &&
                   script.at(i + 2).isSpace()) {
            // A "--" comment runs to the line's end, and a line break takes its place.
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
        } else if (ch == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            // An unterminated block comment swallows the rest of the script; a space takes the
            // comment's place so the words on either side stay apart.
            i = end < 0 ? n : end + 1;
            current += QLatin1Char(' ');
        } else if (ch == QLatin1Char(';')) {
            // "a; 'x;y' ;;b" gives "a", "'x;y'" and "b".
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}
