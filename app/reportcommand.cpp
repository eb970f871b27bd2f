/*
 * Runs the windowless reports: reportCommand parses the options, requires exactly one output file,
 * reads the configuration, opens a connection for the report and lets one of three builders fill
 * an Output. The CSV branch writes only the rows, while the PDF branch loads the Output's
 * template, sets its variables and exports. Each builder maps option words to report parameters by
 * their position in a word list. Usage errors exit with 2 and the help text, every other failure
 * with 1.
 */
#include "app/reportcommand.h"

#include "app/commandline.h"
#include "app/printcommand.h"
#include "common/config.h"
#include "common/database.h"
#include "common/helpers.h"
#include "common/numfmt.h"
#include "platform/report/engine.h"
#include "reports/receipts.h"
#include "reports/stock.h"
#include "reports/stocktaking.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {
// Options that take no value; kValued lists those that do, and both lists go to CommandOptions.
const QStringList kFlags{QStringLiteral("archivovat")};
const QStringList kValued{QStringLiteral("report"), QStringLiteral("typ"),       QStringLiteral("od"),
                          QStringLiteral("do"),     QStringLiteral("stredisko"), QStringLiteral("skupina"),
                          QStringLiteral("jkp"),    QStringLiteral("soucet"),    QStringLiteral("tridit"),
                          QStringLiteral("archiv"), QStringLiteral("pdf"),       QStringLiteral("csv")};
using Options = CommandOptions;

// What a builder hands back: rows for CSV or PDF, and for PDF also the template file, the template
// variables and the document title.
struct Output {
    RowSet rows;
    QString templateName;
    QMap<QString, QVariant> variables;
    QString title;
};

// The centre of a workstation that is not a central one is its own.
QString centreOf(const Options &o, const LogOnConfig &cfg) {
    return commandCentre(o, cfg);
}

// The period for the templates, under the names oddata and dodata.
QMap<QString, QVariant> dates(const QDate &from, const QDate &to) {
    return {{QStringLiteral("oddata"), formatDate(from)}, {QStringLiteral("dodata"), formatDate(to)}};
}

Output stock(const Options &o, const LogOnConfig &cfg, Db &db) {
    StockReport::Params p;
    // The position of the word in the list becomes the type, so --typ kontrola gives Type(3).
    p.type = StockReport::Type(o.choice(QStringLiteral("typ"),
                                        {QStringLiteral("obrat"), QStringLiteral("inventura"),
                                         QStringLiteral("karty"), QStringLiteral("kontrola")},
                                        -1));
    p.from = o.date(QStringLiteral("od"));
    p.to = o.date(QStringLiteral("do"));
    p.centre = centreOf(o, cfg);
    p.group = o.value(QStringLiteral("skupina"));
    p.jkp = o.value(QStringLiteral("jkp"));
    p.groupTotals =
        o.choice(QStringLiteral("soucet"), {QStringLiteral("bez"), QStringLiteral("skupiny")}, 0) == 1;
    // A card list never has group totals, whatever --soucet says.
    if (p.type == StockReport::Type::Cards) p.groupTotals = false;
    p.alphabetical =
        o.choice(QStringLiteral("tridit"), {QStringLiteral("jkp"), QStringLiteral("abecedne")}, 0) == 1;
    StockReport report(db, cfg.CisloPC);
    // The rows are taken into out before drop is called.
    Output out{report.run(p), StockReport::templateName(p), dates(p.from, p.to),
               QStringLiteral("Sestavy sklad")};
    report.drop();
    return out;
}

Output receipts(const Options &o, const LogOnConfig &cfg, Db &db) {
    ReceiptsReport::Params p;
    // Same mapping by position, so --typ jkp gives Type(3).
    p.type = ReceiptsReport::Type(o.choice(
        QStringLiteral("typ"),
        {QStringLiteral("seznam"), QStringLiteral("ico"), QStringLiteral("rozpis"), QStringLiteral("jkp")},
        -1));
    p.from = o.date(QStringLiteral("od"));
    p.to = o.date(QStringLiteral("do"));
    p.centre = centreOf(o, cfg);
    p.jkp = o.value(QStringLiteral("jkp"));
    // Only --soucet jkp turns on sums per item; bez or a missing option leaves them off.
    p.sumPerItem = o.choice(QStringLiteral("soucet"), {QStringLiteral("bez"), QStringLiteral("jkp")}, 0) == 1;
    return {ReceiptsReport(db).run(p), ReceiptsReport::templateName(p), dates(p.from, p.to),
            QStringLiteral("Sestavy příjem")};
}

Output stockTaking(const Options &o, const LogOnConfig &cfg, Db &db, QTextStream &info) {
    StockTaking::Params p;
    p.centre = centreOf(o, cfg);
    p.group = o.value(QStringLiteral("skupina"));
    // Sort order by position, defaulting to index 0, the jkp order.
    p.order = StockTaking::Order(o.choice(QStringLiteral("tridit"),
                                          {QStringLiteral("jkp"), QStringLiteral("abecedne"),
                                           QStringLiteral("skupina-jkp"), QStringLiteral("skupina-abecedne")},
                                          0));
    StockTaking taking(db, cfg.CisloPC);
    // An archived stock taking is picked by its date and time joined with one space, as in
    // "RRRR-MM-DD HH:MM"; if several match, the last one wins, and if none matches it is a run
    // error.
    if (o.has(QStringLiteral("archiv"))) {
        // Archiving an archive again is refused as wrong usage, which exits with 2.
        if (o.has(QStringLiteral("archivovat")))
            throw UsageError{QStringLiteral("Archiv se znovu archivovat nedá (--archiv s --archivovat).")};
        const QString wanted = o.value(QStringLiteral("archiv"));
        for (const StockTaking::Archive &a : taking.archives(p.centre))
            if (a.datum + QLatin1Char(' ') + a.cas == wanted) p.archive = a;
        if (!p.archive)
            throw RunError{
                QStringLiteral("Archiv inventury „%1“ střediska %2 neexistuje.").arg(wanted, p.centre)};
    }
    // Stock taking output has no date variables.
    Output out{taking.run(p), StockTaking::templateName(p.order), {}, QStringLiteral("Inventura - terminál")};
    // Archiving comes after run, so the exported rows show the state before it; a positive result
    // from archive adds the note from laterCountsNote on stdout.
    if (o.has(QStringLiteral("archivovat"))) {
        const int later = taking.archive(p);
        info << QStringLiteral("Inventura střediska %1 je archivována.\n").arg(p.centre);
        if (later > 0) info << StockTaking::laterCountsNote(later) << QLatin1Char('\n');
    }
    taking.drop();
    return out;
}
} // namespace

// --help also counts as a report command, so it reaches reportCommand, which prints the help.
bool isReportCommand(const QStringList &arguments) {
    return arguments.contains(QStringLiteral("--report")) || arguments.contains(QStringLiteral("--help"));
}

QString commandHelp() {
    return QStringLiteral(
        "Příkazy bez oken (prodej.ini se čte ze složky programu):\n"
        "  prijem --print-receipt ČÍSLO --pdf SOUBOR\n"
        "      tisk příjemky do PDF\n"
        "  prijem --report sklad --typ obrat|inventura|karty|kontrola --od RRRR-MM-DD --do RRRR-MM-DD\n"
        "         [--stredisko S] [--skupina G] [--jkp TEXT] [--soucet bez|skupiny] [--tridit jkp|abecedne]\n"
        "         (--pdf SOUBOR | --csv SOUBOR)\n"
        "      sestava skladu: obrat, inventura, seznam karet, kontrola zůstatků\n"
        "  prijem --report prijemky --typ seznam|ico|rozpis|jkp --od RRRR-MM-DD --do RRRR-MM-DD\n"
        "         [--stredisko S] [--jkp TEXT] [--soucet bez|jkp] (--pdf SOUBOR | --csv SOUBOR)\n"
        "      sestava příjemek: seznam dokladů, podle IČO, rozpis dokladů (--soucet jkp: za JKP), seznam "
        "JKP\n"
        "  prijem --report inventura [--stredisko S] [--skupina G]\n"
        "         [--tridit jkp|abecedne|skupina-jkp|skupina-abecedne]\n"
        "         [--archiv \"RRRR-MM-DD HH:MM\"] [--archivovat] (--pdf SOUBOR | --csv SOUBOR)\n"
        "      porovnání inventury z terminálu; --archiv ukáže archivovanou, --archivovat ji uzavře\n"
        "  prijem --import-isdoc SOUBOR [--stredisko S] --check\n"
        "      spárování řádků e-faktury ISDOC (.isdoc, .isdocx) s kartami jako CSV\n"
        "      (radek,ean,kod,jkpov,mnozstvi,nc,duvod); kód 0 vše spárováno, 3 některé řádky ne\n"
        "  prijem --import-isdoc SOUBOR [--stredisko S] [--pridat-dodavatele] --save\n"
        "      uloží příjemku z e-faktury, jsou-li spárovány všechny řádky, a vypíše její číslo;\n"
        "      3 nespárované řádky, 4 dodavatel není v adresáři, 5 doklad dodavatele je již přijat\n"
        "Bez --stredisko platí celé středisko stanice (stanice bez centrum=A jen své středisko,\n"
        "centrální stanice všechna střediska). Data jsou včetně obou dnů.\n"
        "CSV: UTF-8, první řádek názvy sloupců, desetinná tečka.\n"
        "Návratový kód: 0 hotovo, 1 chyba při běhu, 2 chybné zadání.\n");
}

// Writes a header line of field names, then one line per row with each value passed through
// csvField and joined with commas, all encoded as UTF-8; an empty row set still gives the header
// line.
QByteArray csvText(const RowSet &rows) {
    QString out;
    QStringList line;
    for (const QString &f : rows.fields)
        line << csvField(f);
    out += line.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const auto &row : rows.rows) {
        line.clear();
        for (const QVariant &v : row)
            line << csvField(v);
        out += line.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

int reportCommand(const QStringList &arguments) {
    QTextStream err(stderr);
    QTextStream info(stdout);
    // Help is checked before parsing, so --help wins over any other arguments and exits with 0.
    if (arguments.contains(QStringLiteral("--help"))) {
        info << commandHelp();
        return 0;
    }
    try {
        const Options o(arguments, kFlags, kValued);
        const int kind =
            o.choice(QStringLiteral("report"),
                     {QStringLiteral("sklad"), QStringLiteral("prijemky"), QStringLiteral("inventura")}, -1);
        // Giving both or neither of --pdf and --csv is wrong usage.
        if (o.has(QStringLiteral("pdf")) == o.has(QStringLiteral("csv")))
            throw UsageError{QStringLiteral("Zadejte právě jedno z --pdf SOUBOR a --csv SOUBOR.")};
        const QString folder = ProgramFolder();
        // The configuration is read from the program folder, whatever the working directory is.
        const LogOnConfig cfg = LogOnConfig::read(PathInFolder(folder, kConfigFile));
        Db db(QStringLiteral("sestava"));
        db.open(cfg.connection());
        // Kind 0 is sklad and 1 is prijemky; anything else takes the stock-taking builder.
        const Output out = kind == 0   ? stock(o, cfg, db)
                           : kind == 1 ? receipts(o, cfg, db)
                                       : stockTaking(o, cfg, db, info);
        // The CSV file gets the rows only; template, variables and title are not used.
        if (o.has(QStringLiteral("csv"))) {
            QFile f(o.value(QStringLiteral("csv")));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(csvText(out.rows)) < 0) {
                err << QStringLiteral("Soubor %1 nelze zapsat.\n").arg(o.value(QStringLiteral("csv")));
                return 1;
            }
            return 0;
        }
        const QString path = PathInFolder(folder, out.templateName);
        rpt::Report report;
        if (!report.loadFromFile(path)) {
            err << QStringLiteral("Šablona %1 neexistuje.\n").arg(path);
            return 1;
        }
        report.setData(&out.rows);
        for (auto it = out.variables.cbegin(); it != out.variables.cend(); ++it)
            report.setVariable(it.key(), it.value());
        rpt::exportPdf(report.prepare(), o.value(QStringLiteral("pdf")), out.title);
        // The export counts as done only if the file exists afterwards.
        if (!QFile::exists(o.value(QStringLiteral("pdf")))) {
            err << QStringLiteral("Soubor %1 nelze zapsat.\n").arg(o.value(QStringLiteral("pdf")));
            return 1;
        }
        return 0;
    } catch (const UsageError &e) {
        err << e.text << "\n\n" << commandHelp();
        return 2;
    } catch (const RunError &e) {
        err << e.text << '\n';
    } catch (...) {
        err << commandFailure() << '\n';
    }
    return 1;
}
