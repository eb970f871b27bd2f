#pragma once
// A query's result held in memory, and the table model the grids show it through. The model
// sorts in the program (Czech collation for text) and keeps its sort across re-openings.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QSqlQuery;
struct st_mysql_res;

struct RowSet {
    QStringList fields;
    QStringList tables;     // table of each field where the server names one (joins)
    std::vector<int> types; // QMetaType ids
    std::vector<std::vector<QVariant>> rows;
    bool readFromClientBuffer = false; // the values came from the client library's rows directly

    static RowSet fromQuery(QSqlQuery &q);
    // The rows of a result the client library hands over one by one (mysql_use_result), with
    // the names, types and values fromQuery() gives. An answer that broke off ends the rows
    // early: the connection's error tells.
    static RowSet fromStream(st_mysql_res *res);
    int fieldIndex(const QString &name) const; // without regard to case; -1 when absent
    // "table.FIELD" picks the field of that table, a plain name the first field of that name.
    int qualifiedFieldIndex(const QString &name) const;
    int rowCount() const { return int(rows.size()); }
    QVariant value(int row, const QString &field) const;
};

struct ColumnSpec {
    QString field;
    QString caption; // empty: the field name
    int width = -1;  // pixels; -1: the grid's default
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment alignment = {}; // empty: numbers right, the rest left
    QString pattern;              // display pattern of numbers
    bool bold = false;            // values in bold
};

// The model's answer for a cell whose column shows its values in bold (true).
inline constexpr int kBoldRole = Qt::UserRole + 1;

class RecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordModel(QObject *parent = nullptr);

    // Columns the grid shows; without any, every field of the result is shown.
    void setColumns(const QList<ColumnSpec> &columns);
    const QList<ColumnSpec> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;

    // Opens the model on a result; the current sort is applied.
    void setRowSet(RowSet rows);
    // Closed: no result at all.
    void close();
    bool isOpen() const { return m_open; }
    const RowSet &rowSet() const { return m_rows; }

    // Sorts ascending by a field; stays in force for later results until changed.
    void sortByField(const QString &field);
    const QString &sortField() const { return m_sortField; }

    QVariant value(int row, const QString &field) const;
    // Position of a result row in the sorted order, and back.
    int rowOfSource(int source) const;
    int sourceOfRow(int row) const { return row >= 0 && row < rowCount() ? sourceRow(row) : -1; }
    QString displayText(int row, int column) const;
    // Row whose field equals value (exact), or -1.
    int locate(const QString &field, const QVariant &value) const;
    // Row from `from` on whose shown text equals text or, with partial, contains it
    // (without regard to case); -1 when none.
    int find(const QString &field, const QString &text, bool partial, int from = 0) const;
    // Shows only the rows that find() would match (an empty text: every row), in the sort's
    // order; stays in force for later results and sorts until cleared.
    void setRowFilter(const QString &field, const QString &text, bool partial);
    void clearRowFilter();
    bool rowFilterActive() const { return m_filtering; }

    // In-place editing of the cells: the writer gets the row, the field and the new value (a
    // number for a numeric field) and says whether it was stored; only then does the cell show
    // it. Without a writer the cells are read-only.
    using CellWriter = std::function<bool(int row, const QString &field, const QVariant &value)>;
    void setCellWriter(CellWriter writer) { m_writer = std::move(writer); }
    QString fieldAt(int column) const;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void applySort();
    void applyFilter();
    bool matches(int source, int column, const QString &text, bool partial) const;
    QString shownText(int source, int column) const;
    int sourceRow(int row) const { return m_order[size_t(row)]; }
    int fieldOfColumn(int column) const;

    QList<ColumnSpec> m_columns;
    std::vector<int> m_columnFields; // column -> field index in m_rows
    RowSet m_rows;
    std::vector<int> m_sorted; // rows of m_rows in the sort's order
    std::vector<int> m_order;  // shown row -> row of m_rows: the sorted rows the filter lets through
    QString m_sortField;
    bool m_filtering = false;
    QString m_filterField, m_filterText;
    bool m_filterPartial = false;
    bool m_open = false;
    CellWriter m_writer;
};
