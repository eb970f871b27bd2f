// Receipt printing: the print query against the database, "Tisk dokladu" with its preview,
// PDF and template editor, bad templates, and the --print-receipt command.
#include "app/prij0.h"
#include "app/receiptprint.h"
#include "common/vocabulary.h"
#include "platform/report/designer.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "testdb.h"
#include "testgui.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using testdb::Receipt;

using testgui::pdfText;
namespace {
// Deals with the next modal window, whatever it is; records its object name.
class ModalWatcher : public QObject {
public:
    // Object names of every distinct modal widget handled, in the order they appeared; tests
    // compare it to the expected dialogs, or check it is empty when no dialog should have opened.
    QStringList seen;
    // Optional handler given the modal widget; when it is unset the watcher just closes the
    // widget. Each handler in this file ends by closing, accepting or rejecting the widget so the
    // modal loop that opened it can return.
    std::function<void(QWidget *)> action;
    ModalWatcher() {
        // Polling works because the timer keeps firing inside the nested event loop a modal dialog
        // runs, so the watcher reaches the dialog while the code that opened it is still blocked.
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            // Because m_last is a QPointer, it drops to null once the handled widget is deleted,
            // so a later dialog is still recognised even if it takes the same address.
            if (!w || w == m_last) return;
            // Set before action runs because a handler can process events itself
            // (QTRY_VERIFY_WITH_TIMEOUT), during which this slot fires again for the same widget
            // and must return early instead of handling it twice.
            m_last = w;
            seen << w->objectName();
            if (action)
                action(w);
            else
                w->close();
        });
        // The timer starts in the constructor, so a watcher must exist before the action that
        // opens the dialog; it stops when the watcher goes out of scope.
        m_timer.start();
    }

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// Paths are concatenated directly, so folder must end with a separator. Each template is removed
// first because QFile::copy does not overwrite an existing file, so a template edited or replaced
// by an earlier test would otherwise survive. The copy is then made owner-readable and
// owner-writable, since the designer and badTemplates write into it.
void copyTemplates(const QString &folder) {
    QDir().mkpath(folder + QStringLiteral("fr3"));
    for (const QString &f : {QStringLiteral("pri1.fr3"), QStringLiteral("pri11.fr3")}) {
        QFile::remove(folder + QStringLiteral("fr3/") + f);
        QFile::copy(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/") + f, folder + QStringLiteral("fr3/") + f);
        QFile(folder + QStringLiteral("fr3/") + f)
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Creates or truncates path and writes bytes; open and write results are not checked, and the file
// is closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}
} // namespace

// db, messages, start and expectError come from testgui::Fixture. Every slot starts from the data
// rebuilt in init.
class TestReceiptPrint : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;
    // Program folder made by the latest window() call; each call overwrites it.
    QString folder;

    // Builds a program folder in the shared temporary dir from the server ini lines plus extra
    // ones such as typprijemky=1. It then shows the main form and waits until the form is exposed,
    // because the key and mouse clicks need a visible window. qFatal stops the whole run, since no
    // GUI test can proceed without the window.
    std::unique_ptr<TForm1> window(const QStringList &extra = {}) {
        folder = testdb::makeProgramFolder(dir, testdb::serverIni() + extra);
        auto w = std::make_unique<TForm1>(folder);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qFatal("window not shown");
        return w;
    }

    // Clicks ButtonVse so the grid reflects the table's current contents, as is also done after
    // the delete in receiptWithoutLinesAndEmptyJournal. It then finds the row holding number in
    // CISLODOKLA and makes that row current in DBGrid1, so the print actions act on that receipt.
    void selectReceipt(TForm1 &w, qint64 number) {
        QTest::mouseClick(testgui::child<QPushButton>(&w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        const int row = w.journal().headers().locate(col::CISLODOKLA, number);
        testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))
            ->setCurrentIndex(
                testgui::child<QTableView>(&w, QStringLiteral("DBGrid1"))->model()->index(row, 0));
        // A failing QCOMPARE here only returns from this helper: the test is marked failed, but
        // the caller keeps running.
        QCOMPARE(w.journal().currentNumber().value(), number);
    }

private slots:
    // The working directory moves into the temporary dir because the preview's PDF export writes
    // prijem.pdf there, as checked in previewAndPdf.
    void initTestCase() {
        start();
        QDir::setCurrent(dir.path());
    }

    void init() {
        messages.clear();
        // Switched off before each test because designerEditShowsInTheNextPrint turns it on, and
        // Tisk dokladu must open the preview, not the designer.
        rpt::overrideDesignerSwitch(false);
        testdb::clean(db);
        // Re-copied so templates changed by badTemplates or the designer test do not leak into the
        // next test.
        copyTemplates(dir.path() + QLatin1Char('/'));
        // Centre 777's ICO differs from the supplier ICO on the receipt, so printQuery can tell
        // strediska.ICO from prijem.ICO.
        db.exec(QStringLiteral(
            "insert into strediska (id, STREDISKO, ICO, FIRMA, ADR2) values (0, '777', '27345611', "
            "'Prodejna Pod Lípou s.r.o.', 'Náměstí Míru 12')"));
        // A1 sits in centre 777's catalogue with pcsd 21.5, which is the value printQuery reads
        // back for the first line and pri11 prints as 21,50.
        testdb::insertItem(db, {QStringLiteral("A1"),
                                QStringLiteral("Mléko"),
                                QStringLiteral("777"),
                                {},
                                0,
                                21,
                                QStringLiteral("A"),
                                10,
                                14,
                                21.5});
        // A2 is listed only for centre 101, so the seznam join finds no pcsd for that line, as the
        // comment on its receipt line also notes.
        testdb::insertItem(db, {QStringLiteral("A2"),
                                QStringLiteral("Jinde"),
                                QStringLiteral("101"),
                                {},
                                0,
                                21,
                                QStringLiteral("A"),
                                10,
                                14,
                                99});
        // The apostrophe in the supplier name tests literal quoting and the case-insensitive
        // search for o'brien.
        testdb::insertReceipt(db, {2267770001, QStringLiteral("777"), QDate(2026, 12, 1),
                                   QStringLiteral("12345678"), QStringLiteral("Pekárna O'Brien s.r.o.")});
        // Worked totals: 1234.5 × 10 = 12 345,00, and the A2 line gives 2 × 3.25 = 6,50, so the
        // receipt sums to 12 351,50, matching the words expected in the PDF.
        testdb::insertLine(db, 2267770001, QStringLiteral("A1"), 1234.5, 10);
        testdb::insertLine(db, 2267770001, QStringLiteral("A2"), 2, 3.25); // not in this centre's catalogue
        // A receipt with a header but no lines, for the empty-table cases.
        testdb::insertReceipt(db, {2267770002, QStringLiteral("777"), QDate(2026, 12, 2)});
    }

    void printQuery() {
        // Rows are read by position, so this expects the A1 line first and the A2 line second.
        const RowSet lines = db.select(receiptPrintStatement(QStringLiteral("2267770001")));
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.value(0, QStringLiteral("pcsd")).toDouble(), 21.5);
        QVERIFY(lines.value(1, QStringLiteral("pcsd")).isNull()); // item gone from the catalogue
        // The joined result holds ICO twice. qualifiedFieldIndex picks the strediska column, while
        // the plain name resolves to the first one, from prijem, as the select lists prijem.*
        // first.
        const int firm = lines.qualifiedFieldIndex(QStringLiteral("strediska.ICO"));
        QVERIFY(firm >= 0);
        QCOMPARE(lines.rows[0][size_t(firm)].toString(), QStringLiteral("27345611"));
        QCOMPARE(lines.value(0, QStringLiteral("ICO")).toString(),
                 QStringLiteral("12345678")); // the first: prijem
        // Likewise the prirad copy of CISLODOKLA must come after prijem's.
        QVERIFY(lines.qualifiedFieldIndex(QStringLiteral("prirad.CISLODOKLA")) >
                lines.fieldIndex(QStringLiteral("CISLODOKLA")));

        // The LEFT JOIN keeps the header row, with null line columns, when the receipt has no
        // lines.
        const RowSet empty = db.select(receiptPrintStatement(QStringLiteral("2267770002")));
        QCOMPARE(empty.rowCount(), 1); // the header prints with an empty table
        QVERIFY(empty.value(0, QStringLiteral("JKPOV")).isNull());
        // An empty number matches no receipt and yields zero rows, not an error.
        QCOMPARE(db.select(receiptPrintStatement(QString())).rowCount(), 0);
        // The statement text must match exactly, including line breaks; the number goes in as a
        // quoted string literal.
        QCOMPARE(
            receiptPrintStatement(QStringLiteral("1")).text(),
            QStringLiteral("select prijem.*,prirad.*,strediska.*,seznam.pcsd from prijem\n LEFT JOIN prirad\n"
                           " ON (prijem.cislodokla=prirad.cislodokla)\n LEFT JOIN strediska\n"
                           " ON (prijem.stredisko=strediska.stredisko)\n LEFT JOIN seznam\n"
                           " ON (prirad.stredisko=seznam.stredisko and prirad.jkpov=seznam.jkpov)\n"
                           " where prijem.CISLODOKLA = '1'"));
    }

    // Type 1 selects pri11.fr3; 0 and 2 both fall back to pri1.fr3.
    void templateByType_data() {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("file");
        QTest::newRow("0") << 0 << "fr3/pri1.fr3";
        QTest::newRow("1") << 1 << "fr3/pri11.fr3";
        QTest::newRow("2") << 2 << "fr3/pri1.fr3";
    }
    void templateByType() {
        QFETCH(int, typ);
        QFETCH(QString, file);
        QCOMPARE(receiptTemplate(qint16(typ)), file);
    }

    // The words must appear in the text extracted from the PDF, with numbers in Czech format:
    // space as thousands separator and comma as decimal mark.
    void previewAndPdf_data() {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("pri1") << 0
                              << QStringList{
                                     QStringLiteral("PRODEJNA"),   QStringLiteral("Příjemka"),
                                     QStringLiteral("2267770001"), QStringLiteral("Pekárna O'Brien s.r.o."),
                                     QStringLiteral("1 234,5"),    QStringLiteral("12 345,00"),
                                     QStringLiteral("12 351,50"),  QStringLiteral("součet")};
        QTest::newRow("pri11") << 1 << QStringList{QStringLiteral("Prodejna Pod Lípou s.r.o."),
                                                   QStringLiteral("IČO: 27345611"),
                                                   QStringLiteral("21,50"),
                                                   QStringLiteral("Celkem za doklad"),
                                                   QStringLiteral("12 351,50"),
                                                   QStringLiteral("Strana 1 z 1")};
    }
    void previewAndPdf() {
        QFETCH(int, typ);
        QFETCH(QStringList, words);
        // The typprijemky ini line picks the template, with the same mapping as templateByType.
        auto w = window({QStringLiteral("typprijemky=%1").arg(typ)});
        selectReceipt(*w, 2267770001);
        // Removed first so the exists check below proves this run wrote the PDF.
        QFile::remove(dir.filePath(QStringLiteral("prijem.pdf")));
        ModalWatcher watch;
        QStringList pageText;
        bool maximised = false;
        watch.action = [&](QWidget *m) {
            auto *preview = qobject_cast<rpt::ReportPreview *>(m);
            QVERIFY(preview);
            // The preview is expected to become maximised; QTRY polls events for up to 3 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(preview->isMaximized(), 3000);
            maximised = true;
            pageText = preview->prepared().pageTexts(0);
            // The lower-case search term has to find the mixed-case supplier name.
            QVERIFY(preview->findText(QStringLiteral("o'brien")));
            preview->findChild<QAction *>(QStringLiteral("ActionPdf"))->trigger();
            preview->accept();
        };
        // Ctrl+T opens the print; the call returns only after the handler accepts the preview.
        QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
        // Exactly one modal dialog, named frxPreview, must have appeared.
        QCOMPARE(watch.seen, QStringList{QStringLiteral("frxPreview")});
        QVERIFY(maximised);
        QVERIFY(messages.isEmpty());
        QVERIFY(pageText.join(QLatin1Char(' ')).contains(QStringLiteral("2267770001")));
        const QString pdf = dir.filePath(QStringLiteral("prijem.pdf")); // written to the working directory
        QVERIFY(QFile::exists(pdf));
        const QString text = pdfText(pdf);
        for (const QString &word : words)
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" missing in:\n") + text));
    }

    void receiptWithoutLinesAndEmptyJournal() {
        auto w = window();
        selectReceipt(*w, 2267770002);
        ModalWatcher watch;
        QStringList texts;
        watch.action = [&](QWidget *m) {
            texts = qobject_cast<rpt::ReportPreview *>(m)->prepared().pageTexts(0);
            m->close();
        };
        testgui::actionNamed(&*w, QStringLiteral("Tiskdokladu1"))->trigger();
        // QStringList::contains matches whole elements, so 2267770002 and 0,00 must each be a
        // complete text object on the page.
        QVERIFY(texts.contains(QStringLiteral("2267770002")));
        QVERIFY(texts.contains(QStringLiteral("0,00"))); // the sum of no lines

        // an empty journal: the query finds nothing, the template prints empty
        db.exec(QStringLiteral("delete from prijem"));
        QTest::mouseClick(testgui::child<QPushButton>(&*w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        texts.clear();
        testgui::actionNamed(&*w, QStringLiteral("Tiskdokladu1"))->trigger();
        // Two entries: the preview of the receipt without lines and the preview of the empty
        // journal.
        QCOMPARE(watch.seen.size(), 2);
        QVERIFY(texts.contains(QStringLiteral("Příjemka")));
        QVERIFY(!texts.contains(QStringLiteral("2267770002")));
        QVERIFY(messages.isEmpty());
    }

    void badTemplates_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty: no message, an empty preview
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("malformed") << QByteArray("<report><data height=\"5\"><text>[JKPOV]</data>")
                                   << QStringLiteral("řádek 1");
        QTest::newRow("unknown column")
            << QByteArray("<report><data height=\"5\"><text>[frxDBDataset1.\"CENA\"]</text></data></report>")
            << QStringLiteral("„CENA“");
    }
    void badTemplates() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        auto w = window();
        const QString path = dir.filePath(QStringLiteral("fr3/pri1.fr3"));
        QFile::remove(path);
        if (!content.isEmpty()) writeFile(path, content);
        selectReceipt(*w, 2267770001);
        ModalWatcher watch;
        // When an error is expected, the returned object stays alive until the slot ends.
        const auto refused = expected.isEmpty() ? nullptr : expectError(expected);
        // A non-empty placeholder, so an empty list can only come from a preview that was actually
        // shown.
        QStringList texts{QStringLiteral("not shown")};
        watch.action = [&](QWidget *m) {
            texts = qobject_cast<rpt::ReportPreview *>(m)->prepared().pageTexts(0);
            m->close();
        };
        testgui::actionNamed(&*w, QStringLiteral("Tiskdokladu1"))->trigger();
        if (expected.isEmpty()) {
            QVERIFY(messages.isEmpty());
            QCOMPARE(watch.seen, QStringList{QStringLiteral("frxPreview")});
            QVERIFY(texts.isEmpty());
        } else {
            QVERIFY(watch.seen.isEmpty()); // no preview
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].error);
            // The error text must name the full template path as well as the detail.
            QVERIFY2(messages[0].text.contains(path), qPrintable(messages[0].text));
            QVERIFY2(messages[0].text.contains(expected), qPrintable(messages[0].text));
        }
    }

    void designerEditShowsInTheNextPrint() {
        auto w = window();
        selectReceipt(*w, 2267770001);
        // With the switch on, Tisk dokladu opens the template designer instead of the preview.
        rpt::overrideDesignerSwitch(true);
        ModalWatcher watch;
        int treeBands = 0;
        watch.action = [&](QWidget *m) {
            auto *designer = qobject_cast<rpt::ReportDesigner *>(m);
            QVERIFY(designer);
            treeBands = designer->tree()->topLevelItemCount();
            QVERIFY(designer->previewPages() >= 1);
            QVERIFY(designer->lastError().isEmpty());
            // Adds a text object to the column footer, replaces its text with a label, then
            // appends a field reference, and saves the result into fr3/pri1.fr3.
            designer->select({rpt::BandKind::ColumnFooter});
            designer->addObject(rpt::ObjKind::Text);
            auto *text = designer->properties()->findChild<QPlainTextEdit *>(QStringLiteral("PropText"));
            QVERIFY(text);
            text->selectAll();
            text->insertPlainText(QStringLiteral("Převzal: "));
            designer->insertField(QStringLiteral("[frxDBDataset1.\"NAZEVPODNI\"]"));
            QVERIFY(designer->isModified());
            QVERIFY(designer->save());
            designer->reject();
        };
        testgui::actionNamed(&*w, QStringLiteral("Tiskdokladu1"))->trigger();
        QCOMPARE(watch.seen, QStringList{QStringLiteral("frxDesigner")});
        // Five top-level tree items: page, title, page header, data and column footer.
        QCOMPARE(treeBands, 5); // page, title, page header, data, column footer
        // Reloading from disk proves the save wrote the new object as the last one in the column
        // footer.
        QVERIFY(rpt::loadTemplate(dir.filePath(QStringLiteral("fr3/pri1.fr3")))
                    .columnFooter->objects.back()
                    .text.startsWith(QStringLiteral("Převzal")));

        rpt::overrideDesignerSwitch(false);
        QStringList texts;
        // The next print uses the edited template, so the field is filled with the supplier name
        // from the receipt.
        watch.action = [&](QWidget *m) {
            texts = qobject_cast<rpt::ReportPreview *>(m)->prepared().pageTexts(0);
            m->close();
        };
        testgui::actionNamed(&*w, QStringLiteral("Tiskdokladu1"))->trigger();
        QVERIFY2(texts.contains(QStringLiteral("Převzal: Pekárna O'Brien s.r.o.")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(messages.isEmpty());
    }

    // Drives the designer directly, without the main window. Loading a missing file fails, so the
    // designer starts from an empty template.
    void designerOperations() {
        rpt::Report report;
        const RowSet rows = db.select(receiptPrintStatement(QStringLiteral("2267770001")));
        report.setData(&rows);
        const QString path = dir.filePath(QStringLiteral("fr3/novy.fr3"));
        QFile::remove(path);
        QVERIFY(!report.loadFromFile(path));
        rpt::ReportDesigner d(report, path);
        d.addBand(rpt::BandKind::Data);
        d.addObject(rpt::ObjKind::Text);
        d.addObject(rpt::ObjKind::Barcode);
        d.addBand(rpt::BandKind::GroupHeader);
        QCOMPARE(d.templ().groups.size(), size_t(1));
        // Selects the second object in the data band, the barcode. Moving it by -1 puts it ahead
        // of the text, and removing it leaves only the text.
        d.select({rpt::BandKind::Data}, 1);
        d.moveSelected(-1);
        QCOMPARE(d.templ().data->objects[0].kind, rpt::ObjKind::Barcode);
        d.removeSelected();
        QCOMPARE(d.templ().data->objects.size(), size_t(1));
        // Unknown XML elements are rejected, and the error names the element; valid XML then
        // replaces the whole template.
        QVERIFY(!d.applyXml(QStringLiteral("<report><nic/></report>")));
        QVERIFY(d.lastError().contains(QStringLiteral("nic")));
        QVERIFY(
            d.applyXml(QStringLiteral("<report><data height=\"7\"><text>[JKPOV]</text></data></report>")));
        QCOMPARE(d.templ().data->height, 7.0);
        // Polled because the page count may update only after events are processed.
        QTRY_COMPARE(d.previewPages(), 1);
        QVERIFY(d.save());
        QCOMPARE(rpt::loadTemplate(path).data->objects.front().text, QStringLiteral("[JKPOV]"));
    }

    // templ "-" deletes pri1.fr3, and other non-empty bytes replace it. Exit code 0 means success,
    // 1 an error, 2 a usage error. The no-database row points at port 1 on localhost.
    void commandLine_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<QByteArray>("templ"); // replaces pri1.fr3 when set
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        const QStringList server = testdb::serverIni();
        QTest::newRow("ok") << "2267770001" << server << QByteArray() << 0 << QString();
        QTest::newRow("no lines") << "2267770002" << server << QByteArray() << 0 << QString();
        QTest::newRow("no such receipt")
            << "2267779999" << server << QByteArray() << 1 << QStringLiteral("Doklad 2267779999 neexistuje.");
        QTest::newRow("no database") << "2267770001"
                                     << QStringList{QStringLiteral("IP=127.0.0.1"),
                                                    QStringLiteral("SQLport=1")}
                                     << QByteArray() << 1 << QStringLiteral("Chyba databáze");
        QTest::newRow("bad template") << "2267770001" << server << QByteArray("<report><data>") << 1
                                      << QStringLiteral("Chyba v šabloně");
        QTest::newRow("missing template")
            << "2267770001" << server << QByteArray("-") << 1 << QStringLiteral("neexistuje");
        QTest::newRow("usage") << "" << server << QByteArray() << 2 << QStringLiteral("Použití");
    }
    void commandLine() {
        QFETCH(QString, number);
        QFETCH(QStringList, ini);
        QFETCH(QByteArray, templ);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        // Each row gets its own program folder, separate from the shared dir.
        QTemporaryDir programDir;
        const QString programFolder = testdb::makeProgramFolder(programDir, ini);
        copyTemplates(programFolder);
        if (templ == "-")
            QFile::remove(programFolder + QStringLiteral("fr3/pri1.fr3"));
        else if (!templ.isEmpty())
            writeFile(programFolder + QStringLiteral("fr3/pri1.fr3"), templ);
        // The binary is copied into the prepared folder so it runs with the ini file and the fr3
        // folder beside it.
        QVERIFY(QFile::copy(QStringLiteral(PRIJEM_BINARY), programFolder + QStringLiteral("prijem")));
        QFile(programFolder + QStringLiteral("prijem"))
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        const QString pdf = programDir.filePath(QStringLiteral("doklad.pdf"));
        QProcess p;
        // Display variables are removed so the command is exercised without a GUI display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--print-receipt")};
        // An empty number leaves out the argument, which produces the usage error.
        if (!number.isEmpty()) args << number;
        args << QStringLiteral("--pdf") << pdf;
        p.start(programFolder + QStringLiteral("prijem"), args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        // Standard output must stay empty in every case; errors go only to standard error.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString());
        if (exitCode == 0) {
            QCOMPARE(err, QString()); // nothing printed on success
            const QString text = pdfText(pdf);
            // A successful run must produce a PDF that contains both the receipt number and the
            // document title.
            QVERIFY2(text.contains(number) && text.contains(QStringLiteral("Příjemka")), qPrintable(text));
        } else {
            QVERIFY2(err.contains(error), qPrintable(err));
        }
    }
};

// QTEST_MAIN creates the application object the widgets need, then runs the slots in order.
QTEST_MAIN(TestReceiptPrint)
#include "tst_receiptprint.moc"
