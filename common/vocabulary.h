#pragma once
// Names of the shared database: tables, the columns the program names in code, scratch tables;
// and the report templates the program prints with.

#include <QString>

// The tables of the shared database. Statements written out in full name them as they stand;
// where a name is passed on (column lengths, the table a scratch copy goes back to, the names
// of scratch tables) it comes from here.
namespace tbl {
inline const QString prijem = QStringLiteral("prijem");             // receipts: headers
inline const QString prirad = QStringLiteral("prirad");             // receipts: lines
inline const QString seznam = QStringLiteral("seznam");             // items of every centre
inline const QString seznamean = QStringLiteral("seznamean");       // items' extra EAN codes
inline const QString strediska = QStringLiteral("strediska");       // centres
inline const QString adresar = QStringLiteral("adresar");           // address book
inline const QString zakarty = QStringLiteral("zakarty");           // customer cards
inline const QString sklinv = QStringLiteral("sklinv");             // stock-taking counts
inline const QString sklinvarch = QStringLiteral("sklinvarch");     // stock-taking archive
inline const QString prodej = QStringLiteral("prodej");             // the chain's settings (closed period)
inline const QString uctenky = QStringLiteral("uctenky");           // till sales by receipt
inline const QString uctenkynakl = QStringLiteral("uctenkynakl");   // till sales at purchase prices
inline const QString dl = QStringLiteral("dl");                     // delivery notes: headers
inline const QString dlrad = QStringLiteral("dlrad");               // delivery notes: lines
inline const QString isdocmap = QStringLiteral("isdocmap");         // e-invoices' remembered codes
inline const QString stav_zmeny = QStringLiteral("stav_zmeny");     // stock balance: change log
inline const QString stav_polozky = QStringLiteral("stav_polozky"); // stock balance: items
inline const QString stav_stav = QStringLiteral("stav_stav");       // stock balance: state
} // namespace tbl

namespace col {
inline const QString CISLODOKLA = QStringLiteral("CISLODOKLA");
inline const QString STREDISKO = QStringLiteral("STREDISKO");
inline const QString DATUM = QStringLiteral("DATUM");
inline const QString CIDODODAV = QStringLiteral("CIDODODAV");
inline const QString ICO = QStringLiteral("ICO");
inline const QString NAZEVPODNI = QStringLiteral("NAZEVPODNI");
inline const QString SIDLO = QStringLiteral("SIDLO");
inline const QString ULICECISLO = QStringLiteral("ULICECISLO");
inline const QString PSC = QStringLiteral("PSC");
inline const QString POSTA = QStringLiteral("POSTA");
inline const QString VNITRO = QStringLiteral("VNITRO");
inline const QString MESIC = QStringLiteral("MESIC");
inline const QString ROK = QStringLiteral("ROK");
inline const QString DATUMZAUCT = QStringLiteral("DATUMZAUCT");
inline const QString id = QStringLiteral("id");
inline const QString JKPOV = QStringLiteral("JKPOV");
inline const QString NAZEV = QStringLiteral("NAZEV");
inline const QString MJ = QStringLiteral("MJ");
inline const QString MNOZ = QStringLiteral("MNOZ");
inline const QString NC = QStringLiteral("NC");
inline const QString CENAR = QStringLiteral("CENAR");
inline const QString POLOZKA = QStringLiteral("POLOZKA");
inline const QString ZUSTATEK = QStringLiteral("ZUSTATEK");
inline const QString EAN = QStringLiteral("EAN");
inline const QString DPH = QStringLiteral("DPH");
inline const QString KDY = QStringLiteral("KDY");
} // namespace col

// Display patterns of numeric columns.
namespace fmt {
inline const QString quantity = QStringLiteral("### ###.####");
inline const QString money = QStringLiteral("### ### ##0.00");
} // namespace fmt

// Work in progress of one workstation: "tmp" + workstation number + suffix. The longest suffix
// ("prijem", "prirad") bounds the workstation number: a table name holds at most 64 characters.
inline constexpr int kLongestScratchSuffix = 6;
inline constexpr int kMaxWorkstationLength = 64 - 3 - kLongestScratchSuffix;
inline QString scratchTable(const QString &workstation, const QString &suffix) {
    return QStringLiteral("tmp") + workstation + suffix;
}

// The report templates, below the program folder (PathInFolder).
namespace tmpl {
inline const QString pri1 = QStringLiteral("fr3/pri1.fr3");         // receipt
inline const QString pri11 = QStringLiteral("fr3/pri11.fr3");       // receipt, typprijemky=1
inline const QString his1 = QStringLiteral("fr3/his1.fr3");         // an item's history
inline const QString zka1 = QStringLiteral("fr3/zka1.fr3");         // customer card
inline const QString sezn1 = QStringLiteral("fr3/sezn1.fr3");       // catalogue of every centre
inline const QString sest11 = QStringLiteral("fr3/sest11.fr3");     // stock: turnover
inline const QString sest12 = QStringLiteral("fr3/sest12.fr3");     // stock: turnover, group totals
inline const QString sest2 = QStringLiteral("fr3/sest2.fr3");       // stock: inventory
inline const QString sest21 = QStringLiteral("fr3/sest21.fr3");     // stock: inventory, group totals
inline const QString sestsez1 = QStringLiteral("fr3/sestsez1.fr3"); // stock: item cards
inline const QString sestkon2 = QStringLiteral("fr3/sestkon2.fr3"); // stock: check
inline const QString sestp1 = QStringLiteral("fr3/sestp1.fr3");     // receipts: list
inline const QString sestp2 = QStringLiteral("fr3/sestp2.fr3");     // receipts: lines
inline const QString sestp3 = QStringLiteral("fr3/sestp3.fr3");     // receipts: lines, sum per item
inline const QString sestp4 = QStringLiteral("fr3/sestp4.fr3");     // receipts: by supplier
inline const QString sestp5 = QStringLiteral("fr3/sestp5.fr3");     // receipts: items
inline const QString sestit1 = QStringLiteral("fr3/sestit1.fr3");   // stock-taking
inline const QString sestit2 = QStringLiteral("fr3/sestit2.fr3");   // stock-taking by group
} // namespace tmpl
