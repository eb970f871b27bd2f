// The master-data windows driven by mouse and keys against the database: the address book, the
// centres and the customer cards.
#include "masterdata/adre.h"
#include "masterdata/strediska.h"
#include "masterdata/zakakarty.h"
#include "platform/report/engine.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "receipt/nabadre.h"
#include "testdb.h"
#include "testgui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using testgui::child;
using testgui::click;
using testgui::column;
using testgui::pdfText;
using testgui::whenDialog;

namespace {
// Focuses the field and selects all of it, so the typed text replaces what the field held instead
// of being added to it. Typing goes through testgui::typeText as key events, so the window reacts
// to it as it would to a user.
void setText(QWidget *w, const QString &name, const QString &text) {
    auto *e = child<QLineEdit>(w, name);
    e->setFocus();
    e->selectAll();
    testgui::typeText(e, text);
}
} // namespace

// The fixture supplies db, messages, answer, start, expectError and messageTexts. The temporary
// directory is the application directory for every window built here, so the report templates and
// the PDF live there and vanish with the test.
class TestMasterData : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by every window in the tests. It is built once over the temporary directory and opens
    // its own database connection. Its PC number "07" is what the scratch table names checked
    // later carry, for example tmp07adr.
    std::unique_ptr<AppContext> ctx;

    // The table name is pasted into the SQL text, so callers pass only fixed table names.
    int count(const QString &table) {
        return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

private slots:
    // start() must run first, because the fixture's db is used from init() on. The card template
    // zka1.fr3 is copied under fr3 in the temporary directory because the context is given that
    // directory, with a trailing slash, as its base path, and the card print looks for the
    // template there.
    void initTestCase() {
        start();
        QDir().mkpath(dir.filePath(QStringLiteral("fr3")));
        QFile::copy(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/zka1.fr3"),
                    dir.filePath(QStringLiteral("fr3/zka1.fr3")));
        ctx = std::make_unique<AppContext>(dir.path() + QLatin1Char('/'), QStringLiteral("windows"));
        ctx->db().open(testdb::settings());
        ctx->CisloPC = QStringLiteral("07");
    }

    void init() {
        messages.clear();
        answer = {};
        testdb::clean(db);
        db.exec(
            QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA) values "
                           "(0, '12345678', 'Mlékárna', 'Zlín', 'Dlouhá 1', '760 01', 'Zlín'), "
                           "(0, '87654321', 'Pekárna O''Brien', 'Brno', 'Husova 2', '602 00', 'Brno 2'), "
                           "(0, '55555555', 'Ávéčko', 'Aš', 'Krátká 3', '352 01', 'Aš')"));
    }

    void addressBook() {
        TFadre w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFadre"), [&](QDialog *) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Adresář partnerů"));
            QCOMPARE(column(w.list(), QStringLiteral("NAZEVPODNI")),
                     (QStringList{"Ávéčko", "Mlékárna", "Pekárna O'Brien"}));
            // Panel1 is the edit panel. It stays hidden until "Přidat" or "Opravit".
            QVERIFY(!child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            // add
            click(&w, QStringLiteral("ButtonPridat"));
            QVERIFY(child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, QStringLiteral("DBEditICO")));
            setText(&w, QStringLiteral("DBEditICO"), QStringLiteral("11223344"));
            setText(&w, QStringLiteral("DBEditNAZEVPODNI"),
                    QStringLiteral("Železářství „U Kovadliny“ 100% s.r.o."));
            setText(&w, QStringLiteral("DBEditPSC"), QStringLiteral("110 00"));
            setText(&w, QStringLiteral("DBEditPOSTA"), QStringLiteral("Praha 1"));
            // Typed with a decimal comma; the database must hold 2.5, as the check below shows.
            setText(&w, QStringLiteral("DBEditSLEVA"), QStringLiteral("2,5"));
            click(&w, QStringLiteral("ButtonZapsat"));
            // On failure, the texts of every recorded message are printed.
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QVERIFY(!child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            // The three seeded partners plus the new one.
            QCOMPARE(count(QStringLiteral("adresar")), 4);
            const qint64 newId =
                db.scalar(QStringLiteral("select id from adresar where ICO = '11223344'")).toLongLong();
            QCOMPARE(
                db.scalar(QStringLiteral("select SLEVA from adresar where id = %1").arg(newId)).toDouble(),
                2.5);
            QCOMPARE(
                db.scalar(QStringLiteral("select POSTA from adresar where id = %1").arg(newId)).toString(),
                QStringLiteral("Praha 1"));
            // the list stands on the new partner; correct it: the same id
            auto *grid = child<QTableView>(&w, QStringLiteral("DBGrid1"));
            // After the save, the grid's current row must be the new partner, so "Opravit" right
            // after it corrects that row.
            QCOMPARE(w.list().value(grid->currentIndex().row(), QStringLiteral("id")).toLongLong(), newId);
            click(&w, QStringLiteral("ButtonOpravit"));
            setText(&w, QStringLiteral("DBEditSIDLO"), QStringLiteral("Praha"));
            // Escape during a correction must neither close the window nor drop the typed "Praha".
            // The following "Zapsat" still writes it.
            key(Qt::Key_Escape); // never throws the edit away
            QVERIFY(w.isVisible() && child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            click(&w, QStringLiteral("ButtonZapsat"));
            QCOMPARE(
                db.scalar(QStringLiteral("select SIDLO from adresar where id = %1").arg(newId)).toString(),
                QStringLiteral("Praha"));
            // A correction updates in place: the same id and still four rows.
            QCOMPARE(count(QStringLiteral("adresar")), 4);
            // "Zpět" after "Přidat" changes nothing
            click(&w, QStringLiteral("ButtonPridat"));
            setText(&w, QStringLiteral("DBEditICO"), QStringLiteral("99999999"));
            click(&w, QStringLiteral("ButtonZpet"));
            QCOMPARE(count(QStringLiteral("adresar")), 4);
            // delete: "Ne" keeps it, "Zrušit" deletes it
            answer = [](const MessageRequest &) { return 2; };
            click(&w, QStringLiteral("ButtonZrusit"));
            QCOMPARE(count(QStringLiteral("adresar")), 4);
            QCOMPARE(messages.last().caption, QStringLiteral("Příjem vnitro"));
            QCOMPARE(messages.last().text, QStringLiteral("Opravdu zrušit adresu?"));
            QCOMPARE(messages.last().buttons, (QStringList{"Zrušit", "Ne"}));
            // Cleared, the fixture falls back to its default reply, and with that reply the same
            // click deletes the row.
            answer = {};
            click(&w, QStringLiteral("ButtonZrusit"));
            QCOMPARE(count(QStringLiteral("adresar")), 3);
            QCOMPARE(
                db.scalar(QStringLiteral("select count(*) from adresar where id = %1").arg(newId)).toInt(),
                0);
            // a title click sorts by the column and opens "Hledat"
            {
                // The guard is dropped at the end of the block, right after the header click that
                // must open SearchDialog. The empty handler only lets the dialog appear. The click
                // lands 5 pixels into the SIDLO section, which then sorts the list as "Aš",
                // "Brno", "Zlín".
                const auto search = whenDialog(QStringLiteral("SearchDialog"), [](QDialog *) {});
                QHeaderView *h = grid->horizontalHeader();
                const int sidlo = w.list().columnOf(QStringLiteral("SIDLO"));
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(sidlo) + 5, h->height() / 2));
            }
            QCOMPARE(column(w.list(), QStringLiteral("SIDLO")), (QStringList{"Aš", "Brno", "Zlín"}));
            click(&w, QStringLiteral("ButtonOK"));
        });
        w.exec();
        // Closing the window must drop its scratch table, named with PC number 07.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp07adr'")).rowCount(), 0);
    }

    // A cell changed in the list is written at once; one the column cannot hold is refused with
    // a message and the cell shows what the table holds.
    void addressCellEditedInPlace() {
        TFadre w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFadre"), [&](QDialog *) {
            auto *grid = child<QTableView>(&w, QStringLiteral("DBGrid1"));
            // The row of the Zlín partner, looked up by ICO so the test does not depend on the
            // sort order.
            const int row = w.list().locate(QStringLiteral("ICO"), QStringLiteral("12345678"));
            // F2 opens the cell editor, which then holds the focus. Select-all and typing replace
            // the cell text, and Return commits it. The editor may be deleted on commit, hence the
            // QPointer: the wait ends once it is gone or hidden.
            auto edit = [&](const QString &field, const QString &text) {
                grid->setFocus();
                grid->setCurrentIndex(w.list().index(row, w.list().columnOf(field)));
                QTest::keyClick(grid, Qt::Key_F2);
                QWidget *editor = QApplication::focusWidget();
                QVERIFY(editor && editor != grid);
                QTest::keySequence(editor, QKeySequence::SelectAll);
                testgui::typeText(editor, text);
                const QPointer<QWidget> open(editor);
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_VERIFY(!open || !open->isVisible()); // the grid takes the text after the key
            };
            edit(QStringLiteral("SIDLO"), QStringLiteral("Zlín-Malenovice"));
            QCOMPARE(db.scalar(QStringLiteral("select SIDLO from adresar where ICO = '12345678'")).toString(),
                     QStringLiteral("Zlín-Malenovice"));
            QVERIFY(messages.isEmpty());
            // Held for the rest of the callback, around the PSC edit that must fail.
            const auto tooLong = expectError(QStringLiteral("PSC"));
            // The text is longer than the "760 01" that PSC holds, and the column refuses it.
            edit(QStringLiteral("PSC"), QStringLiteral("760 01 Zlín 1"));
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].error);
            QVERIFY2(messages[0].text.contains(QStringLiteral("PSC")), qPrintable(messages[0].text));
            // After the refusal, the model shows the stored value again, not the typed text.
            QCOMPARE(w.list().value(row, QStringLiteral("PSC")).toString(), QStringLiteral("760 01"));
            QCOMPARE(db.scalar(QStringLiteral("select PSC from adresar where ICO = '12345678'")).toString(),
                     QStringLiteral("760 01"));
        });
        w.exec();
    }

    void centres() {
        TFstredi w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFstredi"), [&](QDialog *) {
            // init() cleaned the database and seeds no centres, so the list opens empty.
            QCOMPARE(w.list().rowCount(), 0);
            click(&w, QStringLiteral("ButtonOpravit")); // an empty list: nothing happens
            QVERIFY(!child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            auto *code = child<QLineEdit>(&w, QStringLiteral("DBEditSTREDISKO"));
            click(&w, QStringLiteral("ButtonPridat"));
            QVERIFY(!code->isReadOnly());
            QCOMPARE(QApplication::focusWidget(), code);
            testgui::typeText(code, QStringLiteral("901"));
            setText(&w, QStringLiteral("DBEditFIRMA"), QStringLiteral("Prodejna Pod Lípou s.r.o."));
            setText(&w, QStringLiteral("DBEditRU1"), QStringLiteral("Děkujeme za nákup – 10% sleva"));
            click(&w, QStringLiteral("ButtonZapsat"));
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QVERIFY(code->isReadOnly());
            QCOMPARE(count(QStringLiteral("strediska")), 1);
            const qint64 id = db.scalar(QStringLiteral("select id from strediska")).toLongLong();
            QCOMPARE(db.scalar(QStringLiteral("select RU1 from strediska")).toString(),
                     QStringLiteral("Děkujeme za nákup – 10% sleva"));
            // every column of the table is listed, in its order
            QCOMPARE(w.list().columnCount(),
                     db.select(QStringLiteral("select * from strediska")).fields.size());
            click(&w, QStringLiteral("ButtonOpravit"));
            QVERIFY(code->isReadOnly());
            // In a correction the focus goes to ICO, not to the read-only code.
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, QStringLiteral("DBEditICO")));
            setText(&w, QStringLiteral("DBEditICO"), QStringLiteral("27345611"));
            click(&w, QStringLiteral("ButtonZapsat"));
            // The correction kept the row's id, and the code 901 stayed as it was.
            QCOMPARE(
                db.scalar(QStringLiteral("select id from strediska where ICO = '27345611'")).toLongLong(),
                id);
            QCOMPARE(db.scalar(QStringLiteral("select STREDISKO from strediska")).toString(),
                     QStringLiteral("901"));
            click(&w, QStringLiteral("ButtonOK"));
        });
        w.exec();
    }

    void customerCards() {
        TFzakakarty w(nullptr, *ctx);
        // Target of the PDF export of the printed card.
        const QString pdf = dir.filePath(QStringLiteral("karta.pdf"));
        const auto shown = whenDialog(QStringLiteral("TFzakakarty"), [&](QDialog *) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Seznam zákaznických karet"));
            // an empty list: "Opravit" and "Tisk" do nothing
            click(&w, QStringLiteral("ButtonOpravit"));
            // suiButton1 is the print button, as the later steps show. On an empty list, neither
            // it nor "Opravit" may raise a message or open the panel.
            click(&w, QStringLiteral("suiButton1"));
            QVERIFY(messages.isEmpty());
            QVERIFY(!child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            click(&w, QStringLiteral("Button2")); // Přidat
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, QStringLiteral("DBEdit10")));
            // the company from the address book; cancelling the picker changes nothing
            {
                // The picker is closed with suitempButton2 without a choice, so EditICO must stay
                // empty.
                const auto picker = whenDialog(QStringLiteral("TFnabadre"), [](QDialog *d) {
                    QTest::mouseClick(child<QPushButton>(d, QStringLiteral("suitempButton2")),
                                      Qt::LeftButton);
                });
                click(&w, QStringLiteral("Button6"));
            }
            QCOMPARE(child<QLineEdit>(&w, QStringLiteral("EditICO"))->text(), QString());
            {
                // Return on the row with ICO 87654321 chooses it. Its ICO and company name then
                // fill the card's fields.
                const auto picker = whenDialog(QStringLiteral("TFnabadre"), [](QDialog *d) {
                    auto *grid = child<QTableView>(d, QStringLiteral("DBGrid1"));
                    auto &list = static_cast<TFnabadre *>(d)->list();
                    grid->setCurrentIndex(
                        list.index(list.locate(QStringLiteral("ICO"), QStringLiteral("87654321")), 0));
                    QTest::keyClick(grid, Qt::Key_Return);
                });
                click(&w, QStringLiteral("Button6"));
            }
            QCOMPARE(child<QLineEdit>(&w, QStringLiteral("EditICO"))->text(), QStringLiteral("87654321"));
            QCOMPARE(child<QLineEdit>(&w, QStringLiteral("DBEdit8"))->text(),
                     QStringLiteral("Pekárna O'Brien"));
            // The 5 typed here must end up as SLEVA 5.0.
            setText(&w, QStringLiteral("DBEdit10"), QStringLiteral("5"));
            click(&w, QStringLiteral("Button4")); // Zapsat
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            const RowSet card = db.select(QStringLiteral("select id, CISLOKARTY, SLEVA, PLATI from zakarty"));
            QCOMPARE(card.rowCount(), 1);
            // The card number is "209" followed by the id padded with zeros to five digits; id 12,
            // for example, gives "20900012".
            const QString number = QStringLiteral("209%1").arg(card.value(0, QStringLiteral("id")).toInt(), 5,
                                                               10, QLatin1Char('0'));
            QCOMPARE(card.value(0, QStringLiteral("CISLOKARTY")).toString(), number);
            QCOMPARE(card.value(0, QStringLiteral("SLEVA")).toDouble(), 5.0);
            QCOMPARE(w.list().value(0, QStringLiteral("CISLOKARTY")).toString(), number);
            // the printed card carries its number
            {
                // The preview's prepared report is exported to PDF, and the card number must
                // appear in its text.
                const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                    rpt::exportPdf(qobject_cast<rpt::ReportPreview *>(d)->prepared(), pdf);
                });
                click(&w, QStringLiteral("suiButton1"));
            }
            QVERIFY2(pdfText(pdf).contains(number), qPrintable(pdfText(pdf)));
            // started with "/ES": the template opens in the designer instead
            rpt::overrideDesignerSwitch(true);
            const auto reset = qScopeGuard([] { rpt::overrideDesignerSwitch(std::nullopt); });
            {
                // With the switch on, the print must open frxDesigner instead of the preview. The
                // empty handler only has to see it.
                const auto designer = whenDialog(QStringLiteral("frxDesigner"), [](QDialog *) {});
                click(&w, QStringLiteral("suiButton1"));
            }
            rpt::overrideDesignerSwitch(false);
            // a correction: "Opravit" by a double click, the number and the id stay
            auto *grid = child<QTableView>(&w, QStringLiteral("DBGrid1"));
            // The cell in column 3 of the first row. The single click makes it current before the
            // double click opens the correction.
            const QPoint cell = grid->visualRect(w.list().index(0, 3)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QVERIFY(child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            QCOMPARE(child<QLineEdit>(&w, QStringLiteral("suiDBEdit1"))->text(), number);
            child<QComboBox>(&w, QStringLiteral("suiDBComboBox1"))->setCurrentText(QStringLiteral("N"));
            click(&w, QStringLiteral("Button4"));
            QCOMPARE(db.scalar(QStringLiteral("select PLATI from zakarty")).toString(), QStringLiteral("N"));
            QCOMPARE(db.scalar(QStringLiteral("select CISLOKARTY from zakarty")).toString(), number);
            click(&w, QStringLiteral("Button1"));
        });
        w.exec();
    }

    // "Hledat" from a column title: the address book and the centres open it with "zobrazit
    // výběr" and "hledat i části" ticked, the customer cards with the second only. While the first
    // is ticked the list shows only the rows that match; "OK" brings the whole list back on the
    // row found, on which "Opravit" then works.
    void searchShowsTheSelection_data() {
        // ticked is the expected state of CheckVyber when the dialog opens. shown is the column
        // while the dialog is open, whole is the column after "OK", and panelField and panelValue
        // are checked in the panel that "Opravit" opens.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("whole");
        QTest::addColumn<QString>("panelField");
        QTest::addColumn<QString>("panelValue");
        const QStringList addresses{"Ávéčko", "Mlékárna", "Pekárna O'Brien"};
        // "árn" matches by part inside two names, so "hledat i části" must be ticked.
        QTest::newRow("address book")
            << "TFadre"
            << "NAZEVPODNI" << true << "árn" << QStringList{"Mlékárna", "Pekárna O'Brien"} << addresses
            << "DBEditICO"
            << "12345678";
        // Lower-case "prodejna" matches "Prodejna", so the match ignores case. The first match is
        // "Prodejna Na Návsi", whose code 777 the panel must show.
        QTest::newRow("centres") << "TFstredi"
                                 << "FIRMA" << true << "prodejna"
                                 << QStringList{"Prodejna Na Návsi", "Prodejna Pod Lípou"}
                                 << QStringList{"Prodejna Na Návsi", "Prodejna Pod Lípou", "Sklad Brno"}
                                 << "DBEditSTREDISKO"
                                 << "777";
        // CheckVyber arrives unticked here, so the test ticks it before typing.
        QTest::newRow("customer cards")
            << "TFzakakarty"
            << "NAZEVPODNI" << false << "árn" << QStringList{"Mlékárna", "Pekárna O'Brien"} << addresses
            << "EditICO"
            << "12345678";
    }
    void searchShowsTheSelection() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(bool, ticked);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, whole);
        QFETCH(QString, panelField);
        QFETCH(QString, panelValue);
        // Every window is given rows. The cards copy the three partners, each numbered "209" plus
        // the first five digits of its ICO; for example, 12345678 gives "20912345".
        db.exec(
            QStringLiteral("insert into strediska (STREDISKO, FIRMA) values ('101', 'Prodejna Pod Lípou'), "
                           "('900', 'Sklad Brno'), ('777', 'Prodejna Na Návsi')"));
        db.exec(QStringLiteral(
            "insert into zakarty (CISLOKARTY, ICO, NAZEVPODNI) select concat('209', left(ICO, 5)), ICO, "
            "NAZEVPODNI from adresar"));
        // Held through the common base, so a single callback serves all three windows.
        std::unique_ptr<MasterWindow> w;
        if (window == QLatin1String("TFadre"))
            w = std::make_unique<TFadre>(nullptr, *ctx);
        else if (window == QLatin1String("TFstredi"))
            w = std::make_unique<TFstredi>(nullptr, *ctx);
        else
            w = std::make_unique<TFzakakarty>(nullptr, *ctx);
        const auto opened = whenDialog(window, [&](QDialog *) {
            auto *grid = child<QTableView>(w.get(), QStringLiteral("DBGrid1"));
            QStringList whileOpen;
            {
                const auto search = whenDialog(QStringLiteral("SearchDialog"), [&](QDialog *d) {
                    auto *selection = child<QCheckBox>(d, QStringLiteral("CheckVyber"));
                    QVERIFY(child<QCheckBox>(d, QStringLiteral("CheckCasti"))->isChecked());
                    QCOMPARE(selection->isChecked(), ticked);
                    // The click lands 8 pixels in from the left edge, where the check box draws
                    // its indicator.
                    if (!ticked)
                        QTest::mouseClick(selection, Qt::LeftButton, {}, QPoint(8, selection->height() / 2));
                    auto *edit = child<QLineEdit>(d, QStringLiteral("EditHledat"));
                    testgui::typeText(edit, typed);
                    // Taken inside the dialog, because the narrowed list exists only while the
                    // dialog is open.
                    whileOpen = column(w->list(), field);
                    // While typing, the current row must already stand on the first match.
                    QCOMPARE(w->list().value(grid->currentIndex().row(), field).toString(), shown.first());
                    QTest::keyClick(edit, Qt::Key_Return);
                });
                QHeaderView *h = grid->horizontalHeader();
                const int section = w->list().columnOf(field);
                // The column is scrolled into view first. sectionViewportPosition gives the
                // visible x of the section, so the click reaches that header even when the column
                // lies beyond the visible width.
                grid->scrollTo(w->list().index(0, section));
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
            }
            // After "OK", the full list is back and the current row stays on the first match, so
            // "Opravit" opens that row.
            QCOMPARE(whileOpen, shown);
            QCOMPARE(column(w->list(), field), whole);
            QCOMPARE(w->list().value(grid->currentIndex().row(), field).toString(), shown.first());
            click(w.get(), QStringLiteral("ButtonOpravit"));
            QCOMPARE(child<QLineEdit>(w.get(), panelField)->text(), panelValue);
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        });
        w->exec();
    }

private:
    // Sends the key to whatever widget holds the focus, as a user's key press would.
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
};

QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
