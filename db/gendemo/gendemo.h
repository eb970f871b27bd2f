#pragma once
// The demo data generator's parts (db/gendemo/*.cpp): what they share.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <map>
#include <random>
#include <vector>

namespace gendemo {

extern QTextStream out; // the SQL, to standard output
extern std::mt19937 rng;
// --years N: centre 777 of the large set holds N years of movements at the large set's volume
// a year, ending today (0: the large set, from 2012 on)
extern int years;

int rnd(int lo, int hi);
double rnd01();
template <class T> const T &pick(const std::vector<T> &v) {
    return v[size_t(rnd(0, int(v.size()) - 1))];
}

// SQL values: a quoted text, a number with its decimals, a DATETIME, a DATE
QString q(const QString &s);
QString num(double v, int decimals);
QString dt(const QDateTime &d);
QString dd(const QDate &d);
double round2(double v);

// Multi-row INSERT statements of at most 1000 rows.
class Inserter {
public:
    Inserter(const QString &table, const QString &columns)
        : m_head(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns +
                 QStringLiteral(") VALUES\n")) {}
    ~Inserter() { flush(); }
    void add(const QStringList &values);
    void flush();

private:
    QString m_head;
    QStringList m_rows;
};

// An EAN-13 of twelve digits and its check digit; a company number with its check digit.
QString ean13(const QString &twelve);
QString ico8(int base);

struct Town {
    QString name, psc;
};
extern const std::vector<Town> towns;
extern const std::vector<QString> streets, surnames, trades, forms;

struct Product {
    QString name, mj;
    char povaha;
    double price;
};

struct Item {
    QString jkpov, nazev, mj, ean, skupina;
    char povaha;
    double nc, pc, pnc;
    int dph, fofr;
    bool active;
};

struct Card {
    int id;
    double zustatek;
};

struct Centre {
    QString code;
    int receipts;
    int linesMin, linesMax;
    int items; // the first `items` of the catalogue
};

struct Supplier {
    QString ico, name, town, street, psc;
};

// A receipt line; its prirad row is written at the end, when its remaining quantity is known.
struct Line {
    int id;
    qint64 cislo;
    QString centre;
    int item;
    double mnoz, nc, cenar;
    QString polozka;
    QDateTime kdy;
};

constexpr int itemCount = 2000;
constexpr int largeItemCount = 100000; // centre 777 of the large set

// A moment as seconds from the start of the Julian calendar, to compare moments cheaply.
qint64 secondsAt(const QDate &d, int secondsOfDay);
qint64 secondsAt(const QDateTime &t);
// The quoted DATETIME of a day and a second of it, as dt() writes it.
QString stamp(const QDate &d, int secondsOfDay);

// A change of an item's stock at a moment (seconds, see secondsAt()).
struct Movement {
    qint64 at;
    double qty;
};

// A line of a till receipt of the large set, kept until the receipts are numbered in the order
// of their moments.
struct TillLine {
    qint64 at;
    int receipt;
    int item;
    double qty, cost;
};

// One centre's receipt dates, stock cards and number sequences while its history is written.
struct CentreRun {
    const Centre &c;
    std::vector<std::vector<Card>> cards;
    std::vector<double> stock;
    std::vector<QDate> dates;
    std::map<int, int> seqByYear;
    int dlSeq = 0;
    // the large set only: the goods in stock (sellablePos: the place in `sellable`, -1 when
    // out of stock; empty outside the large set), the till lines, the till receipts' and
    // delivery notes' numbers by year, and every movement since the stock-taking began, by item
    std::vector<int> sellable;
    std::vector<int> sellablePos;
    std::vector<TillLine> tillLines;
    int tillReceipts = 0;
    std::map<int, int> tillSeqByYear;
    std::map<int, int> noteSeqByYear;
    std::map<int, std::vector<Movement>> recent;
};

struct ReceiptHead {
    qint64 cislo;
    bool isReturn;
    QDateTime kdy;
};

// Receipts with their lines, till sales and delivery notes of all centres, and the terminal
// counts of centre 777.
class History {
public:
    History(std::vector<Item> &items, const std::vector<Supplier> &suppliers, bool large, const QDate &today)
        : m_items(items), m_suppliers(suppliers), m_large(large), m_today(today) {}

    void writeCentre(const Centre &c);
    void writeReceiptLines();
    int receipts() const { return m_prijemRows; }
    size_t lines() const { return m_lines.size(); }

private:
    std::vector<QDate> receiptDates(const Centre &c);
    ReceiptHead writeReceipt(CentreRun &run, int r);
    void addLines(CentreRun &run, const ReceiptHead &head);
    void writeSales(CentreRun &run, int r);
    void writeLargeSales(CentreRun &run, int r);
    void writeTillReceipts(CentreRun &run);
    void writeTillSale(const Centre &c, const Item &it, double qty, const QDate &sd, const QDateTime &st,
                       double cost);
    void writeTillLine(const Centre &c, const Item &it, double qty, qint64 cis, const QString &when,
                       double cost);
    void writeLargeDeliveryNote(CentreRun &run, const QDate &d, int days);
    void writeDeliveryNote(CentreRun &run, const Item &it, double qty, const QDate &sd, double cost);
    void writeDeliveryLine(const Centre &c, qint64 dlc, const Item &it, double qty, double cost);
    void takeFromCards(CentreRun &run, int item, double qty);
    void stockChanged(CentreRun &run, int item, qint64 at, double qty);
    void writeTerminalCounts(const Centre &c, const std::vector<double> &stock);
    void writeStockTaking(CentreRun &run);

    std::vector<Item> &m_items;
    const std::vector<Supplier> &m_suppliers;
    const bool m_large;
    const QDate m_today;
    // the stock-taking of the large set: scans on the evenings from a week ago on
    const QDate m_countFirstDay = m_today.addDays(-7);
    const qint64 m_countFrom = secondsAt(m_countFirstDay, 18 * 3600);
    int m_prijemRows = 0;
    int m_cardId = 0;
    long long m_receiptCounter = 0;
    long long m_saleCounter = 0;

    Inserter m_insPrijem{QStringLiteral("prijem"),
                         QStringLiteral("CISLODOKLA,STREDISKO,DATUM,CIDODODAV,ICO,NAZEVPODNI,SIDLO,"
                                        "ULICECISLO,PSC,POSTA,VNITRO,MESIC,ROK,DATUMZAUCT")};
    Inserter m_insPrirad{
        QStringLiteral("prirad"),
        QStringLiteral("id,CISLODOKLA,STREDISKO,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,POLOZKA,ZUSTATEK,EAN,DPH,KDY")};
    Inserter m_insUct{QStringLiteral("uctenky"),
                      QStringLiteral("cisuctenky,STREDISKO,DATUM,JKPOV,NAZEV,MNOZ,NC")};
    Inserter m_insUctN{QStringLiteral("uctenkynakl"),
                       QStringLiteral("CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,VOCASEK")};
    Inserter m_insDl{QStringLiteral("dl"), QStringLiteral("CISLODOKLA,STREDISKO,DATUM,NAZEVPODNI")};
    Inserter m_insDlr{QStringLiteral("dlrad"),
                      QStringLiteral("CISLODOKLA,STREDISKO,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,VOCASEK")};

    std::vector<Line> m_lines;
    std::vector<double> m_remaining; // by card id - 1
};

// The parts outside the history (parties.cpp, catalogue.cpp, invoices.cpp).
void writeCentres(const std::vector<Centre> &centres);
std::vector<Supplier> writeSuppliers();
std::vector<Item> makeCatalogue(int count);
void writeCatalogue(const std::vector<Centre> &centres, const std::vector<Item> &items);
void writeCustomerCards(const std::vector<Supplier> &suppliers, bool large, const QDate &today);
void writeDemoInvoices(const QString &folder, const Supplier &supplier, const std::vector<Item> &items);

} // namespace gendemo
