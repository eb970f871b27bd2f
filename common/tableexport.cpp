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

bool needsQuotes(const QString &value, QChar separator) {
    for (const QChar c : value)
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

void appendQuoted(QString &out, const QString &value, QChar separator) {
    if (!needsQuotes(value, separator)) {
        out += value;
        return;
    }
    out += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('"')) out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}
} // namespace

TableExport::TableExport(const QAbstractItemModel &model, QList<int> columns, QList<int> rows)
    : m_model(model), m_records(qobject_cast<const RecordModel *>(&model)), m_columns(std::move(columns)),
      m_rows(std::move(rows)) {
    m_numeric.reserve(size_t(m_columns.size()));
    for (int c : m_columns)
        m_numeric.push_back(m_model.headerData(c, Qt::Horizontal, kNumberRole).toBool());
}

QList<int> TableExport::allRows(const QAbstractItemModel &model) {
    QList<int> rows(model.rowCount());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = r;
    return rows;
}

QStringList TableExport::titles() const {
    QStringList out;
    for (int c : m_columns)
        out << m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

QString TableExport::cell(int row, int column) const {
    const int r = m_rows.at(row);
    const int c = m_columns.at(column);
    QString text = m_records ? m_records->displayText(r, c)
                             : m_model.data(m_model.index(r, c), Qt::DisplayRole).toString();
    if (m_numeric[size_t(column)]) {
        text.remove(QLatin1Char(' '));
        text.remove(QChar(0x00A0));
    }
    return text;
}

QString TableExport::clipboardField(const QString &value) {
    QString out;
    appendQuoted(out, value, QLatin1Char('\t'));
    return out;
}

QString TableExport::clipboardText() const {
    QString out;
    const QStringList heads = titles();
    for (int c = 0; c < heads.size(); ++c) {
        if (c) out += QLatin1Char('\t');
        appendQuoted(out, heads.at(c), QLatin1Char('\t'));
    }
    out += QLatin1Char('\n');
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (c) out += QLatin1Char('\t');
            appendQuoted(out, cell(r, c), QLatin1Char('\t'));
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString TableExport::csvField(const QString &value) {
    QString out;
    appendQuoted(out, value, QLatin1Char(';'));
    return out;
}

void TableExport::appendCsvRows(QString &out, int from, int to) const {
    for (int r = from; r < to; ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (c) out += QLatin1Char(';');
            appendQuoted(out, cell(r, c), QLatin1Char(';'));
        }
        out += kCrLf;
    }
}

QByteArray TableExport::csv() const {
    QString text;
    const QStringList heads = titles();
    for (int c = 0; c < heads.size(); ++c) {
        if (c) text += QLatin1Char(';');
        appendQuoted(text, heads.at(c), QLatin1Char(';'));
    }
    text += kCrLf;
    appendCsvRows(text, 0, rowCount());
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

TableExport::Outcome TableExport::writeCsv(const QString &path,
                                           const std::function<bool(int written)> &progress) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {Outcome::Failed, openFailure(path)};
    auto write = [&file](const QByteArray &bytes) { return file.write(bytes) == bytes.size(); };

    QString text;
    const QStringList heads = titles();
    for (int c = 0; c < heads.size(); ++c) {
        if (c) text += QLatin1Char(';');
        appendQuoted(text, heads.at(c), QLatin1Char(';'));
    }
    text += kCrLf;
    if (!write(QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8()))
        return {Outcome::Failed, writeFailure(path)};
    for (int from = 0; from < rowCount(); from += kProgressStep) {
        if (progress && !progress(from)) return {Outcome::Cancelled, {}}; // the temporary file goes
        const int to = std::min(rowCount(), from + kProgressStep);
        text.clear();
        appendCsvRows(text, from, to);
        if (!write(text.toUtf8())) return {Outcome::Failed, writeFailure(path)};
    }
    if (progress && !progress(rowCount())) return {Outcome::Cancelled, {}};
    if (!file.commit())
        return {Outcome::Failed,
                file.error() == QFileDevice::RenameError ? commitFailure(path) : writeFailure(path)};
    return {};
}
