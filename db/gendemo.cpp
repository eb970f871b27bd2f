// Demo data for the shared database: centres, suppliers, catalogues with EAN codes, receipts
// over several years with their stock cards, till sales, delivery notes, a closed period,
// terminal counts and customer cards. Writes SQL (UTF-8) to standard output; stock figures are
// consistent: cards are never issued below zero and the catalogue's stock columns come from
// seznam_stav().
//
//   prijem_gendemo [--large] [--seed N]
//   --large: the data the benchmarks and the stock reports are measured on. Centre 777 gets
//            100,000 catalogue items, 100,000 receipts with about 1,000,000 lines, about
//            2,000,000 till lines in till receipts of several lines at every hour the shop is
//            open, about 300,000 delivery-note lines and a stock-taking of about 30,000 terminal
//            counts; the other centres keep the 2,000 items; 10,000 customer cards.
//
// Without --large the output stays byte for byte the same: whatever the large set does
// differently draws its random numbers only in branches of its own.
//
// The customer cards come last, from a random generator of their own with a fixed seed, so
// that everything before them stays byte for byte what it was before they were added.

#include "../tests/isdocbuilder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

QTextStream out(stdout);
std::mt19937 rng(20261211);

int rnd(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
double rnd01() {
    return std::uniform_real_distribution<double>(0, 1)(rng);
}
template <class T> const T &pick(const std::vector<T> &v) {
    return v[size_t(rnd(0, int(v.size()) - 1))];
}

QString q(const QString &s) {
    QString r = s;
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}
QString num(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}
QString dt(const QDateTime &d) {
    return q(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
QString dd(const QDate &d) {
    return q(d.toString(QStringLiteral("yyyy-MM-dd")));
}
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Multi-row INSERT statements of at most 1000 rows.
class Inserter {
public:
    Inserter(const QString &table, const QString &columns)
        : m_head(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns +
                 QStringLiteral(") VALUES\n")) {}
    ~Inserter() { flush(); }
    void add(const QStringList &values) {
        m_rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        if (m_rows.size() >= 1000) flush();
    }
    void flush() {
        if (m_rows.isEmpty()) return;
        out << m_head << m_rows.join(QStringLiteral(",\n")) << ";\n";
        m_rows.clear();
    }

private:
    QString m_head;
    QStringList m_rows;
};

QString ean13(const QString &twelve) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

QString ico8(int base) {
    // company number with its modulo-11 check digit
    QString seven = QStringLiteral("%1").arg(base % 10000000, 7, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (seven.at(i).unicode() - '0') * (8 - i);
    const int c = (11 - sum % 11) % 10;
    return seven + QString::number(c);
}

struct Town {
    QString name, psc;
};
const std::vector<Town> towns = {
    {QStringLiteral("Praha 4"), QStringLiteral("140 00")},
    {QStringLiteral("Brno"), QStringLiteral("602 00")},
    {QStringLiteral("Ostrava"), QStringLiteral("702 00")},
    {QStringLiteral("Plzeň"), QStringLiteral("301 00")},
    {QStringLiteral("Olomouc"), QStringLiteral("779 00")},
    {QStringLiteral("Liberec"), QStringLiteral("460 01")},
    {QStringLiteral("České Budějovice"), QStringLiteral("370 01")},
    {QStringLiteral("Hradec Králové"), QStringLiteral("500 02")},
    {QStringLiteral("Ústí nad Labem"), QStringLiteral("400 01")},
    {QStringLiteral("Pardubice"), QStringLiteral("530 02")},
    {QStringLiteral("Zlín"), QStringLiteral("760 01")},
    {QStringLiteral("Jihlava"), QStringLiteral("586 01")},
    {QStringLiteral("Třebíč"), QStringLiteral("674 01")},
    {QStringLiteral("Kroměříž"), QStringLiteral("767 01")},
    {QStringLiteral("Přerov"), QStringLiteral("750 02")},
    {QStringLiteral("Písek"), QStringLiteral("397 01")},
    {QStringLiteral("Šumperk"), QStringLiteral("787 01")},
    {QStringLiteral("Žďár nad Sázavou"), QStringLiteral("591 01")},
    {QStringLiteral("Mladá Boleslav"), QStringLiteral("293 01")},
    {QStringLiteral("Čáslav"), QStringLiteral("286 01")},
};
const std::vector<QString> streets = {
    QStringLiteral("Náměstí Míru"), QStringLiteral("Husova"),    QStringLiteral("Palackého"),
    QStringLiteral("Žižkova"),      QStringLiteral("Nádražní"),  QStringLiteral("Komenského"),
    QStringLiteral("Tyršova"),      QStringLiteral("Jiráskova"), QStringLiteral("Masarykova"),
    QStringLiteral("Průmyslová"),   QStringLiteral("Škroupova"), QStringLiteral("Řeznická"),
    QStringLiteral("U Přehrady"),   QStringLiteral("Křižíkova"), QStringLiteral("Čechova"),
    QStringLiteral("Smetanova"),
};
const std::vector<QString> surnames = {
    QStringLiteral("Novák"),     QStringLiteral("Dvořák"),   QStringLiteral("Černý"),
    QStringLiteral("Procházka"), QStringLiteral("Kučera"),   QStringLiteral("Veselý"),
    QStringLiteral("Horák"),     QStringLiteral("Němec"),    QStringLiteral("Pokorný"),
    QStringLiteral("Marek"),     QStringLiteral("Růžička"),  QStringLiteral("Beneš"),
    QStringLiteral("Fiala"),     QStringLiteral("Sedláček"), QStringLiteral("Doležal"),
    QStringLiteral("Zeman"),     QStringLiteral("Kolář"),    QStringLiteral("Navrátil"),
    QStringLiteral("Čermák"),    QStringLiteral("Vaněk"),    QStringLiteral("Šťastný"),
    QStringLiteral("Křížek"),    QStringLiteral("Žáček"),    QStringLiteral("Hájek"),
};
const std::vector<QString> trades = {
    QStringLiteral("Pekárna"),    QStringLiteral("Mlékárna"),    QStringLiteral("Velkoobchod"),
    QStringLiteral("Drogerie"),   QStringLiteral("Železářství"), QStringLiteral("Zelenina"),
    QStringLiteral("Řeznictví"),  QStringLiteral("Nápoje"),      QStringLiteral("Papírnictví"),
    QStringLiteral("Stavebniny"), QStringLiteral("Textil"),      QStringLiteral("Elektro"),
};
const std::vector<QString> forms = {QStringLiteral("s.r.o."), QStringLiteral("a.s."),
                                    QStringLiteral("spol. s r.o."), QStringLiteral("v.o.s.")};

struct Product {
    QString name, mj;
    char povaha;
    double price;
};
const std::vector<Product> products = {
    {QStringLiteral("Mléko polotučné"), QStringLiteral("ks"), 'K', 17.9},
    {QStringLiteral("Chléb kmínový"), QStringLiteral("ks"), 'K', 32.5},
    {QStringLiteral("Rohlík tukový"), QStringLiteral("ks"), 'K', 2.1},
    {QStringLiteral("Máslo čerstvé"), QStringLiteral("ks"), 'K', 45.0},
    {QStringLiteral("Sýr eidam 30%"), QStringLiteral("kg"), 'V', 129.0},
    {QStringLiteral("Šunka dušená"), QStringLiteral("kg"), 'V', 189.0},
    {QStringLiteral("Jablka červená"), QStringLiteral("kg"), 'V', 28.0},
    {QStringLiteral("Brambory žluté"), QStringLiteral("kg"), 'V', 14.5},
    {QStringLiteral("Káva zrnková"), QStringLiteral("ks"), 'K', 159.0},
    {QStringLiteral("Čaj černý"), QStringLiteral("bal"), 'K', 39.9},
    {QStringLiteral("Minerální voda"), QStringLiteral("ks"), 'K', 11.9},
    {QStringLiteral("Pivo ležák"), QStringLiteral("ks"), 'K', 19.5},
    {QStringLiteral("Šroub vrut"), QStringLiteral("bal"), 'K', 49.0},
    {QStringLiteral("Hřebík stavební"), QStringLiteral("kg"), 'V', 65.0},
    {QStringLiteral("Žárovka LED"), QStringLiteral("ks"), 'K', 89.0},
    {QStringLiteral("Prací prášek"), QStringLiteral("ks"), 'K', 229.0},
    {QStringLiteral("Toaletní papír"), QStringLiteral("bal"), 'K', 79.0},
    {QStringLiteral("Sešit linkovaný"), QStringLiteral("ks"), 'K', 18.0},
    {QStringLiteral("Tužka č. 2"), QStringLiteral("ks"), 'K', 6.5},
    {QStringLiteral("Cement šedý"), QStringLiteral("ks"), 'K', 145.0},
    {QStringLiteral("Čokoláda hořká"), QStringLiteral("ks"), 'K', 34.9},
    {QStringLiteral("Těstoviny vřetena"), QStringLiteral("ks"), 'K', 24.9},
    {QStringLiteral("Rýže dlouhozrnná"), QStringLiteral("ks"), 'K', 32.0},
    {QStringLiteral("Olej řepkový"), QStringLiteral("l"), 'K', 49.9},
    {QStringLiteral("Cukr krupice"), QStringLiteral("kg"), 'K', 21.9},
    {QStringLiteral("Mouka hladká"), QStringLiteral("kg"), 'K', 16.9},
    {QStringLiteral("Vejce čerstvá"), QStringLiteral("bal"), 'K', 54.0},
    {QStringLiteral("Jogurt bílý"), QStringLiteral("ks"), 'K', 12.9},
    {QStringLiteral("Kuře celé"), QStringLiteral("kg"), 'V', 79.0},
    {QStringLiteral("Ořechy vlašské"), QStringLiteral("kg"), 'V', 299.0},
    {QStringLiteral("Montáž regálu"), QStringLiteral("hod"), 'P', 350.0},
    {QStringLiteral("Doprava zboží"), QStringLiteral("km"), 'P', 18.0},
};
// The rest of the assortment of the large catalogue (groups S33 on); names of at most 18
// characters, so that a name with its variant, size and model number fits the 40 of NAZEV.
const std::vector<Product> moreProducts = {
    {QStringLiteral("Šunka od kosti"), QStringLiteral("kg"), 'V', 259.0},
    {QStringLiteral("Salám trvanlivý"), QStringLiteral("kg"), 'V', 239.0},
    {QStringLiteral("Tvaroh měkký"), QStringLiteral("ks"), 'K', 24.9},
    {QStringLiteral("Smetana ke šlehání"), QStringLiteral("ks"), 'K', 32.9},
    {QStringLiteral("Kečup jemný"), QStringLiteral("ks"), 'K', 39.9},
    {QStringLiteral("Hořčice plnotučná"), QStringLiteral("ks"), 'K', 19.9},
    {QStringLiteral("Ocet kvasný"), QStringLiteral("l"), 'K', 14.9},
    {QStringLiteral("Sůl jedlá"), QStringLiteral("kg"), 'K', 9.9},
    {QStringLiteral("Džem jahodový"), QStringLiteral("ks"), 'K', 44.9},
    {QStringLiteral("Med květový"), QStringLiteral("ks"), 'K', 129.0},
    {QStringLiteral("Paštika játrová"), QStringLiteral("ks"), 'K', 22.9},
    {QStringLiteral("Sardinky v oleji"), QStringLiteral("ks"), 'K', 29.9},
    {QStringLiteral("Pomeranče"), QStringLiteral("kg"), 'V', 34.9},
    {QStringLiteral("Banány"), QStringLiteral("kg"), 'V', 32.9},
    {QStringLiteral("Cibule žlutá"), QStringLiteral("kg"), 'V', 19.9},
    {QStringLiteral("Mrkev praná"), QStringLiteral("kg"), 'V', 16.9},
    {QStringLiteral("Kuřecí prsa"), QStringLiteral("kg"), 'V', 189.0},
    {QStringLiteral("Vepřová plec"), QStringLiteral("kg"), 'V', 149.0},
    {QStringLiteral("Limonáda citron"), QStringLiteral("l"), 'K', 24.9},
    {QStringLiteral("Džus pomerančový"), QStringLiteral("l"), 'K', 39.9},
    {QStringLiteral("Víno bílé suché"), QStringLiteral("l"), 'K', 129.0},
    {QStringLiteral("Mýdlo tekuté"), QStringLiteral("ks"), 'K', 49.9},
    {QStringLiteral("Šampon na vlasy"), QStringLiteral("ks"), 'K', 79.9},
    {QStringLiteral("Zubní pasta"), QStringLiteral("ks"), 'K', 59.9},
    {QStringLiteral("Houbička na nádobí"), QStringLiteral("bal"), 'K', 24.9},
    {QStringLiteral("Pytle na odpad"), QStringLiteral("bal"), 'K', 39.9},
    {QStringLiteral("Alobal"), QStringLiteral("ks"), 'K', 44.9},
    {QStringLiteral("Svíčka čajová"), QStringLiteral("bal"), 'K', 59.0},
    {QStringLiteral("Hmoždinka nylon"), QStringLiteral("bal"), 'K', 39.0},
    {QStringLiteral("Kartáč ocelový"), QStringLiteral("ks"), 'K', 69.0},
    {QStringLiteral("Barva vrchní"), QStringLiteral("ks"), 'K', 289.0},
    {QStringLiteral("Štětec plochý"), QStringLiteral("ks"), 'K', 45.0},
    {QStringLiteral("Silikon sanitární"), QStringLiteral("ks"), 'K', 129.0},
    {QStringLiteral("Lepidlo na dlažbu"), QStringLiteral("ks"), 'K', 219.0},
    {QStringLiteral("Pletivo zahradní"), QStringLiteral("m"), 'K', 89.0},
    {QStringLiteral("Kabel CYKY 3x2,5"), QStringLiteral("m"), 'K', 39.0},
    {QStringLiteral("Páska izolační"), QStringLiteral("ks"), 'K', 19.9},
    {QStringLiteral("Baterie AA"), QStringLiteral("bal"), 'K', 89.0},
    {QStringLiteral("Řezání skla"), QStringLiteral("ks"), 'P', 80.0},
};
const std::vector<QString> variants = {
    QStringLiteral("Český"),    QStringLiteral("Bio"),       QStringLiteral("Extra"),
    QStringLiteral("Klasik"),   QStringLiteral("Rodinné"),   QStringLiteral("Šumava"),
    QStringLiteral("Hanácké"),  QStringLiteral("Moravské"),  QStringLiteral("Žďárské"),
    QStringLiteral("Řemeslné"), QStringLiteral("Domácí"),    QStringLiteral("Úsporné"),
    QStringLiteral("Dárkové"),  QStringLiteral("Jihočeské"), QStringLiteral("Krkonošské"),
    QStringLiteral("Lesní"),
};
const std::vector<QString> sizes = {QStringLiteral("100 g"), QStringLiteral("250 g"), QStringLiteral("500 g"),
                                    QStringLiteral("1 kg"),  QStringLiteral("0,5 l"), QStringLiteral("1 l"),
                                    QStringLiteral("1,5 l"), QStringLiteral("2 kg")};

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

QString isdocFolder; // --isdoc FOLDER

// Reads --large, --seed N and --isdoc FOLDER; returns whether the large data set is wanted.
bool parseArguments(int argc, char **argv) {
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--large"))
            large = true;
        else if (a == QLatin1String("--isdoc") && i + 1 < argc)
            isdocFolder = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--seed") && i + 1 < argc)
            rng.seed(unsigned(QString::fromLocal8Bit(argv[++i]).toUInt()));
    }
    return large;
}

void writeSessionSettings(bool large) {
    out.setEncoding(QStringConverter::Utf8);
    out << "SET NAMES utf8mb4;\nSET SESSION "
           "sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';\n"
           "SET autocommit=0;\nSET unique_checks=0;\nSET foreign_key_checks=0;\n";
    // millions of lines: the stock procedure's change log is not kept while they load (its
    // first call then computes the totals from the lines)
    if (large) out << "SET @seznam_stav_hromadne=1;\n";
}

std::vector<Centre> centreList(bool large) {
    return {
        {QStringLiteral("777"), large ? 100000 : 420, large ? 6 : 3, large ? 14 : 14,
         large ? largeItemCount : itemCount},
        {QStringLiteral("101"), large ? 300 : 120, 3, 12, itemCount},
        {QStringLiteral("205"), large ? 300 : 90, 3, 10, itemCount},
    };
}

// Centres with their firm data.
void writeCentres(const std::vector<Centre> &centres) {
    Inserter ins(
        QStringLiteral("strediska"),
        QStringLiteral("id,STREDISKO,ICO,FIRMA,ADR2,ADR3,ADR4,RU1,RU2,RU3,RU4,RU5,RU6,DIC,BANKA,UCET,OBRE"));
    const QStringList firms = {QStringLiteral("Prodejna Pod Lípou s.r.o."),
                               QStringLiteral("Smíšené zboží Dvořák a syn"),
                               QStringLiteral("Řemeslná dílna Čermák s.r.o.")};
    for (size_t i = 0; i < centres.size(); ++i) {
        const Town &t = towns[i * 3];
        const QString ico = ico8(2734561 + int(i) * 11117);
        ins.add({QStringLiteral("0"), q(centres[i].code), q(ico), q(firms[int(i)]),
                 q(streets[i * 2] + QStringLiteral(" ") + QString::number(12 + int(i) * 7)),
                 q(t.psc + QStringLiteral(" ") + t.name), q(QStringLiteral("Česká republika")),
                 q(firms[int(i)]), q(QStringLiteral("Děkujeme za nákup")),
                 q(QStringLiteral("Otevřeno Po–Pá 7–18 h")), q(QStringLiteral("IČO ") + ico), q(QString()),
                 q(QString()), q(QStringLiteral("CZ") + ico), q(QStringLiteral("Komerční banka, a.s.")),
                 q(QStringLiteral("1%1/0100").arg(2345678 + int(i) * 1111)),
                 q(QStringLiteral("C %1 vedená u Krajského soudu v Brně").arg(4567 + int(i)))});
    }
}

std::vector<Supplier> writeSuppliers() {
    std::vector<Supplier> suppliers;
    Inserter ins(
        QStringLiteral("adresar"),
        QStringLiteral("id,ICO,NAZEVPODNI,SIDLO,ULICECISLO,PSC,POSTA,TELEFON,KOD_PLATCE,EMAILOBJ,SLEVA"));
    for (int i = 0; i < 50; ++i) {
        const Town &t = towns[size_t(i) % towns.size()];
        Supplier s{ico8(4500000 + i * 7919),
                   trades[size_t(i) % trades.size()] + QStringLiteral(" ") +
                       surnames[size_t(i * 7) % surnames.size()] + QStringLiteral(" ") +
                       forms[size_t(i) % forms.size()],
                   t.name,
                   streets[size_t(i * 5) % streets.size()] + QStringLiteral(" ") +
                       QString::number(rnd(1, 180)),
                   t.psc};
        if (i == 7) s.name = QStringLiteral("Pekárna O'Brien & Šťastný s.r.o."); // an apostrophe in real data
        suppliers.push_back(s);
        ins.add({QStringLiteral("0"), q(s.ico), q(s.name), q(s.town), q(s.street), q(s.psc), q(s.town),
                 q(QStringLiteral("+420 %1 %2 %3").arg(rnd(500, 799)).arg(rnd(100, 999)).arg(rnd(100, 999))),
                 q(QStringLiteral("CZ") + s.ico), q(QStringLiteral("objednavky%1@dodavatel.cz").arg(i + 1)),
                 num(i % 5 == 0 ? 5 : 0, 2)});
    }
    return suppliers;
}

// A unique name of at most 40 characters for an item of the product.
QString itemName(const Product &p, std::map<QString, bool> &used) {
    QString name;
    do {
        name = p.name + QStringLiteral(" ") + pick(variants);
        if (p.povaha != 'P') name += QStringLiteral(" ") + pick(sizes);
        if (used.count(name)) name += QStringLiteral(" ") + QString::number(rnd(2, 99));
    } while (used.count(name) || name.size() > 40);
    used[name] = true;
    return name;
}

// The large catalogue's names: more model numbers, as its 100,000 items would soon use up the
// short ones.
QString largeItemName(const Product &p, std::map<QString, bool> &used) {
    QString name;
    do {
        name = p.name + QStringLiteral(" ") + pick(variants);
        if (p.povaha != 'P') name += QStringLiteral(" ") + pick(sizes);
        if (used.count(name)) name += QStringLiteral(" ") + QString::number(rnd(2, 999));
    } while (used.count(name) || name.size() > 40);
    used[name] = true;
    return name;
}

// Item number i of the catalogue, of the product in the given group.
Item makeItem(int i, const Product &p, int group, const QString &name) {
    Item it;
    it.jkpov = QStringLiteral("%1").arg(10000 + i * 3, 6, 10, QLatin1Char('0'));
    it.nazev = name;
    it.mj = p.mj;
    it.povaha = p.povaha;
    it.ean = p.povaha == 'P'
                 ? QString()
                 : ean13(QStringLiteral("859%1").arg(100000000 + i * 37, 9, 10, QLatin1Char('0')));
    it.skupina = QStringLiteral("S%1").arg(group, 2, 10, QLatin1Char('0'));
    it.nc = round2(p.price * (0.6 + rnd01() * 0.8));
    it.dph = p.povaha == 'P' ? 21 : (i % 3 == 0 ? 15 : (i % 7 == 0 ? 10 : 21));
    it.pc = round2(it.nc * 1.3);
    it.pnc = it.nc;
    it.fofr = i < 300 ? i + 1 : 0;
    it.active = i % 23 != 5;
    return it;
}

// The catalogue: the same items in every centre, the first `count` of them; past the first
// 2,000 (the large set) the items come from the whole assortment in turn.
std::vector<Item> makeCatalogue(int count) {
    std::vector<Item> items;
    items.reserve(size_t(std::max(count, itemCount)));
    std::map<QString, bool> used;
    for (int i = 0; i < itemCount; ++i) {
        const size_t k = size_t(i) % products.size();
        const QString name = itemName(products[k], used);
        items.push_back(makeItem(i, products[k], int(k) + 1, name));
    }
    const size_t kinds = products.size() + moreProducts.size();
    for (int i = itemCount; i < count; ++i) {
        const size_t k = size_t(i) % kinds;
        const Product &p = k < products.size() ? products[k] : moreProducts[k - products.size()];
        const QString name = largeItemName(p, used);
        items.push_back(makeItem(i, p, int(k) + 1, name));
    }
    return items;
}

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

// A moment as seconds from the start of the Julian calendar, to compare moments cheaply.
qint64 secondsAt(const QDate &d, int secondsOfDay) {
    return d.toJulianDay() * 86400 + secondsOfDay;
}
qint64 secondsAt(const QDateTime &t) {
    return secondsAt(t.date(), t.time().msecsSinceStartOfDay() / 1000);
}

// The quoted DATETIME of a day and a second of it, as dt() writes it.
QString stamp(const QDate &d, int secondsOfDay) {
    return QString::asprintf("'%04d-%02d-%02d %02d:%02d:%02d'", d.year(), d.month(), d.day(),
                             secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60);
}

// A moment of a till sale: the shop is open from 7 to 20 h, busiest in the morning and after
// work.
int shopSecond() {
    static const int weights[] = {3, 6, 8, 9, 8, 7, 6, 7, 9, 10, 9, 6, 2}; // 7 h ... 19 h
    int x = rnd(1, 90);
    int hour = 7;
    for (const int w : weights) {
        if (x <= w) break;
        x -= w;
        ++hour;
    }
    return hour * 3600 + rnd(0, 3599);
}

// Posting time of a receipt: old receipts are posted a few days later, recent ones wait.
QString postingTime(const QDate &d, int r, const QDate &today) {
    QString zauct = QStringLiteral("NULL");
    const qint64 age = d.daysTo(today);
    if (age > 60 && rnd01() < 0.92)
        zauct = dt(QDateTime(d.addDays(rnd(3, 25)), QTime(rnd(8, 15), rnd(0, 59), 0)));
    if (r % 97 == 13) zauct = dt(QDateTime(QDate(2001, 3, 15), QTime(10, 0)));
    if (r % 89 == 44) zauct = dt(QDateTime(QDate(2005, 1, 1), QTime(0, 0)));
    return zauct;
}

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

void History::writeCentre(const Centre &c) {
    CentreRun run{c, std::vector<std::vector<Card>>(m_items.size()), std::vector<double>(m_items.size(), 0.0),
                  receiptDates(c)};
    const bool large = m_large && c.items > itemCount;
    if (large) run.sellablePos.assign(m_items.size(), -1);
    for (int r = 0; r < c.receipts; ++r) {
        const ReceiptHead head = writeReceipt(run, r);
        addLines(run, head);
        if (large)
            writeLargeSales(run, r);
        else
            writeSales(run, r);
    }
    // terminal counts of a stock-taking in progress (centre 777 only)
    if (large) {
        writeTillReceipts(run);
        writeStockTaking(run);
    } else if (c.code == QLatin1String("777"))
        writeTerminalCounts(c, run.stock);
}

// Receipt dates spread from 2012 to today, in order.
std::vector<QDate> History::receiptDates(const Centre &c) {
    const QDate first(2012, 1, 2);
    const qint64 span = first.daysTo(m_today);
    std::vector<QDate> dates;
    dates.reserve(size_t(c.receipts));
    for (int i = 0; i < c.receipts; ++i)
        dates.push_back(first.addDays(qint64(double(span) * (double(i) + rnd01()) / c.receipts)));
    return dates;
}

ReceiptHead History::writeReceipt(CentreRun &run, int r) {
    const Centre &c = run.c;
    const QDate d = run.dates[size_t(r)];
    const int year = d.year();
    const qint64 base = QStringLiteral("%1%2").arg(year - 1800).arg(c.code).toLongLong() * 10000;
    const qint64 cislo = base + (++run.seqByYear[year]);
    const bool internal = rnd01() < 0.1;
    const bool isReturn = !internal && rnd01() < 0.03;
    const Supplier &s = pick(m_suppliers);
    const QDateTime kdy(d, QTime(rnd(7, 17), rnd(0, 59), rnd(0, 59)));
    const QString zauct = postingTime(d, r, m_today);
    const QString ico = internal ? QString::number(rnd(1, 99)) : (r % 211 == 17 ? QString() : s.ico);
    const QString name = internal ? QStringLiteral("Převodka ze střediska %1").arg(ico) : s.name;
    m_insPrijem.add(
        {QString::number(cislo), q(c.code), dd(d),
         q(internal ? QStringLiteral("VP%1").arg(r) : QStringLiteral("FA%1").arg(m_receiptCounter + 240001)),
         q(ico), q(name), q(internal ? QString() : s.town), q(internal ? QString() : s.street),
         q(internal ? QString() : s.psc), q(internal ? QString() : s.town),
         ico.size() < 4 ? QStringLiteral("1") : QStringLiteral("0"), QString::number(d.month()),
         QString::number(year), zauct});
    ++m_prijemRows;
    ++m_receiptCounter;
    return {cislo, isReturn, kdy};
}

// The receipt's lines, each with a new stock card.
void History::addLines(CentreRun &run, const ReceiptHead &head) {
    const Centre &c = run.c;
    const int n = rnd(c.linesMin, c.linesMax);
    std::map<int, bool> usedItems;
    for (int l = 0; l < n; ++l) {
        int item = rnd(0, c.items - 1);
        if (usedItems.count(item)) continue;
        const Item &it = m_items[size_t(item)];
        double qty;
        if (head.isReturn) {
            if (it.povaha == 'P' || run.stock[size_t(item)] < 1) continue;
            qty = -std::min(run.stock[size_t(item)], double(rnd(1, 3)));
        } else {
            qty = it.povaha == 'V' ? std::round(rnd01() * 20000.0 + 500) / 1000.0 : double(rnd(1, 48));
        }
        usedItems[item] = true;
        const double nc = round2(it.nc * (0.95 + rnd01() * 0.1));
        m_items[size_t(item)].pnc = nc;
        ++m_cardId;
        const QString polozka = QStringLiteral("00") +
                                head.kdy.addSecs(l).toString(QStringLiteral("yyMMddHHmmss")) +
                                QStringLiteral("%1").arg(l, 3, 10, QLatin1Char('0'));
        m_lines.push_back(
            {m_cardId, head.cislo, c.code, item, qty, nc, round2(qty * nc), polozka, head.kdy.addSecs(l)});
        m_remaining.push_back(qty);
        run.cards[size_t(item)].push_back({m_cardId, qty});
        run.stock[size_t(item)] += qty;
        stockChanged(run, item, secondsAt(head.kdy) + l, qty);
    }
}

// Till sales and delivery notes until the next receipt.
void History::writeSales(CentreRun &run, int r) {
    const Centre &c = run.c;
    const QDate d = run.dates[size_t(r)];
    const QDate next = r + 1 < c.receipts ? run.dates[size_t(r) + 1] : m_today;
    const int sales = m_large ? (r % 20 == 0 ? 2 : 0) : rnd(2, 8);
    for (int sIdx = 0; sIdx < sales; ++sIdx) {
        const int item = rnd(0, itemCount - 1);
        const Item &it = m_items[size_t(item)];
        if (it.povaha == 'P' || run.stock[size_t(item)] <= 0) continue;
        const double qty =
            std::min(run.stock[size_t(item)],
                     it.povaha == 'V' ? std::round(rnd01() * 3000.0 + 100) / 1000.0 : double(rnd(1, 6)));
        const QDate sd = d.daysTo(next) > 0 ? d.addDays(rnd(0, int(d.daysTo(next)))) : d;
        const QDateTime st(sd, QTime(rnd(8, 18), rnd(0, 59), rnd(0, 59)));
        const double cost = m_items[size_t(item)].pnc;
        if (rnd01() < 0.85)
            writeTillSale(c, it, qty, sd, st, cost);
        else
            writeDeliveryNote(run, it, qty, sd, cost);
        takeFromCards(run, item, qty);
    }
}

// Till receipts and delivery notes until the next receipt, in the large set: till receipts of one
// to five lines (now and then a large basket) at any hour the shop is open, and about every
// other time a delivery note of several lines. The items are drawn from those in stock, so that
// every draw becomes a line.
void History::writeLargeSales(CentreRun &run, int r) {
    const Centre &c = run.c;
    if (run.sellable.empty()) return;
    const QDate d = run.dates[size_t(r)];
    const QDate next = r + 1 < c.receipts ? run.dates[size_t(r) + 1] : m_today;
    const int days = int(std::max<qint64>(0, d.daysTo(next)));
    const int tills = rnd(4, 9);
    for (int t = 0; t < tills; ++t) {
        const QDate sd = days > 0 ? d.addDays(rnd(0, days)) : d;
        const qint64 at = secondsAt(sd, shopSecond());
        ++run.tillReceipts;
        const int lines = rnd(1, 50) == 1 ? rnd(6, 15) : rnd(1, 5); // now and then a large basket
        for (int l = 0; l < lines && !run.sellable.empty(); ++l) {
            const int item = pick(run.sellable);
            const Item &it = m_items[size_t(item)];
            const double want = it.povaha == 'V' ? std::round(rnd01() * 3000.0 + 100) / 1000.0
                                                 : (rnd01() < 0.7 ? 1.0 : double(rnd(2, 6)));
            const double qty = std::min(run.stock[size_t(item)], want);
            run.tillLines.push_back({at, run.tillReceipts, item, qty, it.pnc});
            takeFromCards(run, item, qty);
            stockChanged(run, item, at, -qty);
        }
    }
    if (rnd01() >= 0.45) return;
    const QDate sd = days > 0 ? d.addDays(rnd(0, days)) : d;
    const int second = rnd(8 * 3600, 16 * 3600);
    const int seq = ++run.noteSeqByYear[sd.year()];
    if (seq > 4999) return; // the numbers of the year are used up
    const qint64 dlc =
        QStringLiteral("%1%2").arg(sd.year() - 1800).arg(c.code).toLongLong() * 10000 + 5000 + seq;
    m_insDl.add({QString::number(dlc), q(c.code), dd(sd), q(pick(m_suppliers).name)});
    const int lines = rnd(2, 11);
    std::vector<int> taken;
    for (int l = 0; l < lines && !run.sellable.empty(); ++l) {
        const int item = pick(run.sellable);
        if (std::find(taken.begin(), taken.end(), item) != taken.end()) continue;
        taken.push_back(item);
        const Item &it = m_items[size_t(item)];
        const double want =
            it.povaha == 'V' ? std::round(rnd01() * 10000.0 + 500) / 1000.0 : double(rnd(1, 12));
        const double qty = std::min(run.stock[size_t(item)], want);
        writeDeliveryLine(c, dlc, it, qty, it.pnc);
        takeFromCards(run, item, qty);
        stockChanged(run, item, secondsAt(sd, second), -qty);
    }
}

// The till receipts of the large set in the order of their moments, numbered on within each year.
void History::writeTillReceipts(CentreRun &run) {
    std::stable_sort(run.tillLines.begin(), run.tillLines.end(), [](const TillLine &a, const TillLine &b) {
        return a.at < b.at || (a.at == b.at && a.receipt < b.receipt);
    });
    int receipt = -1;
    qint64 cis = 0;
    QString when;
    for (const TillLine &t : run.tillLines) {
        if (t.receipt != receipt) {
            receipt = t.receipt;
            const QDate d = QDate::fromJulianDay(t.at / 86400);
            when = stamp(d, int(t.at % 86400));
            cis = QStringLiteral("%1%2").arg(d.year() - 1800).arg(run.c.code).toLongLong() * 100000 +
                  ++run.tillSeqByYear[d.year()];
        }
        writeTillLine(run.c, m_items[size_t(t.item)], t.qty, cis, when, t.cost);
    }
    run.tillLines = std::vector<TillLine>();
}

void History::writeTillSale(const Centre &c, const Item &it, double qty, const QDate &sd, const QDateTime &st,
                            double cost) {
    ++m_saleCounter;
    const qint64 cis = QStringLiteral("%1%2").arg(sd.year() - 1800).arg(c.code).toLongLong() * 100000 +
                       m_saleCounter % 100000;
    writeTillLine(c, it, qty, cis, dt(st), cost);
}

// One line of a till receipt: the sale (uctenky) and its cost (uctenkynakl).
void History::writeTillLine(const Centre &c, const Item &it, double qty, qint64 cis, const QString &when,
                            double cost) {
    m_insUct.add(
        {QString::number(cis), q(c.code), when, q(it.jkpov), q(it.nazev), num(qty, 4), num(it.pc, 2)});
    m_insUctN.add({QString::number(cis), q(c.code), when, q(it.jkpov), q(it.nazev), q(it.mj), num(qty, 4),
                   num(cost, 2), num(round2(qty * cost), 2), num(round2(qty * cost * 0.01), 2)});
}

void History::writeDeliveryNote(CentreRun &run, const Item &it, double qty, const QDate &sd, double cost) {
    const Centre &c = run.c;
    const qint64 dlc = QStringLiteral("%1%2").arg(sd.year() - 1800).arg(c.code).toLongLong() * 10000 +
                       (++run.dlSeq % 10000) + 5000;
    m_insDl.add(
        {QString::number(dlc + qint64(c.code.toInt()) * 0), q(c.code), dd(sd), q(pick(m_suppliers).name)});
    writeDeliveryLine(c, dlc, it, qty, cost);
}

void History::writeDeliveryLine(const Centre &c, qint64 dlc, const Item &it, double qty, double cost) {
    m_insDlr.add({QString::number(dlc), q(c.code), q(it.jkpov), q(it.nazev), q(it.mj), num(qty, 4),
                  num(cost, 2), num(round2(qty * cost), 2), num(0, 2)});
}

// Takes qty off the item's cards, oldest first.
void History::takeFromCards(CentreRun &run, int item, double qty) {
    run.stock[size_t(item)] -= qty;
    for (Card &card : run.cards[size_t(item)]) {
        if (qty <= 1e-9) break;
        if (card.zustatek <= 0) continue;
        const double take = std::min(card.zustatek, qty);
        card.zustatek = std::round((card.zustatek - take) * 10000.0) / 10000.0;
        m_remaining[size_t(card.id - 1)] = card.zustatek;
        qty -= take;
    }
}

void History::writeTerminalCounts(const Centre &c, const std::vector<double> &stock) {
    Inserter ins(QStringLiteral("sklinv"),
                 QStringLiteral("STREDISKO,JKPOV,SKUPINA,DATUMCAS,STAVINV,MJ,NAZEV,POVAHA,zustatekpc,"
                                "prodej,rozdil,DATUM,CAS"));
    const QDateTime counted(m_today.addDays(-3), QTime(18, 30));
    for (int i = 0; i < 150; ++i) {
        const Item &it = m_items[size_t(i * 13 % itemCount)];
        if (it.povaha == 'P') continue;
        const double st = std::max(0.0, stock[size_t(i * 13 % itemCount)] + (i % 9 == 0 ? -1 : 0));
        ins.add({q(c.code), q(it.jkpov), q(it.skupina), dt(counted.addSecs(i * 17)), num(st, 4), q(it.mj),
                 q(it.nazev), q(QString(QLatin1Char(it.povaha))), num(0, 4), num(0, 4), num(0, 4),
                 QStringLiteral("NULL"), q(QString())});
    }
}

// The large set: after a change of the item's stock by qty at the moment `at`, keeps the goods
// in stock and the movements since the stock-taking began. Nothing outside the large set.
void History::stockChanged(CentreRun &run, int item, qint64 at, double qty) {
    if (run.sellablePos.empty()) return;
    const size_t i = size_t(item);
    const bool inStock = m_items[i].povaha != 'P' && run.stock[i] >= 0.001;
    int &pos = run.sellablePos[i];
    if (inStock && pos < 0) {
        pos = int(run.sellable.size());
        run.sellable.push_back(item);
    } else if (!inStock && pos >= 0) {
        const int last = run.sellable.back();
        run.sellable[size_t(pos)] = last;
        run.sellablePos[size_t(last)] = pos;
        run.sellable.pop_back();
        pos = -1;
    }
    if (at >= m_countFrom) run.recent[item].push_back({at, qty});
}

// The stock-taking in progress in the large set: on the evenings from a week ago on, the
// terminals have counted group after group, shelf by shelf, about 30,000 scans. An item stocked
// in two places was scanned twice (about one in nine), and a few items without stock in the books
// were found on the shelf. A count is the stock at the moment of its scan, with a shortage or a
// surplus here and there; the till sales after the scan are what the report corrects for.
void History::writeStockTaking(CentreRun &run) {
    const Centre &c = run.c;
    constexpr int scans = 30000;
    Inserter ins(QStringLiteral("sklinv"),
                 QStringLiteral("STREDISKO,JKPOV,SKUPINA,DATUMCAS,STAVINV,MJ,NAZEV,POVAHA,zustatekpc,"
                                "prodej,rozdil,DATUM,CAS"));
    std::map<QString, std::vector<int>> byGroup;
    for (int i = 0; i < c.items; ++i)
        if (m_items[size_t(i)].povaha != 'P') byGroup[m_items[size_t(i)].skupina].push_back(i);
    std::vector<const std::vector<int> *> groups;
    for (const auto &g : byGroup)
        groups.push_back(&g.second);
    for (size_t k = groups.size(); k > 1; --k) // the order the groups were counted in
        std::swap(groups[k - 1], groups[size_t(rnd(0, int(k) - 1))]);
    QDate day = m_countFirstDay;
    int second = 18 * 3600;
    int rows = 0;
    auto write = [&](const Item &it, const QDate &d, int s, double counted) {
        ins.add({q(c.code), q(it.jkpov), q(it.skupina), stamp(d, s), num(counted, 4), q(it.mj), q(it.nazev),
                 q(QString(QLatin1Char(it.povaha))), num(0, 4), num(0, 4), num(0, 4), QStringLiteral("NULL"),
                 q(QString())});
        ++rows;
    };
    for (const std::vector<int> *group : groups) {
        for (const int item : *group) {
            if (rows >= scans) return;
            const Item &it = m_items[size_t(item)];
            const bool weighed = it.povaha == 'V';
            // the stock in the books at the moment of the scan
            const qint64 at = secondsAt(day, second);
            double book = run.stock[size_t(item)];
            const auto moves = run.recent.find(item);
            if (moves != run.recent.end())
                for (const Movement &m : moves->second)
                    if (m.at > at) book -= m.qty;
            book = std::round(book * 10000.0) / 10000.0;
            double counted = book;
            if (book < 0.001) {
                if (rnd(1, 100) > 2) continue; // nothing on the shelf, nothing scanned
                counted = weighed ? rnd(100, 2000) / 1000.0 : rnd(1, 3);
            } else if (rnd(1, 100) <= 8) {
                counted += weighed ? rnd(-500, 300) / 1000.0 : rnd(-3, 2);
                counted = std::max(0.0, std::round(counted * 10000.0) / 10000.0);
            }
            if (rnd(1, 9) == 1 && counted >= 2) {
                const double first = weighed ? std::round(counted * (0.3 + 0.4 * rnd01()) * 1000.0) / 1000.0
                                             : std::floor(counted / 2);
                write(it, day, second, first);
                write(it, day, std::min(second + rnd(600, 5400), 86399),
                      std::round((counted - first) * 10000.0) / 10000.0);
            } else {
                write(it, day, second, counted);
            }
            second += rnd(1, 4);
            if (second > 22 * 3600) { // the next evening
                day = day.addDays(1);
                second = 18 * 3600;
            }
        }
    }
}

// The prirad rows with their remaining quantities, then the rest of every table.
void History::writeReceiptLines() {
    for (const Line &l : m_lines) {
        const Item &it = m_items[size_t(l.item)];
        m_insPrirad.add({QString::number(l.id), QString::number(l.cislo), q(l.centre), q(it.jkpov),
                         q(it.nazev), q(it.mj), num(l.mnoz, 4), num(l.nc, 2), num(l.cenar, 2), q(l.polozka),
                         num(m_remaining[size_t(l.id - 1)], 4), q(it.ean), QString::number(it.dph),
                         dt(l.kdy)});
    }
    m_insPrijem.flush();
    m_insPrirad.flush();
    m_insUct.flush();
    m_insUctN.flush();
    m_insDl.flush();
    m_insDlr.flush();
}

QStringList catalogueRow(const Centre &c, const Item &it) {
    return {QStringLiteral("0"),
            q(c.code),
            q(it.jkpov),
            q(it.nazev),
            q(it.mj),
            q(it.ean),
            q(QString(QLatin1Char(it.povaha))),
            num(it.pc, 2),
            QString::number(it.dph),
            num(round2(it.pc * (1 + it.dph / 100.0)), 2),
            num(1, 4),
            q(it.active ? QStringLiteral("A") : QStringLiteral("N")),
            q(it.skupina),
            q(it.nazev.left(20)),
            q(QStringLiteral("Dodávka %1").arg(it.skupina)),
            q(QString()),
            QString::number(it.fofr),
            q(QStringLiteral("K-%1").arg(it.jkpov)),
            q(QStringLiteral("504 %1").arg(it.skupina)),
            q(QStringLiteral("131")),
            num(0, 2),
            num(0, 2),
            num(it.nc, 2),
            num(it.pnc, 2)};
}

// Additional EAN codes of some items.
void addEanAliases(Inserter &insEan, const Centre &c, const Item &it, int i) {
    if (i % 7 == 3 && !it.ean.isEmpty())
        insEan.add({QStringLiteral("0"), q(c.code), q(it.jkpov),
                    q(ean13(QStringLiteral("400%1").arg(200000000 + i * 53, 9, 10, QLatin1Char('0'))))});
    if (i % 50 == 9 && i < 90000 && !it.ean.isEmpty()) // a short EAN-8 style alias
        insEan.add({QStringLiteral("0"), q(c.code), q(it.jkpov),
                    q(QStringLiteral("859%1").arg(10000 + i, 5, 10, QLatin1Char('0')))});
}

// The catalogue of every centre with its prices after the receipts.
void writeCatalogue(const std::vector<Centre> &centres, const std::vector<Item> &items) {
    Inserter ins(
        QStringLiteral("seznam"),
        QStringLiteral("id,STREDISKO,JKPOV,NAZEV,MJ,EAN,POVAHA,PC,DPH,PCSD,MNOZ,AKTIVNI,SKUPINA,ZKRATKA,"
                       "POPIS,POPIS2,FOFRCISLO,KATALOG,UCET1,UCET4,SLEVAPROC,SLEVAKC,NC,PNC"));
    Inserter insEan(QStringLiteral("seznamean"), QStringLiteral("id,STREDISKO,JKPOV,EAN"));
    for (const Centre &c : centres) {
        for (int i = 0; i < c.items; ++i) {
            const Item &it = items[size_t(i)];
            ins.add(catalogueRow(c, it));
            addEanAliases(insEan, c, it, i);
        }
    }
}

void writeClosedPeriod(const QDate &today) {
    out << "INSERT INTO prodej (uzavreneuo) VALUES ("
        << q(today.addMonths(-3).toString(QStringLiteral("yyyyMM"))) << ");\n";
}

void writeCommit(bool large) {
    out << "COMMIT;\nSET autocommit=1;\n";
    if (large) out << "SET @seznam_stav_hromadne=NULL;\n";
    out << "call seznam_stav();\n";
    out.flush();
}

const std::vector<QString> maleNames = {
    QStringLiteral("Jan"),      QStringLiteral("Petr"),   QStringLiteral("Josef"), QStringLiteral("Pavel"),
    QStringLiteral("Martin"),   QStringLiteral("Tomáš"),  QStringLiteral("Jiří"),  QStringLiteral("Jaroslav"),
    QStringLiteral("Zdeněk"),   QStringLiteral("Václav"), QStringLiteral("Lukáš"), QStringLiteral("Ondřej"),
    QStringLiteral("Miroslav"), QStringLiteral("Radek"),
};
const std::vector<QString> femaleNames = {
    QStringLiteral("Jana"),  QStringLiteral("Marie"),    QStringLiteral("Eva"),    QStringLiteral("Hana"),
    QStringLiteral("Lenka"), QStringLiteral("Kateřina"), QStringLiteral("Věra"),   QStringLiteral("Lucie"),
    QStringLiteral("Alena"), QStringLiteral("Petra"),    QStringLiteral("Zuzana"), QStringLiteral("Šárka"),
};
// The female forms of `surnames`, in the same order.
const std::vector<QString> femaleSurnames = {
    QStringLiteral("Nováková"),    QStringLiteral("Dvořáková"),  QStringLiteral("Černá"),
    QStringLiteral("Procházková"), QStringLiteral("Kučerová"),   QStringLiteral("Veselá"),
    QStringLiteral("Horáková"),    QStringLiteral("Němcová"),    QStringLiteral("Pokorná"),
    QStringLiteral("Marková"),     QStringLiteral("Růžičková"),  QStringLiteral("Benešová"),
    QStringLiteral("Fialová"),     QStringLiteral("Sedláčková"), QStringLiteral("Doležalová"),
    QStringLiteral("Zemanová"),    QStringLiteral("Kolářová"),   QStringLiteral("Navrátilová"),
    QStringLiteral("Čermáková"),   QStringLiteral("Vaňková"),    QStringLiteral("Šťastná"),
    QStringLiteral("Křížková"),    QStringLiteral("Žáčková"),    QStringLiteral("Hájková"),
};

// Customer cards (table zakarty): suppliers that also buy, made-up firms and people, issued
// one after another from 2015 on. They use a random generator of their own with a fixed seed.
void writeCustomerCards(const std::vector<Supplier> &suppliers, bool large, const QDate &today) {
    std::mt19937 cardRng(20150105);
    auto rndc = [&cardRng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(cardRng); };
    auto rndc01 = [&cardRng] { return std::uniform_real_distribution<double>(0, 1)(cardRng); };
    auto pickc = [&rndc](const std::vector<QString> &v) { return v[size_t(rndc(0, int(v.size()) - 1))]; };
    const std::vector<int> discounts = {0, 2, 3, 5, 10};
    const int count = large ? 10000 : 40;
    const QDate first(2015, 1, 5);
    const QDate last = std::min(today, QDate(2026, 12, 31));
    const qint64 span = std::max<qint64>(0, first.daysTo(last));
    out << "SET autocommit=0;\n";
    {
        Inserter ins(QStringLiteral("zakarty"),
                     QStringLiteral("id,CISLOKARTY,ICO,NAZEVPODNI,SLEVA,DATUMZAL,PLATI,SUMAKC"));
        for (int id = 1; id <= count; ++id) {
            QString ico, name;
            const int kind = rndc(0, 9);
            if (id == 7) { // the supplier with an apostrophe in its name
                ico = suppliers[7].ico;
                name = suppliers[7].name;
            } else if (id == 13) { // a name as long as the column allows (60 characters)
                ico = ico8(6012345);
                name = QStringLiteral("Velkoobchod s potravinami a drogerií Šťastný & O'Neill, a.s.");
            } else if (kind < 3) { // a supplier that buys in the shops too
                const Supplier &s = suppliers[size_t(rndc(0, int(suppliers.size()) - 1))];
                ico = s.ico;
                name = s.name;
            } else if (kind < 5) { // a firm
                // one draw after another: the order of operands is not fixed in C++
                const QString trade = pickc(trades);
                const QString surname = pickc(surnames);
                name = trade + QStringLiteral(" ") + surname + QStringLiteral(" ") + pickc(forms);
                ico = ico8(6100000 + id * 7907);
            } else { // a person, some of them in business with an IČO
                const size_t s = size_t(rndc(0, int(surnames.size()) - 1));
                name = rndc(0, 1) ? pickc(maleNames) + QStringLiteral(" ") + surnames[s]
                                  : pickc(femaleNames) + QStringLiteral(" ") + femaleSurnames[s];
                if (rndc(0, 5) == 0) name.prepend(QStringLiteral("Ing. "));
                if (rndc(0, 2) == 0) ico = ico8(7300000 + id * 6151);
            }
            const QDate d = first.addDays(qint64(double(span) * (double(id - 1) + rndc01()) / count));
            const int hour = rndc(8, 17), minute = rndc(0, 59), second = rndc(0, 59);
            const bool valid = rndc(1, 100) > 12;
            const double total = round2(double(d.daysTo(last)) * rndc01() * 30.0);
            const int discount = discounts[size_t(rndc(0, int(discounts.size()) - 1))];
            ins.add({QString::number(id), q(QStringLiteral("209%1").arg(id, 5, 10, QLatin1Char('0'))), q(ico),
                     q(name.left(60)), num(discount, 2), dt(QDateTime(d, QTime(hour, minute, second))),
                     q(valid ? QStringLiteral("A") : QStringLiteral("N")), num(total, 2)});
        }
    }
    out << "COMMIT;\nSET autocommit=1;\n";
    out.flush();
}

} // namespace

// Two e-invoices of the first supplier for centre 777, to try "Příjemka z e-faktury...": one whose
// lines all carry EANs of the catalogue, and an archive with two lines the catalogue lacks.
void writeDemoInvoices(const QString &folder, const Supplier &supplier, const std::vector<Item> &items) {
    QDir().mkpath(folder);
    isdoctest::Invoice invoice;
    invoice.id = QStringLiteral("FV") + QString::number(QDate::currentDate().year()) + QStringLiteral("001");
    invoice.issueDate = QDate::currentDate();
    invoice.supplierIco = supplier.ico;
    invoice.supplierDic = QStringLiteral("CZ") + supplier.ico;
    invoice.supplierName = supplier.name;
    const qsizetype space = supplier.street.lastIndexOf(QLatin1Char(' '));
    invoice.street = supplier.street.left(space);
    invoice.building = supplier.street.mid(space + 1);
    invoice.city = supplier.town;
    invoice.postal = QString(supplier.psc).remove(QLatin1Char(' '));
    invoice.customerIco = ico8(2734561); // centre 777
    invoice.lines.clear();
    for (size_t i = 3; i < items.size() && invoice.lines.size() < 24; i += 41) {
        const Item &it = items[i];
        if (!it.active || it.ean.size() != 13) continue;
        isdoctest::Line l;
        l.ean = it.ean;
        l.sellerCode = QStringLiteral("D-%1").arg(i, 5, 10, QLatin1Char('0'));
        l.description = it.nazev;
        l.unit = it.mj;
        l.quantity = it.povaha == 'V' ? 2.5 : double(6 + i % 19);
        l.unitPrice = std::round(it.pnc * 100) / 100;
        l.vat = it.dph;
        invoice.lines << l;
    }
    auto save = [&](const QString &name, const QByteArray &bytes) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    };
    save(QStringLiteral("faktura-%1.isdoc").arg(invoice.id), isdoctest::xml(invoice));
    invoice.id = QStringLiteral("FV") + QString::number(QDate::currentDate().year()) + QStringLiteral("002");
    invoice.lines.resize(6);
    for (const auto &[code, text] :
         {std::pair{"D-90001", "Dárková taška papírová"}, std::pair{"D-90002", "Přepravka vratná"}}) {
        isdoctest::Line l;
        l.sellerCode = QString::fromLatin1(code);
        l.description = QString::fromUtf8(text);
        l.quantity = 10;
        l.unitPrice = 8.5;
        invoice.lines << l;
    }
    save(QStringLiteral("faktura-%1.isdocx").arg(invoice.id),
         isdoctest::zip({{QStringLiteral("faktura.isdoc"), isdoctest::xml(invoice)},
                         {QStringLiteral("faktura.pdf"), QByteArray("%PDF-1.4\n% obraz faktury\n")}}));
}

int main(int argc, char **argv) {
    const bool large = parseArguments(argc, argv);
    writeSessionSettings(large);
    const std::vector<Centre> centres = centreList(large);
    const QDate today = QDate::currentDate();
    writeCentres(centres);
    const std::vector<Supplier> suppliers = writeSuppliers();
    std::vector<Item> items = makeCatalogue(large ? largeItemCount : itemCount);
    History history(items, suppliers, large, today);
    for (const Centre &c : centres)
        history.writeCentre(c);
    history.writeReceiptLines();
    writeCatalogue(centres, items);
    writeClosedPeriod(today);
    writeCommit(large);
    writeCustomerCards(suppliers, large, today);
    if (!isdocFolder.isEmpty()) writeDemoInvoices(isdocFolder, suppliers.front(), items);
    fprintf(stderr, "prijem: %d, prirad: %zu\n", history.receipts(), history.lines());
    return 0;
}
