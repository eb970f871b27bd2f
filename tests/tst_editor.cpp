// The receipt editor driven by keys, as an operator with a scanner uses it, against the
// database: whole receipts entered and saved, corrections, messages and where the focus goes.
#include "app/prij0.h"
#include "app/receiptprint.h"
#include "catalogue/seznam.h"
#include "common/vocabulary.h"
#include "receipt/nabadre.h"
#include "receipt/nabcen.h"
#include "receipt/prij1.h"
#include "testdb.h"
#include "testgui.h"

#include "platform/dateedit.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using testdb::Receipt;

namespace {
QWidget *focused() {
    return QApplication::focusWidget();
}
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(focused(), k, m);
}
void type(const QString &text) {
    testgui::typeText(focused(), text);
}

// Runs the test body inside the modal dialog once it is up; it is closed afterwards.
std::unique_ptr<testgui::ModalExpectation>
whenEditorShown(QDialog *dialog, std::function<void()> body,
                std::source_location where = std::source_location::current()) {
    // a dialog destroyed meanwhile must not be mistaken for a new one at the same address
    QPointer<QDialog> target(dialog);
    return testgui::whenModal([target](QDialog *d) { return target && d == target; },
                              [body](QDialog *) { body(); }, where);
}
} // namespace

// Each test gets from init() an emptied database with three items and three addresses, a TForm1
// main window, and a TFprijem editor registered with it. Most tests arm whenEditorShown before
// pressing Ctrl+N or Ctrl+O on the window. The editor runs modally, so that key click returns only
// after the editor has closed. The checks placed after the click therefore see what the editor
// left in the database. messages and answer are used unqualified and show and answer the program's
// message boxes.
class TestEditor : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;
    // Held by unique_ptr so that cleanup() can destroy the editor and the window in a chosen
    // order.
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TFprijem> ed;

    // an active item of centre 777 with five pieces in stock
    void item(const QString &jkpov, const QString &ean, int fofr, int dph = 21) {
        // Builds an item from its code. Each item gets an EAN, the fofr value that the tests type
        // into Edit1 as a quick number, and a VAT rate.
        testdb::Item i{jkpov};
        i.ean = ean;
        i.fofr = fofr;
        i.dph = dph;
        // Five pieces worth 52.5 in stock give a purchase price of 10.50 each, which is the price
        // the editor proposes. So 3 MLEKO1 make 31,50 and 1 VODA03 makes 10,50. A stock of 5 is
        // also why a return of 6 is refused.
        i.zustatek = 5;
        i.nczust = 52.5;
        testdb::insertItem(db, i);
    }

    // Ctrl+P, a code, Enter, quantity, Enter, [price], Ctrl+Enter
    void enterLine(const QString &code, const QString &quantity, const QString &price = {}) {
        // Each focus check makes the calling test fail at the exact step where the key walk went
        // astray, not later at a confusing value.
        key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1")));
        type(code);
        key(Qt::Key_Return);
        QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
        // An empty quantity keeps whatever the editor proposed. The "~~" code marker relies on
        // this, because the marker itself sets the quantity.
        if (!quantity.isEmpty()) {
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5"))->selectAll();
            type(quantity);
        }
        key(Qt::Key_Return);
        // Without a price the proposed purchase price stays. With one, the Enter from the quantity
        // field must have landed in DBEdit6, or the price would be typed into the wrong field.
        if (!price.isEmpty()) {
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6")));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6"))->selectAll();
            type(price);
        }
        // Ctrl+Enter writes the line; the tests then expect line mode to be left, with the focus
        // back on the header.
        key(Qt::Key_Return, Qt::ControlModifier);
    }

private slots:
    // Runs once, before the first test.
    void initTestCase() { start(); }

    void init() {
        // Messages and the answer callback are reset so that one test's boxes and answers cannot
        // show up in the next test's counts.
        messages.clear();
        answer = {};
        testdb::clean(db);
        item(QStringLiteral("MLEKO1"), QStringLiteral("8594001234561"), 1);
        item(QStringLiteral("CHLEB2"), QStringLiteral("8590000000017"), 2, 10);
        item(QStringLiteral("VODA03"), QStringLiteral("40000002"), 3, 15);
        // The doubled quote is SQL escaping, so the name is stored as O'Brien. The cities Aš, Brno
        // and Zlín give a fixed order when the picker sorts by SIDLO.
        db.exec(
            QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA) values "
                           "(0, '12345678', 'Mlékárna', 'Zlín', 'Dlouhá 1', '760 01', 'Zlín'), "
                           "(0, '87654321', 'Pekárna O''Brien', 'Brno', 'Husova 2', '602 00', 'Brno 2'), "
                           "(0, '55555555', 'Ávéčko', 'Aš', 'Krátká 3', '352 01', 'Aš')"));
        // CisloPC=09 is the station number. It names the scratch tables tmp09prijem and
        // tmp09prirad, and it starts every saved line's POLOZKA.
        w = std::make_unique<TForm1>(
            testdb::makeProgramFolder(dir, testdb::serverIni() + QStringList{QStringLiteral("CisloPC=09")}));
        // The editor is built on the window and its context and then registered, so that Ctrl+N
        // and Ctrl+O on the window open it.
        ed = std::make_unique<TFprijem>(w.get(), w->context());
        w->setReceiptEditor(ed.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Without these two actions enabled, Ctrl+N or Ctrl+O would open nothing, and an armed
        // whenEditorShown would never run its body.
        QVERIFY(testgui::actionNamed(&*w, QStringLiteral("Novydoklad1"))->isEnabled() &&
                testgui::actionNamed(&*w, QStringLiteral("Opravitdoklad1"))->isEnabled());
    }

    void cleanup() {
        // Prints every message the test collected, so that a failed comparison can be read next to
        // the boxes the program raised.
        for (const MessageRequest &m : std::as_const(messages))
            qDebug() << "message:" << m.text;
        // The editor is released before the window it was built on, so it never outlives that
        // window.
        ed.reset();
        w.reset();
    }

    void headerAndLinesByKeys() {
        // The body runs while the Ctrl+N click further below is still inside the editor's modal
        // loop. This is why the expectation must be armed first.
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Příjem zboží"));
            // A new receipt opens with the focus on the date, the date set to today, and a total
            // of zero.
            QCOMPARE(focused(), testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1")));
            QCOMPARE(testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1"))->date(),
                     QDate::currentDate());
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetV"))->text(),
                     QStringLiteral("0,00"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1")));
            // Enter after a known IČO fills the supplier name and moves on to the name field.
            type(QStringLiteral("12345678"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(
                                    &*ed, QStringLiteral("DBEdit2"))); // "Název": read-only, in the tab order
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit2"))->text(),
                     QStringLiteral("Mlékárna"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3")));
            // The city and street typed here do not reach the database; the checks after the
            // editor closes show what replaces them.
            type(QStringLiteral("Brno"));
            key(Qt::Key_Tab);
            type(QStringLiteral("Husova 5"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit8")));
            // The C++ literal is FA'7\8, holding a single quote and a backslash. Both must come
            // back from prijem unchanged.
            type(QStringLiteral("FA'7\\8"));
            key(Qt::Key_Return);

            // Quick number 1 is MLEKO1. Its proposed price of 10.50 times 3 pieces gives 31,50.
            enterLine(QStringLiteral("1"), QStringLiteral("3")); // quick number, price proposed
            QVERIFY(!ed->lineMode());
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetV"))->text(),
                     QStringLiteral("31,50"));
            // The price 12.345 is rounded to 12.35. Then 2.5 × 12.35 = 30.875, which is shown as
            // 30,88.
            enterLine(QStringLiteral("8590000000017"), QStringLiteral("2,5"),
                      QStringLiteral("12,345")); // EAN, rounded price
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetS"))->text(),
                     QStringLiteral("30,88"));
            // VODA03 at the proposed 10.50 times the marker's quantity of 1 gives 10,50.
            enterLine(QStringLiteral("~~40000002"), QString()); // the marker: quantity 1
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetN"))->text(),
                     QStringLiteral("10,50"));
            // None of the three lines raised a message box, so the count below refers only to the
            // failed lookup.
            QVERIFY(messages.isEmpty());
            // the Czech digit row becomes 2345678901: no such item
            key(Qt::Key_P, Qt::ControlModifier);
            type(QStringLiteral("ěščřžýáíé+"));
            key(Qt::Key_Return);
            // The lookup of 2345678901 fails. The code field keeps the translated digits, and the
            // focus stays there so the code can be corrected.
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, QStringLiteral("Položka nenalezena."));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1"))->text(),
                     QStringLiteral("2345678901"));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1")));
            // suitempButton5 leaves the line panel without writing anything, so the three lines
            // already written remain.
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton5")),
                              Qt::LeftButton);
            QCOMPARE(ed->document()->lineCount(), 3);
            // suitempButton9 saves and closes the editor, which lets the Ctrl+N click below
            // return.
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // At this point the editor has closed; only the saved header is expected in prijem.
        const RowSet h = db.select(QStringLiteral("select ICO, SIDLO, ULICECISLO, CIDODODAV from prijem"));
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.rows[0][0].toString(), QStringLiteral("12345678"));
        // leaving the supplier's document number repeated the IČO check: the address book's address
        QCOMPARE(h.rows[0][1].toString(), QStringLiteral("Zlín"));
        QCOMPARE(h.rows[0][2].toString(), QStringLiteral("Dlouhá 1"));
        // The quote and the backslash are stored verbatim.
        QCOMPARE(h.rows[0][3].toString(), QStringLiteral("FA'7\\8"));
        // The failed code and the abandoned panel added no line, so exactly the three written
        // lines were saved.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), 3);
    }

    void enteredReceiptIsSaved() {
        // Captured by reference because lastNumber() is read inside the modal body, before the
        // editor is gone.
        qint64 saved = 0;
        const auto editorShown = whenEditorShown(ed.get(), [this, &saved] {
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->setFocus();
            type(QStringLiteral("12345678"));
            // Tab leaves IČO, which fills the supplier from the address book before the lines are
            // entered.
            key(Qt::Key_Tab);
            enterLine(QStringLiteral("1"), QStringLiteral("3"));
            enterLine(QStringLiteral("8590000000017"), QStringLiteral("2,5"), QStringLiteral("12,345"));
            enterLine(QStringLiteral("3~~40000002"), QString());
            // The grid shows the lines in the order they were entered, so row 1 is CHLEB2. Column
            // 5 holds its line total, the same 30,88 as before.
            QCOMPARE(testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->rowCount(), 3);
            QCOMPARE(testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))
                         ->model()
                         ->index(1, 5)
                         .data()
                         .toString(),
                     QStringLiteral("30,88"));
            QCOMPARE(testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))
                         ->model()
                         ->headerData(5, Qt::Horizontal)
                         .toString(),
                     QStringLiteral("Celkem řádek"));
            // Uložit twice in a row: one save
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
            // Read while the editor is still open; after the save it holds the number just given.
            saved = ed->lastNumber();
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(messages.isEmpty());
        // Worked example for 2025: 2025 − 1800 = 225. Appending centre 777 gives 225777, and
        // 225777 × 10000 + 1 = 2257770001. The suffix 1 comes from an emptied database.
        const qint64 expected =
            (QString::number(QDate::currentDate().year() - 1800) + QStringLiteral("777")).toLongLong() *
                10000 +
            1;
        QCOMPARE(saved, expected);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 1);
        const RowSet h = db.select(QStringLiteral("select * from prijem"));
        // The header row carries that number, the supplier's IČO and today's date.
        QCOMPARE(h.value(0, col::CISLODOKLA).toLongLong(), expected);
        QCOMPARE(h.value(0, col::ICO).toString(), QStringLiteral("12345678"));
        QCOMPARE(h.value(0, col::DATUM).toDate(), QDate::currentDate());
        const RowSet l = db.select(QStringLiteral("select JKPOV, MNOZ, NC, CENAR, ZUSTATEK, DPH, EAN, "
                                                  "POLOZKA, STREDISKO from prirad order by JKPOV"));
        QCOMPARE(l.rowCount(), 3);
        // Ordered by JKPOV, the rows are CHLEB2, MLEKO1 and VODA03.
        QCOMPARE(l.value(0, col::JKPOV).toString(), QStringLiteral("CHLEB2"));
        // NC is stored already rounded (12.35), and CENAR is 2.5 × 12.35 rounded to 30.88.
        // ZUSTATEK starts equal to the quantity received.
        QCOMPARE(l.value(0, col::NC).toDouble(), 12.35);
        QCOMPARE(l.value(0, col::CENAR).toDouble(), 30.88);
        QCOMPARE(l.value(0, col::ZUSTATEK).toDouble(), 2.5);
        QCOMPARE(l.value(1, col::MNOZ).toDouble(), 3.0);
        QCOMPARE(l.value(2, col::JKPOV).toString(), QStringLiteral("VODA03"));
        QCOMPARE(l.value(2, col::MNOZ).toDouble(), 3.0); // from the prefix before the marker
        // POLOZKA is made from station 09 and has a fixed length of 17 characters.
        QVERIFY(l.value(2, col::POLOZKA).toString().startsWith(QStringLiteral("09")));
        QCOMPARE(l.value(2, col::POLOZKA).toString().size(), 17);
        // the journal stands on the new receipt with its lines
        QCOMPARE(w->journal().currentNumber().value(), expected);
        QCOMPARE(testgui::child<QTableView>(&*w, QStringLiteral("DBGrid2"))->model()->rowCount(), 3);
        // After a successful save no scratch table of station 09 is left behind.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp09%'")).rowCount(), 0);
    }

    void thirtyLinesListedAndPrintable() {
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            // Odd i uses quick number 2 (CHLEB2) and even i uses MLEKO1's EAN, with quantity i, so
            // the rows mix both ways of entering a code.
            for (int i = 1; i <= 30; ++i)
                enterLine(i % 2 ? QStringLiteral("2") : QStringLiteral("8594001234561"), QString::number(i));
            QCOMPARE(ed->document()->lineCount(), 30);
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(messages.isEmpty());
        QCOMPARE(testgui::child<QTableView>(&*w, QStringLiteral("DBGrid2"))->model()->rowCount(), 30);
        // The quantities add up to 1 + 2 + … + 30 = 30 × 31 / 2 = 465.
        QCOMPARE(db.scalar(QStringLiteral("select sum(MNOZ) from prirad")).toDouble(), 465.0);
        const QString number = QString::number(w->journal().currentNumber().value());
        // The print statement for the saved number returns one row per line, so all thirty lines
        // would be printed.
        QCOMPARE(db.select(receiptPrintStatement(number)).rowCount(), 30);
    }

    void marginInRed() {
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            enterLine(QStringLiteral("1"), QStringLiteral("1"),
                      QStringLiteral("20")); // PC 14 below the price
            // Ctrl+O reopens the current line in line mode, where the margin fields are computed.
            key(Qt::Key_O, Qt::ControlModifier);
            // The margin is 14 − 20 = −6. The percentage is −6 / 20 = −30, so it is taken relative
            // to NC.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditMarze"))->text(),
                     QStringLiteral("-6,00"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditProcento"))->text(),
                     QStringLiteral("-30,0"));
            QCOMPARE(
                testgui::child<QLineEdit>(&*ed, QStringLiteral("EditMarze"))->palette().color(QPalette::Text),
                QColor(Qt::red));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6"))->setFocus();
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6"))->selectAll();
            // With NC at 7, the margin is 14 − 7 = 7 and the percentage is 7 / 7 = 100. A margin
            // that is not negative is no longer drawn in red.
            type(QStringLiteral("7"));
            key(Qt::Key_Return);
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditMarze"))->text(),
                     QStringLiteral("7,00"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditProcento"))->text(),
                     QStringLiteral("100,0"));
            QVERIFY(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditMarze"))
                        ->palette()
                        .color(QPalette::Text) != QColor(Qt::red));
        });
        // The body does not close the editor itself; the expectation does that, and only then does
        // this click return.
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    }

    void icoCheck() {
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->setFocus();
            type(QStringLiteral("12345678 ")); // a trailing space: not found
            key(Qt::Key_Tab);
            // An unknown IČO gives one message, sends the focus back to IČO, and leaves the name
            // empty.
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, QStringLiteral("IČO nenalezeno."));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1")));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit2"))->text(), QString());
            // The cursor is at the end of the text, so Backspace removes only the trailing space.
            // The next Tab then finds the supplier without any new message.
            key(Qt::Key_Backspace);
            key(Qt::Key_Tab);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit2"))->text(),
                     QStringLiteral("Mlékárna"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))->text(),
                     QStringLiteral("Zlín"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit4"))->text(),
                     QStringLiteral("Dlouhá 1"));
            // an address added meanwhile is not known to this receipt
            db.exec(
                QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI) values (0, '11111111', 'Nový')"));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->setFocus();
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->selectAll();
            type(QStringLiteral("11111111"));
            key(Qt::Key_Tab);
            // The second message comes from 11111111. The focus goes back to IČO, just as it did
            // for the unknown code.
            QCOMPARE(messages.size(), 2);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1")));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->selectAll();
            type(QStringLiteral("12345678"));
            // setFocus with TabFocusReason leaves IČO the way a Tab would. Since the IČO is valid,
            // the message count stays at 2.
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit8"))->setFocus(Qt::TabFocusReason);
            QCOMPARE(messages.size(), 2);
            // leaving the supplier's document number checks the IČO again
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->setText(QStringLiteral("99999999"));
            type(QStringLiteral("FA1"));
            key(Qt::Key_Tab);
            QCOMPARE(messages.size(), 3);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1")));
            // towards the header's "Zpět": no message
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton);
            // Leaving an invalid IČO by clicking the header's Zpět raises nothing.
            QCOMPARE(messages.size(), 3);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // The editor was closed through Zpět, so no receipt was stored.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
    }

    void addressPicker() {
        // The picker lives on the stack for this test only, and the editor is given a pointer to
        // it.
        TFnabadre picker(w.get());
        ed->setAddressPicker(&picker);
        const auto editorShown = whenEditorShown(ed.get(), [this, &picker] {
            // With a picker set, the header's suitempButton8 is enabled.
            QVERIFY(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton8"))->isEnabled());
            // "Zpět" in the picker leaves the header as it was
            const auto pickerShown = whenEditorShown(&picker, [&picker] {
                QCOMPARE(picker.windowTitle(), QStringLiteral("Adresář"));
                // The picker is placed at the left edge of the screen's available area.
                QCOMPARE(picker.pos().x(), QGuiApplication::primaryScreen()->availableGeometry().left());
                // It lists all three addresses inserted by init().
                QCOMPARE(picker.list().rowCount(), 3);
                QTest::mouseClick(testgui::child<QPushButton>(&picker, QStringLiteral("suitempButton2")),
                                  Qt::LeftButton);
            });
            QTest::keyClick(ed.get(), Qt::Key_F3);
            // Leaving the picker through its Zpět changes nothing: IČO stays empty and the header
            // keys stay active.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->text(), QString());
            QVERIFY(ed->headerKeys().isActive());
            // F3, move to O'Brien, Enter
            const auto pickerShownAgain = whenEditorShown(&picker, [&picker] {
                QVERIFY(picker.keysActive());
                auto *grid = testgui::child<QTableView>(&picker, QStringLiteral("DBGrid1"));
                // locate() looks up the row by IČO, so the test does not depend on the list's
                // order.
                const int row = picker.list().locate(col::ICO, QStringLiteral("87654321"));
                grid->setCurrentIndex(picker.list().index(row, 0));
                QTest::keyClick(grid, Qt::Key_Return);
            });
            QTest::keyClick(ed.get(), Qt::Key_F3);
            // Once the picker has closed its keys are off. The chosen IČO and name are filled in.
            QVERIFY(!picker.keysActive());
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->text(),
                     QStringLiteral("87654321"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit2"))->text(),
                     QStringLiteral("Pekárna O'Brien"));
            // Checks the editor's own focus child, which is kept even when the editor is not the
            // active window.
            QCOMPARE(ed->focusWidget(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1")));
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    }

    void addressPickerSortStays() {
        TFnabadre picker(w.get());
        ed->setAddressPicker(&picker);
        const auto editorShown = whenEditorShown(ed.get(), [this, &picker] {
            const auto pickerShown = whenEditorShown(&picker, [&picker] {
                auto *grid = testgui::child<QTableView>(&picker, QStringLiteral("DBGrid1"));
                {
                    // a click on the title sorts by it and opens "Hledat"
                    const auto search = testgui::whenDialog(QStringLiteral("SearchDialog"), [](QDialog *) {});
                    QHeaderView *h = grid->horizontalHeader();
                    const int column = picker.list().columnOf(col::SIDLO);
                    // Clicks 5 pixels into the SIDLO section at half the header's height, so the
                    // click hits that title whatever the column widths are.
                    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                      QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
                }
                // Sorted ascending by city, the order is Aš, Brno, Zlín.
                QCOMPARE(picker.list().value(0, col::SIDLO).toString(), QStringLiteral("Aš"));
                const QRect cell = grid->visualRect(picker.list().index(1, 1));
                // Row 1 is Brno. The click makes it current, and the double click chooses it and
                // closes the picker.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            });
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton8")),
                              Qt::LeftButton);
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->text(),
                     QStringLiteral("87654321")); // Brno comes after Aš
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // The sort field survives the closing of the editor and its picker.
        QCOMPARE(picker.list().sortField(), col::SIDLO);
        // The body does not close the editor; the expectation closes it after the check.
        const auto editorShownAgain = whenEditorShown(ed.get(), [&picker] {
            QCOMPARE(picker.list().value(0, col::SIDLO).toString(),
                     QStringLiteral("Aš")); // new list, same sort
        });
        // on the offscreen platform no window becomes active by itself when a dialog closes
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Opens the editor once more, to run the editorShownAgain body.
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    }

    void messagesAndFocus() {
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            key(Qt::Key_P, Qt::ControlModifier);
            // The code 9999 matches no quick number and no EAN of the three items.
            type(QStringLiteral("9999"));
            key(Qt::Key_Return);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, QStringLiteral("Položka nenalezena."));
            // Lookup failures carry the caption "Prodejna příjem" and the Stop icon.
            QCOMPARE(messages[0].caption, QStringLiteral("Prodejna příjem"));
            QCOMPARE(messages[0].icon, MsgIcon::Stop);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1")));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1"))->clear();
            type(QStringLiteral("1"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
            // A negative quantity is a return. With 5 pieces in stock, −6 is refused and the focus
            // stays on the quantity.
            type(QStringLiteral("-6"));
            key(Qt::Key_Return);
            QCOMPARE(messages.size(), 2);
            QCOMPARE(messages[1].text, QStringLiteral("Nelze. Na skladě pouze 5 ks"));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
            // Ctrl+Enter does not write a refused return
            key(Qt::Key_Return, Qt::ControlModifier);
            // After the refusal the panel stays in line mode and no line is written.
            QVERIFY(ed->lineMode());
            QCOMPARE(ed->document()->lineCount(), 0);
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5"))->selectAll();
            // Text that is not a number is refused, and the message quotes it back to the
            // operator.
            type(QStringLiteral("abc"));
            key(Qt::Key_Return);
            QCOMPARE(messages.last().text, QStringLiteral("„abc“ není číslo."));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5"))->selectAll();
            type(QStringLiteral("0"));
            // A zero quantity is refused on Ctrl+Enter with its own message, and the focus again
            // stays on the quantity.
            key(Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(messages.last().text, QStringLiteral("Není vyplněno množství."));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
            // leaving towards "Zpět" rounds and checks nothing
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5"))->selectAll();
            // −60 would be refused on leaving, but the click on the panel's Zpět must pass without
            // any check.
            type(QStringLiteral("-60"));
            const int before = int(messages.size());
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton5")),
                              Qt::LeftButton);
            QCOMPARE(int(messages.size()), before);
            // Zpět leaves line mode and hides the line panel.
            QVERIFY(!ed->lineMode());
            QVERIFY(!testgui::child<QWidget>(&*ed, QStringLiteral("PanelRadek"))->isVisible());
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // Closed without saving, so prijem stays empty.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
    }

    void hotKeysFollowTheMode() {
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            // A new receipt starts with only the header keys active.
            QVERIFY(ed->headerKeys().isActive());
            QVERIFY(!ed->lineKeys().isActive());
            key(Qt::Key_P, Qt::ControlModifier);
            QVERIFY(ed->lineMode());
            QVERIFY(!ed->headerKeys().isActive());
            QVERIFY(ed->lineKeys().isActive());
            key(Qt::Key_P, Qt::ControlModifier); // not a line-mode key
            // Edit1 is still empty: the second Ctrl+P did not start another line.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1"))->text(), QString());
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton5")),
                              Qt::LeftButton);
            // Leaving the panel gives the keys back to the header.
            QVERIFY(ed->headerKeys().isActive());
            QVERIFY(!ed->lineKeys().isActive());
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // Once the editor has closed, neither key set is active.
        QVERIFY(!ed->headerKeys().isActive());
        QVERIFY(!ed->lineKeys().isActive());
    }

    void correctionAndDeletion() {
        // 2147770001 breaks down as 214, then centre 777, then 0001. Since 2014 − 1800 = 214, it
        // matches the 2014 date.
        testdb::insertReceipt(
            db, {2147770001, QStringLiteral("777"), QDate(2014, 5, 6), QStringLiteral("12345678")});
        // Quantities 1, 2 and 3 at 10 each; the total of 60 below comes from 10 + 20 + 30.
        testdb::insertLine(db, 2147770001, QStringLiteral("MLEKO1"), 1, 10);
        testdb::insertLine(db, 2147770001, QStringLiteral("CHLEB2"), 2, 10);
        testdb::insertLine(db, 2147770001, QStringLiteral("VODA03"), 3, 10);
        // Gives every line a POLOZKA starting with 09, like those that station 09 writes, and a
        // VAT rate of 21.
        db.exec(QStringLiteral("update prirad set POLOZKA = concat('09', id), DPH = 21"));
        // VODA03 was received as 3 but only 1 is left, which marks its card as already issued
        // from.
        db.exec(QStringLiteral("update prirad set ZUSTATEK = 1 where JKPOV = 'VODA03'")); // issued from
        // Read now so that the check after the correction can show the row was updated in place,
        // not replaced.
        const int keptId = db.scalar(QStringLiteral("select id from prirad where JKPOV = 'MLEKO1'")).toInt();
        // ButtonVse lists all receipts in the journal, so the 2014 receipt is present for Ctrl+O.
        QTest::mouseClick(testgui::child<QPushButton>(&*w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        // Button 1 is "Smazat" for the delete question.
        answer = [](const MessageRequest &r) {
            return r.text == QLatin1String("Opravdu smazat řádek?") ? 1 : 1;
        };
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            QCOMPARE(testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->rowCount(), 3);
            // 60 = 1 × 10 + 2 × 10 + 3 × 10.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetV"))->text(),
                     QStringLiteral("60,00"));
            // the issued line can be neither corrected nor deleted
            testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))
                ->setCurrentIndex(
                    testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->index(2, 0));
            // Row 2 is VODA03, whose card was already issued from, so both the correction and the
            // deletion are refused.
            key(Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(messages.last().text, QStringLiteral("Nelze opravit. Z karty se již vydávalo."));
            QVERIFY(!ed->lineMode());
            // suiButton1 deletes the current line.
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton1")),
                              Qt::LeftButton);
            QCOMPARE(messages.last().text, QStringLiteral("Nelze smazat. Z karty se již vydávalo."));
            // delete CHLEB2
            testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))
                ->setCurrentIndex(
                    testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->index(1, 0));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton1")),
                              Qt::LeftButton);
            // The question is answered with "Smazat" by the callback set above, and the line is
            // gone.
            QCOMPARE(messages.last().text, QStringLiteral("Opravdu smazat řádek?"));
            QCOMPARE(messages.last().buttons, (QStringList{QStringLiteral("Smazat"), QStringLiteral("Ne")}));
            QCOMPARE(messages.last().icon, MsgIcon::Question);
            QCOMPARE(testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->rowCount(), 2);
            // 40 = 60 − 20, after CHLEB2's 2 × 10 is removed.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetV"))->text(),
                     QStringLiteral("40,00"));
            // correct MLEKO1: the quantity field has the focus
            testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))
                ->setCurrentIndex(
                    testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->index(0, 0));
            key(Qt::Key_O, Qt::ControlModifier);
            QVERIFY(ed->lineMode());
            // The correction opens on the quantity. The typed 4 replaces the old 1, as the stored
            // 4.0 later shows.
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditPC"))->text(),
                     QStringLiteral("14,00"));
            type(QStringLiteral("4"));
            key(Qt::Key_Return, Qt::ControlModifier);
            // 70 = 4 × 10 for MLEKO1 plus 30 for VODA03.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("EditSoucetV"))->text(),
                     QStringLiteral("70,00"));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        // The journal's first row is made current, so that Ctrl+O opens that receipt for
        // correction and the body above runs.
        testgui::child<QTableView>(&*w, QStringLiteral("DBGrid1"))
            ->setCurrentIndex(
                testgui::child<QTableView>(&*w, QStringLiteral("DBGrid1"))->model()->index(0, 0));
        QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
        const RowSet l =
            db.select(QStringLiteral("select id, JKPOV, MNOZ, CISLODOKLA from prirad order by JKPOV"));
        QCOMPARE(l.rowCount(), 2);
        // The same id shows the corrected line was updated in place, with quantity 4.
        QCOMPARE(l.rows[0][0].toInt(), keptId);
        QCOMPARE(l.rows[0][2].toDouble(), 4.0);
        QCOMPARE(l.rows[1][1].toString(), QStringLiteral("VODA03"));
        // VODA03 stays on the original receipt number, and the journal stays on that receipt.
        QCOMPARE(l.rows[1][3].toLongLong(), 2147770001LL);
        QCOMPARE(w->journal().currentNumber().value(), 2147770001LL);
    }

    void refusedSaveKeepsTheEditorOpen() {
        // Marks the current month, written as yyyyMM, as a closed accounting period.
        db.exec(QStringLiteral("insert into prodej (uzavreneuo) values ('%1')")
                    .arg(QDate::currentDate().toString(QStringLiteral("yyyyMM"))));
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, QStringLiteral("Datum DPH je v již uzavřeném ÚO!"));
            // The refusal offers only "Zpět".
            QCOMPARE(messages[0].buttons, QStringList{QStringLiteral("Zpět")});
            // The focus goes back to the date. The editor stays open and the save stays enabled.
            QCOMPARE(focused(), testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1")));
            QVERIFY(ed->isVisible());
            QVERIFY(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9"))->isEnabled());
            // A date in the next month lies outside the closed period, so the second save stores
            // the receipt once.
            testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1"))
                ->setDate(QDate::currentDate().addMonths(1));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 1);
    }

    void scannerBurst() {
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            key(Qt::Key_P, Qt::ControlModifier);
            // the whole scan, Enter and the next keys arrive in the window's queue at once
            QWindow *window = ed->windowHandle();
            // Posts a press and a release to the window. All events are queued before any is
            // handled, and Qt delivers them to whatever widget has the focus when each is
            // processed.
            auto post = [window](Qt::Key k, const QString &text) {
                QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, text));
                QCoreApplication::postEvent(window,
                                            new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, text));
            };
            // For digits, Qt::Key values equal their Unicode code points, so c.unicode() serves as
            // the key.
            for (QChar c : QStringLiteral("8594001234561"))
                post(Qt::Key(c.unicode()), QString(c));
            post(Qt::Key_Return, QStringLiteral("\r"));
            post(Qt::Key_7, QStringLiteral("7"));
            // QTRY waits for the queue to drain. The 7 lands in the quantity only if the Return
            // moved the focus before the 7 was delivered.
            QTRY_COMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5"))->text(),
                         QStringLiteral("7"));
            // The whole code stayed in Edit1, with no digit lost or carried over into the
            // quantity, and the item was found.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1"))->text(),
                     QStringLiteral("8594001234561"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEditJKP"))->text(),
                     QStringLiteral("MLEKO1"));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    }

    // Counts the rows of station 09's scratch line table.
    int scratchLines() { return db.scalar(QStringLiteral("select count(*) from tmp09prirad")).toInt(); }

    // "Datum" typed key by key as the operators type it, then left: the date lands whole in the
    // header and its scratch row, and "IČO" gets only what is typed after leaving.
    void headerDateTypedByKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QDate>("expected"); // invalid: refused
        // Every accepted form must give this same date.
        const QDate march5(2026, 3, 5);
        QTest::newRow("dots, Tab") << "5.3.2026" << int(Qt::Key_Tab) << march5;
        QTest::newRow("dots, Enter") << "5.3.2026" << int(Qt::Key_Return) << march5;
        QTest::newRow("two digits each") << "05.03.2026" << int(Qt::Key_Return) << march5;
        // The two-digit year 26 is read as 2026.
        QTest::newRow("two-digit year") << "5.3.26" << int(Qt::Key_Tab) << march5;
        QTest::newRow("digits only") << "05032026" << int(Qt::Key_Return) << march5;
        QTest::newRow("commas") << "5,3,2026" << int(Qt::Key_Tab) << march5;
        // February has no 31st, so both leave keys must be refused.
        QTest::newRow("no such day") << "31.2.2026" << int(Qt::Key_Tab) << QDate();
        QTest::newRow("no such day, Enter") << "31.2.2026" << int(Qt::Key_Return) << QDate();
    }
    void headerDateTypedByKeys() {
        QFETCH(QString, typed);
        QFETCH(int, leaveKey);
        QFETCH(QDate, expected);
        const auto editorShown = whenEditorShown(ed.get(), [&] {
            QCOMPARE(focused(), testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1")));
            // Each key goes to the widget focused at that moment. So the IČO digits show where the
            // focus went: into IČO when the date is accepted, into the date field when it is
            // refused.
            testgui::typeIntoFocus(typed);
            key(Qt::Key(leaveKey));
            testgui::typeIntoFocus(QStringLiteral("12345678"));
            // Read while the editor is open: the header is written to the scratch row as it is
            // typed.
            const QDate inScratch = db.scalar(QStringLiteral("select DATUM from tmp09prijem")).toDate();
            if (expected.isValid()) {
                QCOMPARE(testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1"))->date(), expected);
                QCOMPARE(testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1"))->text(),
                         expected.toString(QStringLiteral("d.M.yyyy")));
                QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->text(),
                         QStringLiteral("12345678"));
                QCOMPARE(inScratch, expected);
            } else {
                // refused in the field: the note, the focus kept, nothing anywhere else
                QCOMPARE(focused(), testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1")));
                QCOMPARE(testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1"))
                             ->property("dateNote")
                             .toString(),
                         QStringLiteral("Datum 31.2.2026 neexistuje."));
                QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->text(), QString());
                QCOMPARE(testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1"))->date(),
                         QDate::currentDate());
                QCOMPARE(inScratch, QDate::currentDate());
            }
            // None of the rows raises a message box; a refused date is shown only by the field's
            // note.
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // Confirms that the body ran, so none of the checks inside it were silently skipped.
        QVERIFY(editorShown->done());
    }

    // Esc pressed anywhere, lines entered: the receipt stays; in the line panel the line is
    // abandoned (the panel's "Zpět") without any of the fields' checks.
    void escNeverDropsTheReceipt() {
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            enterLine(QStringLiteral("1"), QStringLiteral("3"));
            enterLine(QStringLiteral("2"), QStringLiteral("1"));
            QCOMPARE(scratchLines(), 2);
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))
                ->setText(QStringLiteral("12345678")); // leaving IČO finds it
            for (QWidget *target :
                 {static_cast<QWidget *>(testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1"))),
                  static_cast<QWidget *>(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))),
                  static_cast<QWidget *>(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit2"))),
                  static_cast<QWidget *>(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit8"))),
                  static_cast<QWidget *>(testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))),
                  static_cast<QWidget *>(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9"))),
                  static_cast<QWidget *>(
                      testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton2")))}) {
                // Each widget gets the focus in turn and then Esc. The editor must stay open and
                // the two lines must stay in the scratch table.
                target->setFocus();
                QCOMPARE(focused(), target);
                key(Qt::Key_Escape);
                QVERIFY2(ed->isVisible(), qPrintable(target->objectName()));
                QCOMPARE(scratchLines(), 2);
            }
            // what was typed into the header is in the scratch row already (a crash keeps it)
            QCOMPARE(db.scalar(QStringLiteral("select ICO from tmp09prijem")).toString(),
                     QStringLiteral("12345678"));
            // Zlín came from the address book when the loop moved the focus off IČO.
            QCOMPARE(db.scalar(QStringLiteral("select SIDLO from tmp09prijem")).toString(),
                     QStringLiteral("Zlín"));
            // the entry field with a half-typed code
            key(Qt::Key_P, Qt::ControlModifier);
            // A half-typed EAN; Esc abandons it without a lookup.
            type(QStringLiteral("85940"));
            key(Qt::Key_Escape);
            QVERIFY(ed->isVisible() && !ed->lineMode() &&
                    !testgui::child<QWidget>(&*ed, QStringLiteral("PanelRadek"))->isVisible());
            // a return beyond the stock typed into "Množství": abandoned, not checked
            key(Qt::Key_P, Qt::ControlModifier);
            type(QStringLiteral("1"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
            // −99 is beyond the 5 in stock; Esc abandons it with no refusal message.
            type(QStringLiteral("-99"));
            key(Qt::Key_Escape);
            QVERIFY(ed->isVisible() && !ed->lineMode());
            // a correction of a line, "NC" changed, then Esc: the line stays as it was
            testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))
                ->setCurrentIndex(
                    testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->index(0, 0));
            key(Qt::Key_O, Qt::ControlModifier);
            QVERIFY(ed->lineMode());
            // Enter moves from the quantity on to NC.
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6")));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6"))->selectAll();
            type(QStringLiteral("99"));
            key(Qt::Key_Escape);
            QVERIFY(ed->isVisible() && !ed->lineMode());
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QCOMPARE(ed->document()->lineCount(), 2);
            QCOMPARE(scratchLines(), 2);
            // 31.5 is 3 × 10.50 for MLEKO1 and 10.5 is 1 × 10.50 for CHLEB2. The 99 typed into NC
            // never reached the line.
            QCOMPARE(db.scalar(QStringLiteral("select sum(CENAR) from tmp09prirad")).toDouble(), 31.5 + 10.5);
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton); // the way out
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // Leaving through Zpět drops the scratch line table.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp09prirad'")).rowCount(), 0);
    }

    // The walk of Tab and Enter through the header and the line panel, as the Parts list them.
    // "Založení karty" creates an item that the next line finds by its quick number, its EAN
    // and, once "OpK" has given it an alias, by that alias; with a main centre elsewhere both
    // buttons are off.
    void itemCardsFromTheLinePanel() {
        // An empty code opens the catalogue for a new item; any other code opens that item for
        // correction.
        ed->setCardWindow([this](QWidget *owner, const QString &code) {
            TFseznam::showWindow(owner, w->context(),
                                 code.isEmpty() ? CatalogueMode::NewItem : CatalogueMode::CorrectItem, code);
        });
        // Selects the whole field so that the typed text replaces it, then leaves the field with
        // Tab so that its leave handling runs.
        auto fill = [](QLineEdit *e, const QString &text) {
            e->setFocus();
            e->selectAll();
            testgui::typeText(e, text);
            QTest::keyClick(e, Qt::Key_Tab);
        };
        const auto editorShown = whenEditorShown(ed.get(), [&] {
            // With no main centre set, both suiButton2 and suiButton3 are enabled.
            QVERIFY(testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton2"))->isEnabled() &&
                    testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton3"))->isEnabled());
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->setFocus();
            type(QStringLiteral("12345678"));
            key(Qt::Key_Tab);
            // Edit1 is empty here, so the card callback gets an empty code and opens a new item.
            key(Qt::Key_P, Qt::ControlModifier);
            {
                const auto card = testgui::whenDialog(QStringLiteral("TFseznam"), [&](QDialog *d) {
                    auto &s = *static_cast<TFseznam *>(d);
                    QCOMPARE(focused(), testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit1")));
                    // The catalogue opens with the focus on the code. The item gets code NOVY01,
                    // quick number 9 (DBEdit10) and EAN 8591234567891 (DBEdit4).
                    fill(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit1")), QStringLiteral("NOVY01"));
                    fill(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit2")),
                         QStringLiteral("Nová položka"));
                    fill(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit5")), QStringLiteral("80"));
                    fill(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit10")), QStringLiteral("9"));
                    fill(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit4")),
                         QStringLiteral("8591234567891"));
                    QTest::mouseClick(testgui::child<QPushButton>(&s, QStringLiteral("Button3")),
                                      Qt::LeftButton);
                });
                // The card expectation is armed before this click and closes when the block ends.
                QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton2")),
                                  Qt::LeftButton);
            }
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            // the editor is active again with the focus in the entry field
            QVERIFY(QTest::qWaitForWindowActive(ed.get()));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1")));
            // the quick number counts at once
            type(QStringLiteral("9"));
            key(Qt::Key_Return);
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEditJKP"))->text(),
                     QStringLiteral("NOVY01"));
            type(QStringLiteral("2"));
            key(Qt::Key_Return);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6")));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6"))->selectAll();
            type(QStringLiteral("50")); // a new item has no purchase price yet
            key(Qt::Key_Return, Qt::ControlModifier);
            // "OpK" on a line of the new item: an alias and a new name
            key(Qt::Key_P, Qt::ControlModifier);
            // The EAN entered on the card also finds NOVY01.
            type(QStringLiteral("8591234567891"));
            key(Qt::Key_Return);
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEditJKP"))->text(),
                     QStringLiteral("NOVY01"));
            {
                const auto card = testgui::whenDialog(QStringLiteral("TFseznam"), [&](QDialog *d) {
                    auto &s = *static_cast<TFseznam *>(d);
                    QCOMPARE(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit1"))->text(),
                             QStringLiteral("NOVY01"));
                    // A correction opens on an existing code, with the focus starting on DBEdit5.
                    QCOMPARE(focused(), testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit5")));
                    // Armed before the card's suiButton2 opens the alias dialog. The body presses
                    // that dialog's buttons in this order and types the alias between them.
                    const auto aliases = testgui::whenDialog(QStringLiteral("TFseznamEAN"), [&](QDialog *a) {
                        QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("Button1")),
                                          Qt::LeftButton);
                        type(QStringLiteral("2000000000053"));
                        QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("Button3")),
                                          Qt::LeftButton);
                        QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("Button5")),
                                          Qt::LeftButton);
                    });
                    QTest::mouseClick(testgui::child<QPushButton>(&s, QStringLiteral("suiButton2")),
                                      Qt::LeftButton);
                    fill(testgui::child<QLineEdit>(&s, QStringLiteral("DBEdit2")),
                         QStringLiteral("Nová položka 2"));
                    QTest::mouseClick(testgui::child<QPushButton>(&s, QStringLiteral("Button3")),
                                      Qt::LeftButton);
                });
                QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton3")),
                                  Qt::LeftButton);
            }
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QVERIFY(QTest::qWaitForWindowActive(ed.get()));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1")));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1"))->selectAll();
            // The alias finds the item, which now carries its new name.
            type(QStringLiteral("2000000000053"));
            key(Qt::Key_Return);
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEditNazev"))->text(),
                     QStringLiteral("Nová položka 2"));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit5")));
            type(QStringLiteral("1"));
            key(Qt::Key_Return);
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit6"))->selectAll();
            type(QStringLiteral("50"));
            key(Qt::Key_Return, Qt::ControlModifier);
            // Two lines of NOVY01: one by quick number, one by alias.
            QCOMPARE(testgui::child<QTableView>(&*ed, QStringLiteral("DBGrid1"))->model()->rowCount(), 2);
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // Both lines are saved, and the catalogue keeps the name given on the second card.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad where JKPOV='NOVY01'")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("select NAZEV from seznam where JKPOV='NOVY01'")).toString(),
                 QStringLiteral("Nová položka 2"));

        // a main centre elsewhere: no item cards from this centre
        w->context().hlavniStredisko = QStringLiteral("101");
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const auto again = whenEditorShown(ed.get(), [&] {
            QVERIFY(!testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton2"))->isEnabled());
            QVERIFY(!testgui::child<QPushButton>(&*ed, QStringLiteral("suiButton3"))->isEnabled());
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton10")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // Put back to empty once the disabled buttons have been checked.
        w->context().hlavniStredisko.clear();
    }

    void tabAndEnterWalkThePartsOrder_data() {
        QTest::addColumn<int>("walkKey");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void tabAndEnterWalkThePartsOrder() {
        QFETCH(int, walkKey);
        TFnabcen picker(w.get(), w->context()); // enables the line panel's "Nabídka   F3"
        ed->setItemPicker(&picker);
        const auto editorShown = whenEditorShown(ed.get(), [this, walkKey] {
            // Presses the walk key and records the name of the widget that has the focus after
            // each press.
            auto walk = [&](int steps, QStringList &names) {
                for (int i = 0; i < steps; ++i) {
                    key(Qt::Key(walkKey));
                    names << focused()->objectName();
                }
            };
            QCOMPARE(focused(), testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1")));
            QStringList header;
            walk(1, header);
            // A valid IČO, so leaving it raises no message that could take the focus.
            type(QStringLiteral("12345678"));
            walk(4, header);
            // The header order is IČO, name, city, street, then the supplier's document number.
            QCOMPARE(header, (QStringList{"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit8"}));
            // back from "IČO" to "Datum" in one step, not through the date's parts
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->setFocus();
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focused(), testgui::child<DateEdit>(&*ed, QStringLiteral("DBDateEdit1")));

            key(Qt::Key_P, Qt::ControlModifier);
            QCOMPARE(focused(), testgui::child<QLineEdit>(&*ed, QStringLiteral("Edit1")));
            QStringList panel;
            // Enter presses a button that has the focus, so Enter walks as far as "Celkem"
            walk(walkKey == Qt::Key_Tab ? 15 : 6, panel);
            const QStringList order{
                "DBEditJKP",      "DBEditNazev",  "DBEditMJ",       "DBEdit5",   "DBEdit6",   "DBEdit7",
                "suitempButton3", "Button4",      "suitempButton5", "DBEditEAN", "DBEditDPH", "EditPC",
                "EditMarze",      "EditProcento", "EditPCsD"}; // "Založení karty" and "OpK" are disabled
            // Compared with the prefix of the expected order that has the same length.
            QCOMPARE(panel, order.mid(0, panel.size()));
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton5")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    }

    // A receipt written by another program with NULLs in its header keeps them through a
    // correction; a field the operator fills gets its value.
    void nullHeaderColumnsSurviveACorrection() {
        // The NULL city, street, postcode, post office and supplier document number must survive
        // the correction.
        db.exec(QStringLiteral("insert into prijem (CISLODOKLA, STREDISKO, DATUM, ICO, NAZEVPODNI, SIDLO, "
                               "ULICECISLO, PSC, POSTA, CIDODODAV, VNITRO) values (2147770009, '777', "
                               "'2014-05-06', '12345678', 'Mlékárna', NULL, NULL, NULL, NULL, NULL, 0)"));
        testdb::insertLine(db, 2147770009, QStringLiteral("MLEKO1"), 1, 10);
        QTest::mouseClick(testgui::child<QPushButton>(&*w, QStringLiteral("ButtonVse")), Qt::LeftButton);
        // Makes the inserted receipt's journal row current, so that Ctrl+O opens this receipt and
        // not another one.
        testgui::child<QTableView>(&*w, QStringLiteral("DBGrid1"))
            ->setCurrentIndex(testgui::child<QTableView>(&*w, QStringLiteral("DBGrid1"))
                                  ->model()
                                  ->index(w->journal().headers().locate(col::CISLODOKLA, 2147770009LL), 0));
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            // not through "IČO": leaving it would copy the address book's address
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit4"))->setFocus(); // ulice
            type(QStringLiteral("Dlouhá 9"));
            // Only the street was typed; the save writes the header back.
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
        const RowSet h =
            db.select(QStringLiteral("select SIDLO is null, ULICECISLO, PSC is null, POSTA is null, "
                                     "CIDODODAV is null, ICO from prijem where CISLODOKLA = 2147770009"));
        QCOMPARE(h.rowCount(), 1);
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // An "is null" column returns 1 where the NULL survived the save.
        QCOMPARE(h.rows[0][0].toInt(), 1);
        QCOMPARE(h.rows[0][1].toString(), QStringLiteral("Dlouhá 9"));
        QCOMPARE(h.rows[0][2].toInt(), 1);
        QCOMPARE(h.rows[0][3].toInt(), 1);
        QCOMPARE(h.rows[0][4].toInt(), 1);
        QCOMPARE(h.rows[0][5].toString(), QStringLiteral("12345678"));
    }

    // Each field takes what its column can store: typing stops, a pasted text is cut with a note,
    // a character cp1250 lacks is refused when typed; the save then succeeds.
    void fieldsTakeWhatTheirColumnsStore() {
        const QString longName = QStringLiteral("Velkoobchod s potravinami a drogerií Jihomoravského kraje");
        // Guards that the pasted name is longer than SIDLO's 40 characters.
        QVERIFY(longName.size() > 40);
        const auto editorShown = whenEditorShown(ed.get(), [this, longName] {
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit1"))->setFocus();
            type(QStringLiteral("12345678"));
            // a scanned supplier document number longer than its 10 characters
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit8"))->setFocus();
            // 13 characters are typed; only the first 10 are kept.
            type(QStringLiteral("FA2026-000123"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit8"))->text(),
                     QStringLiteral("FA2026-000"));
            // (leaving it fills the address from the address book again)
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))->setFocus();
            // Leaving DBEdit8 filled the city from the address book.
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))->text(),
                     QStringLiteral("Zlín"));
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))->selectAll();
            // Pasted through the clipboard, so the whole text arrives at once and is cut to 40,
            // with a note that names the limit.
            QGuiApplication::clipboard()->setText(longName);
            key(Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))->text(), longName.left(40));
            QVERIFY2(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))
                         ->property("limitNote")
                         .toString()
                         .contains(QStringLiteral("40 znaků")),
                     qPrintable(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))
                                    ->property("limitNote")
                                    .toString()));
            type(QStringLiteral("xyz")); // typing stops at the limit
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit3"))->text(), longName.left(40));
            // Cyrillic is not in cp1250: refused as typed, the rest stays
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit4"))->setFocus();
            testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit4"))->selectAll();
            // Ж, у and к are all dropped, which leaves two spaces. The note names к, the last
            // character dropped.
            type(QStringLiteral("ulice Жук 5"));
            QCOMPARE(testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit4"))->text(),
                     QStringLiteral("ulice  5"));
            QCOMPARE(
                testgui::child<QLineEdit>(&*ed, QStringLiteral("DBEdit4"))->property("limitNote").toString(),
                QStringLiteral("Znak „к“ nelze v databázi uložit, byl vynechán."));
            enterLine(QStringLiteral("1"), QStringLiteral("1"));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        // The notes are not error messages, so the save ends with no error box.
        QVERIFY2(
            std::none_of(messages.cbegin(), messages.cend(), [](const MessageRequest &m) { return m.error; }),
            qPrintable(messageTexts()));
        const RowSet h = db.select(QStringLiteral("select SIDLO, CIDODODAV, ULICECISLO from prijem"));
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.rows[0][0].toString(), longName.left(40));
        QCOMPARE(h.rows[0][1].toString(), QStringLiteral("FA2026-000"));
        QCOMPARE(h.rows[0][2].toString(), QStringLiteral("ulice  5"));
    }

    // The server commits, the answer to COMMIT is lost: the save finds the receipt stored, says
    // its number and closes; it is stored once.
    void lostAnswerToCommitStoresTheReceiptOnce() {
        // && stops before faults++ for any statement that is not a COMMIT, so only COMMITs are
        // counted. The first one gets 2013; later ones get 0.
        int faults = 0;
        Db::setAnswerFault([&faults](const QString &sql) {
            return sql.startsWith(QLatin1String("COMMIT")) && faults++ == 0 ? 2013 : 0;
        });
        // Clears the hook when the test returns, including after a failed QCOMPARE, so later tests
        // run without injected faults.
        const auto resetFault = qScopeGuard([] { Db::setAnswerFault({}); });
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            enterLine(QStringLiteral("1"), QStringLiteral("3"));
            enterLine(QStringLiteral("2"), QStringLiteral("2"));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(faults, 2); // the lost answer, then nothing more
        // The editor closed, one receipt with both lines is stored, and exactly one message names
        // its number.
        QVERIFY(!ed->isVisible());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), 2);
        const qint64 number = db.scalar(QStringLiteral("select CISLODOKLA from prijem")).toLongLong();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].caption, QStringLiteral("Prodejna příjem"));
        QCOMPARE(messages[0].text,
                 QStringLiteral("Spojení s databází se při ukládání přerušilo, doklad se však "
                                "uložil pod číslem %1.")
                     .arg(number));
        // The journal moves to the number that was found stored.
        QCOMPARE(w->journal().currentNumber().value(), number);
    }

    // The connection breaks before COMMIT: nothing stored, a Czech message, "Uložit" again
    // stores the receipt once.
    void connectionLostBeforeCommitSavesOnTheNextTry() {
        int faults = 0;
        Db::setAnswerFault([&faults](const QString &sql) {
            // Only the first insert into prirad gets the code. The retry's inserts pass, and so
            // does everything else.
            return sql.startsWith(QLatin1String("insert into prirad")) && faults++ == 0 ? 2013 : 0;
        });
        const auto resetFault = qScopeGuard([] { Db::setAnswerFault({}); });
        // Held for the whole test, because the error box appears during the first save.
        const auto lost = expectError(QStringLiteral("Doklad nebyl uložen, zkuste Uložit znovu."));
        const auto editorShown = whenEditorShown(ed.get(), [this] {
            enterLine(QStringLiteral("1"), QStringLiteral("3"));
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
            // One error box with caption "Příjem". It starts with the Czech text and also carries
            // the database's own wording.
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].error);
            QCOMPARE(messages[0].caption, QStringLiteral("Příjem"));
            QVERIFY2(
                messages[0].text.startsWith(QStringLiteral("Spojení s databází bylo přerušeno. Doklad nebyl "
                                                           "uložen, zkuste Uložit znovu.")),
                qPrintable(messages[0].text));
            QVERIFY(messages[0].text.contains(QStringLiteral("Lost connection")));
            QVERIFY(ed->isVisible() &&
                    testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9"))->isEnabled());
            // The header insert before the failed line did not stay stored.
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
            // The retry in the still-open editor stores the receipt once.
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), 1);
    }

    // A receipt left in the scratch tables by a crash is offered on "Nový doklad".
    void interruptedReceiptCanBeContinued_data() {
        QTest::addColumn<int>("answerButton");
        QTest::addColumn<int>("linesAfter");
        // Button 1 is "Ano" and continues the two lines; button 2 is "Ne" and drops them.
        QTest::newRow("Ano: continued") << 1 << 2;
        QTest::newRow("Ne: dropped") << 2 << 0;
    }
    void interruptedReceiptCanBeContinued() {
        QFETCH(int, answerButton);
        QFETCH(int, linesAfter);
        {
            // what the editor had when the program died: scratch tables, never dropped
            ReceiptDocument left(db, QStringLiteral("09"), QStringLiteral("777"));
            // Uses the same station 09 and centre 777 as the window. The inner scope destroys the
            // document before the editor opens.
            left.prepareNew();
            left.loadCodeLists();
            // Quick numbers 1 and 2, two pieces each. Each step is checked to report no refusal or
            // failure, as the editor's own line entry would.
            for (const QString &code : {QStringLiteral("1"), QStringLiteral("2")}) {
                ReceiptLine l = left.newLine();
                QVERIFY(!left.lookup(code, l).refused);
                l.mnoz = 2;
                QVERIFY(!left.processQuantity(l));
                QVERIFY(!left.writeLine(l));
            }
        }
        // The answer is the same for every box, so it is only meaningful for the single question
        // this test expects.
        answer = [answerButton](const MessageRequest &) { return answerButton; };
        const auto editorShown = whenEditorShown(ed.get(), [this, linesAfter] {
            // "Ano" opens the editor with the two scratch lines; "Ne" opens it empty.
            QCOMPARE(ed->document()->lineCount(), linesAfter);
            QTest::mouseClick(testgui::child<QPushButton>(&*ed, QStringLiteral("suitempButton9")),
                              Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!messages.isEmpty());
        // The question comes first and counts the waiting lines, here 2.
        QCOMPARE(messages[0].text,
                 QStringLiteral("Na stanici je rozpracovaná příjemka s 2 řádky. Pokračovat v ní?"));
        QCOMPARE(messages[0].buttons, (QStringList{QStringLiteral("Ano"), QStringLiteral("Ne")}));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prirad")).toInt(), linesAfter);
        // A receipt header is stored in both rows; in the "Ne" row it has no lines.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 1);
    }
};

// Creates the application and runs the private slots in order, each test wrapped by init() and
// cleanup().
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
