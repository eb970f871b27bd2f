#pragma once
// A list as other programs take it: the rows and columns a grid shows, as tab-separated text for
// the clipboard (a spreadsheet pastes one cell per value) and as a CSV file that Czech
// spreadsheet programs open by a double click (UTF-8 with a byte-order mark, ";" between the
// values, CRLF after each line). The titles come first. A cell is the text the grid shows; in a
// column of numbers the spaces between thousands are left out ("1 234,50" is written 1234,50),
// so that the spreadsheet reads a number; dates stay d.M.yyyy as shown.
//
// The class reads the model only: what the grid already holds, no statement.

#include "common/numfmt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;
class RecordModel;

// A model's answer for a column title whose column holds numbers (true): their grouping spaces
// are left out. RecordModel answers it from the column's field type.
inline constexpr int kNumberRole = Qt::UserRole + 2;

class TableExport {
public:
    // The model's columns and rows to write, each in the order given (the columns as they stand
    // on screen, the rows as the list is ordered).
    TableExport(const QAbstractItemModel &model, QList<int> columns, QList<int> rows);
    // Every row of the model, top to bottom.
    static QList<int> allRows(const QAbstractItemModel &model);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    QStringList titles() const;
    // The text written for a cell; row and column count within the export.
    QString cell(int row, int column) const;

    // The clipboard's text: titles and rows, values separated by a tab, each line ended by a line
    // feed; a value that holds a tab, a line break or a quote is put in quotes, its quotes doubled.
    QString clipboardText() const;
    static QString clipboardField(const QString &value);

    // One value of a CSV line: in quotes (its quotes doubled) when it holds ";", a quote or a line
    // break, else as it is.
    static QString csvField(const QString &value);
    // The whole CSV file as it is written.
    QByteArray csv() const;

    struct Outcome {
        enum Kind { Written, Cancelled, Failed };
        Kind kind = Written;
        QString error; // Failed: the Czech message for the operator
    };
    // Writes the CSV file through a temporary file in the same folder that is renamed into place
    // at the end, so a cancelled or failed export leaves no file (and an older file of that name
    // as it was). progress(rows written) is asked before the first row and after every
    // kProgressStep rows; it returns false to cancel.
    Outcome writeCsv(const QString &path, const std::function<bool(int written)> &progress = {}) const;
    static constexpr int kProgressStep = 1000;

private:
    struct Column {
        int logical = 0;
        bool numeric = false;
        int field = -1;                       // RecordModel: the field in its result
        std::optional<NumberPattern> pattern; // RecordModel: the column's display pattern
    };
    // Appends the cell's text; in the separator's format (quoted where needed) when sep is set.
    void appendCell(QString &out, int row, int column, std::optional<QChar> sep) const;
    void appendLine(QString &out, int row, QChar sep, const QString &lineEnd) const;
    QString titleLine(QChar sep, const QString &lineEnd) const;

    const QAbstractItemModel &m_model;
    const RecordModel *m_records; // the grids' own model, read without the item-model detour
    QList<int> m_rows;
    std::vector<Column> m_columns;
};
