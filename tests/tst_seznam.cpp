// The item catalogue driven by keys and clicks against the database: the list and its
// conditions, the EAN search, the supplier line, the item card with its field checks in every
// open mode, the filter dialog, the EAN aliases, the column layout and the print.
#include "catalogue/filtr.h"
#include "catalogue/seznam.h"
#include "catalogue/seznamean.h"
#include "common/inifile.h"
#include "platform/report/engine.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "testdb.h"
#include "testgui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using testdb::Item;
using testgui::child;
using testgui::click;
using testgui::column;
using testgui::pdfText;
using testgui::whenDialog;

namespace {
QWidget *focused() {
    return QApplication::focusWidget();
}
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(focused(), k, m);
}
// Puts the focus into the field, replaces its text by typing, and leaves it with Tab.
void typeInto(QLineEdit *e, const QString &text, Qt::Key leave = Qt::Key_Tab) {
    // Focusing first matters because focus-out and Enter handlers fire only on a widget that
    // really had the focus; selectAll makes the typed text replace whatever the field held instead
    // of appending to it.
    e->setFocus();
    e->selectAll();
    testgui::typeText(e, text);
    // Qt::Key_unknown means stay in the field, so its leave checks do not run; callers pass it
    // when a later click or checkbox is what should act on the text.
    if (leave != Qt::Key_unknown) QTest::keyClick(e, leave);
}
} // namespace

// Members used here without declaration, such as db, messages, answer, start(), messageTexts() and
// expectError(), are not declared in this class. Each slot opens TFseznam modally and runs its
// checks from a whenDialog callback once the window is shown, so the assertions run inside exec().
class TestSeznam : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;  // the program folder
    QTemporaryDir work; // the working directory (prisez.slo, a.txt)
    // Built once in initTestCase after the working directory is switched, and shared by every
    // slot, so slots that change hlavniStredisko rely on init() clearing it again.
    std::unique_ptr<AppContext> ctx;

    // The condition is appended to the SQL text as written, so callers pass literal conditions,
    // for example count("jkpov='30001'") counts that code's rows across all centres.
    int count(const QString &where) {
        return db.scalar(QStringLiteral("select count(*) from seznam where ") + where).toInt();
    }
    // Reads a field of whichever row the list marks as current, which lets a test follow where
    // searches and sorts leave the cursor.
    QString current(TFseznam &w, const QString &field) {
        return w.list().value(w.currentRow(), field).toString();
    }
    // Returns the names of the eleven main-window controls that are enabled, in the fixed order of
    // this array, so the result can be compared whole against allEnabled or a shorter expected
    // list.
    QStringList enabledOf(TFseznam &w) {
        QStringList out;
        for (const char *name :
             {"Button1", "ButtonOpravit", "suiButton1", "suiButton3", "suiEdit1", "suiCheckBox1", "suiEdit3",
              "Button5", "suiButton4", "suiComboBox1", "suiCheckBox2"})
            if (child<QWidget>(&w, QLatin1String(name))->isEnabled()) out << QLatin1String(name);
        return out;
    }
    // The same eleven names in the same order as enabledOf, which is what the window shows when no
    // card is open in the panel.
    const QStringList allEnabled{"Button1",    "ButtonOpravit", "suiButton1",  "suiButton3",
                                 "suiEdit1",   "suiCheckBox1",  "suiEdit3",    "Button5",
                                 "suiButton4", "suiComboBox1",  "suiCheckBox2"};

private slots:
    // Runs once for the whole class, before init(); everything it sets up survives between slots.
    void initTestCase() {
        start();
        // The print slot loads sezn1.fr3 from the program folder's fr3 subfolder, so the template
        // is copied there from the source tree; PRIJEM_SOURCE_DIR is joined to the path as
        // adjacent string literals.
        QDir().mkpath(dir.filePath(QStringLiteral("fr3")));
        QFile::copy(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3/sezn1.fr3"),
                    dir.filePath(QStringLiteral("fr3/sezn1.fr3")));
        // Set before the context exists so files written relative to the current directory, such
        // as a.txt checked after a save, land in the temporary working directory.
        QDir::setCurrent(work.path());
        // The program folder is passed with a trailing slash.
        ctx = std::make_unique<AppContext>(dir.path() + QLatin1Char('/'), QStringLiteral("windows"));
        ctx->db().open(testdb::settings());
        // The computer number "07" becomes part of the temporary table name tmp07sez that
        // listConditions expects to be gone after the window closes.
        ctx->CisloPC = QStringLiteral("07");
        // New cards are stored under centre 777, and the list shows only this centre's items,
        // which is why the 101 copy of 10001 is absent from it.
        ctx->Stredisko = QStringLiteral("777");
    }

    // Runs before every slot and resets the captured messages, the answer hook, the main centre,
    // the saved column layout and prijem.ini, so no slot sees another's choices.
    void init() {
        messages.clear();
        answer = {};
        ctx->hlavniStredisko.clear();
        QFile::remove(TFseznam::layoutFile());
        QFile::remove(dir.filePath(QStringLiteral("prijem.ini")));
        // The fixture: four items in the default centre (10003 inactive, 10001 with quick number
        // 12, 10002 with prices 50 and 60.5) plus a copy of code 10001 under centre 101.
        testdb::clean(db);
        testdb::insertItem(
            db, Item{.jkpov = "10001", .nazev = "Mléko polotučné", .ean = "8590000000011", .fofr = 12});
        testdb::insertItem(
            db,
            Item{.jkpov = "10002", .nazev = "Máslo 250 g", .ean = "8590000000028", .pc = 50, .pcsd = 60.5});
        testdb::insertItem(
            db, Item{.jkpov = "10003", .nazev = "Sýr eidam", .ean = "8590000000035", .aktivni = "N"});
        testdb::insertItem(db, Item{.jkpov = "10004", .nazev = "Chléb 100% žitný", .ean = "8590000000042"});
        testdb::insertItem(db, Item{.jkpov = "10001", .nazev = "Mléko (101)", .stredisko = "101"});
        // The doubled quote is SQL escaping, so the stored group is ML'K; the group filter and the
        // new card later have to quote it themselves.
        db.exec(QStringLiteral("update seznam set SKUPINA='ML''K' where jkpov in ('10001','10002')"));
        db.exec(QStringLiteral("update seznam set SKUPINA='PEČ' where jkpov='10004'"));
        // An alias EAN for 10002 in centre 777; the EAN search and the duplicate checks must treat
        // it like a main EAN.
        db.exec(QStringLiteral(
            "insert into seznamean (JKPOV, STREDISKO, EAN) values ('10002', '777', '2000000000022')"));
    }

    // Prints every message captured during the slot, so a failing comparison leaves the dialog
    // texts in the test log.
    void cleanup() {
        for (const MessageRequest &m : std::as_const(messages))
            qDebug() << "message:" << m.text;
    }

    // The list's conditions: the active state, the group (typing unticks it) and the centre.
    void listConditions() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Seznam zboží"));
            // By default only active items of centre 777 appear: 10003 is inactive and the 10001
            // copy belongs to centre 101.
            QCOMPARE(column(w.list(), "JKPOV"), (QStringList{"10001", "10002", "10004"}));
            QVERIFY(!testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            QVERIFY(!child<QWidget>(&w, "Panel3")->isVisible());
            auto *active = child<QComboBox>(&w, "suiComboBox1");
            QCOMPARE(active->currentText(), QStringLiteral("jen Aktivní"));
            // Index 0 shows every item, index 2 only inactive ones, and index 1 restores the
            // default "jen Aktivní".
            active->setCurrentIndex(0);
            QCOMPARE(column(w.list(), "JKPOV"), (QStringList{"10001", "10002", "10003", "10004"}));
            active->setCurrentIndex(2);
            QCOMPARE(column(w.list(), "JKPOV"), (QStringList{"10003"}));
            active->setCurrentIndex(1);
            // a group with a quote
            typeInto(child<QLineEdit>(&w, "suiEdit1"), QStringLiteral("ML'K"), Qt::Key_unknown);
            QTest::mouseClick(child<QCheckBox>(&w, "suiCheckBox1"), Qt::LeftButton);
            QCOMPARE(column(w.list(), "JKPOV"), (QStringList{"10001", "10002"}));
            // typing in the group field unticks "jen skupina" and shows every group again
            QTest::keyClick(child<QLineEdit>(&w, "suiEdit1"), Qt::Key_Backspace);
            QVERIFY(!child<QCheckBox>(&w, "suiCheckBox1")->isChecked());
            QCOMPARE(column(w.list(), "JKPOV"), (QStringList{"10001", "10002", "10004"}));
            // the grid's columns
            QCOMPARE(w.list().columns().size(), 20);
            QCOMPARE(w.list().headerData(7, Qt::Horizontal).toString(), QStringLiteral("PCsD"));
            QVERIFY(w.list().index(0, 7).data(kBoldRole).toBool());
            QVERIFY(!w.list().index(0, 5).data(kBoldRole).toBool());
            QCOMPARE(child<QTableView>(&w, "DBGrid1")->columnWidth(2), 250);
            // an empty list: "Opravit", "Historie" and "Opis" do nothing
            typeInto(child<QLineEdit>(&w, "suiEdit1"), QStringLiteral("nic"), Qt::Key_unknown);
            QTest::mouseClick(child<QCheckBox>(&w, "suiCheckBox1"), Qt::LeftButton);
            QCOMPARE(w.list().rowCount(), 0);
            for (const char *b : {"ButtonOpravit", "suiButton3", "suiButton1"})
                click(&w, QLatin1String(b));
            QVERIFY(messages.isEmpty());
            QVERIFY(!testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            click(&w, "Button5");
        });
        w.exec();
        // After exec() returns, the window's temporary table tmp07sez must no longer exist.
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp07sez'")).rowCount(), 0);
    }

    // Scanning into "Hledat EAN": main EANs, aliases, the marker, and the two messages.
    void eanSearch() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            auto *search = child<QLineEdit>(&w, "suiEdit3");
            // typed is the scanned text, row the JKPOV expected current afterwards, message the
            // expected error text (empty for none) and left what the field should still hold.
            struct Case {
                QString typed, row, message, left;
            };
            const QList<Case> cases{
                {"8590000000042", "10004", "", ""},
                {"2000000000022", "10002", "", ""},      // an alias
                {"abc°°8590000000011", "10001", "", ""}, // the text after the marker
                {"áříééééééééěá", "10002", "", ""},      // the keyboard's digit row
                {"9999999999999", "10002", "Položka EAN nenalezena.", "9999999999999"},
                {"8590000000035", "10002", "Položka JKP nenalezena.", "8590000000035"}, // inactive
                {"O'B\\%", "10002", "Položka EAN nenalezena.", "O'B\\5"}};
            // Cases build on each other: a failed search leaves the cursor where the previous
            // success put it, which is why every failing case expects 10002, the row found by the
            // digit-row case.
            for (const Case &k : cases) {
                messages.clear();
                typeInto(search, k.typed, Qt::Key_Return);
                QCOMPARE(current(w, "JKPOV"), k.row);
                QCOMPARE(messageTexts(), k.message);
                // A successful search empties the field; a failed one leaves text in it, which can
                // differ from what was typed, as the last case shows.
                QCOMPARE(search->text(), k.left);
                // Both failures use the window's caption, a single OK button and the stop icon,
                // and give the focus back to the search field so the next scan goes there.
                if (!k.message.isEmpty()) {
                    QCOMPARE(messages.last().caption, QStringLiteral("Seznam zboží"));
                    QCOMPARE(messages.last().buttons, QStringList{"OK"});
                    QCOMPARE(messages.last().icon, MsgIcon::Stop);
                    QCOMPARE(focused(), search);
                }
            }
            // leaving towards "OK", "Přidat" or "Opravit" searches nothing
            messages.clear();
            // The text stays in the field without Enter, then the focus moves to "OK" by Tab
            // reason; no search and no message may follow.
            typeInto(search, QStringLiteral("123"), Qt::Key_unknown);
            child<QPushButton>(&w, "Button1")->setFocus(Qt::TabFocusReason);
            QVERIFY(messages.isEmpty());
            click(&w, "Button5");
        });
        w.exec();
    }

    // "dodavatel": the supplier of the receipt with the highest number among the item's lines.
    void supplierLine() {
        // Two receipts for the same item; the higher number 2147770002 must win even though both
        // lines were inserted alike.
        testdb::insertReceipt(db, {.cislo = 2147770001, .nazev = "Starý dodavatel"});
        testdb::insertReceipt(db, {.cislo = 2147770002, .nazev = "Mlékárna Zlín"});
        db.exec(QStringLiteral("update prijem set SIDLO='Zlín', ULICECISLO='Dlouhá 1', POSTA='Zlín 1' where "
                               "cislodokla=2147770002"));
        testdb::insertLine(db, 2147770001, QStringLiteral("10001"), 1, 10);
        testdb::insertLine(db, 2147770002, QStringLiteral("10001"), 1, 10);
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            auto *line = child<QLineEdit>(&w, "suiEdit2");
            // Ticking suiCheckBox2 shows Panel3 and fills the supplier line for the current row,
            // 10001.
            QTest::mouseClick(child<QCheckBox>(&w, "suiCheckBox2"), Qt::LeftButton);
            QVERIFY(child<QWidget>(&w, "Panel3")->isVisible());
            // The supplier name, seat, street and post office joined by single spaces.
            QCOMPARE(line->text(), QStringLiteral("Mlékárna Zlín Zlín Dlouhá 1 Zlín 1"));
            auto *grid = child<QTableView>(&w, "DBGrid1");
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            // 10002 has no receipt lines, so the four empty parts joined by single spaces leave
            // three spaces.
            QCOMPARE(line->text(), QStringLiteral("   ")); // never received
            // a title click sorts on the client and opens "Hledat"; the line follows once it closes
            {
                // The search dialog is hooked before the header click that opens it; it types
                // "polo" and confirms with Enter.
                const auto search = whenDialog(QStringLiteral("SearchDialog"), [&](QDialog *d) {
                    testgui::typeText(d->findChild<QLineEdit *>(), QStringLiteral("polo"));
                    QTest::keyClick(d->findChild<QLineEdit *>(), Qt::Key_Return);
                });
                // Clicks five pixels inside the NAZEV section, half-way down the header.
                QHeaderView *h = grid->horizontalHeader();
                const int name = w.list().columnOf(QStringLiteral("NAZEV"));
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(name) + 5, h->height() / 2));
            }
            // The list is now sorted by name, and the cursor and supplier line follow Mléko
            // polotučné, code 10001.
            QCOMPARE(column(w.list(), "NAZEV"),
                     (QStringList{"Chléb 100% žitný", "Máslo 250 g", "Mléko polotučné"}));
            QCOMPARE(current(w, "JKPOV"), QStringLiteral("10001"));
            QCOMPARE(line->text(), QStringLiteral("Mlékárna Zlín Zlín Dlouhá 1 Zlín 1"));
            // Unticking hides Panel3 again.
            QTest::mouseClick(child<QCheckBox>(&w, "suiCheckBox2"), Qt::LeftButton);
            QVERIFY(!child<QWidget>(&w, "Panel3")->isVisible());
            click(&w, "Button5");
        });
        w.exec();
    }

    // "zobrazit výběr" ticked in "Hledat": the catalogue shows only the matching items; "OK"
    // brings every item back with the cursor on the one found, which "Opravit" then opens.
    void searchShowsTheSelection() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            auto *grid = child<QTableView>(&w, "DBGrid1");
            QStringList whileOpen;
            {
                // Everything in this callback runs while SearchDialog is open, so whileOpen
                // captures the list as filtered by the selection, not the final state.
                const auto search = whenDialog(QStringLiteral("SearchDialog"), [&](QDialog *d) {
                    auto *selection = child<QCheckBox>(d, "CheckVyber");
                    QVERIFY(!selection->isChecked());
                    // Clicked at x 8, where the check indicator sits, rather than the centre of
                    // the label.
                    QTest::mouseClick(selection, Qt::LeftButton, {}, QPoint(8, selection->height() / 2));
                    auto *edit = child<QLineEdit>(d, "EditHledat");
                    // With the selection ticked, "m" narrows the list to the two names that
                    // contain it.
                    testgui::typeText(edit, QStringLiteral("m"));
                    whileOpen = column(w.list(), "NAZEV");
                    // "ButtonDalsi" moves the cursor onto the next match, Mléko polotučné.
                    child<QPushButton>(d, "ButtonDalsi")->click();
                    QCOMPARE(current(w, "NAZEV"), QStringLiteral("Mléko polotučné"));
                    // unticked: every item again, still on the one found
                    QTest::mouseClick(selection, Qt::LeftButton, {}, QPoint(8, selection->height() / 2));
                    QCOMPARE(w.list().rowCount(), 3);
                    QCOMPARE(current(w, "NAZEV"), QStringLiteral("Mléko polotučné"));
                    QTest::mouseClick(selection, Qt::LeftButton, {}, QPoint(8, selection->height() / 2));
                    QCOMPARE(w.list().rowCount(), 2);
                    QTest::keyClick(edit, Qt::Key_Return);
                });
                QHeaderView *h = grid->horizontalHeader();
                const int name = w.list().columnOf(QStringLiteral("NAZEV"));
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(name) + 5, h->height() / 2));
            }
            // The selection seen while the dialog was open; after Enter the whole list is back,
            // sorted by name.
            QCOMPARE(whileOpen, (QStringList{"Máslo 250 g", "Mléko polotučné"}));
            QCOMPARE(column(w.list(), "NAZEV"),
                     (QStringList{"Chléb 100% žitný", "Máslo 250 g", "Mléko polotučné"}));
            QCOMPARE(current(w, "JKPOV"), QStringLiteral("10001"));
            // "Opravit" opens the card of the item the search found, and "Zpět" (Button4) closes
            // it without any message.
            click(&w, "ButtonOpravit");
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1"))->text(),
                     QStringLiteral("10001"));
            click(&w, "Button4");
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            click(&w, "Button5");
        });
        w.exec();
    }

    // A new card typed through the panel by Enter: the tab order, every check on the way, the
    // save and the list standing on the new item.
    void newCardByKeys() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            // "Přidat" opens an empty card in Panel1 with the focus on the code, and only five
            // controls stay enabled.
            click(&w, "Button1");
            QVERIFY(testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            QCOMPARE(focused(), testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1")));
            QCOMPARE(enabledOf(w),
                     (QStringList{"suiButton3", "Button5", "suiButton4", "suiComboBox1", "suiCheckBox2"}));
            // the code: too short, an EAN's length, an existing item, then a good one
            struct CodeCase {
                QString code, message;
            };
            // Lengths 4, 0, 8 and 13 are all refused with the same text; 10002 exists; 10003
            // passes because only visible items are checked; 20001, last, is the code that gets
            // saved.
            for (const CodeCase &k : QList<CodeCase>{{"1234", "Chybná délka. (fofr, EAN)"},
                                                     {"", "Chybná délka. (fofr, EAN)"},
                                                     {"12345678", "Chybná délka. (fofr, EAN)"},
                                                     {"1234567890123", "Chybná délka. (fofr, EAN)"},
                                                     {"10002", "Toto JKP již existuje."},
                                                     {"10003", ""}, // hidden by "jen Aktivní": not checked
                                                     {"20001", ""}}) {
                messages.clear();
                typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1")), k.code, Qt::Key_Return);
                QCOMPARE(messageTexts(), k.message);
                // A refused code keeps the focus in DBEdit1, an accepted one moves it on to
                // DBEdit3.
                QCOMPARE(focused(), k.message.isEmpty()
                                        ? static_cast<QWidget *>(
                                              testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit3")))
                                        : testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1")));
            }
            // Enter walks the fields in their order
            QStringList order;
            // Tabs through the card until "Zapsat" (Button3) has the focus; the cap of 30 stops
            // the loop should the chain never reach it.
            for (QWidget *f = focused();
                 f != testgui::child<QPushButton>(&w, QStringLiteral("Button3")) && order.size() < 30;
                 f = focused()) {
                order << f->objectName();
                key(Qt::Key_Tab);
            }
            // Nineteen fields in the order the card visits them.
            QCOMPARE(order, (QStringList{"DBEdit3", "DBEdit2", "suiDBEdit2", "DBEdit7", "DBEdit8",
                                         "suiDBEdit1", "RxDBComboBox1", "DBEdit6", "DBComboBox2", "DBEdit5",
                                         "DBEdit11", "suiDBEdit5", "suiDBEdit6", "DBEdit10", "DBEdit4",
                                         "suiDBEdit4", "suiDBEdit3", "suiDBEdit7", "RxDBComboBox2"}));
            messages.clear();
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit3")), QStringLiteral("ks"));
            // The full name goes to NAZEV; suiDBEdit2 receives it cut to "Jogurt bílý „Selský“".
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit2")),
                     QStringLiteral("Jogurt bílý „Selský“ O'Brien"));
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("suiDBEdit2"))->text(),
                     QStringLiteral("Jogurt bílý „Selský“"));
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("suiDBEdit1")), QStringLiteral("ML'K"));
            // After the group is left, DBEdit9 shows the unit typed into DBEdit3.
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit9"))->text(), QStringLiteral("ks"));
            // PC 100 at 21 %: PC s DPH follows; the discount in crowns from the percentage
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit5")), QStringLiteral("100"));
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit11"))->text(),
                     QStringLiteral("121"));
            // A 10 % discount of 121 gives 12,1 crowns in suiDBEdit6, later stored as SLEVAKC
            // 12.1.
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("suiDBEdit5")), QStringLiteral("10"));
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("suiDBEdit6"))->text(),
                     QStringLiteral("12,1"));
            // the quick number another item carries, one too large, then a free one
            for (const auto &[fofr, message] : QList<std::pair<QString, QString>>{
                     {"12", "Toto Fofrčíslo již existuje.\n10001 Mléko polotučné"}, {"55", ""}}) {
                messages.clear();
                typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit10")), fofr);
                QCOMPARE(messageTexts(), message);
                QCOMPARE(focused(), message.isEmpty()
                                        ? static_cast<QWidget *>(
                                              testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit4")))
                                        : testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit10")));
            }
            // an EAN of another item (main or alias), then a scanned one with the marker
            for (const auto &[ean, message] : QList<std::pair<QString, QString>>{
                     {"8590000000011", "Tento EAN již existuje.\n10001 Mléko polotučné"},
                     {"x°°2000000000022", "Tento EAN již existuje.\n10002 Máslo 250 g"},
                     {"y°°8594001234567", ""}}) {
                messages.clear();
                typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit4")), ean);
                QCOMPARE(messageTexts(), message);
            }
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit4"))->text(),
                     QStringLiteral("8594001234567"));
            // "Zapsat" closes the panel, re-enables every control and leaves the list on the new
            // item.
            click(&w, "Button3");
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QVERIFY(!testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            QCOMPARE(enabledOf(w), allEnabled);
            QCOMPARE(current(w, "JKPOV"), QStringLiteral("20001"));
            // The stored record: centre 777, the full name, the quoted group, the derived prices,
            // quick number, EAN, DPH 21 and the active flag A.
            const RowSet r = db.select(QStringLiteral("select * from seznam where jkpov='20001'"));
            QCOMPARE(r.rowCount(), 1);
            QCOMPARE(r.value(0, "STREDISKO").toString(), QStringLiteral("777"));
            QCOMPARE(r.value(0, "NAZEV").toString(), QStringLiteral("Jogurt bílý „Selský“ O'Brien"));
            QCOMPARE(r.value(0, "SKUPINA").toString(), QStringLiteral("ML'K"));
            QCOMPARE(r.value(0, "PCSD").toDouble(), 121.0);
            QCOMPARE(r.value(0, "SLEVAKC").toDouble(), 12.1);
            QCOMPARE(r.value(0, "FOFRCISLO").toInt(), 55);
            QCOMPARE(r.value(0, "EAN").toString(), QStringLiteral("8594001234567"));
            QCOMPARE(r.value(0, "DPH").toInt(), 21);
            QCOMPARE(r.value(0, "AKTIVNI").toString(), QStringLiteral("A"));
            // The save also leaves a.txt in the working directory.
            QVERIFY(QFile::exists(QDir::current().filePath(QStringLiteral("a.txt"))));
            click(&w, "Button5");
        });
        w.exec();
    }

    // A correction: the code's own value passes, the price agreement warns at 0,02 and not at
    // 0,01, Esc keeps the card, "Zpět" writes nothing and enables everything again.
    void correction() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            auto *grid = child<QTableView>(&w, "DBGrid1");
            // The centre of row 1, column 2, which is 10002 in the default order; a click then a
            // double-click opens its card.
            const QPoint cell = grid->visualRect(w.list().index(1, 2)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QVERIFY(testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            // "Historie" stays disabled while a correction is open.
            QVERIFY(!child<QWidget>(&w, "suiButton3")->isEnabled()); // Historie, during a correction
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1"))->text(),
                     QStringLiteral("10002"));
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit5"))->text(), QStringLiteral("50"));
            // Re-entering the item's own code raises no "already exists" message.
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1")), QStringLiteral("10002"));
            QVERIFY(messages.isEmpty());
            // PC s DPH 60,52 against 50 × 1,21 = 60,50: a warning that changes nothing
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit11")), QStringLiteral("60,52"));
            QCOMPARE(messageTexts(), QStringLiteral("Pozor! Rozdíl PC - PCsD: 0,02"));
            QCOMPARE(messages.last().icon, MsgIcon::Warning);
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit11"))->text(),
                     QStringLiteral("60,52"));
            messages.clear();
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit11")), QStringLiteral("60,51"));
            QVERIFY(messages.isEmpty());
            // "poč." beside PC: PC follows PC s DPH; ticking one unticks the other
            testgui::child<QCheckBox>(&w, QStringLiteral("suiCheckBox4"))->setChecked(true);
            testgui::child<QCheckBox>(&w, QStringLiteral("suiCheckBox3"))->setChecked(true);
            QVERIFY(!testgui::child<QCheckBox>(&w, QStringLiteral("suiCheckBox4"))->isChecked());
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit11")), QStringLiteral("121"));
            QCOMPARE(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit5"))->text(), QStringLiteral("100"));
            // Esc closes neither the window nor the panel.
            key(Qt::Key_Escape);
            QVERIFY(w.isVisible() && testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            // "Zpět" drops the edits: the panel closes, every control is enabled and the database
            // still has PC 50.
            click(&w, "Button4");
            QVERIFY(!testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            QCOMPARE(enabledOf(w), allEnabled);
            QCOMPARE(db.scalar(QStringLiteral("select PC from seznam where jkpov='10002'")).toDouble(), 50.0);
            // a saved correction
            click(&w, "ButtonOpravit");
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit2")), QStringLiteral("Máslo 125 g"));
            click(&w, "Button3");
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QCOMPARE(db.scalar(QStringLiteral("select NAZEV from seznam where jkpov='10002'")).toString(),
                     QStringLiteral("Máslo 125 g"));
            QCOMPARE(current(w, "NAZEV"), QStringLiteral("Máslo 125 g"));
            // the poč. ticks outlive the window
            click(&w, "Button5");
        });
        w.exec();
        // The checkbox states are written to prijem.ini under the form name when the window
        // closes, and a new window reads them back.
        const IniFile ini(dir.filePath(QStringLiteral("prijem.ini")));
        QCOMPARE(ini.value(QStringLiteral("TFseznam"), QStringLiteral("suiCheckBox3_Checked")),
                 QStringLiteral("1"));
        QCOMPARE(ini.value(QStringLiteral("TFseznam"), QStringLiteral("suiCheckBox4_Checked")),
                 QStringLiteral("0"));
        TFseznam again(nullptr, *ctx);
        const auto reopened = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            QVERIFY(testgui::child<QCheckBox>(&again, QStringLiteral("suiCheckBox3"))->isChecked());
            QVERIFY(!testgui::child<QCheckBox>(&again, QStringLiteral("suiCheckBox4"))->isChecked());
        });
        again.exec();
    }

    // With a main centre a new card reaches every centre and a correction every copy.
    void mainCentreCopies() {
        // Four centres with 777 as the main one: a card saved there is copied to every centre.
        for (const char *c : {"777", "101", "205", "300"})
            testdb::insertCentre(db, QLatin1String(c));
        ctx->hlavniStredisko = QStringLiteral("777");
        // NewItem mode opens straight into an empty card with the focus on the code, and the save
        // closes the window with Accepted.
        TFseznam w(nullptr, *ctx, CatalogueMode::NewItem);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            QCOMPARE(focused(), testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1")));
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1")), QStringLiteral("30001"));
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit2")), QStringLiteral("Rohlík"));
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit5")), QStringLiteral("2,5"));
            click(&w, "Button3");
        });
        QCOMPARE(w.exec(), int(QDialog::Accepted)); // closed by the save
        QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        // Four rows, one per centre, each with its own id and the typed name and price.
        QCOMPARE(count(QStringLiteral("jkpov='30001'")), 4);
        QCOMPARE(db.scalar(QStringLiteral("select count(distinct id) from seznam where jkpov='30001' and "
                                          "PC=2.5 and NAZEV='Rohlík'"))
                     .toInt(),
                 4);
        // CorrectItem mode opens the given code's card with the focus on PC.
        TFseznam correct(nullptr, *ctx, CatalogueMode::CorrectItem, QStringLiteral("30001"));
        const auto corrected = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            QCOMPARE(focused(), testgui::child<QLineEdit>(&correct, QStringLiteral("DBEdit5")));
            typeInto(testgui::child<QLineEdit>(&correct, QStringLiteral("DBEdit5")), QStringLiteral("3"));
            // PC s DPH stays 3,03 (not 0, no "poč."): leaving PC and then PC s DPH both warn
            click(&correct, "Button3");
            QCOMPARE(messageTexts(),
                     QStringLiteral("Pozor! Rozdíl PC - PCsD: 0,6 | Pozor! Rozdíl PC - PCsD: 0,6"));
        });
        correct.exec();
        // The correction reaches all four copies.
        QCOMPARE(count(QStringLiteral("jkpov='30001' and PC=3")), 4);
    }

    // "OpK" for an item the list hides opens that item's card; an unknown code opens none.
    void correctItemMode() {
        // 10003 is inactive, so hidden from the list, yet CorrectItem mode still opens its card
        // with the focus on PC.
        TFseznam hidden(nullptr, *ctx, CatalogueMode::CorrectItem, QStringLiteral("10003"));
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            QVERIFY(testgui::child<QWidget>(&hidden, QStringLiteral("Panel1"))->isVisible());
            QCOMPARE(testgui::child<QLineEdit>(&hidden, QStringLiteral("DBEdit1"))->text(),
                     QStringLiteral("10003"));
            QCOMPARE(focused(), testgui::child<QLineEdit>(&hidden, QStringLiteral("DBEdit5")));
            typeInto(testgui::child<QLineEdit>(&hidden, QStringLiteral("DBEdit2")),
                     QStringLiteral("Sýr eidam 30 %"));
            // In this mode "Zpět" closes the whole window with Rejected and the name change is not
            // written.
            click(&hidden, "Button4"); // Zpět closes the window
        });
        QCOMPARE(hidden.exec(), int(QDialog::Rejected));
        QCOMPARE(db.scalar(QStringLiteral("select NAZEV from seznam where jkpov='10003'")).toString(),
                 QStringLiteral("Sýr eidam"));
        // An unknown code: the window shows the error and rejects itself.
        TFseznam unknown(nullptr, *ctx, CatalogueMode::CorrectItem, QStringLiteral("99999"));
        // the window closes by itself; should it not, the guard closes it and the test fails
        bool guardFired = false;
        // The ten-second guard rejects the window should it stay open, so exec() returns and
        // guardFired fails the check below.
        QTimer::singleShot(10000, &unknown, [&] {
            guardFired = true;
            unknown.reject();
        });
        QCOMPARE(unknown.exec(), int(QDialog::Rejected));
        QVERIFY(!guardFired);
        QCOMPARE(messageTexts(), QStringLiteral("Položka JKP nenalezena."));
        QCOMPARE(messages.last().caption, QStringLiteral("Seznam zboží"));
        // The window never entered editing.
        QVERIFY(!unknown.editing());
    }

    // The server refuses the save: its text is shown, nothing is half saved, the card stays in
    // the panel and the next "Zapsat" saves it.
    void refusedSave() {
        // Two centres with 777 as main, so a save writes a copy to each and the trigger on centre
        // 101 refuses the second write.
        for (const char *c : {"777", "101"})
            testdb::insertCentre(db, QLatin1String(c));
        ctx->hlavniStredisko = QStringLiteral("777");
        db.exec(QStringLiteral("CREATE TRIGGER seznam_refuse BEFORE INSERT ON seznam FOR EACH ROW "
                               "IF NEW.STREDISKO = '101' THEN SIGNAL SQLSTATE '45000' "
                               "SET MESSAGE_TEXT = 'Středisko 101 nepřijímá karty'; END IF"));
        // Drops the trigger however the slot ends, even when a failed check returns early; IF
        // EXISTS covers the normal path, which drops it inside the callback.
        auto dropped = qScopeGuard([&] { db.exec(QStringLiteral("DROP TRIGGER IF EXISTS seznam_refuse")); });
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            click(&w, "Button1");
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit1")), QStringLiteral("40001"));
            typeInto(testgui::child<QLineEdit>(&w, QStringLiteral("DBEdit2")), QStringLiteral("Káva"));
            // Held while "Zapsat" runs; its argument is the trigger's message text.
            const auto refused = expectError(QStringLiteral("Středisko 101 nepřijímá karty"));
            click(&w, "Button3");
            // The server's text reaches the user as an error message.
            QVERIFY2(messageTexts().contains(QStringLiteral("Středisko 101 nepřijímá karty")),
                     qPrintable(messageTexts()));
            QVERIFY(messages.last().error);
            // No transaction stays open and no copy of 40001 remains, not even the 777 one written
            // before the refused 101 write.
            QVERIFY(!ctx->db().inTransaction());
            QCOMPARE(count(QStringLiteral("jkpov='40001'")), 0);
            // The card stays open in the panel with "Přidat" still disabled, so the typed values
            // survive for another try.
            QVERIFY(testgui::child<QWidget>(&w, QStringLiteral("Panel1"))->isVisible());
            QVERIFY(!child<QWidget>(&w, "Button1")->isEnabled());
            db.exec(QStringLiteral("DROP TRIGGER seznam_refuse"));
            messages.clear();
            // With the trigger gone the same card saves in both centres, giving two rows.
            click(&w, "Button3");
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QCOMPARE(count(QStringLiteral("jkpov='40001'")), 2);
            click(&w, "Button5");
        });
        w.exec();
    }

    // The filter: the seven comparisons by title, remembered in prijem.ini, off again, and a
    // typed field meaning no filter.
    void filter() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            // Opens TFfiltr through suiButton4 and fills it; the field is set as edit text and
            // additionally selected when the list has it, so an unknown name stays typed only;
            // suiButton1 applies the filter and suiButton2 is pressed otherwise.
            auto applyFilter = [&](const QString &field, const QString &comparison, const QString &value,
                                   bool on) {
                const auto dialog = whenDialog(QStringLiteral("TFfiltr"), [&](QDialog *d) {
                    QCOMPARE(d->windowTitle(), QStringLiteral("Definice filtru"));
                    auto *fields = child<QComboBox>(d, "suiComboBox1");
                    QCOMPARE(fields->count(), 20);
                    QCOMPARE(fields->itemText(0), QStringLiteral("JKP"));
                    QCOMPARE(fields->itemText(7), QStringLiteral("PCsD"));
                    fields->setEditText(field);
                    if (int i = fields->findText(field); i >= 0) fields->setCurrentIndex(i);
                    auto *comparisons = child<QComboBox>(d, "suiComboBox2");
                    // The seven comparison texts carry leading spaces, so findText needs them
                    // exactly, as the calls below pass them.
                    QCOMPARE(comparisons->count(), 7);
                    comparisons->setCurrentIndex(comparisons->findText(comparison));
                    typeInto(child<QLineEdit>(d, "suiEdit1"), value, Qt::Key_unknown);
                    click(d, on ? "suiButton1" : "suiButton2");
                });
                click(&w, "suiButton4");
            };
            // Only Chléb 100% žitný contains "100".
            applyFilter("NAZEV", "   obsahuje", "100%", true);
            QCOMPARE(column(w.list(), "JKPOV"), QStringList{"10004"});
            // The value is split on whitespace, the double space yielding no empty word, and each
            // word becomes its own LIKE joined by "and".
            applyFilter("NAZEV", "obsahuje každé", "polotučné  Mléko", true);
            QCOMPARE(column(w.list(), "JKPOV"), QStringList{"10001"});
            QCOMPARE(w.filterCondition(),
                     QStringLiteral("NAZEV LIKE '%polotučné%' and NAZEV LIKE '%Mléko%'"));
            // The decimal comma is turned into a point inside the condition, and PC ≥ 14,5 leaves
            // only 10002 at 50.
            applyFilter("PC", "       >=", "14,5", true);
            QCOMPARE(w.filterCondition(), QStringLiteral("PC >= '14.5'"));
            QCOMPARE(column(w.list(), "JKPOV"), QStringList{"10002"});
            // the filter stays under the other conditions
            child<QComboBox>(&w, "suiComboBox1")->setCurrentIndex(0);
            QCOMPARE(column(w.list(), "JKPOV"), QStringList{"10002"});
            child<QComboBox>(&w, "suiComboBox1")->setCurrentIndex(1);
            // remembered under the component names
            const IniFile ini(dir.filePath(QStringLiteral("prijem.ini")));
            // The dialog stores its choices under its component names: field index 5 (PC),
            // comparison index 2 and the value as typed.
            QCOMPARE(ini.value("TFfiltr", "suiComboBox1_ItemIndex"), QStringLiteral("5"));
            QCOMPARE(ini.value("TFfiltr", "suiComboBox1_Text"), QStringLiteral("PC"));
            QCOMPARE(ini.value("TFfiltr", "suiComboBox2_ItemIndex"), QStringLiteral("2"));
            QCOMPARE(ini.value("TFfiltr", "suiEdit1_Text"), QStringLiteral("14,5"));
            // the dialog opens with the last choice
            {
                const auto dialog = whenDialog(QStringLiteral("TFfiltr"), [&](QDialog *d) {
                    QCOMPARE(child<QComboBox>(d, "suiComboBox1")->currentText(), QStringLiteral("PC"));
                    QCOMPARE(child<QComboBox>(d, "suiComboBox2")->currentIndex(), 2);
                    QCOMPARE(child<QLineEdit>(d, "suiEdit1")->text(), QStringLiteral("14,5"));
                    // Closing by the title bar clears the filter instead of keeping the previous
                    // one.
                    d->close(); // the title bar's close: no filter
                });
                click(&w, "suiButton4");
            }
            QVERIFY(w.filterCondition().isEmpty());
            QCOMPARE(w.list().rowCount(), 3);
            // a field typed rather than chosen: no filter
            applyFilter("Cena", "       =", "x", true);
            QVERIFY(w.filterCondition().isEmpty());
            QCOMPARE(w.list().rowCount(), 3);
            QCOMPARE(IniFile(dir.filePath(QStringLiteral("prijem.ini")))
                         .value("TFfiltr", "suiComboBox1_ItemIndex"),
                     QStringLiteral("-1"));
            click(&w, "Button5");
        });
        w.exec();
    }

    // The column layout is written by "OK" only and read at the next opening.
    void columnLayout() {
        {
            TFseznam w(nullptr, *ctx);
            const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
                QHeaderView *h = child<QTableView>(&w, "DBGrid1")->horizontalHeader();
                // Visual position 2, the NAZEV column, moved to the front and widened to 180.
                h->moveSection(2, 0); // NAZEV first
                h->resizeSection(2, 180);
                // Rejecting writes no layout file.
                w.reject(); // closed otherwise than by "OK": nothing written
            });
            w.exec();
            QVERIFY(!QFile::exists(TFseznam::layoutFile()));
        }
        {
            TFseznam w(nullptr, *ctx);
            const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
                QHeaderView *h = child<QTableView>(&w, "DBGrid1")->horizontalHeader();
                h->moveSection(2, 0);
                h->resizeSection(2, 180);
                // Closing with "OK" (Button5) writes the layout, including the hidden section 14.
                h->hideSection(14);
                click(&w, "Button5");
            });
            w.exec();
            QVERIFY(QFile::exists(TFseznam::layoutFile()));
        }
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            QHeaderView *h = child<QTableView>(&w, "DBGrid1")->horizontalHeader();
            // The third window reads the layout: NAZEV, logical 2, is first on screen, 180 wide,
            // and section 14 is hidden.
            QCOMPARE(h->logicalIndex(0), 2);
            QCOMPARE(h->sectionSize(2), 180);
            QVERIFY(h->isSectionHidden(14));
            // the filter offers the columns in their order on screen
            const auto dialog = whenDialog(QStringLiteral("TFfiltr"), [&](QDialog *d) {
                // The filter lists the columns in screen order, so NAZEV comes before JKP.
                QCOMPARE(child<QComboBox>(d, "suiComboBox1")->itemText(0), QStringLiteral("NAZEV"));
                QCOMPARE(child<QComboBox>(d, "suiComboBox1")->itemText(1), QStringLiteral("JKP"));
                click(d, "suiButton2");
            });
            click(&w, "suiButton4");
        });
        w.exec();
    }

    // "Opis": the active items of every centre by group and code, in the preview.
    void printList() {
        // The PDF goes to the working directory so it disappears with it.
        const QString pdf = work.filePath(QStringLiteral("seznam.pdf"));
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            // Ticked before printing; the print leaves it unticked.
            QTest::mouseClick(child<QCheckBox>(&w, "suiCheckBox2"), Qt::LeftButton);
            const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                // Exports the report the preview prepared, so the text can be checked after the
                // window closes.
                rpt::exportPdf(qobject_cast<rpt::ReportPreview *>(d)->prepared(), pdf);
            });
            click(&w, "suiButton1");
            QVERIFY(!child<QCheckBox>(&w, "suiCheckBox2")->isChecked());
            // started with "/ES": the template opens in the designer instead
            rpt::overrideDesignerSwitch(true);
            const auto reset = qScopeGuard([] { rpt::overrideDesignerSwitch(std::nullopt); });
            const auto designer = whenDialog(QStringLiteral("frxDesigner"), [](QDialog *) {});
            click(&w, "suiButton1");
        });
        w.exec();
        // Both centres' active items are printed, the inactive 10003 is not, and group ML'K's
        // Mléko comes before group PEČ's Chléb.
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Mléko polotučné")) &&
                     text.contains(QStringLiteral("Mléko (101)")) &&
                     text.contains(QStringLiteral("Chléb 100% žitný")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Sýr eidam"))); // inactive
        QVERIFY(text.indexOf(QStringLiteral("Mléko polotučné")) <
                text.indexOf(QStringLiteral("Chléb 100% žitný")));
    }

    // "Historie" opens the movement history of the current item.
    void history() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            // "Historie" for the current row, 10001, opens TFhisto, which must contain a label.
            const auto histo = whenDialog(QStringLiteral("TFhisto"),
                                          [&](QDialog *d) { QVERIFY(d->findChild<QLabel *>() != nullptr); });
            click(&w, "suiButton3");
        });
        w.exec();
    }

    // A code scanned into "Seznam EAN" comes whole, key by key as the scanner types it, and the
    // alias is cut out of it when the field is left; only then is it held to 20 characters.
    void scannedAliasStoredWhole_data() {
        // scan is the text typed key by key, stored the alias expected afterwards in the field,
        // list and database, and note the field's limitNote property, empty when nothing was cut.
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("note");
        QTest::newRow("quantity and marker") << "12,345°°8594001234561"
                                             << "8594001234561"
                                             << "";
        // "~~" in place of "°°" is also treated as the marker.
        QTest::newRow("marker as the scanner sends it") << "12,345~~8594001234561"
                                                        << "8594001234561"
                                                        << "";
        QTest::newRow("keyboard row") << "+ě,šč°°8594001234561"
                                      << "8594001234561"
                                      << "";
        // Exactly 20 characters after the marker fit whole, so no note.
        QTest::newRow("20 characters after the marker") << "1°°12345678901234567890"
                                                        << "12345678901234567890"
                                                        << "";
        // Twenty-five characters and no marker: the first 20 are kept and the note says the text
        // was shortened.
        QTest::newRow("longer without a marker") << "1234567890123456789012345"
                                                 << "12345678901234567890"
                                                 << "Pole pojme nejvýše 20 znaků, text byl zkrácen.";
    }
    void scannedAliasStoredWhole() {
        QFETCH(QString, scan);
        QFETCH(QString, stored);
        QFETCH(QString, note);
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            // Opens the card of 10001, the current row, before "další EAN" (suiButton2) opens the
            // alias window.
            click(&w, "ButtonOpravit"); // 10001
            const auto aliasWindow = whenDialog(QStringLiteral("TFseznamEAN"), [&](QDialog *d) {
                auto &a = *static_cast<TFseznamEAN *>(d);
                click(d, "Button1");
                auto *ean = child<QLineEdit>(d, "suiEdit1");
                QCOMPARE(focused(), ean);
                // Types into whatever has the focus, key by key, and the field must still hold the
                // scan unchanged, since the alias is cut only when the field is left.
                testgui::typeIntoFocus(scan);
                QCOMPARE(ean->text(), scan);          // nothing cut while the scanner types
                // Enter acts as Tab and moves to "Zapsat" (Button3), which is when the alias is
                // cut and the length limit applied; Space then presses the button.
                QTest::keyClick(ean, Qt::Key_Return); // Enter as Tab: to "Zapsat"
                QCOMPARE(focused(), child<QPushButton>(d, "Button3"));
                QCOMPARE(ean->text(), stored);
                QCOMPARE(ean->property("limitNote").toString(), note);
                QTest::keyClick(focused(), Qt::Key_Space); // "Zapsat"
                QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
                QCOMPARE(column(a.list(), "EAN"), QStringList{stored});
                click(d, "Button5");
            });
            // The hook above fills the alias window opened here; "Zpět" then leaves the card, and
            // the stored alias checked after exec() does not depend on that card being saved.
            click(&w, "suiButton2");
            click(&w, "Button4");
            click(&w, "Button5");
        });
        w.exec();
        QCOMPARE(db.scalar(QStringLiteral("select EAN from seznamean where JKPOV='10001'")).toString(),
                 stored);
    }

    // "další EAN": the aliases of the list's current item, added, refused and deleted.
    void aliases() {
        TFseznam w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFseznam"), [&](QDialog *) {
            click(&w, "ButtonOpravit"); // 10001
            const auto aliasWindow = whenDialog(QStringLiteral("TFseznamEAN"), [&](QDialog *d) {
                auto &a = *static_cast<TFseznamEAN *>(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Seznam EAN"));
                // 10001 starts without aliases.
                QCOMPARE(a.list().rowCount(), 0);
                click(d, "Button1");
                auto *ean = child<QLineEdit>(d, "suiEdit1");
                QCOMPARE(focused(), ean);
                // An alias of 10002 gets the shorter message naming its code; the main EANs of
                // 10002 and of 10001 itself are refused as existing; each time the focus returns
                // to the field.
                for (const auto &[code, message] : QList<std::pair<QString, QString>>{
                         {"2000000000022", "Tento EAN je u JKP 10002"},
                         {"8590000000028", "Tento EAN již existuje.\n10002 Máslo 250 g"},
                         {"8590000000011", "Tento EAN již existuje.\n10001 Mléko polotučné"}}) {
                    messages.clear();
                    typeInto(ean, code);
                    QCOMPARE(messageTexts(), message);
                    QCOMPARE(messages.last().buttons, QStringList{"OK"});
                    QCOMPARE(focused(), ean);
                }
                messages.clear();
                // Left without a leave key; "Zapsat" stores only the part after the marker.
                typeInto(ean, QStringLiteral("abc°°2000000000039"), Qt::Key_unknown);
                click(d, "Button3");
                QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
                QCOMPARE(column(a.list(), "EAN"), QStringList{"2000000000039"});
                // deleting: "Ne" keeps it
                answer = [](const MessageRequest &) { return 2; };
                click(d, "ButtonOpravit");
                QCOMPARE(messages.last().text, QStringLiteral("Opravdu smazat řádek?"));
                QCOMPARE(messages.last().buttons, (QStringList{"Smazat", "Ne"}));
                QCOMPARE(a.list().rowCount(), 1);
                // With the default answer the row is deleted; a third press on the empty list does
                // nothing.
                answer = {};
                click(d, "ButtonOpravit");
                QCOMPARE(a.list().rowCount(), 0);
                click(d, "ButtonOpravit"); // an empty list: nothing
                click(d, "Button5");
            });
            click(&w, "suiButton2");
            click(&w, "Button4");
            click(&w, "Button5");
        });
        w.exec();
        // Only the fixture's alias of 10002 remains in seznamean.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from seznamean")).toInt(), 1);
    }
};

// Creates the application object and runs each private slot, with init() and cleanup() around each
// one; the moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSeznam)
#include "tst_seznam.moc"
