// Centres, suppliers and customer cards.
#include "db/gendemo/gendemo.h"

#include <algorithm>

namespace gendemo {

// Pairs of town name and postal code. Centre i takes entry i*3 (centre 2 gets České Budějovice).
// Supplier i takes entry i modulo 20, so supplier 20 is back in Praha 4.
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
// Centre i takes street i*2. Supplier i takes street (i*5) mod 16, so supplier 5 gets index 9,
// Průmyslová.
const std::vector<QString> streets = {
    QStringLiteral("Náměstí Míru"), QStringLiteral("Husova"),    QStringLiteral("Palackého"),
    QStringLiteral("Žižkova"),      QStringLiteral("Nádražní"),  QStringLiteral("Komenského"),
    QStringLiteral("Tyršova"),      QStringLiteral("Jiráskova"), QStringLiteral("Masarykova"),
    QStringLiteral("Průmyslová"),   QStringLiteral("Škroupova"), QStringLiteral("Řeznická"),
    QStringLiteral("U Přehrady"),   QStringLiteral("Křižíkova"), QStringLiteral("Čechova"),
    QStringLiteral("Smetanova"),
};
// Kept index for index with femaleSurnames, because a person's card draws one index and reads it
// from either list. Supplier i takes (i*7) mod 24, so supplier 5 gets index 11, Beneš.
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
// Supplier i takes trade i mod 12. Combined with the form (i mod 4), the surname and the town,
// supplier 5 becomes "Zelenina Beneš a.s." in Liberec.
const std::vector<QString> trades = {
    QStringLiteral("Pekárna"),    QStringLiteral("Mlékárna"),    QStringLiteral("Velkoobchod"),
    QStringLiteral("Drogerie"),   QStringLiteral("Železářství"), QStringLiteral("Zelenina"),
    QStringLiteral("Řeznictví"),  QStringLiteral("Nápoje"),      QStringLiteral("Papírnictví"),
    QStringLiteral("Stavebniny"), QStringLiteral("Textil"),      QStringLiteral("Elektro"),
};
// Legal forms appended to made-up firm names, chosen by supplier index or by the card generator.
const std::vector<QString> forms = {QStringLiteral("s.r.o."), QStringLiteral("a.s."),
                                    QStringLiteral("spol. s r.o."), QStringLiteral("v.o.s.")};

// Centres with their firm data.
void writeCentres(const std::vector<Centre> &centres) {
    // Each added row must give the 17 values in the order of this column list. q() quotes the text
    // values and escapes them.
    Inserter ins(
        QStringLiteral("strediska"),
        QStringLiteral("id,STREDISKO,ICO,FIRMA,ADR2,ADR3,ADR4,RU1,RU2,RU3,RU4,RU5,RU6,DIC,BANKA,UCET,OBRE"));
    // Indexed by the centre's position, one name per centre. The name fills both FIRMA and RU1.
    const QStringList firms = {QStringLiteral("Prodejna Pod Lípou s.r.o."),
                               QStringLiteral("Smíšené zboží Dvořák a syn"),
                               QStringLiteral("Řemeslná dílna Čermák s.r.o.")};
    for (size_t i = 0; i < centres.size(); ++i) {
        const Town &t = towns[i * 3];
        // ico8 appends a modulo-11 check digit to the 7-digit base. For centre 0, base 2734561
        // gives a weighted sum of 143, remainder 0 and check digit 1, so the IČO is "27345611".
        const QString ico = ico8(2734561 + int(i) * 11117);
        // The street number is 12+7i (centre 1: Palackého 19). The tax number is "CZ" plus the
        // IČO, and centre 0's account is 12345678/0100.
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

// Writes 50 rows into adresar and returns the same suppliers, so receipts and customer cards reuse
// their names, IČOs and addresses.
std::vector<Supplier> writeSuppliers() {
    std::vector<Supplier> suppliers;
    Inserter ins(
        QStringLiteral("adresar"),
        QStringLiteral("id,ICO,NAZEVPODNI,SIDLO,ULICECISLO,PSC,POSTA,TELEFON,KOD_PLATCE,EMAILOBJ,SLEVA"));
    for (int i = 0; i < 50; ++i) {
        const Town &t = towns[size_t(i) % towns.size()];
        // Street numbers come from the shared generator rnd, so these values shift whenever
        // earlier code draws more or fewer numbers from it.
        Supplier s{ico8(4500000 + i * 7919),
                   trades[size_t(i) % trades.size()] + QStringLiteral(" ") +
                       surnames[size_t(i * 7) % surnames.size()] + QStringLiteral(" ") +
                       forms[size_t(i) % forms.size()],
                   t.name,
                   streets[size_t(i * 5) % streets.size()] + QStringLiteral(" ") +
                       QString::number(rnd(1, 180)),
                   t.psc};
        // Set before push_back so the returned list and the written row agree. writeCustomerCards
        // reads suppliers[7] for card 7, so this index must stay.
        if (i == 7) s.name = QStringLiteral("Pekárna O'Brien & Šťastný s.r.o."); // an apostrophe in real data
        suppliers.push_back(s);
        // A braced list is evaluated left to right, so the three phone draws happen in a fixed
        // order. Every fifth supplier (0, 5, 10 …) gets a discount written as "5.00"; the rest get
        // "0.00".
        ins.add({QStringLiteral("0"), q(s.ico), q(s.name), q(s.town), q(s.street), q(s.psc), q(s.town),
                 q(QStringLiteral("+420 %1 %2 %3").arg(rnd(500, 799)).arg(rnd(100, 999)).arg(rnd(100, 999))),
                 q(QStringLiteral("CZ") + s.ico), q(QStringLiteral("objednavky%1@dodavatel.cz").arg(i + 1)),
                 num(i % 5 == 0 ? 5 : 0, 2)});
    }
    return suppliers;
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
    // Every draw for the cards comes from this generator. The cards therefore depend only on the
    // suppliers, the size and today, not on how much the rest of the program drew from rng.
    std::mt19937 cardRng(20150105);
    auto rndc = [&cardRng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(cardRng); };
    auto rndc01 = [&cardRng] { return std::uniform_real_distribution<double>(0, 1)(cardRng); };
    // Returns a uniformly chosen element; the vector must not be empty.
    auto pickc = [&rndc](const std::vector<QString> &v) { return v[size_t(rndc(0, int(v.size()) - 1))]; };
    const std::vector<int> discounts = {0, 2, 3, 5, 10};
    const int count = large ? 10000 : 40;
    const QDate first(2015, 1, 5);
    // Cards stop at the end of 2026 at the latest. If today is before the first date, span is
    // clamped to 0 and every card falls on 5 January 2015.
    const QDate last = std::min(today, QDate(2026, 12, 31));
    const qint64 span = std::max<qint64>(0, first.daysTo(last));
    // The whole table goes into one transaction, which is committed at the end of the function.
    out << "SET autocommit=0;\n";
    {
        // The inner block ends the Inserter's lifetime before COMMIT is written.
        Inserter ins(QStringLiteral("zakarty"),
                     QStringLiteral("id,CISLOKARTY,ICO,NAZEVPODNI,SLEVA,DATUMZAL,PLATI,SUMAKC"));
        for (int id = 1; id <= count; ++id) {
            QString ico, name;
            // Drawn for every card, including cards 7 and 13 that ignore it, so each card starts
            // with the same draws. Values 0–2 (30%) pick a supplier, 3–4 (20%) a firm and 5–9
            // (50%) a person.
            const int kind = rndc(0, 9);
            // Needs at least eight suppliers.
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
                // Derived from the card number, so card 10 gets ico8(6179070).
                ico = ico8(6100000 + id * 7907);
            } else { // a person, some of them in business with an IČO
                // One index serves both surname lists, so a woman's name gets the female form of
                // the same surname.
                const size_t s = size_t(rndc(0, int(surnames.size()) - 1));
                name = rndc(0, 1) ? pickc(maleNames) + QStringLiteral(" ") + surnames[s]
                                  : pickc(femaleNames) + QStringLiteral(" ") + femaleSurnames[s];
                // About one person in six gets a title and one in three an IČO. The rest keep an
                // empty IČO, which q() writes as ''.
                if (rndc(0, 5) == 0) name.prepend(QStringLiteral("Ing. "));
                if (rndc(0, 2) == 0) ico = ico8(7300000 + id * 6151);
            }
            // Card id gets a slot of span/count days and a random point inside it, so dates never
            // fall as id rises. With 40 cards over 4000 days, card 11 lands between day 1000 and
            // day 1099 after the first date.
            const QDate d = first.addDays(qint64(double(span) * (double(id - 1) + rndc01()) / count));
            const int hour = rndc(8, 17), minute = rndc(0, 59), second = rndc(0, 59);
            // About 88 cards in 100 are valid (A); the rest are N.
            const bool valid = rndc(1, 100) > 12;
            // The total grows with the days the card has been in use. A card issued 100 days
            // before the last date gets at most 3000.00, rounded to cents.
            const double total = round2(double(d.daysTo(last)) * rndc01() * 30.0);
            const int discount = discounts[size_t(rndc(0, int(discounts.size()) - 1))];
            // The card number is 209 followed by the id padded to five digits (card 42 gives
            // 20900042). Names are cut to the column's 60 characters.
            ins.add({QString::number(id), q(QStringLiteral("209%1").arg(id, 5, 10, QLatin1Char('0'))), q(ico),
                     q(name.left(60)), num(discount, 2), dt(QDateTime(d, QTime(hour, minute, second))),
                     q(valid ? QStringLiteral("A") : QStringLiteral("N")), num(total, 2)});
        }
    }
    // Ends the transaction opened above and flushes, so the statements reach stdout.
    out << "COMMIT;\nSET autocommit=1;\n";
    out.flush();
}

} // namespace gendemo
