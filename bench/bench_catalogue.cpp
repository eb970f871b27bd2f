// The item catalogue on 100,000 items of one centre, against the mariadb client: (a) the list
// read into the grid's model and painted, and the window "Seznam zboží" opened on it; (b) a
// title-click sort by name and by price; (c) the filter "obsahuje každé" with three words; (d)
// the search by EAN, for a main EAN and for an alias; (e) a new card saved at the main centre
// and copied to 20 other centres. Run through scripts/bench.sh.
//
// Centre 777 of the large data is topped up to 100,000 items (codes "C" + six digits, made up;
// the demo items keep their numeric codes) with an EAN alias for every tenth of them. The other
// centres the card is copied to are added to strediska as BENCH01... and removed at the end.
#include "benchprogram.h"
#include "catalogue/catalogue.h"
#include "catalogue/filter.h"
#include "catalogue/itemcard.h"
#include "catalogue/seznam.h"
#include "common/context.h"
#include "common/numfmt.h"
#include "common/rowset.h"
#include "common/sqltext.h"
#include "common/vocabulary.h"
#include "platform/gridview.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
using bench::clientMs;
using bench::median;
using bench::PaintProbe;
using bench::settings;

const QString kCentre = QStringLiteral("777");
const QString kWorkstation = QStringLiteral("96");
const QString kCard = QStringLiteral("NOVA-KARTA");
const QString kExtraCentre = QStringLiteral("BENCH");
constexpr int kItems = 100000;
constexpr int kCopyCentres = 20;

double msSince(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

int itemCount(Db &db) {
    return db.scalar(QStringLiteral("select count(*) from seznam where STREDISKO = ") + quoted(kCentre))
        .toInt();
}

// The made-up items' names: part, material, size and pack, 96,000 combinations.
const QString kNameSql = QStringLiteral(
    "concat_ws(' ', "
    "elt(1 + seq % 16, 'Šroub', 'Vrut', 'Matice', 'Podložka', 'Hmoždinka', 'Hřebík', 'Kolík', 'Svorka', "
    "'Závěs', 'Úhelník', 'Pant', 'Háček', 'Řetěz', 'Lanko', 'Páska', 'Těsnění'), "
    "elt(1 + (seq div 16) % 10, 'ocel', 'pozink', 'nerez', 'mosaz', 'hliník', 'plast', 'měď', 'bronz', "
    "'titan', 'dural'), "
    "elt(1 + (seq div 160) % 12, 'M4', 'M5', 'M6', 'M8', 'M10', 'M12', '3x30', '4x40', '5x50', '6x60', "
    "'8x80', '10x100'), "
    "concat(1 + (seq div 1920) % 50, ' ks'))");

// Tops centre 777 up to 100,000 items by one INSERT ... SELECT (only when items are missing;
// the made-up items of an earlier top-up are made afresh then), and gives every tenth made-up
// item an EAN alias.
void prepareCatalogue(Db &db) {
    if (itemCount(db) < kItems) {
        db.exec(QStringLiteral("delete from seznam where STREDISKO = '777' and JKPOV like 'C%'"));
        db.exec(QStringLiteral("delete from seznamean where STREDISKO = '777' and EAN like '2910%'"));
        const int missing = kItems - itemCount(db);
        printf("creating %d items and %d EAN aliases in centre 777...\n", missing, missing / 10);
        fflush(stdout);
        const QString pc = QStringLiteral("round(5 + (seq * 7919 % 20000) / 10, 2)");
        const QString dph = QStringLiteral("if(seq % 5 = 0, 12, 21)");
        db.exec(
            QStringLiteral(
                "insert into seznam (id, STREDISKO, JKPOV, NAZEV, MJ, EAN, POVAHA, PC, DPH, PCSD, MNOZ, "
                "AKTIVNI, SKUPINA, ZKRATKA, POPIS, KATALOG, UCET1, UCET4, STAV, ZUSTATEK, NC, PNC, nczust) "
                "select 0, '777', concat('C', lpad(seq, 6, '0')), %1, elt(1 + seq % 4, 'ks', 'bal', 'kg', "
                "'m'), concat('2900', lpad(seq, 8, '0'), seq % 10), if(seq % 7 = 0, 'V', 'K'), %2, %3, "
                "round(%2 * (1 + %3 / 100), 2), 1, if(seq % 9 = 0, 'N', 'A'), concat('S', seq % 40), "
                "left(%1, 20), concat('Dodávka S', seq % 40), concat('K-C', lpad(seq, 6, '0')), "
                "concat('504 S', seq % 40), '131', seq % 500, seq % 500, round(%2 * 0.77, 2), "
                "round(%2 * 0.78, 2), round((seq % 500) * %2 * 0.78, 2) from seq_1_to_%4")
                .arg(kNameSql, pc, dph)
                .arg(missing));
        db.exec(QStringLiteral("insert into seznamean (id, STREDISKO, JKPOV, EAN) select 0, '777', "
                               "concat('C', lpad(seq, 6, '0')), concat('2910', lpad(seq, 8, '0'), seq % 10) "
                               "from seq_1_to_%1 where seq % 10 = 0")
                    .arg(missing));
    }
}

// (a): the list of every item of the centre read, put into the grid's model and painted in a
// fresh grid, five times, against the client running the list statement.
void measureOpen(Db &db, int port) {
    Catalogue catalogue(db, kCentre);
    const Catalogue::Conditions all{Catalogue::Active::All};
    const QString statement = catalogue.listStatement(all).text();
    std::vector<double> opens, reads, clients;
    int rows = 0;
    for (int run = 0; run < 5; ++run) {
        {
            QElapsedTimer t;
            t.start();
            RowSet list = catalogue.readList(all);
            reads.push_back(msSince(t));
            RecordModel model;
            model.setColumns(Catalogue::columns());
            model.setRowSet(std::move(list));
            QTableView grid;
            grid.resize(1024, 600);
            configureGrid(&grid, &model);
            PaintProbe probe(&grid);
            grid.show();
            while (!probe.painted && t.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            opens.push_back(msSince(t));
            rows = model.rowCount();
        }
        QApplication::processEvents();
        clients.push_back(clientMs(port, statement));
    }
    printf("(a) catalogue of centre 777 (%d rows, all items): read, model and grid to the first paint median "
           "%.0f ms (the read alone %.0f ms); mariadb --compress, \"%s\": median %.0f ms; ratio %.2f (target "
           "<= 1.5)\n",
           rows, median(opens), median(reads), qPrintable(statement.simplified()), median(clients),
           median(opens) / median(clients));
    fflush(stdout);
}

// (a), the window: "Seznam zboží" set to every item ("Vše") and shown, from show() to the first
// paint of its list, five fresh windows, against the client running the same statement.
void measureWindow(AppContext &context, int port) {
    const QString statement =
        Catalogue(context.db(), kCentre).listStatement(Catalogue::Conditions{Catalogue::Active::All}).text();
    std::vector<double> opens, clients;
    int rows = 0;
    for (int run = 0; run < 5; ++run) {
        {
            TFseznam w(nullptr, context);
            w.findChild<QComboBox *>(QStringLiteral("suiComboBox1"))->setCurrentIndex(0);
            PaintProbe probe(w.findChild<QTableView *>(QStringLiteral("DBGrid1")));
            QElapsedTimer t;
            t.start();
            w.show();
            while (!probe.painted && t.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            opens.push_back(msSince(t));
            rows = w.list().rowCount();
            w.reject();
        }
        QApplication::processEvents();
        clients.push_back(clientMs(port, statement));
    }
    printf(
        "(a) window \"Seznam zboží\" of centre 777 on \"Vše\" (%d rows): show to the first paint median %.0f "
        "ms; mariadb --compress, the same statement: median %.0f ms; ratio %.2f (target <= 1.5)\n",
        rows, median(opens), median(clients), median(opens) / median(clients));
    fflush(stdout);
}

// (b): the sort of a title click over the whole list, repainted; by name and by price in turn.
void measureSort(Db &db) {
    RecordModel model;
    model.setColumns(Catalogue::columns());
    model.setRowSet(Catalogue(db, kCentre).readList(Catalogue::Conditions{Catalogue::Active::All}));
    QTableView grid;
    grid.resize(1024, 600);
    configureGrid(&grid, &model);
    PaintProbe probe(&grid);
    grid.show();
    QElapsedTimer t;
    t.start();
    while (!probe.painted && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> byName, byPrice;
    for (int run = 0; run < 5; ++run)
        for (const QString &field : {col::NAZEV, QStringLiteral("PC")}) {
            t.restart();
            model.sortByField(field);
            grid.viewport()->repaint();
            (field == col::NAZEV ? byName : byPrice).push_back(msSince(t));
        }
    printf(
        "(b) title-click sort of %d items, repainted: by NAZEV median %.0f ms, worst %.0f ms; by PC median "
        "%.0f ms, worst %.0f ms (target <= 300)\n",
        model.rowCount(), median(byName), *std::max_element(byName.begin(), byName.end()), median(byPrice),
        *std::max_element(byPrice.begin(), byPrice.end()));
    fflush(stdout);
}

// (c): "obsahuje každé" with three words on the name, read nine times, against the client.
void measureFilter(Db &db, int port) {
    Catalogue catalogue(db, kCentre);
    Catalogue::Conditions c{Catalogue::Active::All};
    const QString words = QStringLiteral("mléko polotučné Šumava");
    c.filterCondition = catalogue::filterCondition(col::NAZEV, false, 6, words);
    const QString statement = catalogue.listStatement(c).text();
    std::vector<double> reads, clients;
    int rows = 0;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer t;
        t.start();
        const RowSet found = catalogue.readList(c);
        reads.push_back(msSince(t));
        rows = found.rowCount();
        clients.push_back(clientMs(port, statement));
    }
    printf("(c) \"obsahuje každé\" \"%s\" on NAZEV (%d rows found): median %.1f ms; mariadb --compress, "
           "\"%s\": median %.1f ms; ratio %.2f (target <= 1.5)\n",
           qPrintable(words), rows, median(reads), qPrintable(statement.simplified()), median(clients),
           median(reads) / median(clients));
    fflush(stdout);
}

// (d): "Hledat EAN" for 200 main EANs and 200 aliases of the centre, each carried by one item only.
void measureEan(Db &db) {
    Catalogue catalogue(db, kCentre);
    const RowSet mainCodes = db.select(QStringLiteral(
        "select EAN, min(JKPOV) as JKPOV from seznam where STREDISKO = '777' and EAN <> '' and EAN not in "
        "(select EAN from seznamean where STREDISKO = '777') group by EAN having count(*) = 1 "
        "order by EAN limit 200"));
    const RowSet aliasCodes = db.select(QStringLiteral(
        "select EAN, min(JKPOV) as JKPOV from seznamean where STREDISKO = '777' and EAN not in "
        "(select EAN from seznam where STREDISKO = '777') group by EAN having count(*) = 1 "
        "order by EAN limit 200"));
    if (mainCodes.rowCount() == 0 || aliasCodes.rowCount() == 0) {
        printf("(d) skipped: centre 777 has no EANs to search for\n");
        return;
    }
    std::vector<double> mains, aliases;
    int wrong = 0;
    auto search = [&](const RowSet &codes, std::vector<double> &times) {
        for (int r = 0; r < codes.rowCount(); ++r) {
            QElapsedTimer t;
            t.start();
            const Catalogue::EanSearch found =
                catalogue.findByEan(codes.value(r, QStringLiteral("EAN")).toString());
            times.push_back(msSince(t));
            if (found.jkpov.value_or(QString()) != codes.value(r, QStringLiteral("JKPOV")).toString())
                ++wrong;
        }
    };
    search(mainCodes, mains);
    search(aliasCodes, aliases);
    printf(
        "(d) EAN search among %d items: main EAN median %.2f ms, worst %.2f ms; alias median %.2f ms, worst "
        "%.2f ms; %d of %d searches found the wrong item or none (target <= 20 ms)\n",
        itemCount(db), median(mains), *std::max_element(mains.begin(), mains.end()), median(aliases),
        *std::max_element(aliases.begin(), aliases.end()), wrong,
        mainCodes.rowCount() + aliasCodes.rowCount());
    fflush(stdout);
}

// The other centres for the save: BENCH01... added until 20 centres besides 777 exist.
void addCentres(Db &db) {
    db.exec(QStringLiteral("delete from strediska where STREDISKO like 'BENCH%'"));
    const int others =
        db.scalar(QStringLiteral("select count(*) from strediska where STREDISKO <> ") + quoted(kCentre))
            .toInt();
    if (others < kCopyCentres)
        db.exec(
            QStringLiteral("insert into strediska (id, STREDISKO, FIRMA) select 0, concat(%1, lpad(seq, 2, "
                           "'0')), concat('Pobočka ', seq) from seq_1_to_%2")
                .arg(quoted(kExtraCentre))
                .arg(kCopyCentres - others));
}

void removeCards(Db &db) {
    db.exec(QStringLiteral("delete from seznam where JKPOV = ") + quoted(kCard));
}

// (e): a new card saved at the main centre and copied to the other centres, 20 times, each
// against the client running the same save script on a scratch row made the same way (one
// client process a save). The cards are deleted after each save.
void measureSave(Db &db, int port, const QTemporaryDir &dir) {
    const ItemCard::Values values{
        {QStringLiteral("JKPOV"), kCard},
        {QStringLiteral("NAZEV"), QStringLiteral("Šroub pozink M6 nová karta")},
        {QStringLiteral("MJ"), QStringLiteral("ks")},
        {QStringLiteral("ZKRATKA"), QStringLiteral("Šroub M6")},
        {QStringLiteral("SKUPINA"), QStringLiteral("S12")},
        {QStringLiteral("POVAHA"), QStringLiteral("K")},
        {QStringLiteral("MNOZ"), QStringLiteral("1")},
        {QStringLiteral("DPH"), QStringLiteral("21")},
        {QStringLiteral("PC"), QStringLiteral("12,40")},
        {QStringLiteral("PCSD"), QStringLiteral("15,00")},
        {QStringLiteral("EAN"), QStringLiteral("2990000000017")},
        {QStringLiteral("KATALOG"), QStringLiteral("K-NOVA")},
        {QStringLiteral("AKTIVNI"), QStringLiteral("A")},
    };
    addCentres(db);
    removeCards(db);
    ItemCard card(db, kWorkstation, kCentre, kCentre);
    card.textLimit(col::NAZEV); // the column lengths are read once, before the first save of a window
    const QString scriptFile = dir.filePath(QStringLiteral("karta.sql"));
    std::vector<double> saves, clients;
    int copies = 0, rows = 0, clientRows = 0, statements = 0;
    for (int run = 0; run < 20; ++run) {
        card.startNew();
        copies = int(card.copyCentres().size());
        QElapsedTimer t;
        t.start();
        card.save(values, scriptFile);
        saves.push_back(msSince(t));
        rows =
            db.scalar(QStringLiteral("select count(*) from seznam where JKPOV = ") + quoted(kCard)).toInt();
        removeCards(db);

        // the scratch row as the save leaves it before its script: the fields posted
        card.startNew();
        QStringList posted;
        for (const QString &column : ItemCard::editedColumns()) {
            if (!values.contains(column)) continue;
            card.record().setValue(column, ItemCard::isNumberColumn(column)
                                               ? QVariant(*parseNumber(values.value(column)))
                                               : QVariant(values.value(column)));
            posted << column;
        }
        card.record().setValue(col::STREDISKO, kCentre);
        posted << col::STREDISKO;
        card.record().post(posted);
        const QString script = card.saveScript(values).text();
        statements = int(splitScript(script).size());
        clients.push_back(clientMs(port, {}, script.toUtf8() + '\n'));
        clientRows =
            db.scalar(QStringLiteral("select count(*) from seznam where JKPOV = ") + quoted(kCard)).toInt();
        removeCards(db);
    }
    card.close();
    std::vector<double> bare;
    for (int run = 0; run < 5; ++run)
        bare.push_back(clientMs(port, {}, QByteArray()));
    printf("(e) new card saved at 777 and copied to %d centres (%d rows written; the client's run %d rows): "
           "median %.1f ms; mariadb --compress with the same script of %d statements, one client process a "
           "save (its start-up and connection included; the client with no statement takes %.1f ms, median "
           "of 5): median %.1f ms; ratio %.2f (target <= 3)\n",
           copies, rows, clientRows, median(saves), statements, median(bare), median(clients),
           median(saves) / median(clients));
    fflush(stdout);
}

void removeCentres(Db &db) {
    removeCards(db);
    db.exec(QStringLiteral("delete from seznam where STREDISKO like 'BENCH%'"));
    db.exec(QStringLiteral("delete from strediska where STREDISKO like 'BENCH%'"));
}
} // namespace

int main(int argc, char **argv) {
    bench::Program program(argc, argv, kWorkstation, kCentre);
    if (!program.port) return 2;
    const int port = program.port;
    AppContext &context = program.context;
    Db &db = context.db();
    try {
        db.open(settings(port));
        prepareCatalogue(db);
        measureOpen(db, port);
        measureWindow(context, port);
        measureSort(db);
        measureFilter(db, port);
        measureEan(db);
        try {
            measureSave(db, port, program.dir);
        } catch (...) {
            removeCentres(db);
            throw;
        }
        removeCentres(db);
    } catch (const DbError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
