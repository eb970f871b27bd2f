/*
 * Runs the windowless e-invoice import. It parses the options, reads the workstation configuration
 * and the ISDOC file, opens the database and matches the invoice lines to catalogue items through
 * IsdocImport and a ReceiptDocument. With --check it prints the matching as CSV and ends. With
 * --save it refuses when scratch tables exist, when a line is unmatched, when the supplier is
 * unknown without --pridat-dodavatele, or when the supplier document was already received; only
 * then does it fill and save the receipt. Every failure is thrown and turned into an exit code in
 * one place.
 */
#include "app/importcommand.h"

#include "app/commandline.h"
#include "app/printcommand.h"
#include "app/reportcommand.h"
#include "common/config.h"
#include "common/database.h"
#include "common/helpers.h"
#include "common/sqltext.h"
#include "receipt/isdocimport.h"

#include <QScopeGuard>
#include <QTextStream>

namespace {
// kFlags take no value and kValued take the next argument; --import-isdoc is itself valued and
// carries the file name.
const QStringList kFlags{QStringLiteral("check"), QStringLiteral("save"),
                         QStringLiteral("pridat-dodavatele")};
const QStringList kValued{QStringLiteral("import-isdoc"), QStringLiteral("stredisko")};

// Exit codes beyond 1 (error) and 2 (wrong usage), so a calling script can tell these refusals
// apart.
constexpr int kUnmatched = 3;
constexpr int kUnknownSupplier = 4;
constexpr int kAlreadyReceived = 5;

QString matchingCsv(const QVector<ImportLine> &lines) {
    QString out = QStringLiteral("radek,ean,kod,jkpov,mnozstvi,nc,duvod\n");
    for (const ImportLine &l : lines) {
        const bool m = l.matched();
        QString reason = l.reason;
        // For a matched line whose card VAT rate differs from the invoice's, the reason column
        // names both rates instead of the line's own reason.
        if (m && l.dphDiffers)
            reason = QStringLiteral("DPH karty %1 %, faktury %2 %")
                         .arg(l.line.dph)
                         .arg(QString::number(l.invoiceDph, 'g', 15));
        // A matched line shows the card's quantity and price. An unmatched line shows what the
        // invoice gave, or an empty field when the invoice has no quantity.
        const QVariant quantity =
            m ? QVariant(l.line.mnoz) : (l.source.quantity ? QVariant(*l.source.quantity) : QVariant());
        const QStringList fields{csvField(l.source.number),
                                 csvField(l.source.ean),
                                 csvField(l.source.sellerCode),
                                 csvField(m ? l.line.jkpov : QString()),
                                 csvField(quantity),
                                 csvField(m ? l.line.nc : l.source.unitPrice),
                                 csvField(reason)};
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

// Collects the invoice line numbers of the unmatched lines. Both modes read an empty result as
// every line matched.
QString unmatchedNumbers(const QVector<ImportLine> &lines) {
    QStringList n;
    for (const ImportLine &l : lines)
        if (!l.matched()) n << QString::number(l.source.number);
    return n.join(QStringLiteral(", "));
}
} // namespace

bool isImportCommand(const QStringList &arguments) {
    return arguments.contains(QStringLiteral("--import-isdoc"));
}

int importCommand(const QStringList &arguments) {
    QTextStream err(stderr);
    QTextStream out(stdout);
    try {
        const CommandOptions o(arguments, kFlags, kValued);
        // Equal results mean both or neither were given, and exactly one mode is required.
        if (o.has(QStringLiteral("check")) == o.has(QStringLiteral("save")))
            throw UsageError{QStringLiteral("Zadejte právě jedno z --check a --save.")};
        const QString file = o.value(QStringLiteral("import-isdoc"));
        if (file.isEmpty()) throw UsageError{QStringLiteral("Chybí soubor e-faktury u --import-isdoc.")};
        const LogOnConfig cfg = LogOnConfig::read(PathInFolder(ProgramFolder(), kConfigFile));
        // Because the configured centre is the fallback, a central workstation without --stredisko
        // works for its own centre rather than for all centres.
        const QString centre = commandCentre(o, cfg, cfg.Stredisko);

        const IsdocResult read = isdoc::readFile(file);
        if (!read.ok()) throw RunError{read.error};
        const IsdocInvoice &invoice = *read.invoice;
        if (const QString refused = IsdocImport::refusal(invoice); !refused.isEmpty())
            throw RunError{refused};

        Db db(QStringLiteral("import"));
        db.open(cfg.connection());
        IsdocImport import(db, centre);
        for (const QString &w : import.warnings(invoice))
            err << QStringLiteral("Upozornění: ") << w << '\n';
        ReceiptDocument doc(db, cfg.CisloPC, centre);
        // The check mode returns before the scratch-table test, so it runs even while a receipt is
        // open in the workstation's window.
        if (o.has(QStringLiteral("check"))) {
            const QVector<ImportLine> lines = import.match(invoice, doc);
            out << matchingCsv(lines);
            return unmatchedNumbers(lines).isEmpty() ? 0 : kUnmatched;
        }

        // the workstation's scratch tables belong to a receipt open (or left) in its window
        if (db.select(QStringLiteral("show tables like ") + quoted(doc.headerTable())).rowCount() > 0)
            throw RunError{
                QStringLiteral("Na stanici %1 je otevřená nebo rozpracovaná příjemka. Uložte ji nebo "
                               "zavřete a import opakujte.")
                    .arg(cfg.CisloPC)};
        QVector<ImportLine> lines = import.match(invoice, doc);
        if (const QString missing = unmatchedNumbers(lines); !missing.isEmpty()) {
            // The matching CSV still goes to stdout so the caller sees which lines failed, while
            // the error goes to stderr with exit 3.
            out << matchingCsv(lines);
            throw RunError{
                QStringLiteral("Řádky faktury bez karty: %1. Příjemka nebyla uložena.").arg(missing),
                kUnmatched};
        }
        const bool known = import.supplierKnown(invoice.supplier.ico);
        if (!known && !o.has(QStringLiteral("pridat-dodavatele")))
            throw RunError{QStringLiteral("Dodavatel s IČO %1 není v adresáři. Doplňte ho, nebo zadejte "
                                          "--pridat-dodavatele. Příjemka nebyla uložena.")
                               .arg(invoice.supplier.ico),
                           kUnknownSupplier};
        // The duplicate test follows the supplier test, so an unknown supplier is reported with 4
        // before any 5. The supplier is added only after both tests pass.
        if (const std::optional<qint64> number = import.receivedAs(invoice))
            throw RunError{
                QStringLiteral("Doklad dodavatele %1 je již přijat příjemkou č. %2. Příjemka nebyla "
                               "uložena.")
                    .arg(supplierDocumentNumber(invoice.id))
                    .arg(*number),
                kAlreadyReceived};
        if (!known) import.addSupplier(invoice.supplier);

        // The guard drops the scratch tables on every way out after this point, whether by return
        // or by throw. An error while dropping them is swallowed so it cannot replace the error
        // being reported.
        const auto drop = qScopeGuard([&doc] {
            try {
                doc.dropScratchTables();
            } catch (...) {
                // the error that got here is the one to report
            }
        });
        doc.prepareNew();
        doc.loadCodeLists();
        IsdocImport::fillHeader(doc, invoice);
        IsdocImport::writeLines(doc, lines);
        qint64 number = 0;
        // On success, save writes the new receipt number into `number`. A Refusal means the
        // receipt's own rules rejected it.
        if (const std::optional<Refusal> refused = doc.save(EditMode::New, number))
            throw RunError{refused->text + QStringLiteral(" Příjemka nebyla uložena.")};
        out << number << '\n';
        return 0;
    } catch (const UsageError &e) {
        err << e.text << "\n\n" << commandHelp();
        return 2;
    } catch (const RunError &e) {
        err << e.text << '\n';
        return e.exitCode;
    } catch (...) {
        err << commandFailure() << '\n';
    }
    return 1;
}
