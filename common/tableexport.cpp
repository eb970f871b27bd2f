/*
 * Renders chosen columns and rows of an item model as tab-separated clipboard text or as
 * semicolon-separated CSV with CRLF line ends. The constructor resolves each column once: its
 * numeric flag from the header and, for a RecordModel, its field index and number pattern.
 * appendCell() then reads a RecordModel's values straight from its RowSet, and any other model's
 * display text. appendLine() and titleLine() build the lines, and writeCsv() streams them through
 * a QSaveFile in blocks, so a cancel or a failure leaves any existing file as it was.
 */
#include "common/tableexport.h"

#include "common/rowset.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The operator's message for a file that could not be created.
QString openFailure(const QString &path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString name = QDir::toNativeSeparators(file.absoluteFilePath());
    const QString folderName = QDir::toNativeSeparators(folder.absoluteFilePath());
    // The checks go from the folder to the file, so the message names the first thing that stops
    // the open: a missing folder, then a folder that can't be written, then an existing file that
    // can't be written, and otherwise a plain failure.
    if (!folder.exists() || !folder.isDir())
        return QStringLiteral("Export do CSV se nepodařil: složka „%1“ neexistuje.").arg(folderName);
    if (!folder.isWritable())
        return QStringLiteral("Export do CSV se nepodařil: do složky „%1“ nelze zapisovat (chybí oprávnění).")
            .arg(folderName);
    if (file.exists() && !file.isWritable())
        return QStringLiteral("Export do CSV se nepodařil: soubor „%1“ nelze přepsat (chybí oprávnění).")
            .arg(name);
    return QStringLiteral("Export do CSV se nepodařil: soubor „%1“ nelze vytvořit.").arg(name);
}

QString writeFailure(const QString &path) {
    return QStringLiteral("Export do CSV se nepodařil: soubor „%1“ nelze zapsat (plný disk nebo chyba "
                          "zařízení). Nic nebylo uloženo.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString commitFailure(const QString &path) {
    return QStringLiteral("Export do CSV se nepodařil: soubor „%1“ nelze uložit (chybí oprávnění, nebo ho má "
                          "otevřený jiný program). Nic nebylo uloženo.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

bool needsQuotes(QStringView value, QChar separator) {
    // A field needs quotes when it holds the separator, a double quote or either kind of line
    // break.
    for (const QChar c : value)
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

void appendQuoted(QString &out, QStringView value, QChar separator) {
    if (!needsQuotes(value, separator)) {
        out += value;
        return;
    }
    out += QLatin1Char('"');
    for (const QChar c : value) {
        // Inner quotes are doubled; with ';' as the separator, a"b;c becomes "a""b;c".
        if (c == QLatin1Char('"')) out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}
} // namespace

TableExport::TableExport(const QAbstractItemModel &model, QList<int> columns, QList<int> rows)
    : m_model(model), m_records(qobject_cast<const RecordModel *>(&model)), m_rows(std::move(rows)) {
    m_columns.reserve(size_t(columns.size()));
    for (int c : columns) {
        Column column;
        column.logical = c;
        // This is resolved once per column here, so appendCell() does not ask for header data for
        // every cell.
        column.numeric = m_model.headerData(c, Qt::Horizontal, kNumberRole).toBool();
        if (m_records) {
            const QList<ColumnSpec> &specs = m_records->columns();
            // Without column specs the model shows every field in order, so the column number is
            // the field index.
            if (specs.isEmpty()) {
                column.field = c;
            } else if (c >= 0 && c < specs.size()) {
                column.field = m_records->rowSet().fieldIndex(specs.at(c).field);
                if (!specs.at(c).pattern.isEmpty()) column.pattern.emplace(specs.at(c).pattern);
            }
        }
        m_columns.push_back(std::move(column));
    }
}

QList<int> TableExport::allRows(const QAbstractItemModel &model) {
    // These are rows 0 to rowCount()-1, every row the model reports, in its order.
    QList<int> rows(model.rowCount());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = r;
    return rows;
}

QStringList TableExport::titles() const {
    QStringList out;
    for (const Column &c : m_columns)
        out << m_model.headerData(c.logical, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

void TableExport::appendCell(QString &out, int row, int column, std::optional<QChar> sep) const {
    const Column &c = m_columns[size_t(column)];
    // row counts within the exported list; m_rows maps it to the model's row, and sourceOfRow()
    // maps that to the RowSet row, giving -1 when it is outside the shown rows.
    const int r = m_rows.at(row);
    if (m_records) {
        // the value as the grid shows it (RecordModel::displayText), written straight into the line
        const RowSet &set = m_records->rowSet();
        const int source = m_records->sourceOfRow(r);
        if (source < 0 || c.field < 0 || c.field >= set.fields.size()) return;
        const QVariant &v = set.rows[size_t(source)][size_t(c.field)];
        const int type = v.typeId();
        if (type == QMetaType::Double && c.pattern) {
            // most numbers of a list: no text of their own, nothing to quote
            if (!v.isNull()) c.pattern->append(out, *static_cast<const double *>(v.constData()), !c.numeric);
            return;
        }
        if (type == QMetaType::QString) {
            // The text is read in place from the variant and quoted only when it needs quotes.
            const QString &text = *static_cast<const QString *>(v.constData());
            if (sep)
                appendQuoted(out, text, *sep);
            else
                out += text;
            return;
        }
        // Other values are written straight into the line. Only if the written part needs quotes
        // is it cut off and appended again quoted, so the usual case needs no temporary string.
        const qsizetype start = out.size();
        appendDisplayValue(out, v, c.pattern ? &*c.pattern : nullptr, !c.numeric);
        if (sep && needsQuotes(QStringView(out).mid(start), *sep)) {
            const QString text = out.mid(start);
            out.truncate(start);
            appendQuoted(out, text, *sep);
        }
        return;
    }
    QString text = m_model.data(m_model.index(r, c.logical), Qt::DisplayRole).toString();
    // Other models give formatted text; dropping plain and no-break spaces from numeric columns
    // turns a shown "1 234" into "1234".
    if (c.numeric) {
        text.remove(QLatin1Char(' '));
        text.remove(QChar(0x00A0));
    }
    if (sep)
        appendQuoted(out, text, *sep);
    else
        out += text;
}

QString TableExport::cell(int row, int column) const {
    QString out;
    appendCell(out, row, column, std::nullopt);
    return out;
}

void TableExport::appendLine(QString &out, int row, QChar sep, const QString &lineEnd) const {
    for (int c = 0; c < columnCount(); ++c) {
        if (c) out += sep;
        appendCell(out, row, c, sep);
    }
    out += lineEnd;
}

QString TableExport::titleLine(QChar sep, const QString &lineEnd) const {
    QString out;
    const QStringList heads = titles();
    for (int c = 0; c < heads.size(); ++c) {
        if (c) out += sep;
        // Titles are quoted like cells, so a caption that holds the separator stays one field.
        appendQuoted(out, heads.at(c), sep);
    }
    return out + lineEnd;
}

QString TableExport::clipboardField(const QString &value) {
    QString out;
    appendQuoted(out, value, QLatin1Char('\t'));
    return out;
}

QString TableExport::clipboardText() const {
    const QString lineEnd(QLatin1Char('\n'));
    QString out = titleLine(QLatin1Char('\t'), lineEnd);
    for (int r = 0; r < rowCount(); ++r)
        appendLine(out, r, QLatin1Char('\t'), lineEnd);
    return out;
}

QString TableExport::csvField(const QString &value) {
    QString out;
    appendQuoted(out, value, QLatin1Char(';'));
    return out;
}

QByteArray TableExport::csv() const {
    QString text = titleLine(QLatin1Char(';'), kCrLf);
    for (int r = 0; r < rowCount(); ++r)
        appendLine(text, r, QLatin1Char(';'), kCrLf);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

TableExport::Outcome TableExport::writeCsv(const QString &path,
                                           const std::function<bool(int written)> &progress) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {Outcome::Failed, openFailure(path)};
    // A short write counts as a failure, so a full disk shows up at the block where it happens.
    auto write = [&file](const QByteArray &bytes) { return file.write(bytes) == bytes.size(); };

    if (!write(QByteArrayLiteral("\xEF\xBB\xBF") + titleLine(QLatin1Char(';'), kCrLf).toUtf8()))
        return {Outcome::Failed, writeFailure(path)};
    QString text;
    // Rows go out in blocks of kProgressStep. progress gets the number already written before each
    // block and the total at the end, and a false answer cancels.
    for (int from = 0; from < rowCount(); from += kProgressStep) {
        if (progress && !progress(from)) return {Outcome::Cancelled, {}}; // the temporary file goes
        const int to = std::min(rowCount(), from + kProgressStep);
        // The buffer is cleared and reused for each block, so it holds one block of text whatever
        // the number of rows.
        text.clear();
        for (int r = from; r < to; ++r)
            appendLine(text, r, QLatin1Char(';'), kCrLf);
        if (!write(text.toUtf8())) return {Outcome::Failed, writeFailure(path)};
    }
    if (progress && !progress(rowCount())) return {Outcome::Cancelled, {}};
    // Only commit() replaces the target. A RenameError there means the finished file could not
    // take the target's place; any other error counts as a failed write.
    if (!file.commit())
        return {Outcome::Failed,
                file.error() == QFileDevice::RenameError ? commitFailure(path) : writeFailure(path)};
    return {};
}
