/*
 * RowSet holds a query's field names, table names, type ids and rows of QVariant. fromQuery and
 * fromStream fill it: numbers and texts are read straight from the MySQL client library's row
 * buffer, and other types are left to driverValue or the Qt driver. RecordModel shows a RowSet as
 * a Qt table. setColumns maps optional ColumnSpecs to fields, applySort orders source rows into
 * m_sorted, and applyFilter keeps the matching ones in m_order. The view's row count is the size
 * of m_order, and sourceRow maps view rows back to source rows. Edits pass through m_writer before
 * a cell changes.
 */
#include "common/rowset.h"

#include "common/heap.h"
#include "common/numfmt.h"
#include "common/tableexport.h"

#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <mysql.h>
#include <numeric>
#include <optional>
#include <thread>

namespace {
// How a column's values are read: from the client library's row buffer (numbers and texts),
// or through the driver (dates, times, binary data).
enum class Read { Driver, Int, UInt, LongLong, ULongLong, Double, Text };

Read readOf(int type, const MYSQL_FIELD *field) {
    // BIT columns are read by the driver whatever type id they carry. Float, dates and byte arrays
    // reach the driver through the default case.
    if (field && field->type == MYSQL_TYPE_BIT) return Read::Driver;
    switch (type) {
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
        return Read::Int;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return Read::UInt;
    case QMetaType::LongLong:
        return Read::LongLong;
    case QMetaType::ULongLong:
        return Read::ULongLong;
    case QMetaType::Double:
        return Read::Double;
    case QMetaType::QString:
        return Read::Text;
    default:
        return Read::Driver;
    }
}

template <class T> QVariant wholeNumber(const char *p, unsigned long n) {
    T v = 0;
    // A text that is not a number, or is out of range for T, leaves v at 0.
    std::from_chars(p, p + n, v);
    return QVariant::fromValue(v);
}

// The value as the driver would give it, read from the row buffer without the driver's
// detour through QString (the conversion of numbers was most of the time a long list took).
QVariant fromBuffer(Read read, int type, const char *p, unsigned long n) {
    // A NULL cell arrives as a null pointer and becomes a null QVariant of the column's type, so
    // isNull() is true while typeId still gives the column's type.
    if (!p) return QVariant(QMetaType(type)); // NULL
    switch (read) {
    case Read::Int:
        return wholeNumber<int>(p, n);
    case Read::UInt:
        return wholeNumber<uint>(p, n);
    case Read::LongLong:
        return wholeNumber<qlonglong>(p, n);
    case Read::ULongLong:
        return wholeNumber<qulonglong>(p, n);
    case Read::Double: {
        double d = 0;
        const auto r = std::from_chars(p, p + n, d);
        // from_chars must consume the whole text. If it does not, QString's conversion gets a
        // second try, and a text neither can read becomes an invalid QVariant.
        if (r.ec == std::errc() && r.ptr == p + n) return d;
        bool ok = false;
        d = QString::fromUtf8(p, qsizetype(n)).toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case Read::Text:
    case Read::Driver:
        break;
    }
    return QString::fromUtf8(p, qsizetype(n));
}

// The type the Qt driver gives a column of the server's type (see fromStream()).
int typeOf(const MYSQL_FIELD &f) {
    const bool unsignedFlag = f.flags & UNSIGNED_FLAG;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        return unsignedFlag ? QMetaType::UChar : QMetaType::Char;
    case MYSQL_TYPE_SHORT:
        return unsignedFlag ? QMetaType::UShort : QMetaType::Short;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return unsignedFlag ? QMetaType::UInt : QMetaType::Int;
    case MYSQL_TYPE_YEAR:
        return QMetaType::Int;
    case MYSQL_TYPE_LONGLONG:
        return unsignedFlag ? QMetaType::ULongLong : QMetaType::LongLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType::Double;
    case MYSQL_TYPE_DATE:
        return QMetaType::QDate;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::QDateTime;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        // The binary flag turns text and blob columns into QByteArray, which readOf then leaves to
        // driverValue.
        return (f.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
    default: // times (they may exceed a day), bits, enumerations, sets
        return QMetaType::QString;
    }
}

// A value fromBuffer() leaves to the driver (dates, binary data, bits), as the driver reads it.
QVariant driverValue(int type, const char *p, unsigned long n) {
    if (!p) return QVariant(QMetaType(type));
    switch (type) {
    case QMetaType::QByteArray:
        return QByteArray(p, qsizetype(n));
    case QMetaType::QDate:
        // An empty text gives an invalid date, not a NULL.
        return n == 0 ? QVariant(QDate())
                      : QVariant(QDate::fromString(QString::fromUtf8(p, qsizetype(n)), Qt::ISODate));
    case QMetaType::QDateTime: {
        if (n == 0) return QVariant(QDateTime());
        QString v = QString::fromUtf8(p, qsizetype(n));
        // The inserts run left to right and each shifts the later positions by one, so offsets 4,
        // 7, 10, 13 and 16 turn the 14 digits into yyyy-MM-ddThh:mm:ss.
        if (v.size() == 14) // yyyyMMddhhmmss
            v.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
        return QVariant(QDateTime::fromString(v, Qt::ISODate));
    }
    default:
        return QString::fromUtf8(p, qsizetype(n));
    }
}

// The texts of a column repeat from row to row (a centre, a unit, the group of a list sorted by
// groups): a text equal to the column's previous one shares its string instead of being decoded
// into a new one.
class RepeatedTexts {
public:
    explicit RepeatedTexts(size_t columns) : m_last(columns) {}
    QVariant value(size_t column, const char *p, unsigned long n) {
        Last &last = m_last[column];
        // Only the column's previous value is remembered. A run of equal texts is decoded once,
        // but texts that alternate from row to row are decoded every time.
        if (last.read && last.bytes.size() == n && std::memcmp(last.bytes.data(), p, n) == 0)
            return last.text;
        // The raw bytes are kept next to the decoded text, so the next row is compared with memcmp
        // and needs no decoding.
        last.bytes.assign(p, n);
        last.text = QString::fromUtf8(p, qsizetype(n));
        last.read = true;
        return last.text;
    }

private:
    struct Last {
        std::string bytes;
        QString text;
        bool read = false;
    };
    std::vector<Last> m_last;
};

// One value of a row read from the client library's buffer.
QVariant bufferValue(Read read, int type, const char *p, unsigned long n, RepeatedTexts &texts,
                     size_t column) {
    // NULL texts skip the cache and become null QVariants in fromBuffer.
    if (read == Read::Text && p) return texts.value(column, p, n);
    return read == Read::Driver ? driverValue(type, p, n) : fromBuffer(read, type, p, n);
}

MYSQL_RES *clientResult(const QSqlQuery &q) {
    const QSqlResult *r = q.result();
    if (!r) return nullptr;
    const QVariant h = r->handle();
    // The handle is accepted under either spelling of the client result's type name. Anything else
    // gives nullptr, and the caller then reads every value through the driver.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "MYSQL_RES*") != 0 && qstrcmp(h.typeName(), "st_mysql_res*") != 0))
        return nullptr;
    return *static_cast<MYSQL_RES *const *>(h.constData());
}
} // namespace

RowSet RowSet::fromQuery(QSqlQuery &q) {
    RowSet rs;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    MYSQL_RES *res = clientResult(q);
    // The buffer is used only when its column count matches the record's, so buffer column i is
    // always field i.
    if (res && mysql_num_fields(res) != unsigned(n)) res = nullptr;
    rs.readFromClientBuffer = res != nullptr;
    std::vector<Read> reads;
    for (int i = 0; i < n; ++i) {
        rs.fields << rec.fieldName(i);
        rs.tables << rec.field(i).tableName();
        rs.types.push_back(rec.field(i).metaType().id());
        reads.push_back(res ? readOf(rs.types.back(), mysql_fetch_field_direct(res, unsigned(i)))
                            : Read::Driver);
    }
    // size() can be -1 when the driver does not report a count; in that case no space is reserved.
    if (q.size() > 0) rs.rows.reserve(size_t(q.size()));
    RepeatedTexts texts{size_t(n)};
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(n));
        // current_row is the client result's current row, the one q.next() has just moved to.
        // mysql_fetch_lengths gives the byte count of each of its values.
        const MYSQL_ROW buffer = res ? res->current_row : nullptr;
        const unsigned long *lengths = buffer ? mysql_fetch_lengths(res) : nullptr;
        for (int i = 0; i < n; ++i) {
            // Driver-read columns, and every column when there is no buffer, come from q.value(i),
            // so one row can mix both paths.
            if (lengths && reads[size_t(i)] != Read::Driver)
                row.push_back(bufferValue(reads[size_t(i)], rs.types[size_t(i)], buffer[i], lengths[i], texts,
                                          size_t(i)));
            else
                row.push_back(q.value(i));
        }
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

RowSet RowSet::fromStream(MYSQL_RES *res) {
    keepFreedHeap(); // a long result: the next one reuses its memory
    RowSet rs;
    rs.readFromClientBuffer = true;
    // res must be a valid result. Its field list gives the names, tables and types, because this
    // path has no QSqlRecord.
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    std::vector<Read> reads;
    for (unsigned i = 0; i < n; ++i) {
        rs.fields << QString::fromUtf8(fields[i].name);
        rs.tables << QString::fromUtf8(fields[i].table);
        rs.types.push_back(typeOf(fields[i]));
        reads.push_back(readOf(rs.types.back(), &fields[i]));
    }
    RepeatedTexts texts(n);
    // mysql_fetch_row returns null after the last row, and that ends the loop.
    while (const MYSQL_ROW buffer = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        std::vector<QVariant> row;
        row.reserve(n);
        for (unsigned i = 0; i < n; ++i)
            row.push_back(bufferValue(reads[i], rs.types[i], buffer[i], lengths[i], texts, i));
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

int RowSet::fieldIndex(const QString &name) const {
    // The first match wins, without regard to case, so a name that appears twice in a result
    // resolves to its first column.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int RowSet::qualifiedFieldIndex(const QString &name) const {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // A name without a dot is looked up by field alone. "t.f" needs both the table and the field
    // to match, which tells apart two columns named f from different tables. tables.value(i) gives
    // an empty name when i is beyond the list.
    if (dot < 0) return fieldIndex(name);
    const QString table = name.left(dot);
    const QString field = name.mid(dot + 1);
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0 &&
            tables.value(i).compare(table, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSet::value(int row, const QString &field) const {
    const int f = fieldIndex(field);
    // An unknown field or a row out of range gives an invalid QVariant.
    if (f < 0 || row < 0 || row >= rowCount()) return {};
    return rows[size_t(row)][size_t(f)];
}

RecordModel::RecordModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordModel::setColumns(const QList<ColumnSpec> &columns) {
    beginResetModel();
    m_columns = columns;
    // Each spec's field index is computed against the current rows; setRowSet computes it again
    // because a new row set may have its fields in another order. A spec whose field is missing
    // gets -1 and shows empty cells.
    m_columnFields.clear();
    for (const ColumnSpec &c : m_columns)
        m_columnFields.push_back(m_rows.fieldIndex(c.field));
    endResetModel();
}

int RecordModel::columnOf(const QString &field) const {
    // Without specs, the columns are the row set's fields in their order.
    if (m_columns.isEmpty()) return m_rows.fieldIndex(field);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int RecordModel::fieldOfColumn(int column) const {
    if (m_columns.isEmpty()) return column;
    return column >= 0 && size_t(column) < m_columnFields.size() ? m_columnFields[size_t(column)] : -1;
}

void RecordModel::setRowSet(RowSet rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // The sort field and the filter stay in force: applySort reorders the new rows, and its guard
    // applies the filter again.
    m_open = true;
    m_columnFields.clear();
    for (const ColumnSpec &c : m_columns)
        m_columnFields.push_back(m_rows.fieldIndex(c.field));
    applySort();
    endResetModel();
}

void RecordModel::close() {
    beginResetModel();
    // Only the rows are dropped. Field names and types stay, so without specs the column count
    // does not change.
    m_rows.rows.clear();
    m_sorted.clear();
    m_order.clear();
    m_open = false;
    endResetModel();
}

void RecordModel::sortByField(const QString &field) {
    beginResetModel();
    m_sortField = field;
    applySort();
    endResetModel();
}

void RecordModel::applySort() {
    // The guard runs applyFilter on every way out of applySort, including the early return below,
    // so m_order is always rebuilt from the new m_sorted.
    const auto filter = qScopeGuard([this] { applyFilter(); });
    m_sorted.resize(m_rows.rows.size());
    // m_sorted starts in source order 0 to n-1, and stays that way when the sort field is empty or
    // unknown.
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    const int f = m_rows.fieldIndex(m_sortField);
    if (f < 0) return;
    const auto &rows = m_rows.rows;
    const int type = m_rows.types[size_t(f)];
    auto isNull = [&](int r) { return rows[size_t(r)][size_t(f)].isNull(); };
    const bool textual = type == QMetaType::QString || type == QMetaType::QByteArray;
    if (textual) {
        // Collate each distinct text once, then sort the rows by its rank.
        QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        // Example: texts "b", "a", NULL and "a" in rows 0 to 3 give distinct texts b = 0 and a =
        // 1, ranks a = 0 and b = 1, and row keys 1, 0, -1, 0. The stable sort then gives rows 2,
        // 1, 3, 0.
        QHash<QString, int> index;
        std::vector<QString> distinct;
        std::vector<int> rowValue(rows.size()); // -1: NULL
        index.reserve(qsizetype(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            const QVariant &v = rows[r][size_t(f)];
            if (v.isNull()) {
                rowValue[r] = -1;
                continue;
            }
            // Byte arrays are ranked by their toString text.
            const QString text = v.toString();
            auto it = index.constFind(text);
            if (it == index.cend()) {
                it = index.insert(text, int(distinct.size()));
                distinct.push_back(text);
            }
            rowValue[r] = *it;
        }
        // the collation keys of a long list are made by two threads, each with its own collator
        std::vector<std::optional<QCollatorSortKey>> keySlots(distinct.size());
        auto makeKeys = [&](size_t from, size_t to, const QCollator &c) {
            for (size_t i = from; i < to; ++i)
                keySlots[i].emplace(c.sortKey(distinct[i]));
        };
        // Only lists with more than 20000 distinct texts are split. The helper makes the keys of
        // the upper half while this thread makes the lower half; each writes only its own range of
        // slots, and the join comes before any key is read.
        const size_t half = distinct.size() > 20000 ? distinct.size() / 2 : distinct.size();
        std::thread helper;
        if (half < distinct.size())
            helper = std::thread([&] { makeKeys(half, distinct.size(), QCollator{collator.locale()}); });
        makeKeys(0, half, collator);
        if (helper.joinable()) helper.join();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(distinct.size());
        for (auto &k : keySlots)
            keys.push_back(std::move(*k));
        std::vector<int> byText(distinct.size());
        std::iota(byText.begin(), byText.end(), 0);
        // Each distinct text is sorted once by its collation key; the rows are then compared only
        // by integer rank.
        std::sort(byText.begin(), byText.end(),
                  [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        std::vector<int> rank(distinct.size());
        for (size_t i = 0; i < byText.size(); ++i)
            rank[size_t(byText[i])] = int(i);
        // each row's place among the texts, NULL before every text
        std::vector<int> rowKey(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            rowKey[r] = rowValue[r] < 0 ? -1 : rank[size_t(rowValue[r])];
        // stable_sort keeps source order among rows with equal text.
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [&](int a, int b) { return rowKey[size_t(a)] < rowKey[size_t(b)]; });
    } else if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime) {
        std::vector<qint64> keys;
        keys.reserve(rows.size());
        for (const auto &row : rows) {
            const QVariant &v = row[size_t(f)];
            // Dates compare by Julian day, times by milliseconds since midnight, and date-times by
            // milliseconds since the epoch. NULL cells get a key too, but the comparator orders
            // them first.
            keys.push_back(type == QMetaType::QDate   ? v.toDate().toJulianDay()
                           : type == QMetaType::QTime ? v.toTime().msecsSinceStartOfDay()
                                                      : v.toDateTime().toMSecsSinceEpoch());
        }
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int a, int b) {
            const bool na = isNull(a), nb = isNull(b);
            // A NULL goes before any value, and two NULLs count as equal, which keeps the ordering
            // strict and weak as stable_sort needs.
            if (na || nb) return na && !nb;
            return keys[size_t(a)] < keys[size_t(b)];
        });
    } else {
        std::vector<double> keys;
        keys.reserve(rows.size());
        for (const auto &row : rows)
            keys.push_back(row[size_t(f)].toDouble());
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int a, int b) {
            const bool na = isNull(a), nb = isNull(b);
            if (na || nb) return na && !nb;
            return keys[size_t(a)] < keys[size_t(b)];
        });
    }
}

void RecordModel::applyFilter() {
    // With no active filter, with a field that is not a column, or with an empty text, the view
    // shows every sorted row.
    const int column = m_filtering ? columnOf(m_filterField) : -1;
    if (column < 0 || m_filterText.isEmpty()) {
        m_order = m_sorted;
        return;
    }
    m_order.clear();
    // Each row is tested on its shown text, so the filter matches what the grid displays, such as
    // "1 234,5" for a number with a pattern.
    for (const int source : m_sorted)
        if (matches(source, column, m_filterText, m_filterPartial)) m_order.push_back(source);
}

void RecordModel::setRowFilter(const QString &field, const QString &text, bool partial) {
    beginResetModel();
    m_filtering = true;
    m_filterField = field;
    m_filterText = text;
    m_filterPartial = partial;
    applyFilter();
    endResetModel();
}

void RecordModel::clearRowFilter() {
    // With nothing to clear, no model reset is signalled.
    if (!m_filtering) return;
    beginResetModel();
    m_filtering = false;
    m_filterField.clear();
    m_filterText.clear();
    applyFilter();
    endResetModel();
}

bool RecordModel::matches(int source, int column, const QString &text, bool partial) const {
    const QString shown = shownText(source, column);
    // Example: "ab" matches a shown "Tabule" when partial, but only a shown "AB" or "ab" when not.
    return partial ? shown.contains(text, Qt::CaseInsensitive)
                   : shown.compare(text, Qt::CaseInsensitive) == 0;
}

QVariant RecordModel::value(int row, const QString &field) const {
    // row is a view row, and sourceRow maps it to the row set.
    if (row < 0 || row >= rowCount()) return {};
    return m_rows.value(sourceRow(row), field);
}

int RecordModel::rowOfSource(int source) const {
    // A linear search over the view order; a source row hidden by the filter gives -1.
    const auto it = std::find(m_order.begin(), m_order.end(), source);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

QString RecordModel::displayText(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    return shownText(sourceRow(row), column);
}

QString RecordModel::shownText(int source, int column) const {
    const int f = fieldOfColumn(column);
    if (f < 0) return {};
    // displayValue parses the column's pattern again for every cell.
    const QString pattern = m_columns.isEmpty() ? QString() : m_columns.at(column).pattern;
    return displayValue(m_rows.rows[size_t(source)][size_t(f)], pattern);
}

int RecordModel::locate(const QString &field, const QVariant &value) const {
    const int f = m_rows.fieldIndex(field);
    if (f < 0) return -1;
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant &v = m_rows.rows[size_t(sourceRow(r))][size_t(f)];
        // Values are compared by their text form, so 5 and "5" match. NULL cells never match, and
        // the result is a view row.
        if (!v.isNull() && v.toString() == value.toString()) return r;
    }
    return -1;
}

int RecordModel::find(const QString &field, const QString &text, bool partial, int from) const {
    const int column = columnOf(field);
    if (column < 0 || text.isEmpty()) return -1;
    // A negative from starts at 0. The search runs forward only and does not wrap.
    for (int r = std::max(0, from); r < rowCount(); ++r)
        if (matches(sourceRow(r), column, text, partial)) return r;
    return -1;
}

int RecordModel::rowCount(const QModelIndex &parent) const {
    // The view has as many rows as m_order, so rows removed by the filter are not counted.
    return parent.isValid() ? 0 : int(m_order.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid()) return 0;
    return m_columns.isEmpty() ? int(m_rows.fields.size()) : int(m_columns.size());
}

QString RecordModel::fieldAt(int column) const {
    const int f = fieldOfColumn(column);
    return f >= 0 ? m_rows.fields.value(f) : QString();
}

Qt::ItemFlags RecordModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only a model with a writer offers editing, and only in columns mapped to a field.
    if (m_writer && index.isValid() && fieldOfColumn(index.column()) >= 0) f |= Qt::ItemIsEditable;
    return f;
}

bool RecordModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!m_writer || role != Qt::EditRole || !index.isValid()) return false;
    const int f = fieldOfColumn(index.column());
    if (f < 0) return false;
    QVariant &cell = m_rows.rows[size_t(sourceRow(index.row()))][size_t(f)];
    const int type = m_rows.types[size_t(f)];
    // The edit is kept as text unless the column holds Double, Float, Int, LongLong or Short.
    // Those go through parseNumber: a text that is not a number is refused, and an empty text
    // becomes 0.
    QVariant stored = value.toString();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
        type == QMetaType::LongLong || type == QMetaType::Short) {
        const std::optional<double> n = parseNumber(value.toString());
        if (!n) return false;
        stored = *n;
    }
    // An unchanged value returns true without calling the writer.
    if (stored == cell) return true;
    // The writer receives the view row, the field name and the new value; the cell changes only
    // after the writer agrees.
    if (!m_writer(index.row(), m_rows.fields.value(f), stored)) {
        emit dataChanged(index, index); // back to what the table holds
        return false;
    }
    cell = stored;
    emit dataChanged(index, index);
    return true;
}

QVariant RecordModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return displayText(index.row(), index.column());
    if (role == Qt::EditRole) {
        const int f = fieldOfColumn(index.column());
        const QVariant v = f >= 0 ? m_rows.rows[size_t(sourceRow(index.row()))][size_t(f)] : QVariant();
        // A double reaches the editor with a decimal comma, the form parseNumber reads back in
        // setData.
        return v.typeId() == QMetaType::Double ? QVariant(plainNumber(v.toDouble())) : QVariant(v.toString());
    }
    if (role == kBoldRole) return !m_columns.isEmpty() && m_columns.at(index.column()).bold;
    if (role == Qt::TextAlignmentRole) {
        if (!m_columns.isEmpty() && m_columns.at(index.column()).alignment != Qt::Alignment())
            return QVariant::fromValue(m_columns.at(index.column()).alignment);
        // A column without its own alignment is right-aligned when numeric and left-aligned
        // otherwise, vertically centred in both cases.
        return QVariant::fromValue(headerData(index.column(), Qt::Horizontal, kNumberRole).toBool()
                                       ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers number the rows from 1.
    if (orientation != Qt::Horizontal) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount()) return {};
    if (role == kNumberRole) {
        const int f = fieldOfColumn(section);
        // A column without a field counts as text.
        const int type = f >= 0 ? m_rows.types[size_t(f)] : QMetaType::QString;
        return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
               type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Short ||
               type == QMetaType::UShort || type == QMetaType::Float || type == QMetaType::Char ||
               type == QMetaType::SChar || type == QMetaType::UChar;
    }
    if (role == Qt::DisplayRole) {
        if (m_columns.isEmpty()) return m_rows.fields.value(section);
        const ColumnSpec &c = m_columns.at(section);
        // An empty caption shows the field name.
        return c.caption.isEmpty() ? c.field : c.caption;
    }
    if (role == Qt::TextAlignmentRole && !m_columns.isEmpty())
        return QVariant::fromValue(m_columns.at(section).titleAlignment);
    return {};
}
