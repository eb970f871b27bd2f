/*
 * Edits one catalogue item through a scratch copy of its row held by m_record, in the table named
 * for the workstation. startNew or startCorrect fills the copy, and the check functions test
 * single fields. save() then posts the fields to the scratch row and runs one transaction on
 * seznam. A new item is inserted from the scratch row and, with a main centre set, copied into the
 * other centres by rewriting its STREDISKO. A correction updates the item, and its rows in the
 * other centres, with the same values; the price helpers only compute.
 */
#include "catalogue/itemcard.h"

#include "catalogue/catalogue.h"
#include "common/helpers.h"
#include "common/numfmt.h"
#include "common/vocabulary.h"

#include <QFile>
#include <cmath>

namespace {
const QString kSez = QStringLiteral("sez");

// A number of the panel as the update block writes it: the decimal comma becomes a point and
// an empty field is 0.
QString numberText(QString text) {
    // For example, " 12,50 " becomes "12.50" and a blank field becomes "0"; nothing else is
    // validated here.
    text = ReplaceChar(text.trimmed(), QLatin1Char(','), QStringLiteral("."));
    return text.isEmpty() ? QStringLiteral("0") : text;
}
} // namespace

ItemCard::ItemCard(Db &db, const QString &workstation, const QString &stredisko, const QString &mainCentre)
    : m_db(db), m_stredisko(stredisko), m_mainCentre(mainCentre),
      m_record(db, scratchTable(workstation, kSez)) {}

// These are the columns save() takes from the window's values: the same twenty as updateColumns(),
// whose order sets the order of the SET list.
const QStringList &ItemCard::editedColumns() {
    static const QStringList c{
        QStringLiteral("JKPOV"),     QStringLiteral("MJ"),      QStringLiteral("NAZEV"),
        QStringLiteral("ZKRATKA"),   QStringLiteral("POPIS"),   QStringLiteral("POPIS2"),
        QStringLiteral("SKUPINA"),   QStringLiteral("POVAHA"),  QStringLiteral("MNOZ"),
        QStringLiteral("DPH"),       QStringLiteral("PC"),      QStringLiteral("PCSD"),
        QStringLiteral("SLEVAPROC"), QStringLiteral("SLEVAKC"), QStringLiteral("FOFRCISLO"),
        QStringLiteral("EAN"),       QStringLiteral("UCET1"),   QStringLiteral("UCET4"),
        QStringLiteral("KATALOG"),   QStringLiteral("AKTIVNI")};
    return c;
}

const QStringList &ItemCard::updateColumns() {
    static const QStringList c{
        QStringLiteral("JKPOV"),     QStringLiteral("NAZEV"),   QStringLiteral("MJ"),
        QStringLiteral("DPH"),       QStringLiteral("MNOZ"),    QStringLiteral("POVAHA"),
        QStringLiteral("ZKRATKA"),   QStringLiteral("POPIS"),   QStringLiteral("POPIS2"),
        QStringLiteral("SKUPINA"),   QStringLiteral("AKTIVNI"), QStringLiteral("PC"),
        QStringLiteral("PCSD"),      QStringLiteral("EAN"),     QStringLiteral("UCET1"),
        QStringLiteral("UCET4"),     QStringLiteral("KATALOG"), QStringLiteral("FOFRCISLO"),
        QStringLiteral("SLEVAPROC"), QStringLiteral("SLEVAKC")};
    return c;
}

// These seven are parsed as numbers in save() and written through numberText() in the update
// block.
bool ItemCard::isNumberColumn(const QString &column) {
    static const QStringList n{QStringLiteral("MNOZ"),      QStringLiteral("DPH"),
                               QStringLiteral("PC"),        QStringLiteral("PCSD"),
                               QStringLiteral("SLEVAPROC"), QStringLiteral("SLEVAKC"),
                               QStringLiteral("FOFRCISLO")};
    return n.contains(column);
}

void ItemCard::startNew() {
    const QString t = m_record.table();
    // The scratch table gets seznam's structure with no rows, then one default row: id 0, empty
    // texts, POVAHA K, DPH 21, MNOZ 1 and AKTIVNI A.
    m_record.create(
        SqlText{QStringLiteral("CREATE TABLE ") + t + QLatin1Char(' '),
                QStringLiteral(" select * from seznam limit 0,0 ")},
        SqlText{QStringLiteral("INSERT into ") + t,
                QStringLiteral("(`id`,`JKPOV`,`MJ`,`NAZEV`,`POPIS`,`POPIS2`,`EAN`,`POVAHA`,`PC`,`DPH`,"
                               "`PCSD`,`MNOZ`,`AKTIVNI`)"),
                QStringLiteral(" VALUES (0,\"\",\"\",\"\",\"\",\"\",\"\",\"K\",0,21,0,1,\"A\")")});
    m_copyCentres.clear();
    m_otherCentreIds.clear();
    // With a main centre set, every centre in strediska except the main one receives a copy when
    // the new item is saved; without one, no copies are made.
    if (!m_mainCentre.isEmpty()) {
        const RowSet centres = m_db.select(QStringLiteral("select stredisko from strediska"));
        for (const auto &row : centres.rows)
            if (row[0].toString() != m_mainCentre) m_copyCentres << row[0].toString();
    }
    m_record.setValue(col::STREDISKO, m_stredisko);
    m_editing = true;
}

void ItemCard::startCorrect(qint64 id) {
    m_record.create(
        SqlText{QStringLiteral("CREATE TABLE ") + m_record.table() + QStringLiteral(" ENGINE=MyISAM"),
                QStringLiteral("select * from seznam"), QStringLiteral(" where id = ") + sqlNumber(id)});
    m_copyCentres.clear();
    m_otherCentreIds.clear();
    if (!m_mainCentre.isEmpty()) {
        // Rows with the same code outside the main centre are collected by id, for example
        // "12,57", using the code as read now, so a later change of JKPOV on the card still
        // reaches them; the list stays empty with no main centre or no such row.
        const RowSet ids = m_db.select(
            SqlText{QStringLiteral("select id from seznam"),
                    QStringLiteral(" where jkpov = ") + quoted(m_record.value(col::JKPOV).toString()),
                    QStringLiteral(" and stredisko <> ") + quoted(m_mainCentre)});
        QStringList list;
        for (const auto &row : ids.rows)
            list << QString::number(row[0].toLongLong());
        m_otherCentreIds = list.join(QLatin1Char(','));
    }
    m_editing = true;
}

qint64 ItemCard::id() const {
    return m_record.value(col::id).toLongLong();
}

int ItemCard::textLimit(const QString &column) {
    // Lengths are fetched once per card and looked up by upper-case name; an unknown column gives
    // 0.
    if (m_lengths.isEmpty()) m_lengths = m_db.columnLengths(tbl::seznam);
    return m_lengths.value(column.toUpper(), 0);
}

bool ItemCard::codeLengthRefused(const QString &code) {
    const qsizetype n = code.size();
    // For example, "ABC1" (4 characters) and "12345678" (8) are refused, while "123456" (6)
    // passes.
    return n < 5 || n == 8 || n == 13;
}

std::optional<QString> ItemCard::checkFofr(const QString &text) {
    bool ok = true;
    // A blank field counts as 0, and the range test is only an upper bound, so negative numbers
    // pass it.
    const qint64 n = text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(&ok);
    if (!ok) return QStringLiteral("„%1“ není celé číslo.").arg(text);
    if (n > 9999) return QStringLiteral("Chybná délka. (max. 9999)");
    const RowSet rows = m_db.select(SqlText{QStringLiteral("select * from seznam"),
                                            QStringLiteral(" where stredisko=") + quoted(m_stredisko),
                                            QStringLiteral(" and fofrcislo=") + quoted(text)});
    // The lookup uses the text as typed, and only exactly one match refuses: no match, or two or
    // more rows already sharing the number, pass, and so does a single match that is this card's
    // own row.
    if (rows.rowCount() != 1) return std::nullopt;
    if (!isNew() && rows.value(0, col::id).toLongLong() == id()) return std::nullopt;
    return QStringLiteral("Toto Fofrčíslo již existuje.\n") + rows.value(0, col::JKPOV).toString() +
           QLatin1Char(' ') + rows.value(0, col::NAZEV).toString();
}

ItemCard::EanCheck ItemCard::checkEan(const QString &text) {
    EanCheck r;
    r.normalised = normalisedEan(text);
    if (r.normalised.isEmpty()) return r;
    // An empty code is never looked up; the owner is found among both main EANs and aliases, and
    // its row is then read for the id and name.
    const std::optional<QString> owner = Catalogue(m_db, m_stredisko).itemOfEan(r.normalised);
    if (!owner) return r;
    const RowSet item = m_db.select(SqlText{QStringLiteral("select * from seznam"),
                                            QStringLiteral(" where stredisko=") + quoted(m_stredisko),
                                            QStringLiteral(" and jkpov=") + quoted(*owner)});
    // the card's own EAN or alias passes
    if (!isNew() && item.rowCount() > 0 && item.value(0, col::id).toLongLong() == id()) return r;
    r.refusal = QStringLiteral("Tento EAN již existuje.\n") + *owner + QLatin1Char(' ') +
                item.value(0, col::NAZEV).toString();
    return r;
}

QString ItemCard::normalisedEan(const QString &text) {
    return catalogue::normalisedEan(MapKeyboardDigits(text));
}

double ItemCard::pcsdFromPc(double pc, int dph) {
    // For example, PC 100 at DPH 21 gives 121.00, and pcFromPcsd(121, 21) gives back 100.00.
    return RoundDecimals(2, pc * (1 + dph / 100.0));
}

double ItemCard::pcFromPcsd(double pcsd, int dph) {
    return RoundDecimals(2, pcsd / (1 + dph / 100.0));
}

std::optional<QString> ItemCard::agreementWarning(double pc, double pcsd, int dph) {
    const double expected = pcsdFromPc(pc, dph);
    const double difference = RoundDecimals(2, std::fabs(pcsd - expected));
    // A difference of up to 0.01 is tolerated; PC 10 at DPH 21 expects 12.10, so a PCsD of 12.12
    // warns with 0.02.
    if (difference <= 0.01) return std::nullopt;
    return QStringLiteral("Pozor! Rozdíl PC - PCsD: ") + plainNumber(difference);
}

std::optional<double> ItemCard::discount(double percent, double pcsd) {
    if (percent <= 0) return std::nullopt;
    // The percentage is truncated toward zero first, so 15.7 % of 200 gives 30.00.
    return RoundDecimals(2, std::trunc(percent) * pcsd / 100);
}

QStringList ItemCard::updateBlock(const Values &values, const QString &where) const {
    static const QStringList unquoted{QStringLiteral("MNOZ"), QStringLiteral("PC"), QStringLiteral("PCSD"),
                                      QStringLiteral("SLEVAKC")};
    QStringList lines{QStringLiteral("UPDATE seznam SET ")};
    bool first = true;
    for (const QString &c : updateColumns()) {
        const QString v = values.value(c);
        QString text;
        // Four columns go unquoted and the other three number columns quoted, while text columns
        // are quoted as given; an empty number becomes 0.
        if (unquoted.contains(c))
            text = numberText(v);
        else if (isNumberColumn(c)) // DPH, FOFRCISLO, SLEVAPROC go quoted, as numbers all the same
            text = quoted(numberText(v));
        else
            text = quoted(v);
        // The first column follows SET with a space and the rest with " ,"; the where text is the
        // last line.
        lines << (first ? QStringLiteral(" ") : QStringLiteral(" ,")) + c + QLatin1Char('=') + text;
        first = false;
    }
    lines << where;
    return lines;
}

SqlText ItemCard::saveScript(const Values &values) const {
    const QString t = m_record.table();
    SqlText s{QStringLiteral("START TRANSACTION;")};
    if (!isNew()) {
        // A correction writes the window's values directly, not the scratch row, first for its own
        // id and then once more for the other centres' ids.
        for (const QString &l :
             updateBlock(values, QStringLiteral(" where id = ") + QString::number(id()) + QLatin1Char(';')))
            s << l;
        if (!m_otherCentreIds.isEmpty())
            for (const QString &l : updateBlock(values, QStringLiteral(" where id IN (") + m_otherCentreIds +
                                                            QStringLiteral(");")))
                s << l;
    } else {
        // A new item is inserted from the scratch row; each copy then rewrites the scratch row's
        // STREDISKO and inserts it again, so when there are copies the scratch row ends up holding
        // the last copied centre.
        s << QStringLiteral("INSERT into seznam ")
          << QStringLiteral(" select * from ") + t + QLatin1Char(';');
        if (!m_mainCentre.isEmpty())
            for (const QString &centre : m_copyCentres)
                s << QStringLiteral("update ") + t + QStringLiteral(" SET stredisko=") + quoted(centre) +
                         QLatin1Char(';')
                  << QStringLiteral("INSERT into seznam ")
                  << QStringLiteral(" select * from ") + t + QLatin1Char(';');
    }
    s << QStringLiteral("COMMIT;");
    return s;
}

QString ItemCard::save(const Values &values, const QString &scriptFile) {
    // every field reaches the scratch row; numbers are checked before anything is sent
    QStringList posted;
    for (const QString &c : editedColumns()) {
        if (!values.contains(c)) continue;
        QVariant v = values.value(c);
        if (isNumberColumn(c)) {
            const std::optional<double> n = parseNumber(values.value(c));
            if (!n) throw DbError(QStringLiteral("„%1“ není číslo.").arg(values.value(c)));
            v = *n;
        }
        m_record.setValue(c, v);
        posted << c;
    }
    // the card belongs to the current centre (a failed copy may have left another one there)
    m_record.setValue(col::STREDISKO, m_stredisko);
    posted << col::STREDISKO;
    m_record.post(posted);
    const QString code = m_record.value(col::JKPOV).toString();
    const SqlText script = saveScript(values);
    QFile file(scriptFile);
    // If the file cannot be opened, it is skipped and the script still runs.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        file.write(script.text().toUtf8() + '\n');
    // The editing state and the copy list are reset only after runScript returns, so if it throws,
    // the card stays in editing.
    m_db.runScript(script.text());
    m_editing = false;
    m_copyCentres.clear();
    return code;
}
