// The report engine without windows: templates, layout across pages, sums, formats, barcodes,
// errors, PDF.
#include "platform/report/engine.h"
#include "reportlayout.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <optional>
#include <zlib.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace rpt;

namespace {
// makeRows builds n rows of eight columns, held as parallel lists: fields, tables and types share
// one index, and so does each row. Two columns are both named STREDISKO but come from different
// tables, prijem and strediska, so tests can check how bare and table-qualified names resolve.
// SKUPINA changes every 10 rows and PODSKUPINA every 5. CENAR is 1000.5 + i. For example, row 23
// holds S2, P4 and 1023.5.
RowSet makeRows(int n) {
    RowSet rs;
    // The three lists must stay the same length and in the same order, because a column is found
    // by its position in all of them and in every row.
    rs.fields = {QStringLiteral("SKUPINA"),   QStringLiteral("PODSKUPINA"), QStringLiteral("JKPOV"),
                 QStringLiteral("NAZEV"),     QStringLiteral("CENAR"),      QStringLiteral("DATUM"),
                 QStringLiteral("STREDISKO"), QStringLiteral("STREDISKO")};
    rs.tables = {QStringLiteral("seznam"), QStringLiteral("seznam"),   QStringLiteral("seznam"),
                 QStringLiteral("seznam"), QStringLiteral("prirad"),   QStringLiteral("prijem"),
                 QStringLiteral("prijem"), QStringLiteral("strediska")};
    rs.types = {QMetaType::QString, QMetaType::QString, QMetaType::QString, QMetaType::QString,
                QMetaType::Double,  QMetaType::QDate,   QMetaType::QString, QMetaType::QString};
    // JKPOV is J plus i padded to four digits, so row 7 gives J0007. That is why tests can count
    // data rows by the prefix "J0" for any n below 1000. The other values follow field order, one
    // per column.
    for (int i = 0; i < n; ++i)
        rs.rows.push_back({QStringLiteral("S%1").arg(i / 10), QStringLiteral("P%1").arg(i / 5),
                           QStringLiteral("J%1").arg(i, 4, 10, QLatin1Char('0')),
                           QStringLiteral("Žluťoučký kůň %1").arg(i), 1000.5 + i, QDate(2014, 3, 7),
                           QStringLiteral("777"), QStringLiteral("Sklad")});
    // With n = 0 the schema is still filled, so a template can resolve its columns even when there
    // is no row to print.
    return rs;
}

// The XML goes in as UTF-8 under the fixed name test.fr3, so any ReportError raised from such a
// template names that file.
Template parse(const QString &xml) {
    // parseTemplate takes the raw bytes and a file name; the name is only a label here, and
    // nothing is read from disk.
    return parseTemplate(xml.toUtf8(), QStringLiteral("test.fr3"));
}

QString fixture(const QString &name) {
    // Fixtures live in tests/data under the compile-time PRIJEM_SOURCE_DIR, and ".fr3" is appended
    // to the name passed in.
    QFile f(QStringLiteral(PRIJEM_SOURCE_DIR "/tests/data/") + name + QStringLiteral(".fr3"));
    // A missing fixture stops the whole run with qFatal rather than failing one test.
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture");
    // The file is read as UTF-8 so Czech letters in the fixtures reach the parser intact.
    return QString::fromUtf8(f.readAll());
}

// A4, 10 mm margins: 277 mm for bands.

int countOnPage(const PreparedReport &p, int page, const QString &prefix) {
    // Pages are counted from 0. The match is on a prefix, so "J0" counts every JKPOV value, and
    // "Celkem" would also count any other text that starts with it.
    int n = 0;
    // pageTexts gives the texts of one page in the order the tests compare them.
    for (const QString &t : p.pageTexts(page))
        if (t.startsWith(prefix)) ++n;
    return n;
}

// The matches keep their order on the page. Comparing the result with a QStringList therefore
// checks both the text and how many times it appears.
QStringList withPrefix(const PreparedReport &p, int page, const QString &prefix) {
    QStringList out;
    for (const QString &t : p.pageTexts(page))
        if (t.startsWith(prefix)) out << t;
    return out;
}

// One row of the customer cards table as the cards window hands it to the report.
RowSet cardRow(int id, const QString &name, const QString &ico, double sleva, const QString &plati) {
    // Every field comes from the zakarty table. CISLOKARTY is "209" followed by the id padded to
    // five digits, so id 42 gives 20900042 and id 99999 gives 20999999, the numbers customerCard
    // expects. DATUMZAL is fixed at 7 March 2015, 10:15:30.
    RowSet rs;
    rs.fields = {QStringLiteral("id"),         QStringLiteral("CISLOKARTY"), QStringLiteral("ICO"),
                 QStringLiteral("NAZEVPODNI"), QStringLiteral("SLEVA"),      QStringLiteral("DATUMZAL"),
                 QStringLiteral("PLATI"),      QStringLiteral("SUMAKC")};
    // One table name is appended per field, which keeps tables as long as fields.
    for (int i = 0; i < rs.fields.size(); ++i)
        rs.tables << QStringLiteral("zakarty");
    rs.types = {QMetaType::Int,    QMetaType::QString,   QMetaType::QString, QMetaType::QString,
                QMetaType::Double, QMetaType::QDateTime, QMetaType::QString, QMetaType::Double};
    // The values follow the field order. SUMAKC is always 12345.5, and the name, IČO, discount and
    // PLATI come from the caller.
    rs.rows.push_back({id, QStringLiteral("209%1").arg(id, 5, 10, QLatin1Char('0')), ico, name, sleva,
                       QDateTime(QDate(2015, 3, 7), QTime(10, 15, 30)), plati, 12345.5});
    return rs;
}

// Standard output of a tool; nullopt when it cannot run or fails.
std::optional<QString> runTool(const QString &program, const QStringList &args) {
    // The tool runs without a shell, with its arguments passed as a list, so names with spaces
    // need no quoting.
    QProcess p;
    p.start(program, args);
    // A timeout after 30 s, a crash and a nonzero exit code all give nullopt. Callers can then
    // QVERIFY the result or fall back with value_or. Standard error is never read.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Each private slot is one QtTest test. A slot named X_data fills the rows that QFETCH reads in
// slot X, and X runs once per row.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    // Uses the list fixture with 60 rows to check page breaks, headers and footers on every page,
    // the title on the first page only, per-page sums, the grand total and where the page footer
    // lands.
    void bandsAcrossPages() {
        // The rows are a local that stays alive until prepare has run, because the report is given
        // their address, not a copy.
        const RowSet rows = makeRows(60);
        Report r;
        r.setTemplate(parse(fixture(QStringLiteral("list"))));
        r.setData(&rows);
        // The template and data must both be set before prepare; prepare returns the laid-out
        // pages.
        const PreparedReport p = r.prepare();
        // page 1: 277 - 20 title - 10 header - 10 column footer - 7 page footer = 230 mm: 23 rows
        // next pages: 250 mm: 25 rows; 60 rows = 23 + 25 + 12, then the summary
        QCOMPARE(p.pageCount(), 3);
        // 23 + 25 + 12 = 60, so every row is placed exactly once across the three pages.
        QCOMPARE(countOnPage(p, 0, QStringLiteral("J0")), 23);
        QCOMPARE(countOnPage(p, 1, QStringLiteral("J0")), 25);
        QCOMPARE(countOnPage(p, 2, QStringLiteral("J0")), 12);
        for (int page = 0; page < 3; ++page) {
            // The header shows the page and the total, so "Hlavička 1/3" on page 1 means the total
            // page count is already known when the first header is filled.
            QCOMPARE(withPrefix(p, page, QStringLiteral("Hlavička")),
                     QStringList{QStringLiteral("Hlavička %1/3").arg(page + 1)});
            QCOMPARE(withPrefix(p, page, QStringLiteral("Zápatí")),
                     QStringList{QStringLiteral("Zápatí %1").arg(page + 1)});
        }
        // The title band prints only on the first page.
        QCOMPARE(countOnPage(p, 0, QStringLiteral("Seznam")), 1);
        QCOMPARE(countOnPage(p, 1, QStringLiteral("Seznam")), 0);
        // per-page sums: rows 0..22 -> 23 * 1000.5 + (0+..+22) = 23011.5 + 253
        QCOMPARE(withPrefix(p, 0, QStringLiteral("Strana celkem")),
                 QStringList{QStringLiteral("Strana celkem 23 264,50")});
        // Rows 23 to 47 give 25012.5 + 875 = 25887.5.
        QCOMPARE(withPrefix(p, 1, QStringLiteral("Strana celkem")),
                 QStringList{QStringLiteral("Strana celkem 25 887,50")}); // 25 * 1000.5 + (23 + .. + 47)
        // For all 60 rows, 60 × 1000.5 = 60030, plus 0 + … + 59 = 1770, gives 61800. The count in
        // brackets is 60.
        QCOMPARE(withPrefix(p, 2, QStringLiteral("Celkem")),
                 QStringList{QStringLiteral("Celkem 61 800,00 (60)")});
        // on the last page the column footer follows the data, then comes the summary
        const QStringList last = p.pageTexts(2);
        // The last page holds rows 48 to 59: 12 × 1000.5 = 12006, plus 642, gives the 12648 shown
        // by its column footer.
        QVERIFY(last.indexOf(QStringLiteral("J0059")) <
                last.indexOf(QStringLiteral("Strana celkem 12 648,00")));
        QVERIFY(last.indexOf(QStringLiteral("Strana celkem 12 648,00")) <
                last.indexOf(QStringLiteral("Celkem 61 800,00 (60)")));
        // The text right after J0000 is that row's CENAR, 1000.5, formatted with two decimals and
        // a thousands space.
        QCOMPARE(p.pageTexts(0).at(p.pageTexts(0).indexOf(QStringLiteral("J0000")) + 1),
                 QStringLiteral("1 000,50"));
        // the page footer sits at the bottom of every page
        for (const Item &i : p.pages[1])
            if (i.text.startsWith(QStringLiteral("Zápatí"))) QCOMPARE(i.rect.top(), 297.0 - 10 - 7);
    }

    // With no rows, the frame still prints: one page with the header showing 1/1, no data rows,
    // and a summary whose sum is 0,00 and whose count is 0.
    void emptyDataPrintsTheFrame() {
        const RowSet rows = makeRows(0);
        Report r;
        r.setTemplate(parse(fixture(QStringLiteral("list"))));
        r.setData(&rows);
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageCount(), 1);
        QCOMPARE(withPrefix(p, 0, QStringLiteral("Hlavička")), QStringList{QStringLiteral("Hlavička 1/1")});
        QCOMPARE(countOnPage(p, 0, QStringLiteral("J0")), 0);
        QCOMPARE(withPrefix(p, 0, QStringLiteral("Celkem")), QStringList{QStringLiteral("Celkem 0,00 (0)")});
    }

    // Runs 20 rows through two nested groups. SKUPINA gives S0 (rows 0–9) and S1 (rows 10–19);
    // PODSKUPINA gives P0 to P3, with 5 rows each. Headers, footers and sums must come in nesting
    // order.
    void nestedGroupsWithSums() {
        const RowSet rows = makeRows(20);
        Report r;
        r.setTemplate(parse(fixture(QStringLiteral("groups"))));
        r.setData(&rows);
        const PreparedReport p = r.prepare();
        // All pages are joined into one list, so the order checks below hold even across a page
        // break.
        QStringList all;
        for (int i = 0; i < p.pageCount(); ++i)
            all += p.pageTexts(i);
        // The outer header appears once for its group, not once per inner group.
        QCOMPARE(all.count(QStringLiteral("Skupina S0")), 1);
        // The first three texts are the outer header, then the inner header with its count of 5
        // rows, then the first row.
        QCOMPARE(all.mid(0, 3), (QStringList{QStringLiteral("Skupina S0"),
                                             QStringLiteral("Podskupina P0 (5)"), QStringLiteral("J0000")}));
        // rows 0..4: 5 * 1000.5 + 10
        QVERIFY(all.contains(QStringLiteral("Součet P0 5 012,50")));
        // P3 covers rows 15 to 19: 5002.5 + 85 = 5087.5.
        QVERIFY(all.contains(QStringLiteral("Součet P3 5 087,50")));
        // S0 covers rows 0 to 9. SUM = 10005 + 45 = 10050, MAX = 1009.5, MIN = 1000.5 and the
        // average is 1005. Whole numbers print with no decimal part.
        QVERIFY(all.contains(QStringLiteral("Skupina S0: 10 050 max 1 009,5 min 1 000,5 průměr 1 005")));
        // order at a group change: inner footer, outer footer, outer header, inner header
        const qsizetype at = all.indexOf(QStringLiteral("Součet P1 5 037,50"));
        // The inner footer closes before the outer one, and the new outer header opens before the
        // new inner header.
        QCOMPARE(all.mid(at, 4),
                 (QStringList{QStringLiteral("Součet P1 5 037,50"),
                              QStringLiteral("Skupina S0: 10 050 max 1 009,5 min 1 000,5 průměr 1 005"),
                              QStringLiteral("Skupina S1"), QStringLiteral("Podskupina P2 (5)")}));
    }

    // The fixture text holds a %1 that arg fills with true or false, so the same template is
    // prepared once without keepTogether and once with it.
    void keepTogetherMovesTheLastRowWithItsFooter() {
        // The single group S0 fills page 1 with exactly its 10 rows, which leaves no room there
        // for the footer.
        const RowSet rows = makeRows(10); // one group S0 of 10 rows
        const QString xml = fixture(QStringLiteral("keep"));
        for (bool keep : {false, true}) {
            Report r;
            // QString::arg replaces the lowest-numbered placeholder, so the fixture must contain
            // exactly one %1.
            r.setTemplate(parse(xml.arg(keep ? QStringLiteral("true") : QStringLiteral("false"))));
            r.setData(&rows);
            const PreparedReport p = r.prepare();
            QCOMPARE(p.pageCount(), 2);
            // 10 rows fill page 1 exactly; the footer must go to page 2, alone or with the last row
            QCOMPARE(countOnPage(p, 1, QStringLiteral("J")), keep ? 1 : 0);
            QCOMPARE(countOnPage(p, 1, QStringLiteral("Konec")), 1);
        }
    }

    // Gives the first row a name far longer than one line of its narrow column. The growing text
    // box must get taller and push the next row down.
    void canGrowTextWraps() {
        RowSet rows = makeRows(2);
        // Index 3 is NAZEV in makeRows.
        rows.rows[0][3] = QStringLiteral("Velmi dlouhý název zboží, který se do jednoho řádku úzkého sloupce "
                                         "rozhodně nevejde a musí se zalomit");
        Report r;
        r.setTemplate(parse(fixture(QStringLiteral("cangrow"))));
        r.setData(&rows);
        const PreparedReport p = r.prepare();
        const auto &items = p.pages[0];
        // Two rows of two objects each make four items, in row order.
        QCOMPARE(items.size(), size_t(4));
        // The fixture's row is shorter than this, so a height above 10 mm shows the box grew.
        QVERIFY2(items[0].rect.height() > 10, qPrintable(QString::number(items[0].rect.height())));
        // A tolerance of 0.01 mm absorbs rounding in the floating-point layout.
        QVERIFY(items[2].rect.top() >=
                items[0].rect.bottom() - 0.01); // the next row starts below the grown text
        // Both objects of the second row start at the same height, so the whole band moved down,
        // not just one object.
        QCOMPARE(items[3].rect.top(), items[2].rect.top());
    }

    // Each row gives a text with [expressions], a display format, and the exact string that one
    // data row of makeRows(1) must print.
    void formatsAndColumns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // A ".00" pattern keeps two decimals and groups thousands with a space: 1000.5 becomes "1
        // 000,50".
        QTest::newRow("pattern .00") << "[CENAR]"
                                     << "### ###.00"
                                     << "1 000,50";
        // "####" after the point shows up to four decimals and drops trailing zeros, giving "1
        // 000,5".
        QTest::newRow("pattern .####") << "[CENAR]"
                                       << "### ###.####"
                                       << "1 000,5";
        // With no pattern the number keeps the decimal comma but gets no thousands space.
        QTest::newRow("no pattern") << "[CENAR]"
                                    << ""
                                    << "1000,5";
        // A date with no pattern prints day and month without leading zeros.
        QTest::newRow("date") << "[DATUM]"
                              << ""
                              << "7.3.2014";
        QTest::newRow("date pattern") << "[DATUM]"
                                      << "dd.MM.yyyy"
                                      << "07.03.2014";
        // Text outside the brackets is kept. The data set prefix and the quotes around the field
        // name are accepted.
        QTest::newRow("quoted with data set") << "<[frxDBDataset1.\"JKPOV\"]>"
                                              << ""
                                              << "<J0000>";
        // Field names match regardless of case.
        QTest::newRow("bare name, any case") << "[jkpov]"
                                             << ""
                                             << "J0000";
        // Of the two STREDISKO columns, a bare name takes the first in field order, which is
        // prijem's 777.
        QTest::newRow("shared name gives the first") << "[STREDISKO]"
                                                     << ""
                                                     << "777";
        // A table prefix picks the column from that table, so each expression resolves on its own.
        QTest::newRow("qualified by table") << "[strediska.STREDISKO]/[prijem.STREDISKO]"
                                            << ""
                                            << "Sklad/777";
        QTest::newRow("qualified inside quotes") << "[frxDBDataset1.\"strediska.STREDISKO\"]"
                                                 << ""
                                                 << "Sklad";
        // Variables are set on the report with setVariable before prepare.
        QTest::newRow("variable") << "Od [oddata] do [dodata]"
                                  << ""
                                  << "Od 1.1.2014 do 31.12.2014";
        // Line# is 1 for the first data row.
        QTest::newRow("line number") << "[Line#]."
                                     << ""
                                     << "1.";
        QTest::newRow("plain text") << "Bez výrazu"
                                    << ""
                                    << "Bez výrazu";
    }
    // Builds a template in code with only a data band 5 mm high, holding one 100 mm text object,
    // so the page holds just the one evaluated text.
    void formatsAndColumns() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const RowSet rows = makeRows(1);
        Template t;
        t.data = Band{BandKind::Data, 5, false, false, {}};
        Obj o;
        o.text = text;
        o.format = format;
        o.rect = QRectF(0, 0, 100, 5);
        t.data->objects.push_back(o);
        // setTemplate comes before setVariable here, so the variables are added to a template that
        // does not declare them.
        Report r;
        r.setTemplate(t);
        r.setData(&rows);
        r.setVariable(QStringLiteral("oddata"), QStringLiteral("1.1.2014"));
        r.setVariable(QStringLiteral("dodata"), QStringLiteral("31.12.2014"));
        // prepare runs with the current template, data and variables each time it is called.
        QCOMPARE(r.prepare().pageTexts(0), QStringList{expected});
        // setVariable added oddata to the template's own variable list, not just to the values
        // used for this prepare.
        QVERIFY(r.templ().variables.contains(QStringLiteral("oddata"))); // created in the template
    }

    // place and reason are substrings that ReportError::place() and reason() must contain. An
    // empty reason matches any reason, because QString::contains returns true for an empty string.
    void errors_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reason");
        QTest::newRow("malformed") << "<report><data height=\"5\"><text>x</data></report>"
                                   << "řádek 1"
                                   << "";
        QTest::newRow("not a template") << "<html/>"
                                        << "řádek 1"
                                        << "<report>";
        QTest::newRow("empty file") << ""
                                    << "řádek"
                                    << "šablonu";
        QTest::newRow("unknown column") << "<report><data height=\"5\"><text "
                                           "name=\"Memo7\">[frxDBDataset1.\"NENI\"]</text></data></report>"
                                        << "pás „Data“, objekt Memo7"
                                        << "NENI";
        // An unclosed bracket in a page header band is reported with that band as the place.
        QTest::newRow("unclosed bracket")
            << "<report><pageHeader height=\"5\"><text>[JKPOV</text></pageHeader></report>"
            << "Záhlaví stránky"
            << "]";
        // SUM over Page# fails: an aggregate may only sum data values, not a variable.
        QTest::newRow("aggregate of a variable")
            << "<report><summary height=\"5\"><text>[SUM(Page#)]</text></summary></report>"
            << "Souhrn sestavy"
            << "SUM";
        // A height that is not a number is rejected, and the offending value is quoted in the
        // reason.
        QTest::newRow("bad number") << "<report><data height=\"vysoko\"/></report>"
                                    << "řádek 1"
                                    << "vysoko";
        QTest::newRow("bad barcode kind")
            << "<report><data height=\"5\"><barcode type=\"qr\">1</barcode></data></report>"
            << "řádek"
            << "qr";
        // The template parses, but JKPOV values such as J0000 are not digits, so the failure can
        // only come when prepare evaluates the barcode for a row.
        QTest::newRow("bad EAN") << "<report><data height=\"20\"><barcode type=\"ean13\" w=\"40\" "
                                    "h=\"15\">[JKPOV]</barcode></data></report>"
                                 << "Data"
                                 << "EAN-13";
    }
    // Parsing, setData and prepare all sit inside the try, because the cases fail at different
    // steps. Reaching QFAIL means none of them threw.
    void errors() {
        QFETCH(QString, xml);
        QFETCH(QString, place);
        QFETCH(QString, reason);
        // Three rows are enough for the data band to be evaluated in the cases that only fail at
        // prepare.
        const RowSet rows = makeRows(3);
        try {
            Report r;
            r.setTemplate(parseTemplate(xml.toUtf8(), QStringLiteral("/fr3/vadna.fr3")));
            r.setData(&rows);
            r.prepare();
            QFAIL("no error");
        } catch (const ReportError &e) {
            // The file is the name given to parseTemplate, and message() must include it as well.
            QCOMPARE(e.file(), QStringLiteral("/fr3/vadna.fr3"));
            QVERIFY2(e.place().contains(place), qPrintable(e.place()));
            QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
            QVERIFY(e.message().contains(QStringLiteral("/fr3/vadna.fr3")));
        }
    }

    // A file that cannot be loaded leaves a report that still prepares: one empty page, no
    // variables and no template.
    void missingFileLeavesTheReportEmpty() {
        Report r;
        r.setVariable(QStringLiteral("x"), 1);
        // loadFromFile reports failure by returning false rather than by throwing.
        QVERIFY(!r.loadFromFile(QStringLiteral("/no/such/pri1.fr3")));
        QVERIFY(r.templ().isEmpty());
        // The variable set before the failed load is gone afterwards, so callers must set
        // variables after loading.
        QVERIFY(r.variableNames().isEmpty());
        const PreparedReport p = r.prepare();
        // An empty template still yields one page rather than none, so viewers and exporters
        // always have a page to show.
        QCOMPARE(p.pageCount(), 1);
        QVERIFY(p.pageTexts(0).isEmpty());
    }

    void shippedTemplatesRoundTrip_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("pri1") << "pri1.fr3";
        QTest::newRow("pri11") << "pri11.fr3";
    }
    // Each shipped template must load with data, page header and column footer bands. Saving,
    // parsing the saved bytes and saving again must give the same bytes. The check compares two
    // saves, not a save with the original file, so the writer's own format is the fixed point.
    void shippedTemplatesRoundTrip() {
        QFETCH(QString, file);
        const Template t = loadTemplate(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/") + file);
        QVERIFY(t.data.has_value() && t.pageHeader.has_value() && t.columnFooter.has_value());
        const QByteArray once = saveTemplate(t);
        QCOMPARE(saveTemplate(parseTemplate(once, file)), once);
    }

    void groupsRoundTripInOrder() {
        // The fixture declares two groups, and the number of groups must survive parsing.
        Template t = parse(fixture(QStringLiteral("groups_roundtrip")));
        QCOMPARE(t.groups.size(), size_t(2));
        // The saved template is parsed under the name "x", which only labels errors.
        const Template back = parseTemplate(saveTemplate(t), QStringLiteral("x"));
        // Groups keep their order from outer to inner through a save. Swapping them would change
        // the nesting of the report.
        QCOMPARE(back.groups[0].condition, QStringLiteral("A"));
        QCOMPARE(back.groups[1].condition, QStringLiteral("B"));
        // The group footer is optional: group 0 has none, while group 1 keeps its footer and its
        // keepTogether flag.
        QVERIFY(back.groups[1].footer->keepTogether);
        QVERIFY(!back.groups[0].footer.has_value());
    }

    // Each row gives a barcode type, the value put in the template, and what zbarimg must print
    // after scanning the rendered page.
    void barcodesDecode_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("EAN-13") << "ean13"
                                << "8594001234561"
                                << "EAN-13:8594001234561";
        // Given 12 digits, the engine appends the EAN-13 check digit. The weights 1,3,1,3,… sum to
        // 89 for these digits, and (10 − 9) mod 10 = 1.
        QTest::newRow("EAN-13 check digit added") << "ean13"
                                                  << "859400123456"
                                                  << "EAN-13:8594001234561";
        QTest::newRow("EAN-8") << "ean8"
                               << "96385074"
                               << "EAN-8:96385074";
        QTest::newRow("Code 128") << "code128"
                                  << "2147770001"
                                  << "CODE-128:2147770001";
    }
    // Renders one barcode on a small page to an image and scans it with zbarimg. The bars must be
    // drawn precisely enough for a real decoder.
    void barcodesDecode() {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        // The page is 80 × 40 mm with 5 mm margins. The 60 × 25 mm barcode fills a title band 25
        // mm high, and the type and value are placed in the XML with arg.
        Template t = parse(
            QStringLiteral(
                "<report><page width=\"80\" height=\"40\" left=\"5\" top=\"5\" right=\"5\" bottom=\"5\"/>"
                "<title height=\"25\"><barcode x=\"5\" y=\"0\" w=\"60\" h=\"25\" "
                "type=\"%1\">%2</barcode></title></report>")
                .arg(type, value));
        Report r;
        r.setTemplate(t);
        const PreparedReport p = r.prepare();
        QVERIFY(!p.pages[0].empty());
        // More than 10 bar rectangles shows the value was encoded, not left as a placeholder.
        QVERIFY(p.pages[0][0].bars.size() > 10);
        // At 12 pixels per mm the image is 960 × 480 px, enough for the narrowest bar to cover
        // whole pixels.
        QImage img(QSize(80 * 12, 40 * 12), QImage::Format_RGB32); // 12 px per mm
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            renderPage(painter, p, 0, QRectF(0, 0, img.width(), img.height()));
        }
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // A missing zbarimg fails the test rather than skipping it.
        QVERIFY2(!zbar.isEmpty(), "zbarimg (zbar-tools, installed by scripts/deps.sh) is missing");
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("kod.png"));
        QVERIFY(img.save(png));
        QProcess z;
        z.start(zbar, {QStringLiteral("--quiet"), png});
        // The wait is limited to 20 s, and only standard output is read, trimmed of its line end.
        QVERIFY(z.waitForFinished(20000));
        const QString got = QString::fromUtf8(z.readAllStandardOutput()).trimmed();
        // zbar reports an EAN-8 inside a zero-padded EAN-13 number
        QVERIFY2(got == decoded || (type == QLatin1String("ean8") &&
                                    got.startsWith(QLatin1String("EAN-13:0000")) && got.contains(value)),
                 qPrintable(got));
    }

    // The PDF writer's pages are compressed at level 2 while a PDF is written on the thread
    // (the program's deflateInit_ is the one the libraries call), at the level asked for
    // otherwise; either way they inflate to what went in.
    // zlib data inflated (at most `capacity` bytes); none when it is not zlib data.
    static std::optional<QByteArray> inflated(const QByteArray &packed, qsizetype capacity) {
        // The output buffer is capacity bytes. uncompress returns Z_BUF_ERROR when the data
        // inflates to more than that, so nullopt also covers data that is too large, not only data
        // that is not zlib.
        QByteArray out(capacity, Qt::Uninitialized);
        uLongf length = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef *>(out.data()), &length,
                       reinterpret_cast<const Bytef *>(packed.constData()), uLong(packed.size())) != Z_OK)
            return std::nullopt;
        // length now holds the number of bytes actually inflated, so the buffer is cut to that
        // size.
        out.resize(qsizetype(length));
        return out;
    }

    // Checks that Z_DEFAULT_COMPRESSION means level 6 normally and level 2 while a
    // QuickPageCompression object lives, that explicit levels are never changed, and that the
    // streams of a real PDF recompress at level 2 to the same bytes.
    void pageCompressionLevel() {
        QByteArray page;
        // 20000 lines of varied text operators, about 400 KB, make levels 2, 6 and 9 produce
        // different bytes.
        for (int i = 0; i < 20000; ++i)
            page += QByteArray::number(20 + i * 7 % 61) + " 0 Td <00" + QByteArray::number(10 + i * 13 % 89) +
                    "> Tj\n";
        // atDefault goes through deflateInit with the default level, the path the PDF writer
        // takes, whereas compress2 below always names its level.
        auto atDefault = [&] {
            z_stream s{};
            if (deflateInit(&s, Z_DEFAULT_COMPRESSION) != Z_OK) return QByteArray();
            // deflateBound is large enough for the whole stream, so one deflate call with Z_FINISH
            // must end with Z_STREAM_END. Anything else gives an empty result, which the checks
            // then reject.
            QByteArray out(int(deflateBound(&s, uLong(page.size()))), Qt::Uninitialized);
            s.next_in = reinterpret_cast<Bytef *>(page.data());
            s.avail_in = uInt(page.size());
            s.next_out = reinterpret_cast<Bytef *>(out.data());
            s.avail_out = uInt(out.size());
            const int rc = deflate(&s, Z_FINISH);
            // total_out is the compressed size; the buffer is cut to it before the stream is
            // freed.
            out.resize(int(s.total_out));
            deflateEnd(&s);
            return rc == Z_STREAM_END ? out : QByteArray();
        };
        auto packedAt = [](const QByteArray &data, int level) {
            // compressBound gives compress2 room for the worst case, so a failure only comes from
            // a bad level or a lack of memory.
            QByteArray out(int(compressBound(uLong(data.size()))), Qt::Uninitialized);
            uLongf length = uLongf(out.size());
            if (compress2(reinterpret_cast<Bytef *>(out.data()), &length,
                          reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                          level) != Z_OK)
                return QByteArray();
            out.resize(int(length));
            return out;
        };
        auto atLevel = [&](int level) { return packedAt(page, level); };
        const QByteArray usual = atDefault();
        QVERIFY(!usual.isEmpty());
        // In zlib, Z_DEFAULT_COMPRESSION is level 6, so outside a PDF the default path must match
        // an explicit 6.
        QCOMPARE(usual, atLevel(6));
        const QByteArray nine = atLevel(9);
        QByteArray quick;
        {
            // The default is lowered only while this object is alive; the block ends it.
            const QuickPageCompression writing;
            quick = atDefault();
            // An explicit level 9 is still 9 while the default is lowered.
            QCOMPARE(atLevel(9), nine); // an explicit level stays
        }
        // The default path's output is byte-identical to level 2, and differs from level 6.
        QCOMPARE(quick, atLevel(2));
        QVERIFY(quick != usual);
        // Once the object is gone, the default path gives level 6 output again.
        QCOMPARE(atDefault(), usual); // after the PDF, the default again

        // a PDF's pages as the writer (a library) compressed them: at level 2
        QTemporaryDir dir;
        // listPdf writes the 60-row list, three pages, into the temporary directory.
        const QString pdf = listPdf(dir);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        int pages = 0;
        // Every "stream\n" marks a possible stream. Searching again from at + 1 moves past the
        // current match.
        for (qsizetype at = bytes.indexOf("stream\n"); at >= 0; at = bytes.indexOf("stream\n", at + 1)) {
            // The data begins after the 7 bytes of "stream\n".
            const qsizetype begin = at + 7, end = bytes.indexOf("endstream", begin);
            // A "stream" preceded by "end" is the tail of "endstream" and starts nothing. A stream
            // with no end is skipped too.
            if (end < 0 || bytes.mid(at - 3, 3) == "end") continue;
            const QByteArray packed =
                bytes.mid(begin, end - begin).chopped(1); // the line end before "endstream"
            // Page text compresses well, so 40 times the packed size plus 4096 bytes leaves room
            // for any page here.
            const std::optional<QByteArray> content = inflated(packed, packed.size() * 40 + 4096);
            if (!content) continue;                  // not compressed, or not by zlib
            // Only page content streams draw text with Tj; fonts and other streams are skipped.
            if (!content->contains(" Tj")) continue; // a font, not a page
            // Recompressing the inflated page at level 2 must give exactly the bytes in the file,
            // which shows the writer used level 2.
            QCOMPARE(packed, packedAt(*content, 2));
            ++pages;
        }
        // The list has three pages, so at least two matching streams must have been found.
        QVERIFY(pages >= 2);
        // Both the level-6 and the level-2 stream inflate to exactly the original page.
        for (const QByteArray &packed : {usual, quick})
            QCOMPARE(inflated(packed, page.size()), std::optional<QByteArray>(page));
    }

    // The writer frees its page buffers after each page: from the first PDF on, the process keeps
    // freed heap for the next page, rather than giving it back and faulting it in again.
    void pageBuffersStayInTheHeap() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer replaces glibc's allocator, so the heap counters below would not mean the
        // same.
        QSKIP("a sanitizer's allocator stands in for glibc's here");
#elif defined(__GLIBC__)
        // A PDF must have been written first; the heap limits being checked hold from then on.
        QTemporaryDir dir;
        listPdf(dir);
        const size_t block = 20 * 1024 * 1024; // above what glibc would take from the heap
        void *p = malloc(block);
        QVERIFY(p);
        // Writing to every byte makes the block's pages really used before they are counted.
        memset(p, 1, block);
        // mallinfo2 counts mapped blocks in hblkhd, the heap arena in arena and free heap bytes in
        // fordblks. Taking it before and after the free compares the two states.
        const struct mallinfo2 used = mallinfo2();
        free(p);
        const struct mallinfo2 freed = mallinfo2();
        // If the 20 MiB block had its own mapping, free would unmap it and hblkhd would drop.
        QCOMPARE(freed.hblkhd, used.hblkhd); // it was no mapping of its own
        QCOMPARE(freed.arena, used.arena);   // nor was the heap cut back
        // The freed 20 MiB stays counted as free heap, ready for the next allocation of that size.
        QVERIFY(freed.fordblks >= block);
#else
        QSKIP("the heap's limits are set for glibc only");
#endif
    }

    // The list fixture with 60 rows written as seznam.pdf into `dir`; its path.
    static QString listPdf(const QTemporaryDir &dir, const QString &title = {}) {
        // These are the same rows and fixture as bandsAcrossPages, so the PDF has three pages with
        // the texts checked there.
        const RowSet rows = makeRows(60);
        Report r;
        r.setTemplate(parse(fixture(QStringLiteral("list"))));
        r.setData(&rows);
        const QString pdf = dir.filePath(QStringLiteral("seznam.pdf"));
        // An empty title is passed on unchanged when the caller gives none.
        exportPdf(r.prepare(), pdf, title);
        return pdf;
    }

    // Reads back the list PDF with poppler's pdftotext and pdffonts. The texts must survive, the
    // page count must hold, and every font must be embedded.
    void pdfHasTheTextAndFonts() {
        QTemporaryDir dir;
        const QString pdf = listPdf(dir, QStringLiteral("Seznam"));
        QProcess text;
        // "-" makes pdftotext write to standard output. If the tool is missing, waitForFinished
        // returns false and the test fails.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Hlavička 2/3")), qPrintable(out.left(400)));
        QVERIFY(out.contains(QStringLiteral("Strana celkem 23 264,50")));
        QVERIFY(out.contains(QStringLiteral("Celkem 61 800,00 (60)")));
        QVERIFY(out.contains(QStringLiteral("Zápatí 3")));
        // pdftotext ends each page with a form feed, so three form feeds mean three pages.
        QCOMPARE(out.count(QLatin1Char('\f')), 3); // pages
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        QVERIFY(fonts.waitForFinished(20000));
        const QStringList lines =
            QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 2);
        // pdffonts prints two header lines, the column titles and a rule, before one line per
        // font. The " yes " in each font line is its embedded column.
        for (const QString &l : lines.mid(2))
            QVERIFY2(l.contains(QStringLiteral(" yes ")), qPrintable(l)); // embedded
    }

    // Letters that a font would join ("fi", "fl") stay letters in the PDF, so a reader finds the words.
    void pdfKeepsLettersApart() {
        // Tahoma at 10 pt would join "fi" and "fl". The exact phrase must come back from pdftotext
        // for each word to be found.
        Report r;
        r.setTemplate(parse(QByteArrayLiteral(
            "<report><page width=\"210\" height=\"297\"/><title height=\"20\"><text x=\"0\" y=\"0\" "
            "w=\"180\" h=\"8\" font=\"Tahoma\" size=\"10\">Acidofilní mléko, flétna, official</text>"
            "</title></report>")));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("slova.pdf"));
        exportPdf(r.prepare(), pdf);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Acidofilní mléko, flétna, official")), qPrintable(out));
    }

    // The PDF places its texts where the preview does: left, right and centred in their boxes,
    // a long name wrapped in a growing box, a number wider than its box cut at the box, and a
    // letter of another script still painted. Word boxes come from pdftotext, in points.
    void pdfPlacesTexts() {
        // With zero margins, template millimetres are page millimetres, so each expected position
        // is the box edge plus or minus the 0.5 mm padding, converted to points.
        Report r;
        r.setTemplate(parse(QByteArrayLiteral(
            "<report><page width=\"210\" height=\"297\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\"/>"
            "<title height=\"60\">"
            "<text x=\"20\" y=\"0\" w=\"60\" h=\"5\" font=\"Tahoma\" size=\"8\">Vlevo</text>"
            "<text x=\"20\" y=\"6\" w=\"60\" h=\"5\" font=\"Tahoma\" size=\"8\" align=\"right\">1 "
            "234,50</text>"
            "<text x=\"20\" y=\"12\" w=\"60\" h=\"5\" font=\"Tahoma\" size=\"8\" "
            "align=\"center\">Střed</text>"
            "<text x=\"20\" y=\"18\" w=\"30\" h=\"5\" font=\"Tahoma\" size=\"8\" canGrow=\"true\">"
            "Žluťoučký kůň úpěl ďábelské ódy celé odpoledne</text>"
            "<text x=\"20\" y=\"40\" w=\"10\" h=\"5\" font=\"Tahoma\" size=\"8\" align=\"right\">"
            "987654321</text>"
            "<text x=\"20\" y=\"46\" w=\"60\" h=\"5\" font=\"Tahoma\" size=\"8\">Cena € 5 → Ω</text>"
            "</title></report>")));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("mista.pdf"));
        exportPdf(r.prepare(), pdf);
        // With -bbox, pdftotext writes HTML in which each word carries its box in points.
        const std::optional<QString> html =
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(html);
        // word -> xMin, xMax, yMin
        QMap<QString, std::array<double, 3>> words;
        // The pattern relies on the attribute order xMin, yMin, xMax, yMax. Groups 1 to 4 are
        // xMin, yMin, xMax and the word.
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                           "yMax=\"[\\d.]+\">([^<]*)</word>"));
        for (auto m = word.globalMatch(*html); m.hasNext();) {
            const auto w = m.next();
            // Each word is stored as xMin, xMax, yMin; a word that appears twice keeps its last
            // box.
            words.insert(w.captured(4),
                         {w.captured(1).toDouble(), w.captured(3).toDouble(), w.captured(2).toDouble()});
        }
        // One mm is 72 / 25.4 ≈ 2.835 points.
        const double pt = 72 / 25.4;
        // 0.6 pt, about 0.21 mm, allows for glyph side bearings and rounding in the tool.
        auto near = [](double a, double b) { return std::abs(a - b) < 0.6; };
        QVERIFY2(words.contains(QStringLiteral("Vlevo")), qPrintable(*html));
        // The box starts at 20 mm, so the left-aligned text starts at 20.5 mm, about 58.1 pt.
        QVERIFY(near(words[QStringLiteral("Vlevo")][0], 20.5 * pt));
        // The right-aligned box ends at 80 mm, so its last word ends at 79.5 mm, about 225.4 pt.
        QVERIFY(near(words[QStringLiteral("234,50")][1], 79.5 * pt));
        const auto &mid = words[QStringLiteral("Střed")];
        // The centred word's midpoint is the box centre, 20 + 60 / 2 = 50 mm.
        QVERIFY(near((mid[0] + mid[1]) / 2, 50 * pt));
        // wrapped: the last word on a lower line than the first, both inside the box
        const auto &first = words[QStringLiteral("Žluťoučký")], &last = words[QStringLiteral("odpoledne")];
        // The last word sits more than 3 mm lower than the first, so the text wrapped onto more
        // than one line.
        QVERIFY(last[2] > first[2] + 3 * pt);
        QVERIFY(near(first[0], 20.5 * pt) && near(last[0], 20.5 * pt));
        // Words whose top lies between 18 and 38 mm belong to the wrapped box. Each must end
        // before 49.6 mm, which is the 50 mm right edge less the padding, with 0.1 mm to spare.
        for (const auto &w : words)
            if (w[2] > 18 * pt && w[2] < 38 * pt) QVERIFY(w[1] < 49.6 * pt);
        // the wide number ends at its box's right edge
        const auto wide = std::find_if(words.keyValueBegin(), words.keyValueEnd(), [](const auto &kv) {
            return kv.first.contains(QStringLiteral("4321"));
        });
        QVERIFY(wide != words.keyValueEnd());
        // The box ends at 30 mm. Aligned right, the visible part ends at 29.5 mm, so the cut falls
        // on the left.
        QVERIFY(near(wide->second[1], 29.5 * pt));
        // €, → and Ω must each come back as a word, so a letter from another script is drawn
        // rather than dropped.
        QVERIFY(words.contains(QStringLiteral("€")) && words.contains(QStringLiteral("→")) &&
                words.contains(QStringLiteral("Ω")));
    }

    // The customer card: one card-sized page with the title, the name, IČO, the discount and
    // validity, and the card number as a Code 128 barcode that scans back.
    void customerCard_data() {
        // Each row gives the card fields for cardRow, the card number the report must print and
        // encode, and the discount text expected for SLEVA.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ico");
        QTest::addColumn<double>("sleva");
        QTest::addColumn<QString>("plati");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("discount");
        // 2.5 prints as "2,5 %", while 5.0 and 10.0 drop their zero decimals.
        QTest::newRow("id 42") << 42 << QStringLiteral("Pekárna O'Brien & Šťastný s.r.o.")
                               << QStringLiteral("27345610") << 2.5 << QStringLiteral("A")
                               << QStringLiteral("20900042") << QStringLiteral("Sleva: 2,5 %");
        QTest::newRow("id 99999") << 99999 << QStringLiteral("Žluťoučký kůň, Řeřicha a spol.")
                                  << QStringLiteral("1234567890") << 5.0 << QStringLiteral("N")
                                  << QStringLiteral("20999999") << QStringLiteral("Sleva: 5 %");
        // The two 60-character names test the longest value the column holds; capitals are the
        // widest case.
        QTest::newRow("60 characters")
            << 7 << QStringLiteral("Velkoobchod s potravinami a drogerií Šťastný & O'Neill, a.s.")
            << QStringLiteral("45007919") << 10.0 << QStringLiteral("A") << QStringLiteral("20900007")
            << QStringLiteral("Sleva: 10 %");
        QTest::newRow("60 capitals") << 12345
                                     << QStringLiteral(
                                            "ŽELEZÁŘSTVÍ, STAVEBNINY A ZAHRADNICKÉ POTŘEBY MWM ŠŤASTNÝ AS")
                                     << QStringLiteral("60193336") << 0.0 << QStringLiteral("A")
                                     << QStringLiteral("20912345") << QStringLiteral("Sleva: 0 %");
    }
    // Prepares zka1.fr3 for one card. Every item must lie in the printable area, every text must
    // fit its box at the engine's measuring resolution, no two texts may overlap, and the barcode
    // must scan back from the exported PDF.
    void customerCard() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, ico);
        QFETCH(double, sleva);
        QFETCH(QString, plati);
        QFETCH(QString, number);
        QFETCH(QString, discount);
        // The cases are only valid for names the card column can hold.
        QVERIFY(name.size() <= 60); // the column's length
        const RowSet rows = cardRow(id, name, ico, sleva, plati);
        // This checks cardRow's numbering before the report is involved, so a failure further on
        // lies in the report.
        QCOMPARE(rows.value(0, QStringLiteral("CISLOKARTY")).toString(), number);
        Report r;
        // loadFromFile sets the template, and the data is set after it.
        QVERIFY(r.loadFromFile(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/zka1.fr3")));
        r.setData(&rows);
        const PreparedReport p = r.prepare();

        // one page of a payment card's size
        QCOMPARE(p.pageCount(), 1);
        // 85.6 × 54 mm is the page size set by zka1.fr3.
        QCOMPARE(p.pageSize, QSizeF(85.6, 54));
        const QStringList texts = p.pageTexts(0);
        QVERIFY2(texts.contains(QStringLiteral("Zákaznická karta")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(name));
        QVERIFY(texts.contains(QStringLiteral("IČO: ") + ico));
        QVERIFY(texts.contains(discount));
        QVERIFY(texts.contains(QStringLiteral("Platí: ") + plati));
        QVERIFY(texts.contains(QStringLiteral("Vydána 7.3.2015")));

        // everything stays on the card, readable and whole: texts fit their boxes (the name may
        // wrap), nothing leaves the printable area
        QImage device(1, 1, QImage::Format_Mono);
        // 47244 dots per metre is 1200 / 0.0254, so the font metrics below use the same resolution
        // as the engine.
        device.setDotsPerMeterX(47244); // 1200 dpi, as the engine measures
        device.setDotsPerMeterY(47244);
        const double pxPerMm = 1200.0 / 25.4;
        const QRectF card(0, 0, 85.6, 54);
        // The printable area is inset 2.5 mm from every edge: 80.6 × 49 mm.
        const QRectF printable = card.adjusted(2.5, 2.5, -2.5, -2.5);
        int barcodes = 0;
        for (const Item &i : p.pages[0]) {
            // Each item keeps an index into p.styles, the object it was made from, for its font,
            // size and wrapping.
            const Obj &s = p.styles[size_t(i.style)];
            QVERIFY2(printable.contains(i.rect), qPrintable(i.text));
            if (i.kind == ObjKind::Text && !i.text.isEmpty()) {
                QVERIFY2(s.fontSize >= 7, qPrintable(i.text));
                const QFontMetricsF fm(objectFont(s), &device);
                // 1 mm of padding, 0.5 mm per side, is taken off. A 40 mm box leaves 39 mm, which
                // is about 1842.5 px at 1200 dpi.
                const double w = (i.rect.width() - 1.0) * pxPerMm; // less the padding
                // Wrap or canGrow lets the text wrap at words; otherwise it is measured on a
                // single line and must fit its width.
                const int flags = int(Qt::AlignLeft | Qt::AlignTop) |
                                  (s.wrap || s.canGrow ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
                // A height of 1e7 px leaves height unlimited, so the width limit alone decides
                // where words wrap.
                const QRectF need = fm.boundingRect(QRectF(0, 0, w, 1e7), flags, i.text);
                // Half a pixel of slack absorbs rounding in the font metrics.
                QVERIFY2(need.width() <= w + 0.5, qPrintable(QStringLiteral("%1: %2 > %3 mm")
                                                                 .arg(i.text)
                                                                 .arg(need.width() / pxPerMm)
                                                                 .arg(w / pxPerMm)));
                // The wrapped height must fit the item's height, so a name on two lines needs a
                // box that grew or was tall enough.
                QVERIFY2(need.height() <= i.rect.height() * pxPerMm + 0.5,
                         qPrintable(QStringLiteral("%1: %2 > %3 mm")
                                        .arg(i.text)
                                        .arg(need.height() / pxPerMm)
                                        .arg(i.rect.height())));
            }
            if (i.kind == ObjKind::Barcode) {
                ++barcodes;
                QCOMPARE(i.text, number);
                QVERIFY(i.bars.size() > 10);
                // Each bar must lie within the barcode's box, give or take 0.01 mm.
                for (const QRectF &bar : i.bars)
                    QVERIFY(i.rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(bar));
                // There is exactly one text under the bars, and it is the card number.
                QCOMPARE(i.barTexts.size(), size_t(1)); // the number under the bars
                QCOMPARE(i.barTexts[0].text, number);
                QVERIFY(i.barTexts[0].pos.y() <= i.rect.bottom() + 0.01);
                // Drawn at 85 % of its size, the number must still be at least 7 pt, which is
                // about 2.47 mm. The size must therefore be about 2.9 mm or more.
                QVERIFY(i.barTexts[0].size * 0.85 >= 7 * 25.4 / 72); // painted at 85 % of its size
            }
        }
        QCOMPARE(barcodes, 1);
        // no text overlaps another one
        for (size_t a = 0; a < p.pages[0].size(); ++a)
            for (size_t b = a + 1; b < p.pages[0].size(); ++b) {
                const Item &ia = p.pages[0][a], &ib = p.pages[0][b];
                // Rectangles are left out of the overlap check, since they may frame texts; every
                // other pair of items must not intersect.
                if (ia.kind != ObjKind::Rect && ib.kind != ObjKind::Rect)
                    QVERIFY2(!ia.rect.intersects(ib.rect),
                             qPrintable(ia.text + QStringLiteral(" × ") + ib.text));
            }

        // the PDF: one page of 85.6 × 54 mm with the texts
        for (const char *tool : {"pdftotext", "pdfinfo", "pdftoppm"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("karta.pdf"));
        // The number in the PDF title makes each exported card distinct.
        exportPdf(p, pdf, QStringLiteral("Zákaznická karta %1").arg(number));
        // If the tool fails, an empty info fails the match below and prints what was read, rather
        // than throwing.
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}).value_or(QString());
        QVERIFY2(QRegularExpression(QStringLiteral("(?m)^Pages:\\s+1$")).match(info).hasMatch(),
                 qPrintable(info));
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("(?m)^Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // a PDF page measures whole points (0.35 mm)
        QVERIFY2(std::abs(size.captured(1).toDouble() * 25.4 / 72 - 85.6) < 0.2,
                 qPrintable(size.captured(0)));
        QVERIFY2(std::abs(size.captured(2).toDouble() * 25.4 / 72 - 54) < 0.2, qPrintable(size.captured(0)));
        const QString text =
            runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).value_or(QString());
        // One form feed means one page.
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        // simplified() collapses line breaks and runs of spaces into single spaces, so a name
        // wrapped at a space still matches in full.
        const QString flat = text.simplified(); // a wrapped name comes out on two lines
        QVERIFY2(flat.contains(QStringLiteral("Zákaznická karta")), qPrintable(text));
        QVERIFY2(flat.contains(name), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("IČO: ") + ico), qPrintable(text));
        QVERIFY2(flat.contains(discount), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("Platí: ") + plati), qPrintable(text));
        QVERIFY2(flat.contains(number), qPrintable(text)); // the number under the bars

        // the barcode scans back to the card number
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        QVERIFY2(!zbar.isEmpty(), "zbarimg (zbar-tools, installed by scripts/deps.sh) is missing");
        // With -singlefile, pdftoppm writes karta.png at 200 dpi with no page suffix. A failed run
        // gives nullopt, which fails the QVERIFY.
        QVERIFY(runTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("karta"))}));
        const QString png = dir.filePath(QStringLiteral("karta.png"));
        QVERIFY(QFileInfo::exists(png));
        // zbarimg prints the symbology and the value; the value must equal the card number.
        QCOMPARE(runTool(zbar, {QStringLiteral("--quiet"), png}).value_or(QString()).trimmed(),
                 QStringLiteral("CODE-128:") + number);
    }

    // Several cards handed at once print one card a page; the editor can save the template as
    // it reads it.
    void customerCardsOnePerPage() {
        // The second card borrows its row from another cardRow, which has the same fields, tables
        // and types, so both rows share one schema.
        RowSet rows = cardRow(1, QStringLiteral("Novák"), QStringLiteral("1"), 3, QStringLiteral("A"));
        rows.rows.push_back(
            cardRow(2, QStringLiteral("Dvořák"), QStringLiteral("2"), 2, QStringLiteral("N")).rows[0]);
        Report r;
        QVERIFY(r.loadFromFile(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/zka1.fr3")));
        r.setData(&rows);
        // Each data row starts a new page in zka1.fr3, so two rows give two pages.
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageCount(), 2);
        QVERIFY(p.pageTexts(0).contains(QStringLiteral("20900001")));
        QVERIFY(p.pageTexts(1).contains(QStringLiteral("20900002")));
        // The second page shows the second card's own PLATI value, not the first card's.
        QVERIFY(p.pageTexts(1).contains(QStringLiteral("Platí: N")));
        // The template is saved as the report holds it after loading and preparing, and it must
        // survive a save, parse and save unchanged.
        const QByteArray once = saveTemplate(r.templ());
        QCOMPARE(saveTemplate(parseTemplate(once, QStringLiteral("zka1.fr3"))), once);
    }

    // The catalogue list (sezn1.fr3): the rows of every centre in groups by SKUPINA, each group
    // with its header and item count, the column titles and "Strana x z y" on every page, prices
    // and stock in Czech number formats, the total count at the end; the texts fit their boxes
    // and do not overlap, and the PDF carries them.
    void catalogueList() {
        // The rows mirror the columns sezn1.fr3 reads, all from the seznam table, with values
        // chosen so grouping, number formats and widths can be checked.
        RowSet rows;
        rows.fields = {QStringLiteral("STREDISKO"), QStringLiteral("JKPOV"),     QStringLiteral("NAZEV"),
                       QStringLiteral("MJ"),        QStringLiteral("EAN"),       QStringLiteral("POVAHA"),
                       QStringLiteral("PC"),        QStringLiteral("DPH"),       QStringLiteral("PCSD"),
                       QStringLiteral("MNOZ"),      QStringLiteral("AKTIVNI"),   QStringLiteral("SKUPINA"),
                       QStringLiteral("ZKRATKA"),   QStringLiteral("POPIS"),     QStringLiteral("POPIS2"),
                       QStringLiteral("FOFRCISLO"), QStringLiteral("KATALOG"),   QStringLiteral("UCET1"),
                       QStringLiteral("UCET4"),     QStringLiteral("SLEVAPROC"), QStringLiteral("SLEVAKC"),
                       QStringLiteral("STAV"),      QStringLiteral("ZUSTATEK"),  QStringLiteral("NC"),
                       QStringLiteral("PNC"),       QStringLiteral("nczust")};
        for (int i = 0; i < rows.fields.size(); ++i)
            rows.tables << QStringLiteral("seznam");
        // s, d and n are the QMetaType ids for string, double and int, kept short so the type list
        // lines up with the fields.
        const int s = QMetaType::QString, d = QMetaType::Double, n = QMetaType::Int;
        // The list has one type per field, 26 in all.
        rows.types = {s, s, s, s, s, s, d, n, d, d, s, s, s, d, d, n, s, s, s, d, d, d, d, d, d, d};
        // Entries 13 and 14 start as doubles and are set to strings here.
        rows.types[13] = rows.types[14] = s; // POPIS, POPIS2
        // The centre cycles with i % 3, so row 1 is centre 101.
        const QStringList centres = {QStringLiteral("777"), QStringLiteral("101"), QStringLiteral("205")};
        // 70 items in S01 (the first one with a name of the column's full 40 characters), 20 in S02
        for (int i = 0; i < 90; ++i) {
            const bool first = i < 70;
            // Row 0's name is exactly 40 characters, the column's full length, and makes that row
            // wrap and grow.
            const QString name = i == 0  ? QStringLiteral("ŽELEZÁŘSTVÍ A STAVEBNINY ŠŤASTNÝ MWM 123")
                                 : first ? QStringLiteral("Mléko polotučné %1").arg(i)
                                         : QStringLiteral("Chléb kmínový %1").arg(i);
            // PC is 1234.5 + i. For row 1, PCSD is round(1235.5 × 121) / 100 = 149496 / 100 =
            // 1494.96, because std::round rounds the half away from zero.
            const double pc = 1234.5 + i;
            // JKPOV is "01" plus i padded to four digits, giving 010001 for row 1. EAN is
            // "85910000" plus i padded to five digits, giving 8591000000001. STAV is −1234.5678
            // for row 1, 21.645 when i is not a multiple of 4, and 0 otherwise.
            rows.rows.push_back({centres[i % 3],
                                 QStringLiteral("01%1").arg(i, 4, 10, QLatin1Char('0')),
                                 name,
                                 first ? QStringLiteral("ks") : QStringLiteral("kg"),
                                 QStringLiteral("85910000%1").arg(i, 5, 10, QLatin1Char('0')),
                                 QStringLiteral("K"),
                                 pc,
                                 first ? 21 : 15,
                                 std::round(pc * 121) / 100,
                                 1.0,
                                 QStringLiteral("A"),
                                 first ? QStringLiteral("S01") : QStringLiteral("S02"),
                                 QString(),
                                 QString(),
                                 QString(),
                                 i,
                                 QString(),
                                 QString(),
                                 QString(),
                                 0.0,
                                 0.0,
                                 i == 1  ? -1234.5678
                                 : i % 4 ? 21.645
                                         : 0.0,
                                 0.0,
                                 0.0,
                                 0.0,
                                 0.0});
        }
        // The row must have one value per field. A missing value would shift every column after
        // it.
        QCOMPARE(rows.rows[0].size(), size_t(rows.fields.size()));
        Report r;
        QVERIFY(r.loadFromFile(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/sezn1.fr3")));
        r.setData(&rows);
        const PreparedReport p = r.prepare();

        // A4 portrait, two pages
        QCOMPARE(p.pageSize, QSizeF(210, 297));
        QCOMPARE(p.pageCount(), 2);
        const QStringList first = p.pageTexts(0), second = p.pageTexts(1);
        QVERIFY2(first.contains(QStringLiteral("Seznam zboží")), qPrintable(first.join(u'|')));
        // The print date is today's, in d.M.yyyy, so this check follows the system date.
        QVERIFY(first.contains(QStringLiteral("Vytištěno ") +
                               QDate::currentDate().toString(QStringLiteral("d.M.yyyy"))));
        QVERIFY(!second.contains(QStringLiteral("Seznam zboží")));
        for (int page = 0; page < 2; ++page) {
            const QStringList texts = p.pageTexts(page);
            // Each column title appears exactly once per page, so the column header repeats on
            // every page without doubling.
            for (const char *title :
                 {"Středisko", "JKP", "Název", "MJ", "EAN", "DPH", "PC", "PC s DPH", "Stav"})
                QVERIFY2(texts.count(QString::fromUtf8(title)) == 1, title);
            // "Strana x z 2" on both pages shows the page total is known on page 1.
            QCOMPARE(withPrefix(p, page, QStringLiteral("Strana")),
                     QStringList{QStringLiteral("Strana %1 z 2").arg(page + 1)});
        }
        // the group headers, and above the columns the group that continues on the page
        QCOMPARE(first.count(QStringLiteral("Skupina S01")), 2);
        QCOMPARE(second.count(QStringLiteral("Skupina S01")), 1);
        QCOMPARE(second.count(QStringLiteral("Skupina S02")), 1);
        QCOMPARE(withPrefix(p, 1, QStringLiteral("Počet položek")),
                 (QStringList{QStringLiteral("Počet položek ve skupině S01: 70"),
                              QStringLiteral("Počet položek ve skupině S02: 20")}));
        QCOMPARE(withPrefix(p, 1, QStringLiteral("Celkem")),
                 QStringList{QStringLiteral("Celkem položek: 90")});
        // S01's count footer closes before S02's header opens.
        QVERIFY(second.indexOf(QStringLiteral("Počet položek ve skupině S01: 70")) <
                second.indexOf(QStringLiteral("Skupina S02")));
        // a row: the columns in their order, numbers the Czech way
        const qsizetype at = first.indexOf(QStringLiteral("Mléko polotučné 1"));
        // at > 1 makes at − 2 a valid index for the row's first two columns.
        QVERIFY(at > 1);
        // Nine texts in column order: centre, JKPOV, name, MJ, EAN, DPH with a percent sign, PC
        // and PCSD with two decimals, and STAV with up to four decimals.
        QCOMPARE(first.mid(at - 2, 9), (QStringList{QStringLiteral("101"), QStringLiteral("010001"),
                                                    QStringLiteral("Mléko polotučné 1"), QStringLiteral("ks"),
                                                    QStringLiteral("8591000000001"), QStringLiteral("21 %"),
                                                    QStringLiteral("1 235,50"), QStringLiteral("1 494,96"),
                                                    QStringLiteral("-1 234,5678")}));
        // Six places after the name is STAV. Row 2 shows 21,645; row 4 shows 0, with no decimals.
        QCOMPARE(first.at(first.indexOf(QStringLiteral("Mléko polotučné 2")) + 6), QStringLiteral("21,645"));
        QCOMPARE(first.at(first.indexOf(QStringLiteral("Mléko polotučné 4")) + 6), QStringLiteral("0"));

        // everything inside the margins, texts fit their boxes (the name may wrap), no overlaps
        const QString fault = reportLayoutFault(p, QRectF(10, 8, 190, 281), 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // the long name wrapped onto a second line, its row grew
        const auto longName = std::find_if(p.pages[0].begin(), p.pages[0].end(), [](const Item &i) {
            return i.text.startsWith(QStringLiteral("ŽELEZÁŘSTVÍ"));
        });
        QVERIFY(longName != p.pages[0].end());
        // A single line fits 6 mm, so a taller box shows the long name wrapped onto a second line.
        QVERIFY(longName->rect.height() > 6);
        // the template editor saves it as it reads it
        const QByteArray once = saveTemplate(r.templ());
        // Loading, preparing and saving sezn1.fr3 must give bytes that a second parse and save
        // reproduce.
        QCOMPARE(saveTemplate(parseTemplate(once, QStringLiteral("sezn1.fr3"))), once);

        // the PDF
        for (const char *tool : {"pdftotext", "pdfinfo"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("seznam.pdf"));
        exportPdf(p, pdf, QStringLiteral("Seznam zboží"));
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}).value_or(QString());
        QVERIFY2(QRegularExpression(QStringLiteral("(?m)^Pages:\\s+2$")).match(info).hasMatch(),
                 qPrintable(info));
        // pdfinfo names the A4 size when the page measures A4 within its tolerance.
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        const QString text =
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .value_or(QString());
        // -layout keeps the columns apart with spaces, and each page ends with a form feed.
        const QStringList pages = text.split(QLatin1Char('\f'));
        // Two pages give three parts, the last being whatever follows the final form feed.
        QCOMPARE(pages.size(), 3); // two pages and what follows the last form feed
        QVERIFY2(pages[0].contains(QStringLiteral("Skupina S01")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(QStringLiteral("Mléko polotučné 1")));
        QVERIFY(pages[0].contains(QStringLiteral("Strana 1 z 2")));
        QVERIFY(pages[1].contains(QStringLiteral("Skupina S02")));
        QVERIFY(pages[1].contains(QStringLiteral("Chléb kmínový 89")));
        QVERIFY(pages[1].contains(QStringLiteral("Počet položek ve skupině S02: 20")));
        QVERIFY(pages[1].contains(QStringLiteral("Celkem položek: 90")));
        QVERIFY(pages[1].contains(QStringLiteral("Strana 2 z 2")));
        // The column titles must appear on one line of each page in this order, separated by one
        // or more spaces.
        for (const QString &page : pages.mid(0, 2))
            QVERIFY(
                QRegularExpression(QStringLiteral("Středisko +JKP +Název +MJ +EAN +DPH +PC +PC s DPH +Stav"))
                    .match(page)
                    .hasMatch());
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
