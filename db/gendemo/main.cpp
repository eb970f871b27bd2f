// Demo data for the shared database: centres, suppliers, catalogues with EAN codes, receipts
// over several years with their stock cards, till sales, delivery notes, a closed period,
// terminal counts and customer cards. Writes SQL (UTF-8) to standard output; stock figures are
// consistent: cards are never issued below zero and the catalogue's stock columns come from
// seznam_stav_mesice(), which also builds the stock report's month totals.
//
//   prijem_gendemo [--large | --years N] [--seed N] [--isdoc FOLDER]
//   --large: the data the benchmarks and the stock reports are measured on. Centre 777 gets
//            100,000 catalogue items, 100,000 receipts with about 1,000,000 lines, about
//            2,000,000 till lines in till receipts of several lines at every hour the shop is
//            open, about 300,000 delivery-note lines and a stock-taking of about 30,000 terminal
//            counts; the other centres keep the 2,000 items; 10,000 customer cards.
//   --years N: the large set with N years of centre 777's history, each year as much as the
//            large set holds in all (100,000 receipts with about 1,000,000 lines, 2,000,000 till
//            lines, 300,000 delivery-note lines), from N years ago to today: the stock reports'
//            cost against the length of the history. Numbers past a year's 9,999 receipts and
//            4,999 delivery notes go on into the next thousands of the centre's number range
//            (no other centre's code is above 777). Committed every 200 statements.
//   --isdoc FOLDER: also the demo's two e-invoices into FOLDER.
//
// The parts: sql.cpp (output, random numbers, INSERT statements), parties.cpp (centres,
// suppliers, customer cards), catalogue.cpp, receipts.cpp (receipts, their lines and stock
// cards, each centre's history), tills.cpp, deliverynotes.cpp, stocktaking.cpp, invoices.cpp.
//
// Without --large the output stays byte for byte the same: whatever the large set does
// differently draws its random numbers only in branches of its own.
//
// The customer cards come last, from a random generator of their own with a fixed seed, so
// that everything before them stays byte for byte what it was before they were added.

#include "db/gendemo/gendemo.h"

#include <algorithm>
#include <cstdio>

namespace gendemo {

namespace {

QString isdocFolder; // --isdoc FOLDER

// Reads --large, --years N, --seed N and --isdoc FOLDER; returns whether the large data set is
// wanted.
bool parseArguments(int argc, char **argv) {
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--large"))
            large = true;
        else if (a == QLatin1String("--years") && i + 1 < argc) {
            years = std::clamp(QString::fromLocal8Bit(argv[++i]).toInt(), 1, 20);
            large = true;
        } else if (a == QLatin1String("--isdoc") && i + 1 < argc)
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
        {QStringLiteral("777"), large ? 100000 * std::max(years, 1) : 420, large ? 6 : 3, large ? 14 : 14,
         large ? largeItemCount : itemCount},
        {QStringLiteral("101"), large ? 300 : 120, 3, 12, itemCount},
        {QStringLiteral("205"), large ? 300 : 90, 3, 10, itemCount},
    };
}

void writeClosedPeriod(const QDate &today) {
    out << "INSERT INTO prodej (uzavreneuo) VALUES ("
        << q(today.addMonths(-3).toString(QStringLiteral("yyyyMM"))) << ");\n";
}

void writeCommit(bool large) {
    out << "COMMIT;\nSET autocommit=1;\n";
    if (large) out << "SET @seznam_stav_hromadne=NULL;\n";
    // the stock figures and the stock report's month totals, as after an install
    out << "call seznam_stav_mesice();\n";
    out.flush();
}

} // namespace

} // namespace gendemo

using namespace gendemo;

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
