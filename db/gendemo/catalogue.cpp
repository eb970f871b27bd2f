// The item catalogues of the centres with their EAN aliases.
#include "db/gendemo/gendemo.h"

#include <algorithm>
#include <map>

namespace gendemo {

namespace {
// The first 32 kinds, each given as name, unit, povaha and base price. makeCatalogue gives the
// kind at index k the group S(k+1), so these are groups S01 to S32 and the only kinds among the
// first 2,000 items. A 'P' kind gets no size in its name, no EAN and always 21 % VAT.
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
// Sixteen variants times the eight sizes below give a goods kind 128 names before a model number
// is needed; a 'P' kind has only the 16 variants.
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

// A unique name of at most 40 characters for an item of the product.
QString itemName(const Product &p, std::map<QString, bool> &used) {
    // Variant and size are drawn afresh on each pass, and only a name already in `used` gets a
    // model number. The loop ends on the first name that is both unused and at most 40 characters,
    // e.g. "Mléko polotučné Bio 1 l", or "Mléko polotučné Bio 1 l 37" after a clash.
    QString name;
    do {
        name = p.name + QStringLiteral(" ") + pick(variants);
        if (p.povaha != 'P') name += QStringLiteral(" ") + pick(sizes);
        if (used.count(name)) name += QStringLiteral(" ") + QString::number(rnd(2, 99));
    } while (used.count(name) || name.size() > 40);
    // Recording the name is what stops later calls from returning it again.
    used[name] = true;
    return name;
}

// The large catalogue's names: more model numbers, as its 100,000 items would soon use up the
// short ones.
QString largeItemName(const Product &p, std::map<QString, bool> &used) {
    // Same loop as itemName, but model numbers come from rnd(2, 999), so retries stay rare when
    // each kind has over a thousand items.
    QString name;
    do {
        name = p.name + QStringLiteral(" ") + pick(variants);
        if (p.povaha != 'P') name += QStringLiteral(" ") + pick(sizes);
        if (used.count(name)) name += QStringLiteral(" ") + QString::number(rnd(2, 999));
    } while (used.count(name) || name.size() > 40);
    used[name] = true;
    return name;
}

} // namespace

// Item number i of the catalogue, of the product in the given group.
Item makeItem(int i, const Product &p, int group, const QString &name) {
    Item it;
    // Ten thousand plus three times the index, padded to six digits: item 5 gets "010015", item
    // 99,999 gets "309997".
    it.jkpov = QStringLiteral("%1").arg(10000 + i * 3, 6, 10, QLatin1Char('0'));
    it.nazev = name;
    it.mj = p.mj;
    it.povaha = p.povaha;
    // Services get no EAN. Goods get a twelve-digit base of "859" and 100000000 + 37i in nine
    // digits, which ean13 completes with a check digit, e.g. item 2 from "859100000074". Below
    // 100,000 items the nine digits never overflow, so the bases stay distinct.
    it.ean = p.povaha == 'P'
                 ? QString()
                 : ean13(QStringLiteral("859%1").arg(100000000 + i * 37, 9, 10, QLatin1Char('0')));
    it.skupina = QStringLiteral("S%1").arg(group, 2, 10, QLatin1Char('0'));
    // The purchase price is the kind's price times 0.6 plus up to 0.8 times rnd01(), rounded to
    // cents; the selling price below is that plus 30 %.
    it.nc = round2(p.price * (0.6 + rnd01() * 0.8));
    // Services always get 21. Goods at an index divisible by 3 get 15, otherwise those divisible
    // by 7 get 10, otherwise 21. So item 21 gets 15 and item 14 gets 10.
    it.dph = p.povaha == 'P' ? 21 : (i % 3 == 0 ? 15 : (i % 7 == 0 ? 10 : 21));
    it.pc = round2(it.nc * 1.3);
    it.pnc = it.nc;
    // Only the first 300 items get a fofr number, 1 to 300 in order; the rest get 0.
    it.fofr = i < 300 ? i + 1 : 0;
    // Every 23rd item from index 5 (5, 28, 51, …) is inactive.
    it.active = i % 23 != 5;
    return it;
}

// The catalogue: the same items in every centre, the first `count` of them; past the first
// 2,000 (the large set) the items come from the whole assortment in turn.
std::vector<Item> makeCatalogue(int count) {
    std::vector<Item> items;
    items.reserve(size_t(std::max(count, itemCount)));
    // One name map for both loops, so no name repeats anywhere in the catalogue.
    std::map<QString, bool> used;
    // This loop runs whatever `count` is, so the result always holds at least itemCount items.
    for (int i = 0; i < itemCount; ++i) {
        // The 32 kinds repeat in turn, so items 0 and 32 share a kind and rely on itemName for
        // distinct names.
        const size_t k = size_t(i) % products.size();
        const QString name = itemName(products[k], used);
        items.push_back(makeItem(i, products[k], int(k) + 1, name));
    }
    // Past itemCount the index cycles over all 71 kinds: item 2000 gives k = 2000 % 71 = 12, the
    // 13th kind of `products` in group S13. Values of k from 32 to 70 pick from moreProducts in
    // groups S33 to S71.
    const size_t kinds = products.size() + moreProducts.size();
    for (int i = itemCount; i < count; ++i) {
        const size_t k = size_t(i) % kinds;
        const Product &p = k < products.size() ? products[k] : moreProducts[k - products.size()];
        const QString name = largeItemName(p, used);
        items.push_back(makeItem(i, p, int(k) + 1, name));
    }
    return items;
}

// One seznam row of 24 values in the column order of writeCatalogue's Inserter. PCSD is the
// selling price with VAT, e.g. pc 100 at 21 gives 121.00. ZKRATKA is the name's first 20
// characters, and MNOZ is 1. An id of 0 lets the server assign the id, as the session's sql_mode
// lacks NO_AUTO_VALUE_ON_ZERO.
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
    // An item that has an EAN and whose index leaves 3 after division by 7 gets a second EAN-13.
    // It is built from "400" and 200000000 + 53i, e.g. item 3 from "400200000159".
    if (i % 7 == 3 && !it.ean.isEmpty())
        insEan.add({QStringLiteral("0"), q(c.code), q(it.jkpov),
                    q(ean13(QStringLiteral("400%1").arg(200000000 + i * 53, 9, 10, QLatin1Char('0'))))});
    // Every 50th item from index 9 gets an eight-character code of "859" and 10000 + i, with no
    // check digit: item 9 gives "85910009". The limit below 90,000 keeps 10000 + i at five digits.
    // An item such as 59 meets both tests and gets both aliases.
    if (i % 50 == 9 && i < 90000 && !it.ean.isEmpty()) // a short EAN-8 style alias
        insEan.add({QStringLiteral("0"), q(c.code), q(it.jkpov),
                    q(QStringLiteral("859%1").arg(10000 + i, 5, 10, QLatin1Char('0')))});
}

// The catalogue of every centre with its prices after the receipts.
void writeCatalogue(const std::vector<Centre> &centres, const std::vector<Item> &items) {
    // Each Inserter writes statements of at most 1000 rows. The remainders are flushed by the
    // destructors when the function returns, insEan's before ins's, since locals are destroyed in
    // reverse order.
    Inserter ins(
        QStringLiteral("seznam"),
        QStringLiteral("id,STREDISKO,JKPOV,NAZEV,MJ,EAN,POVAHA,PC,DPH,PCSD,MNOZ,AKTIVNI,SKUPINA,ZKRATKA,"
                       "POPIS,POPIS2,FOFRCISLO,KATALOG,UCET1,UCET4,SLEVAPROC,SLEVAKC,NC,PNC"));
    Inserter insEan(QStringLiteral("seznamean"), QStringLiteral("id,STREDISKO,JKPOV,EAN"));
    for (const Centre &c : centres) {
        // Each centre lists its first c.items items under its own code, so `items` must hold at
        // least the largest c.items. The index also decides the aliases, so every centre gets the
        // same aliases for the same item.
        for (int i = 0; i < c.items; ++i) {
            const Item &it = items[size_t(i)];
            ins.add(catalogueRow(c, it));
            addEanAliases(insEan, c, it, i);
        }
    }
}

} // namespace gendemo
