#pragma once
// Expressions of the engine's texts: "[column]", "[variable]", "[Page#]", "[SUM(column)]" and the
// like inside a text object, compiled once against the data set and evaluated row by row.

#include "common/rowset.h"
#include "platform/report/template.h"

#include <QMap>
#include <QVariant>
#include <vector>

namespace rpt::detail {

// Stands in for the page count until the last page is known.
extern const QString kTotalPagesToken;

// Throws ReportError naming the template, the band and the object at fault.
[[noreturn]] void failAt(const Template &t, const Band *band, const Obj *o, const QString &reason);

enum class SegKind { Literal, Field, Variable, Page, TotalPages, Date, Time, Line, Aggregate };
enum class Agg { Sum, Count, Min, Max, Avg };

struct Segment {
    SegKind kind = SegKind::Literal;
    QString text; // literal text, or the variable's name
    int field = -1;
    Agg agg = Agg::Sum;
};

using Compiled = std::vector<Segment>;

// Which rows an aggregate runs over: a list (the page) or a range (a group, the report).
struct Scope {
    const std::vector<int> *list = nullptr;
    int begin = 0, end = 0;
    template <class F> void forEach(F f) const {
        if (list)
            for (int r : *list)
                f(r);
        else
            for (int r = begin; r < end; ++r)
                f(r);
    }
};

struct Ctx {
    int row = -1;
    Scope scope;
    int page = 1;
};

class Expressions {
public:
    Expressions(const Template &templ, const RowSet *rows, const QMap<QString, QVariant> &variables);

    // A text with expressions in square brackets, split into its literal and computed parts.
    // Throws ReportError for an unknown name or a malformed expression.
    Compiled compileText(const QString &text, const Band *band, const Obj *o) const;
    // The text at a row (and the rows an aggregate runs over), in the object's format.
    QString evaluate(const Compiled &c, const Obj *o, const Ctx &ctx) const;

private:
    Segment compileExpression(const QString &expr, const Band *band, const Obj *o) const;
    Segment compileReference(QString name, const Band *band, const Obj *o) const;
    QString variableKey(const QString &name) const;
    QVariant fieldValue(int field, int row) const;
    static QString formatValue(const QVariant &v, const QString &format);
    QVariant aggregate(const Segment &s, const Scope &scope) const;

    const Template &t;
    const RowSet *data;
    const QMap<QString, QVariant> &vars;
    const int rowCount;
};

} // namespace rpt::detail
