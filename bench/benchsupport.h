#pragma once
// What the benchmarks share: the medians, the server of scripts/bench.sh, the first paint of a
// grid, and the statements a save sent (read back from the statement log).

#include "common/database.h"

#include <QEvent>
#include <QFile>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline ConnectionSettings settings(int port) {
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    return s;
}

// Waits for the first paint of a grid showing rows.
class PaintProbe : public QObject {
public:
    explicit PaintProbe(QTableView *grid) : m_grid(grid) { grid->viewport()->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && m_grid->model() && m_grid->model()->rowCount() > 0) painted = true;
        return false;
    }

private:
    QTableView *m_grid;
};

// The statements of a statement log (PRIJEM_SQL_LOG format), without their heading lines.
inline QStringList loggedStatements(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QStringList statements;
    for (const QString &entry :
         QString::fromUtf8(f.readAll()).split(QStringLiteral("\n;\n"), Qt::SkipEmptyParts)) {
        const qsizetype nl = entry.indexOf(QLatin1Char('\n'));
        statements << entry.mid(nl + 1);
    }
    return statements;
}

} // namespace bench
