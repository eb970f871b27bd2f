/*
 * Renders one receipt to PDF without windows: it checks the arguments, reads the configuration
 * from the program folder, opens its own connection, fetches the print rows and fills the template
 * the configuration selects. Every exception ends in one catch-all, where commandFailure turns it
 * into text for stderr.
 */
#include "app/printcommand.h"

#include "app/receiptprint.h"
#include "common/config.h"
#include "common/database.h"
#include "common/helpers.h"
#include "platform/report/engine.h"

#include <QTextStream>

bool isPrintCommand(const QStringList &arguments) {
    return arguments.contains(QStringLiteral("--print-receipt"));
}

int printReceiptCommand(const QStringList &arguments) {
    QTextStream err(stderr);
    const qsizetype at = arguments.indexOf(QStringLiteral("--print-receipt"));
    const qsizetype pdfAt = arguments.indexOf(QStringLiteral("--pdf"));
    const QString number = arguments.value(at + 1);
    const QString pdf = pdfAt >= 0 ? arguments.value(pdfAt + 1) : QString();
    // A value must follow each flag and must not be another flag, so "--print-receipt --pdf
    // out.pdf" takes "--pdf" as the number and exits with 2.
    if (number.isEmpty() || number.startsWith(QLatin1String("--")) || pdf.isEmpty() ||
        pdf.startsWith(QLatin1String("--"))) {
        err << "Použití: prijem --print-receipt ČÍSLO_DOKLADU --pdf SOUBOR.pdf\n";
        return 2;
    }
    try {
        const QString folder = ProgramFolder();
        const LogOnConfig cfg = LogOnConfig::read(PathInFolder(folder, kConfigFile));
        Db db(QStringLiteral("tisk"));
        db.open(cfg.connection());
        const RowSet rows = receiptPrintRows(db, number);
        if (rows.rowCount() == 0) {
            err << QStringLiteral("Doklad %1 neexistuje.\n").arg(number);
            return 1;
        }
        const QString path = PathInFolder(folder, receiptTemplate(cfg.typprijemky));
        rpt::Report report;
        if (!report.loadFromFile(path)) {
            err << QStringLiteral("Šablona %1 neexistuje.\n").arg(path);
            return 1;
        }
        report.setData(&rows);
        rpt::exportPdf(report.prepare(), pdf, QStringLiteral("Příjemka ") + number);
        return 0;
    } catch (...) {
        err << commandFailure() << '\n';
    }
    return 1;
}

QString commandFailure() {
    try {
        // Rethrows the exception being handled so the catches below can sort it by type, which is
        // why it may only be called inside a catch block.
        throw;
    } catch (const DbError &e) {
        return QStringLiteral("Chyba databáze: %1").arg(e.text());
    } catch (const rpt::ReportError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Neznámá chyba.");
    }
}
