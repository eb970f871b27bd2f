/*
 * Splits a text object's string into literal runs and bracketed expressions. Each expression is
 * resolved once to a built-in (page, total pages, line, date, time), a variable, a data set column
 * or an aggregate over a column. evaluate then walks the segments for one row context,
 * concatenating their values and formatting fields, variables and aggregates with the object's
 * format. Every fault raises ReportError through failAt. The total page count is written as a
 * marker that the layout pass replaces once the last page exists.
 */
#include "platform/report/expression.h"

#include "common/numfmt.h"

#include <QDate>
#include <QRegularExpression>

namespace rpt::detail {

const QString kTotalPagesToken = QStringLiteral("\x01TP\x01");

// The place is the band's caption, or the template when there is no band, followed by the object's
// name, or by the first 40 characters of its text when it has no name.
void failAt(const Template &t, const Band *band, const Obj *o, const QString &reason) {
    QString place =
        band ? QStringLiteral("pás „%1“").arg(bandKindCaption(band->kind)) : QStringLiteral("šablona");
    if (o) {
        place += QStringLiteral(", objekt ");
        place += o->name.isEmpty() ? QStringLiteral("„%1“").arg(o->text.left(40)) : o->name;
    }
    throw ReportError(t.fileName, place, reason);
}

Expressions::Expressions(const Template &templ, const RowSet *rows, const QMap<QString, QVariant> &variables)
    : t(templ), data(rows), vars(variables), rowCount(rows ? rows->rowCount() : 0) {}

Segment Expressions::compileExpression(const QString &expr, const Band *band, const Obj *o) const {
    static const QRegularExpression aggRe(QStringLiteral("^(SUM|COUNT|MIN|MAX|AVG)\\s*\\((.*)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString e = expr.trimmed();
    // An aggregate must wrap a column. "SUM(Price)" captures "SUM" and "Price"; that compiles to a
    // Field and is turned into an Aggregate that keeps the field index. A variable or Page# inside
    // the parentheses fails.
    if (const auto m = aggRe.match(e); m.hasMatch()) {
        Segment s = compileReference(m.captured(2).trimmed(), band, o);
        if (s.kind != SegKind::Field)
            failAt(t, band, o,
                   QStringLiteral("funkce %1 potřebuje sloupec datové sady, ne „%2“")
                       .arg(m.captured(1), m.captured(2)));
        const QString fn = m.captured(1).toUpper();
        s.kind = SegKind::Aggregate;
        s.agg = fn == QLatin1String("SUM")     ? Agg::Sum
                : fn == QLatin1String("COUNT") ? Agg::Count
                : fn == QLatin1String("MIN")   ? Agg::Min
                : fn == QLatin1String("MAX")   ? Agg::Max
                                               : Agg::Avg;
        return s;
    }
    return compileReference(e, band, o);
}

Segment Expressions::compileReference(QString name, const Band *band, const Obj *o) const {
    // The data set's name as a prefix is dropped, so with a data set "Orders" the name
    // "Orders.Total" resolves as "Total". Surrounding double quotes are stripped after that.
    if (name.startsWith(t.dataSetName + QLatin1Char('.'), Qt::CaseInsensitive))
        name = name.mid(t.dataSetName.size() + 1).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    Segment s;
    // Built-ins are tested first, ignoring case, so a variable or column named Page# or Date is
    // shadowed by them. Variables in turn come before columns.
    if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
        s.kind = SegKind::Page;
    else if (name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
        s.kind = SegKind::TotalPages;
    else if (name.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
        s.kind = SegKind::Line;
    else if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        s.kind = SegKind::Date;
    else if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        s.kind = SegKind::Time;
    else if (const QString v = variableKey(name); !v.isEmpty()) {
        s.kind = SegKind::Variable;
        s.text = v;
    } else if (const int f = data ? data->qualifiedFieldIndex(name) : -1; f >= 0) {
        s.kind = SegKind::Field;
        s.field = f;
    } else if (name.isEmpty()) {
        failAt(t, band, o, QStringLiteral("prázdný výraz []"));
    } else if (!data) {
        // without a data set every column is empty (a report opened without data)
        s.kind = SegKind::Literal;
    } else {
        failAt(t, band, o, QStringLiteral("neznámý sloupec nebo proměnná „%1“").arg(name));
    }
    return s;
}

// Returns the key as it is stored in the map, so evaluate's exact lookup still matches when the
// text used other letter case.
QString Expressions::variableKey(const QString &name) const {
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.key();
    return {};
}

Compiled Expressions::compileText(const QString &text, const Band *band, const Obj *o) const {
    Compiled c;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            c.push_back({SegKind::Literal, text.mid(i)});
            break;
        }
        if (open > i) c.push_back({SegKind::Literal, text.mid(i, open - i)});
        // A '[' with no later ']' fails, while a stray ']' stays literal. Brackets don't nest: in
        // "a[b[c]d" the expression is "b[c" and "d" is literal.
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) failAt(t, band, o, QStringLiteral("chybí „]“ ve výrazu „%1“").arg(text.mid(open)));
        c.push_back(compileExpression(text.mid(open + 1, close - open - 1), band, o));
        i = close + 1;
    }
    return c;
}

QVariant Expressions::fieldValue(int field, int row) const {
    // Rows out of range, including the -1 of contexts without a row, and unresolved fields give a
    // null QVariant.
    if (!data || row < 0 || row >= rowCount || field < 0) return {};
    return data->rows[size_t(row)][size_t(field)];
}

QString Expressions::formatValue(const QVariant &v, const QString &format) {
    // Dates and date-times take the format as a Qt date pattern. Numbers, and strings that parse
    // as numbers and aren't blank, go through formatPattern. A null value, an empty format or a
    // non-numeric value falls back to displayValue.
    if (!format.isEmpty() && !v.isNull()) {
        const int type = v.metaType().id();
        if (type == QMetaType::QDate) return v.toDate().toString(format);
        if (type == QMetaType::QDateTime) return v.toDateTime().toString(format);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok && type != QMetaType::QString) return formatPattern(d, format);
        if (ok && type == QMetaType::QString && !v.toString().trimmed().isEmpty())
            return formatPattern(d, format);
    }
    return displayValue(v);
}

// Nulls are skipped by every aggregate, so COUNT counts non-null values and AVG divides by that
// count. The values 3, null, 5 give SUM 8, COUNT 2 and AVG 4. An empty scope gives 0 for SUM and
// AVG and an invalid QVariant for MIN and MAX.
QVariant Expressions::aggregate(const Segment &s, const Scope &scope) const {
    double sum = 0;
    int count = 0;
    QVariant best;
    scope.forEach([&](int r) {
        const QVariant v = fieldValue(s.field, r);
        if (v.isNull()) return;
        ++count;
        sum += v.toDouble();
        if (s.agg == Agg::Min || s.agg == Agg::Max) {
            if (!best.isValid()) {
                best = v;
            } else {
                const QPartialOrdering c = QVariant::compare(v, best);
                if ((s.agg == Agg::Min && c == QPartialOrdering::Less) ||
                    (s.agg == Agg::Max && c == QPartialOrdering::Greater))
                    best = v;
            }
        }
    });
    switch (s.agg) {
    case Agg::Sum:
        return sum;
    case Agg::Count:
        return count;
    case Agg::Avg:
        return count ? QVariant(sum / count) : QVariant(0.0);
    default:
        return best;
    }
}

QString Expressions::evaluate(const Compiled &c, const Obj *o, const Ctx &ctx) const {
    QString text;
    const QString format = o ? o->format : QString();
    for (const Segment &s : c) {
        switch (s.kind) {
        case SegKind::Literal:
            text += s.text;
            break;
        case SegKind::Field:
            text += formatValue(fieldValue(s.field, ctx.row), format);
            break;
        case SegKind::Variable:
            text += formatValue(vars.value(s.text), format);
            break;
        case SegKind::Page:
            text += QString::number(ctx.page);
            break;
        case SegKind::TotalPages:
            text += kTotalPagesToken;
            break;
        case SegKind::Line:
            // Line# is the 1-based row number, and it is empty where the context has no row.
            text += ctx.row >= 0 ? QString::number(ctx.row + 1) : QString();
            break;
        case SegKind::Date:
            text += formatDate(QDate::currentDate());
            break;
        case SegKind::Time:
            text += QTime::currentTime().toString(QStringLiteral("H:mm"));
            break;
        case SegKind::Aggregate:
            // a count is a count, whatever the text's number pattern
            text += s.agg == Agg::Count ? aggregate(s, ctx.scope).toString()
                                        : formatValue(aggregate(s, ctx.scope), format);
            break;
        }
    }
    return text;
}

} // namespace rpt::detail
