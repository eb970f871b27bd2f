// A receipt from a supplier's e-invoice in the windows: Ctrl+I in the journal, the editor filled
// from the invoice, the lines without an item resolved in "Nespárované řádky" and matched by
// themselves next time, and the files and questions that stop before anything changes.
#include "app/prij0.h"
#include "catalogue/seznam.h"
#include "common/vocabulary.h"
#include "db/isdocbuilder.h"
#include "receipt/nabcen.h"
#include "receipt/nesparovane.h"
#include "receipt/prij1.h"
#include "testdb.h"
#include "testgui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using isdoctest::Invoice;
using isdoctest::Line;
using isdoctest::line;

namespace {
// Returns the widget with keyboard focus anywhere in the application, so each check of where a
// window put the cursor, and each key sent there, follows the real focus rather than a guessed
// widget.
QWidget *focused() {
    return QApplication::focusWidget();
}

} // namespace

// Drives the e-invoice receipt import through the real windows: each test writes an invoice file,
// lets the journal's file chooser return it and presses Ctrl+I. The handlers for the modal dialogs
// are registered before that key press, and the test then checks the database. db, messages,
// answer and the dialog helpers come from testgui::Fixture.
class TestIsdocEditor : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;
    // The journal window, built again in each init on a new program folder; it holds the import
    // action and is given the editor below.
    std::unique_ptr<TForm1> w;
    // The receipt editor the journal opens for the import; the tests read its fields, its document
    // lines and lastNumber.
    std::unique_ptr<TFprijem> ed;
    // The item picker the editor uses when a line is matched by hand, with F3 or with the pick
    // button.
    std::unique_ptr<TFnabcen> picker;
    // The path the journal's file chooser returns. importFile sets it before the key press, so the
    // chooser never gets the previous test's file.
    QString m_file;

    // Writes the content into the test's temporary folder, replacing any older file with that
    // name. It returns the full path, or an empty string if the file could not be opened.
    QString write(const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write(content);
        return f.fileName();
    }
    // Runs a query that returns one value, such as a count(*), and gives that value as an int.
    int count(const QString &sql) { return db.scalar(sql).toInt(); }

    // Ctrl+I in the journal with this file chosen.
    void importFile(const QString &file) {
        m_file = file;
        // The shortcut goes to the journal, so the journal has to be the active window first.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_I, Qt::ControlModifier);
    }

private slots:
    // Starts the fixture once for the whole run; init then rebuilds the data and the windows
    // before each test.
    void initTestCase() { start(); }

    // Each test starts with an empty database holding three cards and one supplier. There are no
    // leftover messages and no scripted answer, and new windows are wired together.
    void init() {
        messages.clear();
        answer = {};
        testdb::clean(db);
        // Cards with their EAN and VAT rate. The invoices below name their lines by these EANs,
        // and CHLEB2's 12 % differs from the 21 % the first invoice gives that line.
        for (const auto &[code, ean, dph] :
             {std::tuple{"MLEKO1", "8594001234561", 21}, std::tuple{"CHLEB2", "8590000000017", 12},
              std::tuple{"VODA03", "40000002", 21}}) {
            testdb::Item i{QString::fromLatin1(code)};
            i.ean = QString::fromLatin1(ean);
            i.dph = dph;
            testdb::insertItem(db, i);
        }
        // The one known supplier, IČO 12345678, which the default invoice names.
        // stopsBeforeAnythingChanges relies on this being the only address row.
        db.exec(
            QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA) values "
                           "(0, '12345678', 'Mlékárna', 'Zlín', 'Dlouhá 1', '760 01', 'Zlín')"));
        // The program folder gets CisloPC=47, which is why stopsBeforeAnythingChanges looks for
        // leftover tables whose names start with tmp47.
        w = std::make_unique<TForm1>(
            testdb::makeProgramFolder(dir, testdb::serverIni() + QStringList{QStringLiteral("CisloPC=47")}));
        // Both child windows take the journal as their first argument, so cleanup destroys them
        // before the journal.
        ed = std::make_unique<TFprijem>(w.get(), w->context());
        picker = std::make_unique<TFnabcen>(w.get(), w->context());
        ed->setItemPicker(picker.get());
        w->setReceiptEditor(ed.get());
        w->chooseInvoiceFile = [this](QWidget *) { return m_file; };
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The import action must exist and be enabled, with its menu text, before any test uses
        // its shortcut.
        QVERIFY(testgui::actionNamed(&*w, QStringLiteral("Prijemkazefaktury1"))->isEnabled());
        QCOMPARE(testgui::actionNamed(&*w, QStringLiteral("Prijemkazefaktury1"))->text(),
                 QStringLiteral("Příjemka z e-faktury..."));
    }

    // Prints every message the test produced, so a failure shows them. It then destroys the
    // windows in the reverse order of creation: the picker and the editor go before the journal
    // they were given.
    void cleanup() {
        for (const MessageRequest &m : std::as_const(messages))
            qDebug() << "message:" << m.text;
        picker.reset();
        ed.reset();
        w.reset();
    }

    // Every line found: the header and lines filled, the focus on "Uložit", saved with Enter.
    void wholeInvoiceSavedWithOneKey() {
        // The checks show that the default invoice comes from supplier 12345678 with number
        // FV2026001. Both lines carry EANs of cards made in init, so the editor opens without the
        // unmatched-lines window.
        Invoice invoice;
        invoice.lines = {line(QStringLiteral("8594001234561"), 2, 10.5),
                         line(QStringLiteral("8590000000017"), 3, 4)};
        const auto shown = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->text(),
                     QStringLiteral("12345678"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit2"))->text(),
                     QStringLiteral("Mlékárna"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))->text(),
                     QStringLiteral("Zlín"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit8"))->text(),
                     QStringLiteral("FV2026001"));
            // The lines keep the invoice's order, and each one gets the card its EAN found.
            QCOMPARE(testgui::column(ed->document()->lines(), col::JKPOV),
                     (QStringList{QStringLiteral("MLEKO1"), QStringLiteral("CHLEB2")}));
            // The sums are split by the cards' rates: MLEKO1 at 21 % gives 2 × 10,5 = 21,00, and
            // CHLEB2 at 12 % gives 3 × 4 = 12,00.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetV"))->text(),
                     QStringLiteral("21,00"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetN"))->text(),
                     QStringLiteral("12,00"));
            QVERIFY(testgui::child<QLabel>(&*ed, QStringLiteral("LabelEfaktura"))->isVisible());
            const QString status = testgui::child<QLabel>(&*ed, QStringLiteral("LabelEfaktura"))->text();
            // Both sides come to 21 + 12 = 33,00, so the status has no "rozdíl" part.
            QVERIFY2(status.contains(QStringLiteral("příjemka 33,00 Kč, faktura bez DPH 33,00 Kč.")),
                     qPrintable(status));
            // CHLEB2's card keeps the 12 % set in init while the invoice line says 21 %. The
            // status reports the difference, and the line still takes the card.
            QVERIFY2(status.contains(QStringLiteral(
                         "Sazba DPH karty se liší od faktury: CHLEB2 (karta 12 %, faktura 21 %)")),
                     qPrintable(status));
            QVERIFY(!status.contains(QStringLiteral("rozdíl")));
            // When every line is matched, the button for the unmatched lines stays hidden.
            QVERIFY(!testgui::child<QPushButton>(&*ed, QStringLiteral("ButtonNesparovane"))->isVisible());
            // With nothing left to resolve, focus lands on the save button, so a single Return
            // saves.
            QCOMPARE(focused(), testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")));
            QTest::keyClick(focused(), Qt::Key_Return);
        });
        importFile(write(QStringLiteral("f1.isdoc"), isdoctest::xml(invoice)));
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // A saved receipt leaves its number in lastNumber, which the next check uses to count the
        // receipt's rows in prirad.
        QVERIFY(ed->lastNumber() > 0);
        // The invoice number is stored in CIDODODAV, the column supplierDocumentAlreadyReceived
        // fills to set up a repeat.
        QCOMPARE(count(QStringLiteral("select count(*) from prijem where CIDODODAV = 'FV2026001'")), 1);
        QCOMPARE(
            count(QStringLiteral("select count(*) from prirad where CISLODOKLA = %1").arg(ed->lastNumber())),
            2);
        // the next new receipt is typed by hand: nothing of the e-invoice comes back
        const auto plain = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            // Nothing from the import may carry over into the next editor: no invoice, no import
            // lines and no status label.
            QVERIFY(!ed->invoice());
            QVERIFY(ed->importLines().isEmpty());
            QVERIFY(!testgui::child<QLabel>(&*ed, QStringLiteral("LabelEfaktura"))->isVisible());
            // suitempButton10 closes the editor without saving, which the later check that
            // lastNumber is 0 confirms.
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton);
        });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Ctrl+N opens a receipt typed by hand in the same editor object the import used.
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // Closing without saving leaves lastNumber at 0, so the number from the earlier import is
        // not kept.
        QCOMPARE(ed->lastNumber(), 0);
    }

    // An unknown line: picked with F3 once, a second one left out; the next invoice matches by itself.
    void unmatchedLinesResolvedOnce() {
        // Three lines: one with a known EAN, one with an unknown EAN and supplier code VOD-05, and
        // one with an unknown EAN and code OBAL. The last two go to the unmatched-lines window.
        Invoice invoice;
        invoice.lines = {line(QStringLiteral("8594001234561"), 1, 10),
                         line(QStringLiteral("1234567890128"), 6, 2.5, QStringLiteral("VOD-05")),
                         line(QStringLiteral("2222222222222"), 1, 99, QStringLiteral("OBAL"))};
        invoice.lines[1].description = QStringLiteral("Voda neperlivá 0,5 l");
        // This window opens by itself before the editor. Its list holds only the two unmatched
        // lines, in invoice order, and the third line, which is given no description here, is
        // listed as "Zboží".
        const auto unmatched = testgui::whenDialog(QStringLiteral("TFnesparovane"), [&](QDialog *d) {
            auto &n = *static_cast<TFnesparovane *>(d);
            QCOMPARE(n.windowTitle(), QStringLiteral("Nespárované řádky"));
            QCOMPARE(testgui::column(n.list(), QStringLiteral("popis")),
                     (QStringList{QStringLiteral("Voda neperlivá 0,5 l"), QStringLiteral("Zboží")}));
            QCOMPARE(testgui::column(n.list(), QStringLiteral("duvod")).first(),
                     QStringLiteral("EAN 1234567890128 není v seznamu."));
            // Focus starts in the grid, so F3 and Delete act on its current row.
            QCOMPARE(focused(), testgui::child<QTableView>(&n, QStringLiteral("DBGrid1")));
            QVERIFY(!testgui::child<QPushButton>(&n, QStringLiteral("ButtonKarta"))
                         ->isEnabled()); // no card window given
            // The picker is set to the VODA03 row before F3 opens it, and Return in its grid
            // accepts that row.
            const auto picked = testgui::whenDialog(QStringLiteral("TFnabcen"), [&](QDialog *) {
                auto *grid = testgui::child<QTableView>(picker.get(), QStringLiteral("DBGrid1"));
                grid->setCurrentIndex(
                    picker->list().index(picker->list().locate(col::JKPOV, QStringLiteral("VODA03")), 0));
                QTest::keyClick(grid, Qt::Key_Return);
            });
            // F3 picks a card for the current row; once the pick is done, the grid moves on to the
            // next row.
            QTest::keyClick(testgui::child<QTableView>(&n, QStringLiteral("DBGrid1")), Qt::Key_F3);
            QCOMPARE(testgui::column(n.list(), QStringLiteral("karta")).first(), QStringLiteral("VODA03"));
            // on to the next line, which is left out
            QCOMPARE(testgui::child<QTableView>(&n, QStringLiteral("DBGrid1"))->currentIndex().row(), 1);
            // Delete leaves the current line out of the receipt, and its card column then reads
            // "vynechán".
            QTest::keyClick(testgui::child<QTableView>(&n, QStringLiteral("DBGrid1")), Qt::Key_Delete);
            QCOMPARE(testgui::column(n.list(), QStringLiteral("karta")).last(), QStringLiteral("vynechán"));
            // Esc keeps what was chosen
            QTest::keyClick(testgui::child<QTableView>(&n, QStringLiteral("DBGrid1")), Qt::Key_Escape);
        });
        const auto shown = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            // the window comes up by itself once the editor is shown
            QTRY_VERIFY(unmatched->done());
            // The left-out OBAL line does not appear. VODA03 takes the invoice's quantity 6 and
            // price 2,5.
            QCOMPARE(testgui::column(ed->document()->lines(), col::JKPOV),
                     (QStringList{QStringLiteral("MLEKO1"), QStringLiteral("VODA03")}));
            QCOMPARE(ed->document()->line(1).mnoz, 6.0);
            QCOMPARE(ed->document()->line(1).nc, 2.5);
            const QString status = testgui::child<QLabel>(&*ed, QStringLiteral("LabelEfaktura"))->text();
            // The receipt is 1 × 10 + 6 × 2,5 = 25,00, and the invoice is 10 + 15 + 99 = 124,00.
            // The difference of 99,00 is the line that was left out.
            QVERIFY2(status.contains(
                         QStringLiteral("příjemka 25,00 Kč, faktura bez DPH 124,00 Kč, rozdíl 99,00 Kč")),
                     qPrintable(status));
            // No line is still unmatched, and one line was left out.
            QVERIFY2(status.contains(QStringLiteral("Nespárované řádky: 0, vynechané: 1.")),
                     qPrintable(status));
            // The button shows once the invoice had unmatched lines, even after all of them were
            // resolved; in the first test, with none, it stayed hidden.
            QVERIFY(testgui::child<QPushButton>(&*ed, QStringLiteral("ButtonNesparovane"))->isVisible());
            // When lines were resolved by hand, focus goes to the lines grid instead of the save
            // button, so a Return there does not save.
            QCOMPARE(focused(), testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1")));
            // Enter in the lines is no save and no "Zpět": the receipt stays open
            QTest::keyClick(focused(), Qt::Key_Return);
            QVERIFY(ed->isVisible());
            // Saved with the button instead.
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        importFile(write(QStringLiteral("f2.isdoc"), isdoctest::xml(invoice)));
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // Two rows are saved, MLEKO1 and VODA03; the left-out line is not among them.
        QCOMPARE(
            count(QStringLiteral("select count(*) from prirad where CISLODOKLA = %1").arg(ed->lastNumber())),
            2);
        // The pick made by hand is stored in isdocmap under the supplier's IČO and its code
        // VOD-05, mapped to the card.
        QCOMPARE(
            db.scalar(QStringLiteral("select JKPOV from isdocmap where ICO = '12345678' and KOD = 'VOD-05'"))
                .toString(),
            QStringLiteral("VODA03"));

        // the supplier's next invoice: the line matches by itself, no window comes up
        invoice.id = QStringLiteral("FV2026002");
        // Removing the OBAL line leaves only lines that match by themselves, so no window opens.
        // The new number FV2026002 differs from the receipt already saved.
        invoice.lines.removeLast();
        const auto again = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            QCOMPARE(testgui::column(ed->document()->lines(), col::JKPOV),
                     (QStringList{QStringLiteral("MLEKO1"), QStringLiteral("VODA03")}));
            // Focus is on the save button again, because nothing was resolved by hand.
            QCOMPARE(focused(), testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")));
            QTest::keyClick(focused(), Qt::Key_Return);
        });
        importFile(write(QStringLiteral("f3.isdoc"), isdoctest::xml(invoice)));
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // Two receipts in all: this one and the one saved earlier in this test.
        QCOMPARE(count(QStringLiteral("select count(*) from prijem")), 2);
    }

    // The connection breaks while the picked item is checked: the error box, the window stays
    // with its keys, and the next pick takes the item.
    void lostConnectionInUnmatchedLines() {
        Invoice invoice;
        // A single line with an unknown EAN, so its card can only be chosen in the unmatched-lines
        // window.
        invoice.lines = {line(QStringLiteral("1234567890128"), 6, 2.5, QStringLiteral("VOD-05"))};
        bool armed = false;
        int faults = 0;
        // The hook sees every query and returns 0 unless it is armed and the SQL names VODA03. In
        // that case it disarms itself, counts the fault and returns a nonzero code, so exactly one
        // query fails each time it is armed.
        Db::setAnswerFault([&](const QString &sql) {
            if (!armed || !sql.contains(QLatin1String("VODA03"))) return 0;
            armed = false;
            ++faults;
            return 2013;
        });
        // Clears the hook when the test returns, even on an early return from a failed check, so
        // later tests run without it.
        const auto resetFault = qScopeGuard([] { Db::setAnswerFault({}); });
        // The one error box this test expects, with this text.
        const auto lost = expectError(QStringLiteral("Spojení s databází bylo přerušeno"));
        const auto unmatched = testgui::whenDialog(QStringLiteral("TFnesparovane"), [&](QDialog *d) {
            auto &n = *static_cast<TFnesparovane *>(d);
            // the item VODA03 taken in the picker, opened by the button (`fail`: the item's check
            // then loses the connection) or by F3
            auto pickWater = [&](bool fail) {
                const auto picked = testgui::whenDialog(QStringLiteral("TFnabcen"), [&](QDialog *) {
                    auto *grid = testgui::child<QTableView>(picker.get(), QStringLiteral("DBGrid1"));
                    grid->setCurrentIndex(
                        picker->list().index(picker->list().locate(col::JKPOV, QStringLiteral("VODA03")), 0));
                    // Armed only just before Return, so the fault hits a query made after the pick
                    // and not one made while the picker was being set up.
                    armed = fail;
                    QTest::keyClick(grid, Qt::Key_Return);
                });
                // The failing pick opens the picker through ButtonVybrat and the retry through F3,
                // so both ways of opening it are used.
                if (fail)
                    QTest::mouseClick(testgui::child<QPushButton>(&n, QStringLiteral("ButtonVybrat")),
                                      Qt::LeftButton);
                else
                    QTest::keyClick(testgui::child<QTableView>(&n, QStringLiteral("DBGrid1")), Qt::Key_F3);
            };
            pickWater(true);
            // One fault and one error message; the window stays open and the line still has no
            // card.
            QCOMPARE(faults, 1);
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].error);
            QVERIFY(n.isVisible());
            // A single row with an empty card column: the failed check assigned nothing.
            QCOMPARE(testgui::column(n.list(), QStringLiteral("karta")), QStringList{QString()});
            // usable: F3 again, the item taken over a new connection
            pickWater(false);
            QCOMPARE(testgui::column(n.list(), QStringLiteral("karta")),
                     QStringList{QStringLiteral("VODA03")});
            // Escape keeps the chosen card, as in unmatchedLinesResolvedOnce.
            QTest::keyClick(testgui::child<QTableView>(&n, QStringLiteral("DBGrid1")), Qt::Key_Escape);
        });
        const auto shown = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            // Waits until the unmatched-lines handler has finished before checking the editor.
            QTRY_VERIFY(unmatched->done());
            QCOMPARE(testgui::column(ed->document()->lines(), col::JKPOV),
                     QStringList{QStringLiteral("VODA03")});
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton);
        });
        importFile(write(QStringLiteral("f5.isdoc"), isdoctest::xml(invoice)));
        // Still one fault: the hook failed only the query that followed the armed pick.
        QCOMPARE(faults, 1);
    }

    // A card created from the line: the catalogue's card window starts with the line's data.
    void cardCreatedFromTheLine() {
        // Gives the editor a way to make a new card. The unmatched-lines window passes the line's
        // data as a draft, and TFseznam::newItem opens the card window with it. Without this,
        // ButtonKarta stays disabled, as the earlier test checks.
        ed->setNewCardWindow([this](QWidget *owner, const QHash<QString, QVariant> &draft) {
            return TFseznam::newItem(owner, w->context(), draft);
        });
        Invoice invoice;
        invoice.lines = {line(QStringLiteral("8591234567891"), 2, 30, QStringLiteral("S-1"))};
        invoice.lines[0].description = QStringLiteral("Sýr eidam 30 %");
        // The line's VAT of 12 is checked later to reach the receipt line.
        invoice.lines[0].vat = 12;
        const auto unmatched = testgui::whenDialog(QStringLiteral("TFnesparovane"), [&](QDialog *d) {
            auto &n = *static_cast<TFnesparovane *>(d);
            QVERIFY(testgui::child<QPushButton>(&n, QStringLiteral("ButtonKarta"))->isEnabled());
            const auto card = testgui::whenDialog(QStringLiteral("TFseznam"), [&](QDialog *c) {
                auto &s = *static_cast<TFseznam *>(c);
                // The draft fills the description, the EAN and the unit "ks"; the code field is
                // left for the user to type.
                QCOMPARE(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit2"))->text(),
                         QStringLiteral("Sýr eidam 30 %"));
                QCOMPARE(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit4"))->text(),
                         QStringLiteral("8591234567891"));
                QCOMPARE(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit3"))->text(),
                         QStringLiteral("ks"));
                // SYR10 is typed into the code field and 40 replaces the selected text of DBEdit5,
                // each confirmed with Tab before Button3 is pressed.
                testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit1"))->setFocus();
                testgui::typeText(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit1")),
                                  QStringLiteral("SYR10"));
                QTest::keyClick(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit1")), Qt::Key_Tab);
                testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit5"))->setFocus();
                testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit5"))->selectAll();
                testgui::typeText(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit5")),
                                  QStringLiteral("40"));
                QTest::keyClick(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit5")), Qt::Key_Tab);
                QTest::mouseClick(testgui::child<QPushButton>(&s, QStringLiteral("Button3")), Qt::LeftButton);
            });
            QTest::mouseClick(testgui::child<QPushButton>(&n, QStringLiteral("ButtonKarta")), Qt::LeftButton);
            // After the card window closes, the new card SYR10 is assigned to the line.
            QCOMPARE(testgui::column(n.list(), QStringLiteral("karta")),
                     QStringList{QStringLiteral("SYR10")});
            QTest::mouseClick(testgui::child<QPushButton>(&n, QStringLiteral("ButtonHotovo")),
                              Qt::LeftButton);
        });
        const auto shown = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            QTRY_VERIFY(unmatched->done());
            QCOMPARE(testgui::column(ed->document()->lines(), col::JKPOV),
                     QStringList{QStringLiteral("SYR10")});
            // The receipt line takes the invoice line's rate of 12.
            QCOMPARE(ed->document()->line(0).dph, 12);
            QCOMPARE(focused(), testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton); // abandoned: nothing saved
        });
        importFile(write(QStringLiteral("f4.isdoc"), isdoctest::xml(invoice)));
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // The new card exists in seznam with the line's EAN, even though the receipt was
        // abandoned.
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from seznam where JKPOV = 'SYR10' and EAN = '8591234567891'")),
                 1);
        QCOMPARE(count(QStringLiteral("select count(*) from prijem")), 0);
    }

    // Files and answers that stop the import before the editor opens: nothing changes.
    void stopsBeforeAnythingChanges_data() {
        // Each row gives the file content, the button number the scripted answer returns to the
        // single message, part of that message's text, and whether the editor still opens.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("answerButton");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("editorOpens");
        Invoice unknown;
        unknown.lines = {line(QStringLiteral("8594001234561"), 1, 10)};
        // A supplier that is not in adresar. The expected question shows that its name and an
        // address in Brno are taken from the invoice.
        unknown.supplierIco = QStringLiteral("24681357");
        unknown.supplierName = QStringLiteral("Pekárna Novák");
        Invoice noIco;
        noIco.supplierIco.clear();
        // The first row's content is not an XML document at all; for this row and the next, answer
        // 1 only closes the error.
        QTest::newRow("not XML") << QByteArray("%PDF-1.4 nic") << 1 << "není platný dokument XML" << false;
        QTest::newRow("no supplier IČO") << isdoctest::xml(noIco) << 1 << "neuvádí IČO dodavatele" << false;
        // Button 2 refuses to add the supplier, so the import stops. The lines of the question are
        // joined with \r.
        QTest::newRow("unknown supplier, not added") << isdoctest::xml(unknown) << 2
                                                     << "Dodavatel s IČO 24681357 není v adresáři.\rPřidat "
                                                        "ho podle faktury: Pekárna Novák, Dlouhá 12, 60200 "
                                                        "Brno?"
                                                     << false;
        // Button 1 adds the supplier from the invoice, and the editor opens filled with its data.
        QTest::newRow("unknown supplier, added") << isdoctest::xml(unknown) << 1 << "není v adresáři" << true;
    }

    void stopsBeforeAnythingChanges() {
        QFETCH(QByteArray, content);
        QFETCH(int, answerButton);
        QFETCH(QString, message);
        QFETCH(bool, editorOpens);
        // Every message in this row gets the row's button number.
        answer = [answerButton](const MessageRequest &) { return answerButton; };
        // Stays empty when the row does not expect the editor.
        std::unique_ptr<testgui::ModalExpectation> shown;
        if (editorOpens)
            shown = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
                QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit2"))->text(),
                         QStringLiteral("Pekárna Novák"));
                QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit4"))->text(),
                         QStringLiteral("Dlouhá 12"));
                QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                                  Qt::LeftButton);
            });
        importFile(write(QStringLiteral("bad.isdoc"), content));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.contains(message), qPrintable(messages[0].text));
        // One address row from init, or two when the supplier was added.
        QCOMPARE(count(QStringLiteral("select count(*) from adresar")), editorOpens ? 2 : 1);
        QCOMPARE(count(QStringLiteral("select count(*) from prijem")), 0);
        // No tables for workstation 47 may remain, whether the import stopped early or the editor
        // was closed.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp47%'")).rowCount(), 0);
        QCOMPARE(ed->lastNumber(), 0);
    }

    void supplierDocumentAlreadyReceived() {
        // A receipt already saved, then given the default invoice's number FV2026001 as its
        // supplier document.
        testdb::Receipt r{2267770001};
        testdb::insertReceipt(db, r);
        db.exec(QStringLiteral("update prijem set CIDODODAV = 'FV2026001'"));
        Invoice invoice;
        invoice.lines = {line(QStringLiteral("8594001234561"), 1, 10)};
        const QString file = write(QStringLiteral("dup.isdoc"), isdoctest::xml(invoice));
        // Button 2 is "Zpět", the second of the buttons checked below.
        answer = [](const MessageRequest &) { return 2; }; // Zpět
        importFile(file);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text,
                 QStringLiteral("Doklad dodavatele FV2026001 je již přijat příjemkou č. 2267770001.\r"
                                "Přesto založit další příjemku?"));
        QCOMPARE(messages[0].buttons, (QStringList{QStringLiteral("Pokračovat"), QStringLiteral("Zpět")}));
        // Still only the one receipt: answering Zpět stops before the editor opens.
        QCOMPARE(count(QStringLiteral("select count(*) from prijem")), 1);
        // going on opens the receipt
        messages.clear();
        // With the scripted answer cleared, the same file is imported again, and the handler below
        // expects the editor this time.
        answer = {};
        const auto shown = testgui::whenDialog(QStringLiteral("TFprijem"), [&](QDialog *) {
            // The one line taken from the invoice.
            QCOMPARE(ed->document()->lineCount(), 1);
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton);
        });
        importFile(file);
        // The question about the duplicate is asked again on the second import.
        QCOMPARE(messages.size(), 1);
    }
};

// Creates the application the windows need and runs every private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(TestIsdocEditor)
#include "tst_isdoceditor.moc"
