// The shipped list templates of the stock and receipt reports (fr3/sest*.fr3, fr3/sestp*.fr3,
// fr3/sestit*.fr3), each rendered from made-up rows of the shape its window hands over: the
// title on the first page, the column titles and "Strana x z y" on every page, the rows, the
// group and grand totals in Czech number formats, everything inside the page's margins, the
// texts fitting their boxes without overlapping; then the same read back from the PDF.
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "reportlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <map>
#include <optional>

using namespace rpt;

namespace {

// QMetaType ids kept as ints: emptySet stores one per column in RowSet::types, and nullOf turns
// one back into a typed null value.
const int kText = QMetaType::QString, kDouble = QMetaType::Double, kInt = QMetaType::Int,
          kBig = QMetaType::LongLong, kDate = QMetaType::QDate, kDateTime = QMetaType::QDateTime;

// The period handed to the templates as the variables oddata and dodata; templates() expects it
// back on the first page as "Období: 1.1.2026 – 31.3.2026", both in the prepared texts and in the
// PDF.
const QString kFrom = QStringLiteral("1.1.2026"), kTo = QStringLiteral("31.3.2026");

// Builds a RowSet with the given columns and no rows. fields, tables and types grow in step, one
// entry per column in the order given, and every column names the same table. Each row pushed
// later must hold its values in exactly this order, because the builders below fill rows by
// position.
RowSet emptySet(const QString &table, const QList<std::pair<const char *, int>> &columns) {
    RowSet rs;
    for (const auto &[name, type] : columns) {
        rs.fields << QString::fromLatin1(name);
        rs.tables << table;
        rs.types.push_back(type);
    }
    return rs;
}

// A QVariant of the column's type that holds no value, so a row can carry a NULL that still
// reports its type; sum() and scale() test isNull() and skip it.
QVariant nullOf(int type) {
    return QVariant(QMetaType(type));
}

// Rounds to whole hundredths with std::round, which takes halves away from zero: 3.14159 becomes
// 314.159, then 314, then 3.14. Every amount the builders store passes through here, so stored
// amounts have at most two decimals.
double money(double v) {
    return std::round(v * 100) / 100;
}

// The number as the Czech locale writes it, thousands apart: with two decimals, or with up to
// four and no trailing zeros.
QString czech(double v, bool twoDecimals) {
    // Formats with a fixed count of decimals in the Czech locale, which writes a decimal comma and
    // groups thousands: 1234.5 with two decimals gives "1 234,50".
    QString s = QLocale(QLocale::Czech).toString(v, 'f', twoDecimals ? 2 : 4);
    // The locale's group separator may be a no-break space or a narrow no-break space; both become
    // ordinary spaces, so the expected text has a single spelling.
    s.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    // Trims the four-decimal form: 2.5 gives "2,5000", then "2,5"; 12 gives "12,0000", then "12,"
    // and, with the comma dropped, "12".
    if (!twoDecimals) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(','))) s.chop(1);
    }
    return s;
}

// Adds up the numeric column field over all rows, or only over rows whose where column compares
// equal to equals; NULL values add nothing. The comparison is QVariant equality, so equals should
// have the column's type, which is why the callers pass CISLODOKLA numbers as qlonglong and texts
// as QString.
double sum(const RowSet &rows, const QString &field, const QString &where = {}, const QVariant &equals = {}) {
    // w stays -1 when no filter column is named, and the test in the loop then lets every row
    // through.
    const int f = rows.fieldIndex(field), w = where.isEmpty() ? -1 : rows.fieldIndex(where);
    double s = 0;
    for (const auto &row : rows.rows)
        if (w < 0 || row[size_t(w)] == equals) s += row[size_t(f)].isNull() ? 0 : row[size_t(f)].toDouble();
    return s;
}

// Twenty dairy names, indexed by the item number within a group in articles(). The one name
// containing "1 kg," is the only item given the unit kg.
const QStringList kDairy = {QStringLiteral("Mléko polotučné 1 l"),
                            QStringLiteral("Mléko plnotučné 1 l"),
                            QStringLiteral("Jogurt bílý 150 g"),
                            QStringLiteral("Jogurt jahodový 150 g"),
                            QStringLiteral("Máslo 250 g"),
                            QStringLiteral("Tvaroh měkký 250 g"),
                            QStringLiteral("Smetana ke šlehání 31 %"),
                            QStringLiteral("Eidam 30 % plátky 100 g"),
                            QStringLiteral("Hermelín 120 g"),
                            QStringLiteral("Kefír 500 ml"),
                            QStringLiteral("Zakysaná smetana 200 g"),
                            QStringLiteral("Pomazánkové máslo 150 g"),
                            QStringLiteral("Mozzarella 125 g"),
                            QStringLiteral("Žervé 80 g"),
                            QStringLiteral("Niva 100 g"),
                            QStringLiteral("Lučina 100 g"),
                            QStringLiteral("Podmáslí 1 l"),
                            QStringLiteral("Acidofilní mléko 0,5 l"),
                            QStringLiteral("Sýr Gouda 48 % 1 kg, krájený, vakuovaný"),
                            QStringLiteral("Jogurtový nápoj 500 g")};
// Twenty bakery names, used in the same way for the second group of each centre.
const QStringList kBakery = {
    QStringLiteral("Rohlík tukový 43 g"),    QStringLiteral("Chléb kmínový 1200 g"),
    QStringLiteral("Chléb žitný 500 g"),     QStringLiteral("Houska 50 g"),
    QStringLiteral("Bageta světlá 250 g"),   QStringLiteral("Koláč tvarohový 70 g"),
    QStringLiteral("Kobliha s náplní 80 g"), QStringLiteral("Vánočka 400 g"),
    QStringLiteral("Loupák 60 g"),           QStringLiteral("Kaiserka 60 g"),
    QStringLiteral("Toustový chléb 500 g"),  QStringLiteral("Croissant máslový 60 g"),
    QStringLiteral("Buchta povidlová 90 g"), QStringLiteral("Veka 450 g"),
    QStringLiteral("Dalamánek 70 g"),        QStringLiteral("Chléb Šumava 1 kg"),
    QStringLiteral("Grahamový rohlík 50 g"), QStringLiteral("Štrúdl jablečný 300 g"),
    QStringLiteral("Perník 150 g"),          QStringLiteral("Mazanec 500 g")};
// Group names stored in SKUPINA; the expected group headers and footers are built from them, as in
// "Skupina MLÉČNÉ".
const QString kDairyGroup = QStringLiteral("MLÉČNÉ"), kBakeryGroup = QStringLiteral("PEČIVO");

// One catalogue item, the common source of the centre, group, code, name and unit columns in the
// row builders.
struct Article {
    QString centre, group, jkp, name, mj;
};

// Two centres, in each two groups of 20 items, ordered by centre, group and code.
QList<Article> articles() {
    QList<Article> out;
    // Yields 2 × 2 × 20 = 80 items. The code joins a group prefix, 10 or 20, to the item number
    // padded to four digits: the first dairy item is 100001 and the last bakery item 200020. Both
    // centres reuse the same codes, names and order, so index i and i + 40 describe the same item
    // at centres 101 and 777.
    for (const QString &centre : {QStringLiteral("101"), QStringLiteral("777")})
        for (int g = 0; g < 2; ++g)
            for (int i = 0; i < 20; ++i) {
                const QString &name = (g == 0 ? kDairy : kBakery)[i];
                out.push_back(
                    {centre, g == 0 ? kDairyGroup : kBakeryGroup,
                     QStringLiteral("%1%2").arg(g == 0 ? 10 : 20).arg(i + 1, 4, 10, QLatin1Char('0')), name,
                     name.contains(QStringLiteral("1 kg,")) ? QStringLiteral("kg") : QStringLiteral("ks")});
            }
    return out;
}

// The stock movement per item (turnover and inventory); one value of VYDNC is NULL.
RowSet stockRows() {
    RowSet rs = emptySet(QStringLiteral("tmpsest2"), {{"CISLODOKLA", kBig},
                                                      {"STREDISKO", kText},
                                                      {"JKPOV", kText},
                                                      {"NAZEV", kText},
                                                      {"MJ", kText},
                                                      {"SKUPINA", kText},
                                                      {"POVAHA", kText},
                                                      {"NC", kDouble},
                                                      {"POC", kDouble},
                                                      {"POCNC", kDouble},
                                                      {"PRI", kDouble},
                                                      {"PRINC", kDouble},
                                                      {"VYD", kDouble},
                                                      {"VYDNC", kDouble},
                                                      {"ZUS", kDouble},
                                                      {"ZUSNC", kDouble},
                                                      {"MNOZ", kDouble},
                                                      {"CENAR", kDouble},
                                                      {"POLOZKA", kText}});
    int i = 0;
    for (const Article &a : articles()) {
        // Values come from the row index i, 0 to 79. For i = 0: NC 18.9, POC 12.5, PRI 40, VYD
        // 30.125, so POCNC 236.25, PRINC 756, VYDNC 569.36 (from 569.3625), ZUS 22.375 and ZUSNC
        // 236.25 + 756 − 569.36 = 422.89.
        const double nc = money(18.9 + i * 3.35), poc = 12.5 + i, pri = 40 + (i % 7) * 2.25,
                     vyd = 30.125 + (i % 5);
        const double pocnc = money(poc * nc), princ = money(pri * nc), vydnc = money(vyd * nc);
        // Values follow the column order given to emptySet; CISLODOKLA, MNOZ and CENAR are zero.
        // For i = 5 VYDNC is NULL while ZUSNC still subtracts the computed issue value. Rows keep
        // the articles() order, so each centre and each group forms one run of consecutive rows.
        rs.rows.push_back({qlonglong(0), a.centre, a.jkp, a.name, a.mj, a.group, QStringLiteral("K"), nc, poc,
                           pocnc, pri, princ, vyd, i == 5 ? nullOf(kDouble) : QVariant(vydnc),
                           poc + pri - vyd, money(pocnc + princ - vydnc), 0.0, 0.0, QString()});
        ++i;
    }
    return rs;
}

// The money column `field` of `rows` times k (NULLs stay).
void scale(RowSet &rows, const char *field, double k) {
    // Position of the column by name; the column must exist, because the index is used directly in
    // each row.
    const qsizetype at = rows.fields.indexOf(QLatin1String(field));
    // Each product is rounded to cents again, so scaled values stay money amounts. NULL values are
    // left as they are, which keeps the NULL case of each set.
    for (std::vector<QVariant> &row : rows.rows)
        if (!row[at].isNull()) row[at] = money(row[at].toDouble() * k);
}

// The same items with a chain's sums: up to tens of millions an item, the totals in billions,
// the closing values below zero (more issued than received, as corrections leave it).
RowSet bigStockRows() {
    RowSet rs = stockRows();
    // Opening and received values grow 2000 times and issued values 9000 times, so the issued side
    // outweighs the rest.
    for (const auto &[field, k] :
         {std::pair{"POCNC", 2000}, std::pair{"PRINC", 2000}, std::pair{"VYDNC", 9000}})
        scale(rs, field, k);
    // Column index by name, looked up at each use.
    const auto at = [&](const char *name) { return rs.fields.indexOf(QLatin1String(name)); };
    for (std::vector<QVariant> &row : rs.rows)
        row[at("ZUSNC")] =
            money(row[at("POCNC")].toDouble() + row[at("PRINC")].toDouble() - row[at("VYDNC")].toDouble());
    return rs;
}

// `rows` with the values of the money column `field` scaled so that they add up to `total`.
RowSet scaledTo(RowSet rows, const char *field, double total) {
    // The factor is total divided by the current sum, with NULLs not counted. Each scaled value is
    // rounded to cents again, so the new sum can miss total by a few hundredths; this is why
    // templates_data recomputes the expected totals from the scaled rows.
    scale(rows, field, total / sum(rows, QString::fromLatin1(field)));
    return rows;
}

// The item cards with the closing balance in MNOZ; one balance is NULL.
RowSet cardRows() {
    RowSet rs =
        emptySet(QStringLiteral("tmpsest4"),
                 {{"id", kInt},           {"STREDISKO", kText}, {"JKPOV", kText},   {"NAZEV", kText},
                  {"MJ", kText},          {"EAN", kText},       {"POVAHA", kText},  {"PC", kDouble},
                  {"DPH", kInt},          {"PCSD", kDouble},    {"MNOZ", kDouble},  {"AKTIVNI", kText},
                  {"SKUPINA", kText},     {"ZKRATKA", kText},   {"POPIS", kText},   {"POPIS2", kText},
                  {"FOFRCISLO", kInt},    {"KATALOG", kText},   {"UCET1", kText},   {"UCET4", kText},
                  {"SLEVAPROC", kDouble}, {"SLEVAKC", kDouble}, {"STAV", kDouble},  {"ZUSTATEK", kDouble},
                  {"NC", kDouble},        {"PNC", kDouble},     {"nczust", kDouble}});
    int i = 0;
    for (const Article &a : articles()) {
        // For i = 0: PC 21.49 and PCSD money(24.0688) = 24.07.
        const double pc = money(21.49 + i * 7.3), pcsd = money(pc * 1.12);
        // id runs from 1 to 80. EAN is "859" followed by a ten-digit zero-padded number that rises
        // by 37 per item. MNOZ = 3.5 × (i mod 9) − 4.25 ranges from −4.25 to 23.75, so some
        // balances are negative, and row 3 holds NULL.
        rs.rows.push_back({i + 1,
                           a.centre,
                           a.jkp,
                           a.name,
                           a.mj,
                           QStringLiteral("859%1").arg(4001000000LL + i * 37, 10, 10, QLatin1Char('0')),
                           QStringLiteral("K"),
                           pc,
                           12,
                           pcsd,
                           i == 3 ? nullOf(kDouble) : QVariant(3.5 * (i % 9) - 4.25),
                           QStringLiteral("A"),
                           a.group,
                           QString(),
                           QString(),
                           QString(),
                           i + 1,
                           QString(),
                           QString(),
                           QString(),
                           0.0,
                           0.0,
                           0.0,
                           0.0,
                           0.0,
                           0.0,
                           0.0});
        ++i;
    }
    return rs;
}

// The stock check: 120 items whose balances disagree; one STAV is NULL.
RowSet checkRows() {
    RowSet rs = emptySet(QStringLiteral("tmpsest1"), {{"JKPOV", kText},
                                                      {"STREDISKO", kText},
                                                      {"NAZEV", kText},
                                                      {"MJ", kText},
                                                      {"MNOZ", kDouble},
                                                      {"STAV", kDouble},
                                                      {"ZUSTATEK", kDouble},
                                                      {"NC", kDouble}});
    const QList<Article> all = articles();
    // Cycles the 80 items, so rows 0–39 and 80–119 belong to centre 101 and rows 40–79 to centre
    // 777.
    for (int i = 0; i < 120; ++i) {
        const Article &a = all[i % all.size()];
        const double mnoz = 10.5 + i * 1.125;
        // The code gets i / 80 appended, 0 on the first pass and 1 on the second, so repeated
        // items keep distinct codes: row 85 is item 5 with code 1000061. STAV is MNOZ less 0, 1 or
        // 2 by i mod 3, and ZUSTATEK is MNOZ less 0.5, so most rows disagree.
        rs.rows.push_back({QStringLiteral("%1%2").arg(a.jkp).arg(i / all.size()), a.centre, a.name, a.mj,
                           mnoz, i == 2 ? nullOf(kDouble) : QVariant(mnoz - (i % 3)), mnoz - 0.5, 25.4});
    }
    // A stable sort on STREDISKO (column 1) moves the 40 second-pass rows of centre 101 ahead of
    // centre 777 and keeps the order within each centre: 80 rows of 101, then 40 of 777.
    std::stable_sort(rs.rows.begin(), rs.rows.end(),
                     [](const auto &x, const auto &y) { return x[1].toString() < y[1].toString(); });
    return rs;
}

// Supplier fields copied into each receipt row: ICO, NAZEVPODNI, SIDLO and POSTA (both get the
// town), ULICECISLO and PSC.
struct Supplier {
    QString ico, name, town, street, psc;
};
// Three suppliers, taken in turn by receiptRows so that each gets 25 of the 75 receipts; the third
// name is far longer than the others.
const QList<Supplier> kSuppliers = {
    {QStringLiteral("25612345"), QStringLiteral("Pekárna Novák s.r.o."), QStringLiteral("Hlinsko"),
     QStringLiteral("Husova 1234"), QStringLiteral("539 01")},
    {QStringLiteral("45274649"), QStringLiteral("Mlékárna Pragolaktos a.s."),
     QStringLiteral("Praha 10 - Strašnice"), QStringLiteral("Kodaňská 1441/46"), QStringLiteral("101 00")},
    {QStringLiteral("60193336"),
     QStringLiteral("Velkoobchod Dvořák a syn, spol. s r.o., potraviny a drogerie"),
     QStringLiteral("Havlíčkův Brod"), QStringLiteral("Žižkova 87"), QStringLiteral("580 01")}};

// The receipts of a quarter with the value of their lines in `suma`, by number or by IČO; one
// supplier's document number is NULL.
RowSet receiptRows(bool byIco) {
    RowSet rs = emptySet(QStringLiteral("prijem"), {{"CISLODOKLA", kBig},
                                                    {"STREDISKO", kText},
                                                    {"DATUM", kDate},
                                                    {"CIDODODAV", kText},
                                                    {"ICO", kText},
                                                    {"NAZEVPODNI", kText},
                                                    {"SIDLO", kText},
                                                    {"ULICECISLO", kText},
                                                    {"PSC", kText},
                                                    {"POSTA", kText},
                                                    {"VNITRO", kInt},
                                                    {"MESIC", kInt},
                                                    {"ROK", kInt},
                                                    {"DATUMZAUCT", kDateTime},
                                                    {"suma", kDouble}});
    // Receipt i is numbered 7770260001 + i and dated 2 January 2026 plus i days, the last on 17
    // March. It is booked three days later at 8:30, and suma rises by 1789.35 per receipt from
    // 1250.4; row 4 has no supplier document number.
    for (int i = 0; i < 75; ++i) {
        const Supplier &s = kSuppliers[i % 3];
        const QDate date = QDate(2026, 1, 2).addDays(i);
        rs.rows.push_back({qlonglong(7770260001LL + i), QStringLiteral("777"), date,
                           i == 4 ? nullOf(kText) : QVariant(QStringLiteral("FV%1").arg(26000 + i * 7)),
                           s.ico, s.name, s.town, s.street, s.psc, s.town, 0, date.month(), date.year(),
                           QDateTime(date.addDays(3), QTime(8, 30)), money(1250.4 + i * 1789.35)});
    }
    // A stable sort on ICO (column 4): the three numbers sort as text in the order of kSuppliers,
    // giving three runs of 25 receipts, each still in number order, which matches the per-IČO
    // texts expected for sestp4.
    if (byIco)
        std::stable_sort(rs.rows.begin(), rs.rows.end(),
                         [](const auto &x, const auto &y) { return x[4].toString() < y[4].toString(); });
    return rs;
}

// The lines of three receipts (table prirad); one EAN is NULL.
RowSet lineRows() {
    RowSet rs = emptySet(QStringLiteral("prirad"), {{"id", kInt},
                                                    {"CISLODOKLA", kBig},
                                                    {"STREDISKO", kText},
                                                    {"JKPOV", kText},
                                                    {"NAZEV", kText},
                                                    {"MJ", kText},
                                                    {"MNOZ", kDouble},
                                                    {"NC", kDouble},
                                                    {"CENAR", kDouble},
                                                    {"POLOZKA", kText},
                                                    {"ZUSTATEK", kDouble},
                                                    {"EAN", kText},
                                                    {"DPH", kInt},
                                                    {"KDY", kDateTime}});
    const QList<Article> all = articles();
    // Line i belongs to receipt 7770260001 + i / 25, so the three receipts get 25 lines each, on
    // 5, 6 and 7 January. The item is (7 × i) mod 40; since 7 and 40 share no factor, any 40
    // consecutive lines name different items, so no code repeats within a receipt.
    for (int i = 0; i < 75; ++i) {
        const Article &a = all[(i * 7) % 40];
        const double mnoz = 2 + (i % 6) * 1.5, nc = money(12.35 + i * 2.17);
        rs.rows.push_back(
            {i + 1, qlonglong(7770260001LL + i / 25), QStringLiteral("777"), a.jkp, a.name, a.mj, mnoz, nc,
             money(mnoz * nc), QStringLiteral("P%1").arg(i + 1), mnoz,
             i == 7 ? nullOf(kText) : QVariant(QStringLiteral("859400%1").arg(1000000 + i * 13)), 12,
             QDateTime(QDate(2026, 1, 5 + i / 25), QTime(9, 15))});
    }
    // Sorted by receipt number, then by code as text, so each receipt's lines form one run in code
    // order.
    std::stable_sort(rs.rows.begin(), rs.rows.end(), [](const auto &x, const auto &y) {
        return std::pair(x[1].toLongLong(), x[3].toString()) < std::pair(y[1].toLongLong(), y[3].toString());
    });
    return rs;
}

// Quantity and value per receipt and item code (perReceipt), or per item code alone; one
// value is NULL.
RowSet itemSumRows(bool perReceipt) {
    RowSet rs = emptySet(QStringLiteral("tmpsestp"), {{"CISLODOKLA", kBig},
                                                      {"STREDISKO", kText},
                                                      {"JKPOV", kText},
                                                      {"NAZEV", kText},
                                                      {"MJ", kText},
                                                      {"mnoz", kDouble},
                                                      {"suma", kDouble}});
    const QList<Article> all = articles();
    // Per receipt: 75 rows, 25 per receipt, with item (7 × i) mod 40 as in lineRows. Per item: 80
    // rows with receipt number 0; each of the 40 items appears twice with 0 or 1 appended to its
    // code, so every code is distinct.
    for (int i = 0; i < (perReceipt ? 75 : 80); ++i) {
        const Article &a = all[perReceipt ? (i * 7) % 40 : i % 40];
        // mnoz = 3 + 2.75 × (i mod 8), and suma = mnoz × (14.6 + 3.05 × i) rounded to cents; row 9
        // holds NULL instead.
        const double mnoz = 3 + (i % 8) * 2.75;
        rs.rows.push_back({perReceipt ? QVariant(qlonglong(7770260001LL + i / 25)) : QVariant(qlonglong(0)),
                           QStringLiteral("777"), perReceipt ? a.jkp : a.jkp + QString::number(i / 40),
                           a.name, a.mj, mnoz,
                           i == 9 ? nullOf(kDouble) : QVariant(money(mnoz * (14.6 + i * 3.05)))});
    }
    // Sorted by receipt number, then by code as text. In the per-item set every number is 0, so
    // this orders by code alone.
    std::stable_sort(rs.rows.begin(), rs.rows.end(), [](const auto &x, const auto &y) {
        return std::pair(x[0].toLongLong(), x[2].toString()) < std::pair(y[0].toLongLong(), y[2].toString());
    });
    return rs;
}

// The stock taking on the terminal at centre 777 in two groups; one time of counting is NULL.
RowSet countRows() {
    RowSet rs = emptySet(QStringLiteral("sklinv"), {{"STREDISKO", kText},
                                                    {"JKPOV", kText},
                                                    {"DATUMCAS", kDateTime},
                                                    {"STAVINV", kDouble},
                                                    {"SKUPINA", kText},
                                                    {"mj", kText},
                                                    {"nazev", kText},
                                                    {"povaha", kText},
                                                    {"zustatekpc", kDouble},
                                                    {"prodej", kDouble},
                                                    {"rozdil", kDouble},
                                                    {"datum", kDate},
                                                    {"cas", kText}});
    int i = 0;
    for (const Article &a : articles()) {
        // Only centre 777's 40 items are used. Each is counted twice, with k appended to the code,
        // giving 80 rows.
        if (a.centre != QLatin1String("777")) continue;
        for (int k = 0; k < 2; ++k) {
            // i counts the rows, 0 to 79. For i = 0: counted 4.5, sold 0, recorded 4.5 + 1.75 − 0
            // = 6.25, and rozdil 4.5 + 0 − 6.25 = −1.75.
            const double counted = 4.5 + (i % 11) * 1.25, sold = (i % 4) * 0.5,
                         recorded = counted + 1.75 - (i % 5);
            // Counting starts at 7:00 on 31 March and moves 97 seconds per row. The last row, i =
            // 79, comes 7663 s later at 9:07:43, so the expected range text ends at 9:07. Row 6
            // has a NULL DATUMCAS but keeps datum and cas.
            const QDateTime when(QDate(2026, 3, 31), QTime(7, 0).addSecs(i * 97));
            rs.rows.push_back({a.centre, QStringLiteral("%1%2").arg(a.jkp).arg(k),
                               i == 6 ? nullOf(kDateTime) : QVariant(when), counted, a.group, a.mj, a.name,
                               QStringLiteral("K"), recorded, sold, counted + sold - recorded, when.date(),
                               when.time().toString(QStringLiteral("HH:mm"))});
            ++i;
        }
    }
    return rs;
}

// Builds each named set once and keeps it in a function-static map. The data rows and the test
// body then get the same object, and the pointer handed to Report::setData stays valid for the
// whole run, since std::map never moves its elements when others are added.
const RowSet &rowsFor(const QString &key) {
    static std::map<QString, RowSet> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Any key not listed, such as "count", falls through to countRows. The big keys scale
    // receipts, lines or item sums so that their value column adds up to 1 403 345 874.57 before
    // rounding.
    RowSet rs = key == QLatin1String("stock")      ? stockRows()
                : key == QLatin1String("bigStock") ? bigStockRows()
                // a year of a chain's receipts at one centre: 1.4 billion
                : key == QLatin1String("bigReceipts") ? scaledTo(receiptRows(false), "suma", 1403345874.57)
                : key == QLatin1String("bigByIco")    ? scaledTo(receiptRows(true), "suma", 1403345874.57)
                : key == QLatin1String("bigLines")    ? scaledTo(lineRows(), "CENAR", 1403345874.57)
                : key == QLatin1String("bigPerDoc")   ? scaledTo(itemSumRows(true), "suma", 1403345874.57)
                : key == QLatin1String("bigPerItem")  ? scaledTo(itemSumRows(false), "suma", 1403345874.57)
                : key == QLatin1String("cards")       ? cardRows()
                : key == QLatin1String("check")       ? checkRows()
                : key == QLatin1String("receipts")    ? receiptRows(false)
                : key == QLatin1String("byIco")       ? receiptRows(true)
                : key == QLatin1String("lines")       ? lineRows()
                : key == QLatin1String("perDoc")      ? itemSumRows(true)
                : key == QLatin1String("perItem")     ? itemSumRows(false)
                                                      : countRows();
    // emplace inserts here, because the lookup above found no entry for key.
    return cache.emplace(key, std::move(rs)).first->second;
}

// Standard output of a tool; nullopt when it cannot run or fails.
std::optional<QString> runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program never starts. A missing tool, a
    // 30-second timeout, a crash and a nonzero exit therefore all give nullopt; callers turn that
    // into an empty string, and the checks that follow fail showing it.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Texts of all pages, one page after another, for checks that need the whole report, such as
// counting the title.
QStringList allTexts(const PreparedReport &p) {
    QStringList out;
    for (int i = 0; i < p.pageCount(); ++i)
        out += p.pageTexts(i);
    return out;
}
} // namespace

// The first page of the preview in its scene (its shadow included).
QRectF previewPage(QGraphicsView *view) {
    QRectF page;
    // The item whose bounding box starts highest in the scene is taken as the first page; among
    // items with the same top, the first in ascending order stays. An empty scene gives a null
    // rect.
    for (QGraphicsItem *i : view->scene()->items(Qt::AscendingOrder))
        if (page.isNull() || i->sceneBoundingRect().top() < page.top()) page = i->sceneBoundingRect();
    return page;
}

// The first page as the preview shows it at 100 %, and as the PDF shows it at the screen's
// resolution, for a look at both.
void keepPreviewImage(const PreparedReport &p, const QString &base) {
    // A failed QVERIFY here returns from this helper only and marks the current test row as
    // failed.
    ReportPreview preview(p, {});
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *view = preview.view()->findChild<QGraphicsView *>();
    QVERIFY(view);
    const QRectF page = previewPage(view);
    // The view's horizontal scale turns the page's scene size into screen pixels, so the image
    // matches what the preview shows at its current zoom.
    const double scale = view->transform().m11();
    QImage image((page.size() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Renders the page's region of the scene into the whole image.
    view->scene()->render(&painter, QRectF(image.rect()), page);
    painter.end();
    image.save(base + QStringLiteral("-preview.png"));
    // pdftoppm renders only page 1 of <base>.pdf, at the screen's logical DPI, into
    // <base>-pdf.png, so both images come out at the same pixel scale. The PDF must already be
    // exported when this runs.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QString::number(preview.view()->logicalDpiX()),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                       QStringLiteral("-png"), QStringLiteral("-singlefile"), base + QStringLiteral(".pdf"),
                       base + QStringLiteral("-pdf")});
}

// A data-driven test: templates_data lists one row per template and data set, and templates runs
// every check on each row.
class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    // Both PDF tools must be on the PATH; checking once here stops the suite at the start instead
    // of letting every row fail at its PDF step.
    void initTestCase() {
        for (const char *tool : {"pdftotext", "pdfinfo"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }

    // Each row names the template file, the rowsFor key, whether the page is landscape, whether
    // the period variables are set, the title, the column titles expected on every page, one row
    // text, the texts of the last page and the group texts expected anywhere.
    void templates_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("period");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("totals"); // texts of the summary, on the last page
        QTest::addColumn<QStringList>("groups"); // texts of group headers and footers

        // m formats amounts with two decimals; q formats quantities with up to four.
        const auto m = [](double v) { return czech(v, true); };
        const auto q = [](double v) { return czech(v, false); };
        const QStringList turnover = {
            QStringLiteral("JKP"),      QStringLiteral("Název"),    QStringLiteral("MJ"),
            QStringLiteral("Počátek"),  QStringLiteral("Příjem"),   QStringLiteral("Výdej"),
            QStringLiteral("Zůstatek"), QStringLiteral("množství"), QStringLiteral("Kč")};
        const RowSet &stock = rowsFor(QStringLiteral("stock"));
        // The expected grand totals come from the same rows the report gets, summed in full with
        // NULLs counted as zero.
        const QStringList turnoverTotals = {
            QStringLiteral("Celkem za sestavu, položek: 80"), m(sum(stock, QStringLiteral("POCNC"))),
            m(sum(stock, QStringLiteral("PRINC"))), m(sum(stock, QStringLiteral("VYDNC"))),
            m(sum(stock, QStringLiteral("ZUSNC")))};
        const QString centre = QStringLiteral("STREDISKO"), group = QStringLiteral("SKUPINA");
        // Centre headers and footers, plus the issued total of centre 101 and the closing total of
        // centre 777.
        const QStringList centres = {QStringLiteral("Středisko 101"),
                                     QStringLiteral("Středisko 777"),
                                     QStringLiteral("Celkem středisko 101"),
                                     QStringLiteral("Celkem středisko 777"),
                                     m(sum(stock, QStringLiteral("VYDNC"), centre, QStringLiteral("101"))),
                                     m(sum(stock, QStringLiteral("ZUSNC"), centre, QStringLiteral("777")))};
        // the groups of the first centre
        RowSet first = stock;
        // The rows keep the articles() order, so the first 40 are exactly centre 101, and the
        // group sums below cover only that centre's groups.
        first.rows.resize(40);
        const QStringList groups = {QStringLiteral("Skupina MLÉČNÉ"),
                                    QStringLiteral("Skupina PEČIVO"),
                                    QStringLiteral("Celkem skupina MLÉČNÉ"),
                                    QStringLiteral("Celkem skupina PEČIVO"),
                                    m(sum(first, QStringLiteral("PRINC"), group, kDairyGroup)),
                                    m(sum(first, QStringLiteral("ZUSNC"), group, kBakeryGroup))};
        // sest11 and sest12 take the turnover data in landscape; sest12 also expects the group
        // texts of centre 101.
        QTest::newRow("sest11 Obrat skladu") << "sest11.fr3"
                                             << "stock" << true << true << "Obrat skladu" << turnover
                                             << "Mléko polotučné 1 l" << turnoverTotals << centres;
        QTest::newRow("sest12 Obrat skladu po skupinách")
            << "sest12.fr3"
            << "stock" << true << true << "Obrat skladu po skupinách" << turnover << "Rohlík tukový 43 g"
            << turnoverTotals << centres + groups;

        // a chain's sums: the totals in billions and below zero still fit their boxes
        const RowSet &big = rowsFor(QStringLiteral("bigStock"));
        // With the chain's sums only the numbers are checked: the four grand totals and two centre
        // totals, some of them below zero.
        const QStringList bigTotals = {
            m(sum(big, QStringLiteral("POCNC"))), m(sum(big, QStringLiteral("PRINC"))),
            m(sum(big, QStringLiteral("VYDNC"))), m(sum(big, QStringLiteral("ZUSNC")))};
        const QStringList bigCentres = {m(sum(big, QStringLiteral("PRINC"), centre, QStringLiteral("101"))),
                                        m(sum(big, QStringLiteral("ZUSNC"), centre, QStringLiteral("777")))};
        QTest::newRow("sest11 Obrat skladu, a chain's sums")
            << "sest11.fr3"
            << "bigStock" << true << true << "Obrat skladu" << turnover << "Mléko polotučné 1 l" << bigTotals
            << bigCentres;
        QTest::newRow("sest12 Obrat skladu po skupinách, a chain's sums")
            << "sest12.fr3"
            << "bigStock" << true << true << "Obrat skladu po skupinách" << turnover << "Rohlík tukový 43 g"
            << bigTotals << bigCentres;

        // The inventory templates are portrait, with one value column instead of the turnover
        // columns.
        const QStringList inventory = {QStringLiteral("JKP"),  QStringLiteral("Název"),
                                       QStringLiteral("MJ"),   QStringLiteral("Zůstatek"),
                                       QStringLiteral("Cena"), QStringLiteral("Hodnota")};
        // The inventory shows only the closing value, so only ZUSNC sums are expected.
        const QStringList inventoryTotals = {QStringLiteral("Celkem za sestavu, položek: 80"),
                                             m(sum(stock, QStringLiteral("ZUSNC")))};
        const QStringList inventoryCentres = {
            QStringLiteral("Celkem středisko 101"), QStringLiteral("Celkem středisko 777"),
            m(sum(stock, QStringLiteral("ZUSNC"), centre, QStringLiteral("101"))),
            m(sum(stock, QStringLiteral("ZUSNC"), centre, QStringLiteral("777")))};
        QTest::newRow("sest2 Inventura") << "sest2.fr3"
                                         << "stock" << false << true << "Inventura" << inventory
                                         << "Chléb Šumava 1 kg" << inventoryTotals << inventoryCentres;
        // sest21 also expects the dairy group footer of centre 101 and its sum.
        QTest::newRow("sest21 Inventura po skupinách")
            << "sest21.fr3"
            << "stock" << false << true << "Inventura po skupinách" << inventory << "Chléb Šumava 1 kg"
            << inventoryTotals
            << inventoryCentres + QStringList{QStringLiteral("Celkem skupina MLÉČNÉ"),
                                              m(sum(first, QStringLiteral("ZUSNC"), group, kDairyGroup))};

        QTest::newRow("sest2 Inventura, a chain's sums")
            << "sest2.fr3"
            << "bigStock" << false << true << "Inventura" << inventory << "Chléb Šumava 1 kg"
            << QStringList{m(sum(big, QStringLiteral("ZUSNC")))}
            << QStringList{m(sum(big, QStringLiteral("ZUSNC"), centre, QStringLiteral("101")))};
        QTest::newRow("sest21 Inventura po skupinách, a chain's sums")
            << "sest21.fr3"
            << "bigStock" << false << true << "Inventura po skupinách" << inventory << "Chléb Šumava 1 kg"
            << QStringList{m(sum(big, QStringLiteral("ZUSNC")))}
            << QStringList{m(sum(big, QStringLiteral("ZUSNC"), centre, QStringLiteral("777")))};

        // The card list counts items per group and per centre instead of summing: each group holds
        // 20 items and each centre 40.
        QTest::newRow("sestsez1 Seznam karet")
            << "sestsez1.fr3"
            << "cards" << false << true << "Seznam karet"
            << QStringList{QStringLiteral("JKP"),     QStringLiteral("Název"),    QStringLiteral("MJ"),
                           QStringLiteral("EAN"),     QStringLiteral("Zůstatek"), QStringLiteral("PC"),
                           QStringLiteral("PC s DPH")}
            << "Kobliha s náplní 80 g" << QStringList{QStringLiteral("Celkem, položek: 80")}
            << QStringList{QStringLiteral("Středisko 101"),
                           QStringLiteral("Skupina PEČIVO"),
                           QStringLiteral("Počet položek ve skupině MLÉČNÉ: 20"),
                           QStringLiteral("Počet položek ve skupině PEČIVO: 20"),
                           QStringLiteral("Počet položek ve středisku 101: 40"),
                           QStringLiteral("Počet položek ve středisku 777: 40")};

        // The stock check has no groups. Its row text is the eighteenth dairy name, which occurs
        // in both centres.
        QTest::newRow("sestkon2 Kontrola skladu")
            << "sestkon2.fr3"
            << "check" << false << true << "Kontrola skladu"
            << QStringList{QStringLiteral("Středisko"),  QStringLiteral("JKP"),
                           QStringLiteral("Název"),      QStringLiteral("MJ"),
                           QStringLiteral("Přepočteno"), QStringLiteral("Zůstatek"),
                           QStringLiteral("Stav")}
            << "Acidofilní mléko 0,5 l" << QStringList{QStringLiteral("Celkem, položek: 120")}
            << QStringList{};

        const QStringList receipts = {QStringLiteral("Číslo dokladu"), QStringLiteral("Datum"),
                                      QStringLiteral("Č.dokl.dod."),   QStringLiteral("IČO"),
                                      QStringLiteral("Dodavatel"),     QStringLiteral("Sídlo"),
                                      QStringLiteral("Suma")};
        const RowSet &heads = rowsFor(QStringLiteral("receipts"));
        // 75 receipts and the sum of suma over all of them.
        const QStringList receiptTotals = {QStringLiteral("Celkem za sestavu, dokladů: 75"),
                                           m(sum(heads, QStringLiteral("suma")))};
        QTest::newRow("sestp1 Seznam dokladů")
            << "sestp1.fr3"
            << "receipts" << false << true << "Seznam dokladů" << receipts << "Mlékárna Pragolaktos a.s."
            << receiptTotals << QStringList{};
        // The header joins the IČO and the name; the footers count 25 receipts per supplier, and
        // the sum of the middle supplier is expected too.
        QTest::newRow("sestp4 Seznam dokladů podle IČO")
            << "sestp4.fr3"
            << "byIco" << false << true << "Seznam dokladů podle IČO" << receipts << "Pekárna Novák s.r.o."
            << receiptTotals
            << QStringList{
                   QStringLiteral("IČO 25612345 – Pekárna Novák s.r.o."),
                   QStringLiteral("Celkem IČO 25612345, dokladů: 25"),
                   QStringLiteral("Celkem IČO 60193336, dokladů: 25"),
                   m(sum(heads, QStringLiteral("suma"), QStringLiteral("ICO"), QStringLiteral("45274649")))};

        const RowSet &lines = rowsFor(QStringLiteral("lines"));
        // Receipt lines: the headers of receipts 1 and 3, and the footer of receipt 2 with its sum
        // of CENAR.
        QTest::newRow("sestp2 Rozpis dokladů")
            << "sestp2.fr3"
            << "lines" << false << true << "Rozpis dokladů"
            << QStringList{QStringLiteral("JKP"), QStringLiteral("Název"),    QStringLiteral("EAN"),
                           QStringLiteral("MJ"),  QStringLiteral("Množství"), QStringLiteral("Cena / mj"),
                           QStringLiteral("DPH"), QStringLiteral("Celkem")}
            << "Hermelín 120 g"
            << QStringList{QStringLiteral("Celkem za všechny doklady"),
                           m(sum(lines, QStringLiteral("CENAR")))}
            << QStringList{QStringLiteral("Doklad 7770260001, středisko 777"),
                           QStringLiteral("Doklad 7770260003, středisko 777"),
                           QStringLiteral("Celkem doklad 7770260002"),
                           m(sum(lines, QStringLiteral("CENAR"), QStringLiteral("CISLODOKLA"),
                                 qlonglong(7770260002LL)))};

        const QStringList items = {QStringLiteral("JKP"), QStringLiteral("Název"), QStringLiteral("MJ"),
                                   QStringLiteral("Množství"), QStringLiteral("Suma")};
        const RowSet &perDoc = rowsFor(QStringLiteral("perDoc"));
        // Per-receipt item sums: the NULL suma adds nothing to the expected totals, and receipt
        // 1's footer sum is computed over its 25 rows only.
        QTest::newRow("sestp3 Rozpis dokladů – součet za JKP")
            << "sestp3.fr3"
            << "perDoc" << false << true << "Rozpis dokladů – součet za JKP" << items << "Vánočka 400 g"
            << QStringList{QStringLiteral("Celkem za všechny doklady"),
                           m(sum(perDoc, QStringLiteral("suma")))}
            << QStringList{QStringLiteral("Doklad 7770260002, středisko 777"),
                           QStringLiteral("Celkem doklad 7770260001"),
                           m(sum(perDoc, QStringLiteral("suma"), QStringLiteral("CISLODOKLA"),
                                 qlonglong(7770260001LL)))};
        // a chain's year: the totals in billions fit their boxes (the columns as in the rows above)
        for (const auto &[file, data, title, row] :
             {std::tuple{"sestp1.fr3", "bigReceipts", "Seznam dokladů", "Mlékárna Pragolaktos a.s."},
              std::tuple{"sestp4.fr3", "bigByIco", "Seznam dokladů podle IČO", "Pekárna Novák s.r.o."},
              std::tuple{"sestp2.fr3", "bigLines", "Rozpis dokladů", "Hermelín 120 g"},
              std::tuple{"sestp3.fr3", "bigPerDoc", "Rozpis dokladů – součet za JKP", "Vánočka 400 g"},
              std::tuple{"sestp5.fr3", "bigPerItem", "Seznam JKP", "Pomazánkové máslo 150 g"}}) {
            // These rows pass no column titles and no group texts, so only the title, the page
            // numbers, the row text and the grand total are checked. The line rows keep their
            // value in CENAR, the others in suma.
            const RowSet &year = rowsFor(QLatin1String(data));
            const QString value = year.fields.contains(QLatin1String("CENAR")) ? QStringLiteral("CENAR")
                                                                               : QStringLiteral("suma");
            const QString name = QString::fromUtf8(title);
            // The row name is the file name without ".fr3", then the title and a suffix, as in
            // "sestp1 Seznam dokladů, a chain's year".
            QTest::newRow(
                qPrintable(QLatin1String(file).chopped(4) + u' ' + name + QStringLiteral(", a chain's year")))
                << QString::fromLatin1(file) << QString::fromLatin1(data) << false << true << name
                << QStringList{} << QString::fromUtf8(row) << QStringList{m(sum(year, value))}
                << QStringList{};
        }
        // The per-item list has 80 distinct codes, counted in the footer.
        QTest::newRow("sestp5 Seznam JKP")
            << "sestp5.fr3"
            << "perItem" << false << true << "Seznam JKP" << items << "Pomazánkové máslo 150 g"
            << QStringList{QStringLiteral("Celkem, počet JKP: 80"),
                           m(sum(rowsFor(QStringLiteral("perItem")), QStringLiteral("suma")))}
            << QStringList{};

        const QStringList counting = {QStringLiteral("JKP"),       QStringLiteral("Název"),
                                      QStringLiteral("MJ"),        QStringLiteral("Spočteno"),
                                      QStringLiteral("Prodej po"), QStringLiteral("Evidence"),
                                      QStringLiteral("Rozdíl"),    QStringLiteral("Čas počítání")};
        const RowSet &counts = rowsFor(QStringLiteral("count"));
        // The first and last counting times of countRows: 7:00 and 9:07.
        const QString counted = QStringLiteral("Počítáno od 31.3.2026 7:00 do 31.3.2026 9:07");
        // The differences are quantities, so they use the form with up to four decimals.
        const QStringList countTotals = {QStringLiteral("Celkem, položek: 80"),
                                         q(sum(counts, QStringLiteral("rozdil")))};
        // The terminal inventory templates get no period variables, and their title names the
        // centre.
        QTest::newRow("sestit1 Inventura – terminál")
            << "sestit1.fr3"
            << "count" << false << false << "Inventura – terminál, středisko 777" << counting << "Houska 50 g"
            << countTotals << QStringList{counted};
        QTest::newRow("sestit2 Inventura – terminál po skupinách")
            << "sestit2.fr3"
            << "count" << false << false << "Inventura – terminál, středisko 777" << counting << "Houska 50 g"
            << countTotals
            << QStringList{counted,
                           QStringLiteral("Středisko 777"),
                           QStringLiteral("Skupina MLÉČNÉ"),
                           QStringLiteral("Celkem skupina MLÉČNÉ, položek: 40"),
                           QStringLiteral("Celkem skupina PEČIVO, položek: 40"),
                           q(sum(counts, QStringLiteral("rozdil"), group, kBakeryGroup))};
    }

    // Loads the template, feeds it the cached rows and checks the prepared pages, the layout, the
    // preview and the exported PDF; then it checks the empty report and the template round trip.
    void templates() {
        QFETCH(QString, file);
        QFETCH(QString, data);
        QFETCH(bool, landscape);
        QFETCH(bool, period);
        QFETCH(QString, title);
        QFETCH(QStringList, columns);
        QFETCH(QString, row);
        QFETCH(QStringList, totals);
        QFETCH(QStringList, groups);

        const RowSet &rows = rowsFor(data);
        Report r;
        // Templates are read from the fr3 folder under the path given by the PRIJEM_SOURCE_DIR
        // string macro.
        QVERIFY(r.loadFromFile(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/") + file));
        // The report gets a pointer; the rows live in the rowsFor cache, so they outlive r.
        r.setData(&rows);
        // oddata and dodata are set only for templates that print a period.
        if (period) {
            r.setVariable(QStringLiteral("oddata"), kFrom);
            r.setVariable(QStringLiteral("dodata"), kTo);
        }
        const PreparedReport p = r.prepare();
        const int pages = p.pageCount();
        // At least two pages, so the per-page checks of column titles and page numbers also cover
        // pages after the first.
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        // Page size in millimetres: A4, 297 × 210 when landscape.
        QCOMPARE(p.pageSize, landscape ? QSizeF(297, 210) : QSizeF(210, 297));

        // the title once, on the first page; the column titles and the page numbers on every page
        QVERIFY2(p.pageTexts(0).contains(title), qPrintable(p.pageTexts(0).mid(0, 5).join(u'|')));
        // Exactly once across all pages, so a title repeated on later pages fails here.
        QCOMPARE(allTexts(p).count(title), 1);
        const QString periodText = QStringLiteral("Období: %1 – %2").arg(kFrom, kTo);
        if (period) QVERIFY(p.pageTexts(0).contains(periodText));
        for (int page = 0; page < pages; ++page) {
            const QStringList texts = p.pageTexts(page);
            for (const QString &column : columns)
                QVERIFY2(texts.contains(column),
                         qPrintable(QStringLiteral("%1, strana %2").arg(column).arg(page + 1)));
            // Page numbers count from 1: on a 3-page report, page index 0 must show "Strana 1 z
            // 3".
            QVERIFY(texts.contains(QStringLiteral("Strana %1 z %2").arg(page + 1).arg(pages)));
        }
        // the grand totals on the last page, after the last row; the groups' headers and sums
        const QStringList last = p.pageTexts(pages - 1);
        // On failure the last 12 texts of the last page are shown next to the missing total.
        for (const QString &total : totals)
            QVERIFY2(last.contains(total),
                     qPrintable(total + QStringLiteral(" | ") + last.mid(last.size() - 12).join(u'|')));
        const QStringList all = allTexts(p);
        for (const QString &text : groups)
            QVERIFY2(all.contains(text), qPrintable(text));
        // The chosen row text must appear somewhere, which shows that the rows were printed.
        QVERIFY(all.contains(row));

        // everything inside the margins, texts of at least 7 pt fit their boxes, no texts overlap
        const Template &t = r.templ();
        // The page less its four margins, widened by a millionth of a millimetre on each side, so
        // boxes lying exactly on a margin are not rejected through rounding.
        const QRectF printable = QRectF(QPointF(0, 0), p.pageSize)
                                     .adjusted(t.marginLeft, t.marginTop, -t.marginRight, -t.marginBottom)
                                     .adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
        // reportLayoutFault returns an empty string when every page passes, and otherwise a
        // description that the failure message shows.
        const QString fault = reportLayoutFault(p, printable, pages);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // the preview shows the pages in the report's shape and size: at 100 % a millimetre of
        // the page is as wide as it is tall, so the texts keep the room the PDF gives them
        {
            // The preview lives in a scope of its own, so its window is gone before the PDF checks
            // start.
            ReportPreview preview(p, {});
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            auto *view = preview.view()->findChild<QGraphicsView *>();
            QVERIFY(view);
            const QRectF page = previewPage(view);
            const double scale = view->transform().m11();
            // The vertical scale must equal the horizontal one, so a millimetre is as tall as it
            // is wide.
            QCOMPARE(view->transform().m22(), scale);
            // Screen pixels per millimetre: at 96 dpi this is 3.78, so A4's 210 mm come to about
            // 794 px.
            const double dpmm = preview.view()->logicalDpiX() / 25.4;
            // the page item holds the page and the same room around it on every side
            const double aroundX = page.width() * scale - p.pageSize.width() * dpmm;
            const double aroundY = page.height() * scale - p.pageSize.height() * dpmm;
            QVERIFY2(aroundX >= 0 && aroundX < 120 && std::abs(aroundX - aroundY) < 3,
                     qPrintable(QStringLiteral("%1 × %2 px for %3 × %4 mm")
                                    .arg(page.width() * scale)
                                    .arg(page.height() * scale)
                                    .arg(p.pageSize.width())
                                    .arg(p.pageSize.height())));
        }

        // the PDF says the same
        // PRIJEM_KEEP_PDF names a folder to keep the PDFs in, for a look at them
        QTemporaryDir dir;
        // When PRIJEM_KEEP_PDF is empty, the PDF goes to the temporary folder and is removed with
        // it.
        const QString keep = qEnvironmentVariable("PRIJEM_KEEP_PDF");
        // The PDF is named after the template, as sest11.pdf for sest11.fr3.
        const QString pdf = QDir(keep.isEmpty() ? dir.path() : keep)
                                .filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        // exportPdf receives the title along with the pages and the path.
        exportPdf(p, pdf, title);
        // Preview and PDF images are written only for kept PDFs, next to them, after the PDF
        // exists.
        if (!keep.isEmpty()) keepPreviewImage(p, QDir(keep).filePath(QFileInfo(file).completeBaseName()));
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}).value_or(QString());
        // pdfinfo prints "Pages:" and the count on a line of its own; the PDF must have as many
        // pages as the prepared report.
        QVERIFY2(QRegularExpression(QStringLiteral("(?m)^Pages:\\s+%1$").arg(pages)).match(info).hasMatch(),
                 qPrintable(info));
        // -layout keeps each page's texts in their printed arrangement, and "-" sends the text to
        // standard output.
        const QString text =
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .value_or(QString());
        // Splitting at form feeds gives the text of each page by its index.
        const QStringList pdfPages = text.split(QLatin1Char('\f'));
        QCOMPARE(pdfPages.size(), pages + 1); // the pages and what follows the last form feed
        QVERIFY2(pdfPages[0].contains(title), qPrintable(pdfPages[0]));
        if (period) QVERIFY2(pdfPages[0].contains(periodText), qPrintable(pdfPages[0]));
        QVERIFY(pdfPages[0].contains(QStringLiteral("Strana 1 z %1").arg(pages)));
        // The same per-page checks of column titles and page numbers as on the prepared pages, now
        // against the PDF text.
        for (int page = 0; page < pages; ++page) {
            for (const QString &column : columns)
                QVERIFY2(pdfPages[page].contains(column),
                         qPrintable(QStringLiteral("%1, strana %2").arg(column).arg(page + 1)));
            QVERIFY(pdfPages[page].contains(QStringLiteral("Strana %1 z %2").arg(page + 1).arg(pages)));
        }
        // The row text is searched in the whole text, since the chosen row may sit on any page.
        QVERIFY2(text.contains(row), qPrintable(row));
        // The grand totals must be on the last PDF page; on failure that page is printed whole.
        for (const QString &total : totals)
            QVERIFY2(pdfPages[pages - 1].contains(total),
                     qPrintable(total + QLatin1Char('\n') + pdfPages[pages - 1]));
        for (const QString &g : groups)
            QVERIFY2(text.contains(g), qPrintable(g));

        // without rows the frame alone, and the template editor saves the template as it reads it
        RowSet none = rows;
        none.rows.clear();
        r.setData(&none);
        const PreparedReport empty = r.prepare();
        // With no rows the report is a single page that still carries the frame and "Strana 1 z
        // 1".
        QCOMPARE(empty.pageCount(), 1);
        QVERIFY(empty.pageTexts(0).contains(QStringLiteral("Strana 1 z 1")));
        // Saving, parsing the saved bytes under the template's file name and saving again must
        // give the same bytes, so the saved form keeps everything the parser reads.
        const QByteArray once = saveTemplate(r.templ());
        QCOMPARE(saveTemplate(parseTemplate(once, file)), once);
    }
};

// Supplies main(), which creates the application object and runs every slot of
// TestReportTemplates.
QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
