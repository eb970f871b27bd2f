// The demo's e-invoices (ISDOC) to try "Příjemka z e-faktury..." with.
#include "db/gendemo/gendemo.h"
#include "db/isdocbuilder.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace gendemo {

// Two e-invoices of the first supplier for centre 777, to try "Příjemka z e-faktury...": one whose
// lines all carry EANs of the catalogue, and an archive with two lines the catalogue lacks.
void writeDemoInvoices(const QString &folder, const Supplier &supplier, const std::vector<Item> &items) {
    // Creates the folder with any missing parents.
    QDir().mkpath(folder);
    isdoctest::Invoice invoice;
    invoice.id = QStringLiteral("FV") + QString::number(QDate::currentDate().year()) + QStringLiteral("001");
    invoice.issueDate = QDate::currentDate();
    invoice.supplierIco = supplier.ico;
    invoice.supplierDic = QStringLiteral("CZ") + supplier.ico;
    invoice.supplierName = supplier.name;
    // Splits the street at its last space into street and building number, e.g. "Hlavní 12" into
    // "Hlavní" and "12".
    const qsizetype space = supplier.street.lastIndexOf(QLatin1Char(' '));
    invoice.street = supplier.street.left(space);
    invoice.building = supplier.street.mid(space + 1);
    invoice.city = supplier.town;
    // The postal code loses its spaces, e.g. "110 00" becomes "11000".
    invoice.postal = QString(supplier.psc).remove(QLatin1Char(' '));
    invoice.customerIco = ico8(2734561); // centre 777
    invoice.lines.clear();
    // Takes every 41st item from index 3, up to 24 lines, skipping inactive items and those
    // without a 13-character EAN, such as services. Quantities are 2.5 for 'V' items, otherwise 6
    // + i % 19, e.g. 9 for item 3.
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
    // A file that cannot be opened is left unwritten, with no message.
    auto save = [&](const QString &name, const QByteArray &bytes) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    };
    save(QStringLiteral("faktura-%1.isdoc").arg(invoice.id), isdoctest::xml(invoice));
    invoice.id = QStringLiteral("FV") + QString::number(QDate::currentDate().year()) + QStringLiteral("002");
    // The second invoice keeps the first six lines and adds two seller codes with no EAN, which
    // have no match in the catalogue.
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
    // The .isdocx file is a zip holding the invoice XML and a small PDF.
    save(QStringLiteral("faktura-%1.isdocx").arg(invoice.id),
         isdoctest::zip({{QStringLiteral("faktura.isdoc"), isdoctest::xml(invoice)},
                         {QStringLiteral("faktura.pdf"), QByteArray("%PDF-1.4\n% obraz faktury\n")}}));
}

} // namespace gendemo
