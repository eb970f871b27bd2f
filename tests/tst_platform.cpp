/*
 * Exercises the platform layer's widgets and helpers through Qt Test, driving real windows with
 * synthetic keys, mouse clicks and clipboard pastes. Each private slot of TestPlatform is a test,
 * and each slot ending in _data feeds table rows to its namesake through QFETCH. Tests that raise
 * message boxes install a responder through Messages::setResponder, which collects the requests
 * and answers with a button number, and cleanup clears it after each test so it cannot reach the
 * next one. namesModel builds the five-row RecordModel that the grid, search and model tests index
 * into. onModal arms a callback that drives the next modal dialog while the code under test is
 * blocked inside it.
 */
#include "common/database.h"
#include "common/numfmt.h"
#include "common/rowset.h"
#include "platform/a11y.h"
#include "platform/busy.h"
#include "platform/dateedit.h"
#include "platform/enterastab.h"
#include "platform/fieldlimit.h"
#include "platform/gridview.h"
#include "platform/guard.h"
#include "platform/hotkeys.h"
#include "platform/messagebox.h"
#include "platform/searchdialog.h"
#include "testdb.h"
#include "testgui.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The rows come out in the order Mléko, Chléb kmínový, Rohlík, Chléb, Máslo, which the tests rely
// on: row 2 is Rohlík, row 3 Chléb and row 4 Máslo. The model is parented to the given object, so
// the caller never deletes it.
RecordModel *namesModel(QObject *parent) {
    auto *m = new RecordModel(parent);
    RowSet rs;
    rs.fields = {QStringLiteral("NAZEV"), QStringLiteral("MNOZ")};
    rs.types = {QMetaType::QString, QMetaType::Double};
    // Each pair becomes one row of a text NAZEV and a double MNOZ, matching the field and type
    // lists above.
    for (const auto &[n, q] : std::vector<std::pair<QString, double>>{{QStringLiteral("Mléko"), 1},
                                                                      {QStringLiteral("Chléb kmínový"), 2},
                                                                      {QStringLiteral("Rohlík"), 3},
                                                                      {QStringLiteral("Chléb"), 4},
                                                                      {QStringLiteral("Máslo"), 1234.5}})
        rs.rows.push_back({n, q});
    // MNOZ gets a width of 60, right alignment and the format "### ###.####", so 1234.5 is shown
    // grouped; the search tests find Máslo by typing "1 234" against that shown text.
    m->setColumns({{QStringLiteral("NAZEV"), QStringLiteral("Název")},
                   {QStringLiteral("MNOZ"),
                    QStringLiteral("Množství"),
                    60,
                    Qt::AlignRight,
                    {},
                    QStringLiteral("### ###.####")}});
    m->setRowSet(rs);
    return m;
}

// Runs fn on the next modal dialog as soon as it is shown.
// Runs fn on the next modal dialog once it is up; the test fails when none comes.
std::unique_ptr<testgui::ModalExpectation>
onModal(std::function<void(QWidget *)> fn, std::source_location where = std::source_location::current()) {
    // The predicate accepts any dialog, and the wrapper hands it on as a plain QWidget. The
    // caller's location is passed through so a dialog that never appears is reported at the test's
    // line.
    return testgui::whenModal([](QDialog *) { return true; }, [fn](QDialog *d) { fn(d); }, where);
}
} // namespace

// Qt Test calls every private slot as a test function in declaration order; cleanup is the fixed
// name it calls after each test function.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // An empty responder is installed again after each test, so dotazReal, which follows a test
    // that set one, shows a real dialog.
    void cleanup() { Messages::setResponder({}); }

    // A hot key fires only while its HotKeys is active, from whichever child has the focus, and
    // the combination is consumed instead of reaching the edit.
    void hotKeysAreApplicationWide() {
        QWidget w;
        auto *edit = new QLineEdit(&w);
        auto *other = new QLineEdit(&w);
        new QVBoxLayout(&w);
        w.layout()->addWidget(edit);
        w.layout()->addWidget(other);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        int pressed = 0;
        const WindowGuard guard(&w, nullptr);
        HotKeys keys(guard);
        keys.add(QKeyCombination(Qt::CTRL, Qt::Key_P), [&] { ++pressed; });
        keys.add(QKeyCombination(Qt::CTRL, Qt::Key_Return), [&] { pressed += 10; });
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        // A new HotKeys starts inactive, so this Ctrl+P is not counted.
        QCOMPARE(pressed, 0); // off
        keys.setActive(true);
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(other, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(other, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        // 12 is 1 for Ctrl+P in edit, 1 for Ctrl+P in other and 10 for Ctrl plus the keypad Enter,
        // which is matched by the Ctrl+Return binding.
        QCOMPARE(pressed, 12);
        // The handled Ctrl+P presses typed nothing into the edit.
        QCOMPARE(edit->text(), QString());
        QTest::keyClick(edit, Qt::Key_P); // other keys pass
        QCOMPARE(edit->text(), QStringLiteral("p"));
        keys.setActive(false);
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        // After setActive(false) the press is ignored and the count stays at 12.
        QCOMPARE(pressed, 12);
    }

    // With EnterAsTab on the window, Return and keypad Enter move the focus to the next widget,
    // while a button keeps Space and Enter for itself.
    void enterActsAsTab() {
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *a = new QLineEdit(&w);
        auto *b = new QLineEdit(&w);
        auto *button = new QPushButton(QStringLiteral("OK"), &w);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(button);
        // The filter is parented to the window, so it lives as long as the window and is created
        // before it is shown.
        new EnterAsTab(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(button->hasFocus());
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY(button->hasFocus()); // a button keeps Enter
    }

    // A BusyScope shows a Tpracuji window for as long as it lives; the window must keep a fixed
    // size and wrap long text instead of growing or cutting it.
    void busyWindow() {
        QWidget owner;
        owner.show();
        const QString longText =
            QStringLiteral("Příjemka - načítám číselníky dodavatelů, zboží a EAN kódů všech středisek");
        // QPointer turns null when the window is deleted, so after the scope the test can check
        // its destruction without touching a dangling pointer.
        QPointer<Tpracuji> window;
        {
            BusyScope busy(&owner, QStringLiteral("Příjemka - načítám číselníky"));
            window = busy.window();
            QVERIFY(window->isVisible());
            QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
            // a dialog's border without a title bar, client area 245 x 65
            QVERIFY(window->windowFlags() & Qt::CustomizeWindowHint);
            QVERIFY(!(window->windowFlags() & (Qt::FramelessWindowHint | Qt::WindowTitleHint)));
            QCOMPARE(window->size(), QSize(245, 65));
            QCOMPARE(window->Label1->text(), QStringLiteral("Příjemka - načítám číselníky"));
            QVERIFY(window->JvWaitingGradient1->isRunning());
            const int start = window->JvWaitingGradient1->position();
            // QTRY_VERIFY keeps running the event loop until the position changes or the default
            // timeout ends, proving that the gradient really animates.
            QTRY_VERIFY(window->JvWaitingGradient1->position() != start);
            // One line's height is taken before the text changes, as the yardstick for the wrap
            // check below.
            const int oneLine = window->Label1->fontMetrics().height();
            busy.setText(longText);
            QVERIFY(window->Label1->wordWrap());
            // At the label's present width its text needs at least two lines of height, so it
            // wraps rather than being cut to one.
            QVERIFY(window->Label1->heightForWidth(window->Label1->width()) >= 2 * oneLine); // wraps, not cut
            QVERIFY(window->Label1->width() <= window->width());
            QCOMPARE(window->size(), QSize(245, 65)); // the window does not grow
            // The wrapped label still ends above the gradient instead of covering it.
            QVERIFY(window->Label1->geometry().bottom() < window->JvWaitingGradient1->geometry().top());
        }
        // Leaving the scope destroyed the window.
        QVERIFY(window.isNull());
    }

    // An exception thrown while a BusyScope is alive unwinds the scope, closing its window, and
    // guarded shows the error exactly once.
    void busyWindowClosesOnError() {
        QWidget owner;
        QPointer<Tpracuji> window;
        QStringList errors;
        Messages::setResponder([&](const MessageRequest &r) {
            errors << r.text;
            // The responder's return value stands for the button chosen; 1 is enough to close the
            // box.
            return 1;
        });
        const bool ok = guarded(&owner, nullptr, [&] {
            BusyScope busy(&owner, QStringLiteral("Pracuji"));
            window = busy.window();
            QVERIFY(window->isVisible());
            throw DbError(QStringLiteral("Lost connection to server during query"));
        });
        // guarded returns false because its handler ended in an exception.
        QVERIFY(!ok);
        QVERIFY(window.isNull());
        QCOMPARE(errors, QStringList{QStringLiteral("Lost connection to server during query")});
    }

    // A CursorScope sets an override cursor (WaitCursor by default) and restores the previous one
    // when destroyed, including during unwinding.
    void cursorScopeRestoresOnError() {
        QVERIFY(!QApplication::overrideCursor());
        try {
            const CursorScope outer;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                const CursorScope inner(Qt::BusyCursor);
                QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            }
            // Leaving the inner scope brings back the outer scope's WaitCursor, not no cursor at
            // all.
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw DbError(QStringLiteral("x"));
        } catch (const DbError &) {
        }
        // The throw destroyed the outer scope as well, leaving no override cursor at all.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A list window's grid: a title click sorts and searches, a double click runs the action.
    void listGridSortsSearchesAndRunsItsAction_data() {
        // Each row runs the same grid test with sorting on the title click either on or off.
        QTest::addColumn<bool>("sort");
        QTest::newRow("sorted, then searched") << true;
        QTest::newRow("searched in the list's order") << false;
    }
    void listGridSortsSearchesAndRunsItsAction() {
        // CountingGuard stands in for the window's guard, counting top-level and nested guard
        // calls.
        QFETCH(bool, sort);
        QWidget window;
        auto *view = new QTableView(&window);
        RecordModel *m = namesModel(&window);
        int actions = 0, guarded = 0, nested = 0, depth = 0;
        // counts the handlers run under it, and those run inside another
        struct CountingGuard : WindowGuard {
            int &guarded, &nested, &depth;
            CountingGuard(QWidget *w, int &g, int &n, int &d)
                : WindowGuard(w, nullptr), guarded(g), nested(n), depth(d) {}
            bool guard(const std::function<void()> &handler) const override {
                // The counter is chosen before depth goes up: the title click enters at depth 0
                // and adds to guarded, and a guard call made inside it finds depth 1 and adds to
                // nested.
                ++(depth == 0 ? guarded : nested);
                ++depth;
                handler();
                --depth;
                // It always reports success and catches nothing, so this test covers only the
                // paths where no handler throws.
                return true;
            }
        } counting(&window, guarded, nested, depth);
        // The grid gets the counting guard, so every handler it runs passes through guard() above.
        auto *grid = new ListGrid(view, m, counting);
        QStringList around;
        grid->beforeSearch = [&] { around << QStringLiteral("before"); };
        grid->afterSearch = [&] { around << QStringLiteral("after"); };
        grid->onDoubleClick([&] { ++actions; });
        // The second member is where the search dialog is placed, checked against searchAt below.
        grid->searchOnTitleClick({sort, QPoint(600, 200)});
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The search starts from Rohlík, row 2 of the unsorted list.
        grid->setCurrentRow(2); // Rohlík
        QPoint searchAt;
        // The expectation is armed before the header click, because the click opens the modal
        // search dialog and does not return until it is closed.
        const auto searchShown = onModal([&](QWidget *dlg) {
            searchAt = dlg->pos();
            // beforeSearch has already run when the dialog appears, but afterSearch has not.
            QVERIFY(around == QStringList{QStringLiteral("before")});
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            // "chléb k" matches only Chléb kmínový; Return accepts the dialog on that row.
            testgui::typeText(edit, QStringLiteral("chléb k"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QHeaderView *header = view->horizontalHeader();
        // The click lands 5 pixels inside section 0, the NAZEV title, at half the header's height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QVERIFY(searchShown->done());
        QCOMPARE(searchAt, QPoint(600, 200));
        QCOMPARE(around, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
        // With sorting the model is ordered by NAZEV, so Chléb comes first; without it, row 0
        // stays Mléko.
        QCOMPARE(m->sortField(), sort ? QStringLiteral("NAZEV") : QString());
        QCOMPARE(m->value(0, QStringLiteral("NAZEV")).toString(),
                 sort ? QStringLiteral("Chléb") : QStringLiteral("Mléko"));
        // Either way the grid ends on the row found, wherever sorting has moved it.
        QCOMPARE(m->value(grid->currentRow(), QStringLiteral("NAZEV")).toString(),
                 QStringLiteral("Chléb kmínový"));
        QCOMPARE(header->isSortIndicatorShown(), sort);
        // Row 1 is Chléb kmínový in both orders. The single click makes it current before the
        // double click runs the action.
        const QPoint cell = view->visualRect(m->index(1, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(actions, 1);
        QCOMPARE(guarded, 2); // the title click and the double click, both through the guard
        // inside the title click, each row "Hledat" moved to and the step after it on their own
        QVERIFY2(nested >= 2, qPrintable(QString::number(nested)));
    }

    // Each row pastes into an edit limited to 6 characters and gives the text expected after the
    // paste and the note left in the limitNote property.
    void fieldLimit_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("note");
        const QString cut = QStringLiteral("Pole pojme nejvýše 6 znaků, text byl zkrácen.");
        // 4 + 2 = 6 characters fit exactly, so nothing is cut and no note is set.
        QTest::newRow("fits") << "Brno" << 4 << "-1"
                              << "Brno-1"
                              << "";
        // Only 2 of the 6 pasted characters fit after "Brno", so " s" is kept and the rest is
        // dropped.
        QTest::newRow("cut at the end") << "Brno" << 4 << " sever"
                                        << "Brno s" << cut;
        // With the cursor after "B" and one character after it, 4 places are left: "B", then four
        // X, and the "o" that stood after the cursor is kept.
        QTest::newRow("cut in the middle keeps the end") << "Bo" << 1 << "XXXXXXX"
                                                         << "BXXXXo" << cut;
        // The refused character is dropped wherever it stands and named in the note, while the
        // letters around it stay.
        QTest::newRow("refused character") << "" << 0 << "aЖb"
                                           << "ab"
                                           << "Znak „Ж“ nelze v databázi uložit, byl vynechán.";
        QTest::newRow("Czech letters are storable") << "" << 0 << "ěščřžý"
                                                    << "ěščřžý"
                                                    << "";
        // The emoji is two UTF-16 code units in the QString, and both are dropped, leaving only
        // "a".
        QTest::newRow("emoji refused")
            << "" << 0 << "a😀"
            << "a" << QString("Znaky „😀“ nelze v databázi uložit, byly vynechány.");
    }
    void fieldLimit() {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QFETCH(QString, note);
        QWidget w;
        auto *edit = new QLineEdit(&w);
        // The limit is applied before the edit is shown and before any text is set.
        FieldLimit::apply(edit, 6);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        edit->setText(before);
        edit->setCursorPosition(cursor);
        // The paste goes through the application clipboard and Ctrl+V, the same way an operator
        // pastes.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), after);
        // The note is empty whenever the paste went in whole.
        QCOMPARE(edit->property("limitNote").toString(), note);
        // typing at the limit changes nothing
        if (after.size() == 6) {
            QTest::keyClicks(edit, QStringLiteral("z"));
            QCOMPARE(edit->text(), after);
        }
    }

    // In a DateEdit, Tab and Shift+Tab leave the field whichever part holds the cursor, and the
    // arrow keys change the current part.
    void dateFieldIsLeftByTab() {
        QWidget w;
        auto *before = new QLineEdit(&w);
        auto *date = new DateEdit(&w);
        auto *after = new QLineEdit(&w);
        auto *layout = new QVBoxLayout(&w);
        // The casts give the initializer list a single element type so the three widgets can be
        // walked in one loop.
        for (QWidget *x :
             {static_cast<QWidget *>(before), static_cast<QWidget *>(date), static_cast<QWidget *>(after)})
            layout->addWidget(x);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        date->setDate(QDate(2026, 12, 12));
        date->setFocus();
        // The day part is chosen first, so a Tab that moved between parts would land on the month,
        // not on the next widget.
        date->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after); // not the month
        date->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        // the parts are reached with the arrow keys and typed
        date->setFocus();
        date->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Up on the day part turns 12 into 13 and keeps the focus in the field.
        QCOMPARE(date->date(), QDate(2026, 12, 13));
        QCOMPARE(QApplication::focusWidget(), date);
    }

    // A date typed as the operators type it, key by key into whichever widget has the focus,
    // then the key that leaves the field. "K" stands for the keypad's decimal key, "<" and ">"
    // for Left and Right, "B" for Backspace. Refused dates keep the focus and the date.
    void dateFieldTakesTypedDates_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("leave");  // Tab, Backtab, Enter, mouse
        QTest::addColumn<QDate>("expected"); // invalid: refused
        QTest::addColumn<QString>("note");
        // Most rows expect 5 March 2026 from a different way of typing it.
        const QDate march5(2026, 3, 5);
        QTest::newRow("dots") << "5.3.2026"
                              << "Tab" << march5 << "";
        QTest::newRow("two digits each") << "05.03.2026"
                                         << "Tab" << march5 << "";
        QTest::newRow("two-digit year") << "5.3.26"
                                        << "Tab" << march5 << "";
        // Eight digits with no separators are read as day, month and year, two, two and four
        // digits.
        QTest::newRow("digits only") << "05032026"
                                     << "Tab" << march5 << "";
        QTest::newRow("commas, Enter") << "5,3,2026"
                                       << "Enter" << march5 << "";
        QTest::newRow("slashes") << "5/3/2026"
                                 << "Tab" << march5 << "";
        QTest::newRow("dashes, Shift+Tab") << "5-3-2026"
                                           << "Backtab" << march5 << "";
        // "K" sends the keypad's decimal key as Key_Comma with KeypadModifier, which must act as a
        // separator.
        QTest::newRow("keypad decimal") << "5K3K2026"
                                        << "Enter" << march5 << "";
        // The letters on the keyboard's top row stand for digits here: ř for 5, š for 3, ě for 2,
        // é for 0 and ž for 6, giving 5.3.2026.
        QTest::newRow("keyboard row digits") << "ř.š.ěéěž"
                                             << "Tab" << march5 << "";
        QTest::newRow("keyboard row, two-digit year") << "ř.š.ěž"
                                                      << "Enter" << march5 << "";
        // The year is refused and the note gives the accepted range.
        QTest::newRow("year out of range") << "5.3.3026"
                                           << "Tab" << QDate() << "Rok 3026 je mimo rozsah 1900 až 2099.";
        // Without a year the field keeps 2026 from the date it held, 12.12.2026.
        QTest::newRow("year kept") << "5.3"
                                   << "Tab" << march5 << "";
        // A day alone keeps the month and year of 12.12.2026, giving 15.12.2026.
        QTest::newRow("day only") << "15"
                                  << "Enter" << QDate(2026, 12, 15) << "";
        // After 5.3.2026 two Left presses go back to the day part, 7 replaces 5, Right moves on to
        // the month and 4 replaces 3, giving 7.4.2026.
        QTest::newRow("left and right walk the parts") << "5.3.2026<<7>4"
                                                       << "Tab" << QDate(2026, 4, 7) << "";
        // After the extra 7, the Backspace and the retyped 6 leave the year at 2026.
        QTest::newRow("backspace") << "5.3.20277B6"
                                   << "Tab" << march5 << "";
        // 2028 is a leap year, so 29 February is taken.
        QTest::newRow("leap day") << "29.2.2028"
                                  << "Tab" << QDate(2028, 2, 29) << "";
        // The note repeats the date as typed.
        QTest::newRow("no such day") << "31.2.2026"
                                     << "Tab" << QDate() << "Datum 31.2.2026 neexistuje.";
        QTest::newRow("no leap day") << "29.2.2026"
                                     << "Enter" << QDate() << "Datum 29.2.2026 neexistuje.";
        QTest::newRow("no such month") << "5.13.2026"
                                       << "Tab" << QDate() << "Datum 5.13.2026 neexistuje.";
        QTest::newRow("three-digit year")
            << "5.3.202"
            << "Tab" << QDate() << "Rok „202“ se zadává dvěma nebo čtyřmi číslicemi.";
        // Leaving by the mouse gives up the focus, so the refusal also tells which date stays in
        // the field.
        QTest::newRow("no such day, left by the mouse")
            << "31.2.2026"
            << "mouse" << QDate() << "Datum 31.2.2026 neexistuje. Zůstává 12.12.2026.";
    }
    // Keys go to whichever widget has the focus, so a separator that left the field would send
    // later keys elsewhere; the checks after the loop catch that.
    void dateFieldTakesTypedDates() {
        QFETCH(QString, keys);
        QFETCH(QString, leave);
        QFETCH(QDate, expected);
        QFETCH(QString, note);
        QWidget w;
        auto *before = new QLineEdit(&w);
        before->setObjectName(QStringLiteral("before"));
        auto *date = new DateEdit(&w);
        auto *after = new QLineEdit(&w);
        after->setObjectName(QStringLiteral("after"));
        auto *layout = new QVBoxLayout(&w);
        for (QWidget *x :
             {static_cast<QWidget *>(before), static_cast<QWidget *>(date), static_cast<QWidget *>(after)})
            layout->addWidget(x);
        // EnterAsTab is installed so that Enter leaves the field as the "Enter" rows expect.
        new EnterAsTab(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        date->setDate(QDate(2026, 12, 12));
        QList<QDate> taken;
        // Connected only after the starting date is set, so taken holds just the dates the typing
        // commits.
        connect(date, &DateEdit::dateChanged, &w, [&](const QDate &d) { taken << d; });
        date->setFocus();
        QCOMPARE(QApplication::focusWidget(), date);
        // Characters other than K, <, > and B are typed as text into the focused widget.
        for (const QChar c : keys) {
            QWidget *focused = QApplication::focusWidget();
            if (c == u'K')
                QTest::keyClick(focused, Qt::Key_Comma, Qt::KeypadModifier);
            else if (c == u'<')
                QTest::keyClick(focused, Qt::Key_Left);
            else if (c == u'>')
                QTest::keyClick(focused, Qt::Key_Right);
            else if (c == u'B')
                QTest::keyClick(focused, Qt::Key_Backspace);
            else
                testgui::typeIntoFocus(QString(c));
        }
        QCOMPARE(QApplication::focusWidget(), date); // no separator left the field
        if (leave == QLatin1String("Tab"))
            QTest::keyClick(date, Qt::Key_Tab);
        else if (leave == QLatin1String("Backtab"))
            QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
        else if (leave == QLatin1String("Enter"))
            QTest::keyClick(date, Qt::Key_Return);
        else
            QTest::mouseClick(after, Qt::LeftButton);
        // Neither neighbour may receive a stray key from the typing.
        QCOMPARE(before->text(), QString());
        QCOMPARE(after->text(), QString());
        QCOMPARE(date->property("dateNote").toString(), note);
        // An accepted date leaves no note and is committed exactly once.
        if (expected.isValid() && note.isEmpty()) {
            QCOMPARE(date->date(), expected);
            // The text is shown as d.M.yyyy, without leading zeros, whatever was typed.
            QCOMPARE(date->text(), expected.toString(QStringLiteral("d.M.yyyy")));
            QCOMPARE(taken, QList<QDate>{expected});
            // Shift+Tab moves to the widget before the field; every other way of leaving moves to
            // the one after it.
            QCOMPARE(QApplication::focusWidget(), leave == QLatin1String("Backtab") ? before : after);
            return;
        }
        // A refused date keeps the earlier value and emits no change.
        QCOMPARE(date->date(), QDate(2026, 12, 12)); // refused: the date stays
        QVERIFY(taken.isEmpty());
        if (leave == QLatin1String("mouse")) {
            QCOMPARE(QApplication::focusWidget(), after);
            // Left by the mouse, the field also shows the kept date again.
            QCOMPARE(date->text(), QStringLiteral("12.12.2026"));
            return;
        }
        QCOMPARE(QApplication::focusWidget(), date);
        // the operator types the date again over the part at fault
        const QString wrongText = date->text();
        QVERIFY(date->hasSelectedText());
        QVERIFY(wrongText.contains(date->selectedText()));
        // Home and a whole new date replace the wrong one, and Tab must then leave normally with
        // the note cleared.
        QTest::keyClick(date, Qt::Key_Home);
        testgui::typeIntoFocus(QStringLiteral("1.3.2026"));
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(date->date(), QDate(2026, 3, 1));
        QCOMPARE(after->text(), QString());
        QCOMPARE(date->property("dateNote").toString(), QString());
    }

    // DateEdit::read parses a whole text at once, without a widget, and returns a date or a note.
    void dateReadFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("dots") << "5.3.2026" << QDate(2026, 3, 5);
        // Spaces around and inside the text are ignored.
        QTest::newRow("spaces") << " 05. 03. 2026 " << QDate(2026, 3, 5);
        // Six digits are read as day, month and a two-digit year.
        QTest::newRow("six digits") << "050326" << QDate(2026, 3, 5);
        QTest::newRow("eight digits") << "05032026" << QDate(2026, 3, 5);
        // A four-digit year first, with dashes, is read as year, month and day.
        QTest::newRow("year first") << "2026-03-05" << QDate(2026, 3, 5);
        // A two-digit year is put in the 2000s: 99 becomes 2099.
        QTest::newRow("two-digit year") << "31.12.99" << QDate(2099, 12, 31);
        QTest::newRow("no such day") << "31.4.2026" << QDate();
        QTest::newRow("letters") << "5.březen.2026" << QDate();
        QTest::newRow("two parts") << "5.3." << QDate();
        // Seven digits split neither as six nor as eight, so they are refused.
        QTest::newRow("seven digits") << "5032026" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void dateReadFromText() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const DateEdit::Reading r = DateEdit::read(text);
        QCOMPARE(r.date.value_or(QDate()), expected);
        // A note is left exactly when no valid date was read.
        QCOMPARE(r.note.isEmpty(), expected.isValid());
    }

    // With a responder set, Dotaz::ask shows no dialog and returns the responder's number, handing
    // it the caption given to Dotaz along with the text, buttons and icon.
    void dotazWithResponder() {
        MessageRequest seen;
        Messages::setResponder([&](const MessageRequest &r) {
            seen = r;
            return 2;
        });
        Dotaz dotaz(QStringLiteral("Prodejna příjem"));
        QCOMPARE(dotaz.ask(nullptr, QStringLiteral("Smazat řádek?"),
                           {QStringLiteral("Ano"), QStringLiteral("Ne")}, MsgIcon::Question),
                 2);
        QCOMPARE(seen.caption, QStringLiteral("Prodejna příjem"));
        QCOMPARE(seen.text, QStringLiteral("Smazat řádek?"));
        QCOMPARE(seen.buttons, (QStringList{QStringLiteral("Ano"), QStringLiteral("Ne")}));
        QCOMPARE(seen.icon, MsgIcon::Question);
        // A question is not flagged as an error, unlike the requests that guarded sends.
        QVERIFY(!seen.error);
    }

    // Without a responder a real modal box is shown; its buttons are named by their place, and
    // clicking Button2 makes ask return 2.
    void dotazReal() {
        Dotaz dotaz(QStringLiteral("Prodejna příjem"));
        QString caption;
        const auto dialogShown = onModal([&](QWidget *box) {
            caption = box->windowTitle();
            auto *second = box->findChild<QPushButton *>(QStringLiteral("Button2"));
            QVERIFY(second);
            QCOMPARE(second->text(), QStringLiteral("Ne"));
            second->click();
        });
        QCOMPARE(dotaz.ask(nullptr, QStringLiteral("Opravdu?"),
                           {QStringLiteral("Ano"), QStringLiteral("Ne"), QStringLiteral("Zpět")},
                           MsgIcon::Warning),
                 2);
        QCOMPARE(caption, QStringLiteral("Prodejna příjem"));
    }

    // guarded catches the DbError, shows its text once as an error with the Stop icon and skips
    // the rest of the handler.
    void guardShowsServerTextAndSkipsTheRest() {
        QList<MessageRequest> seen;
        Messages::setResponder([&](const MessageRequest &r) {
            seen << r;
            return 1;
        });
        bool rest = false;
        QVERIFY(!guarded(nullptr, nullptr, [&] {
            throw DbError(QStringLiteral("Table 'prodej.neni' doesn't exist"), 1146);
            // Never reached after the throw; rest staying false proves the handler was left at the
            // throw.
            rest = true;
        }));
        QVERIFY(!rest);
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen[0].error);
        QCOMPARE(seen[0].text, QStringLiteral("Table 'prodej.neni' doesn't exist"));
        QCOMPARE(seen[0].icon, MsgIcon::Stop);
        // A handler that does not throw makes guarded return true without showing anything.
        QVERIFY(guarded(nullptr, nullptr, [] {}));
        QCOMPARE(seen.size(), 1);
        // No wait cursor is left behind by the failed handler.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A grid's double click and a hot key of a window that set no guard of its own still end in
    // the error box, never in an exception through Qt; the window goes on taking clicks and keys.
    // connectGuarded: a handler with the signal's arguments or none, an error shown by the
    // window's guard and the rest of the handler skipped, and nothing called once the window's
    // own part is gone (a child's signal while the window's widgets are destroyed).
    void connectGuardedRunsHandlersUnderTheWindowsGuard() {
        QStringList shown;
        Messages::setResponder([&](const MessageRequest &r) {
            shown << r.text;
            return 1;
        });
        // The window is its own guard: WindowGuard gets the dialog itself, so handlers connected
        // with it as receiver run under its guard.
        struct Window : QDialog, WindowGuard {
            Window() : WindowGuard(this, nullptr) {}
            QStringList *texts = nullptr;
            void take(const QString &text) { *texts << text; }
        };
        QStringList taken;
        int plain = 0, afterError = 0, destroyedSeen = 0;
        auto *w = new Window;
        w->texts = &taken;
        auto *edit = new QLineEdit(w);
        auto *button = new QPushButton(w);
        // A member function receives the QString of textChanged.
        connectGuarded(edit, &QLineEdit::textChanged, w, &Window::take);
        connectGuarded(button, &QPushButton::clicked, w, [&] { ++plain; });
        // Both handlers are connected to clicked; the first raises plain to 1, so when the second
        // runs it throws, and afterError staying 0 shows the rest of it was skipped.
        connectGuarded(button, &QPushButton::clicked, w, [&] {
            if (plain > 0) throw DbError(QStringLiteral("Table 'prodej.adresar' doesn't exist"), 1146);
            ++afterError;
        });
        // edit is destroyed as a child while w is being deleted, and this handler must not run
        // then.
        connectGuarded(edit, &QObject::destroyed, w, [&] { ++destroyedSeen; });
        edit->setText(QStringLiteral("Mléko"));
        button->click();
        QCOMPARE(taken, QStringList{QStringLiteral("Mléko")});
        QCOMPARE(plain, 1);
        QCOMPARE(afterError, 0);
        QCOMPARE(shown, QStringList{QStringLiteral("Table 'prodej.adresar' doesn't exist")});
        // Deleting the window deletes its children, emitting edit's destroyed signal while the
        // window is going away.
        delete w;
        QCOMPARE(destroyedSeen, 0);
    }

    // A window without a connection of its own: its guard shows the error, nothing to roll back.
    void gridAndHotKeysUnderAGuardWithoutAConnectionShowTheError() {
        // Unlike the test above, the guard is a separate object for a plain window and its second
        // argument is null.
        QList<MessageRequest> seen;
        Messages::setResponder([&](const MessageRequest &r) {
            seen << r;
            return 1;
        });
        QWidget window;
        auto *view = new QTableView(&window);
        const WindowGuard guard(&window, nullptr);
        // The model is parented to the window, and the grid runs its handlers under guard.
        auto *grid = new ListGrid(view, namesModel(&window), guard);
        int tries = 0;
        grid->onDoubleClick([&] {
            ++tries;
            throw DbError(QStringLiteral("Lost connection to server during query"), 2013);
        });
        HotKeys keys(guard);
        keys.add(QKeyCombination(Qt::Key_F3), [&] {
            ++tries;
            throw DbError(QStringLiteral("Table 'prodej.seznam' doesn't exist"), 1146);
        });
        keys.setActive(true);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The centre of row 1, column 0, the cell the double click hits in both rounds.
        const QPoint cell = view->visualRect(view->model()->index(1, 0)).center();
        // A second round proves that both handlers still run after their errors: tries goes 1, 2
        // and then 3, 4, with one message shown per try.
        for (int round = 1; round <= 2; ++round) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            QCOMPARE(tries, 2 * round - 1);
            // F3 is sent to the view, not to the window, and still reaches the hot keys.
            QTest::keyClick(view, Qt::Key_F3);
            QCOMPARE(tries, 2 * round);
            QCOMPARE(seen.size(), 2 * round);
        }
        QVERIFY(seen[0].error && seen[1].error);
        // The first message is checked only for containing the text thrown.
        QVERIFY2(seen[0].text.contains(QStringLiteral("Lost connection")), qPrintable(seen[0].text));
        QCOMPARE(seen[1].text, QStringLiteral("Table 'prodej.seznam' doesn't exist"));
    }

    // Against a live database: an error thrown while a transaction is open must roll it back,
    // undoing the insert that had already succeeded.
    void guardRollsBackAnOpenTransaction() {
        Db db(QStringLiteral("guard"));
        db.open(testdb::settings());
        // The table is cleared first so the count below starts from zero.
        testdb::clean(db);
        QStringList shown;
        Messages::setResponder([&](const MessageRequest &r) {
            shown << r.text;
            return 1;
        });
        bool rest = false;
        QVERIFY(!guarded(nullptr, &db, [&] {
            db.exec(QStringLiteral("START TRANSACTION"));
            db.exec(QStringLiteral("insert into prijem (CISLODOKLA, STREDISKO) values (11, '777')"));
            db.exec(
                QStringLiteral("insert into prijem (CISLODOKLA, STREDISKO) values (11, '777')")); // duplicate
            rest = true;
        }));
        QVERIFY(!rest);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("Duplicate entry")), qPrintable(shown[0]));
        // The guard closed the transaction, and the count shows that the first insert was undone
        // as well.
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
    }

    // "zobrazit výběr": while ticked the list shows only the matching rows (in the list's order);
    // unticked, or the dialog closed, the whole list again, on the row found ("OK") or where it
    // stood ("Zrušit").
    void searchDialogShowsTheSelection_data() {
        // Each row opens the search dialog with the selection box ticked, types a text and
        // finishes one way; shown is the model's NAZEV column while the dialog is open.
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("finish"); // OK, Zrušit, Esc, Další+OK, untick+OK
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("current"); // the row the list stands on while open
        QTest::addColumn<QString>("final");   // the row it stands on afterwards
        const QStringList chleby{QStringLiteral("Chléb kmínový"), QStringLiteral("Chléb")};
        // Searching for a part, "chléb" matches both Chléb rows in list order, and the list stands
        // on the first.
        QTest::newRow("a part, OK") << false << 0 << "chléb" << true << "OK" << chleby << "Chléb kmínový"
                                    << "Chléb kmínový";
        // Matching whole values, only Chléb itself is found.
        QTest::newRow("whole value, OK")
            << false << 0 << "chléb" << false << "OK" << QStringList{"Chléb"} << "Chléb"
            << "Chléb";
        // Další moves to the next row of the selection, Chléb.
        QTest::newRow("the next one in the selection")
            << false << 0 << "chléb" << true << "Další+OK" << chleby << "Chléb"
            << "Chléb";
        // "m" is in Mléko, Chléb kmínový and Máslo; cancelling returns to row 2, Rohlík, where the
        // list stood.
        QTest::newRow("cancelled") << false << 2 << "m" << true << "Zrušit"
                                   << QStringList{"Mléko", "Chléb kmínový", "Máslo"} << "Mléko"
                                   << "Rohlík";
        QTest::newRow("Esc") << false << 2 << "m" << true << "Esc"
                             << QStringList{"Mléko", "Chléb kmínový", "Máslo"} << "Mléko"
                             << "Rohlík";
        // Unticking shows the whole list again, and OK keeps the row found.
        QTest::newRow("unticked") << false << 0 << "chléb" << true << "untick+OK" << chleby << "Chléb kmínový"
                                  << "Chléb kmínový";
        // With no match the model is empty and the status label reports it; OK leaves the list on
        // Rohlík.
        QTest::newRow("nothing matches") << false << 2 << "xyz" << true << "OK" << QStringList{} << ""
                                         << "Rohlík";
        // After the sort, the matches come in the sorted order.
        QTest::newRow("in the sorted order")
            << true << 0 << "chléb" << true << "OK" << QStringList{"Chléb", "Chléb kmínový"} << "Chléb"
            << "Chléb";
        // "1 234" is matched against MNOZ as shown, so Máslo's 1234.5 is found.
        QTest::newRow("a number as shown")
            << false << 0 << "1 234" << true << "OK" << QStringList{"Máslo"} << "Máslo"
            << "Máslo";
    }
    void searchDialogShowsTheSelection() {
        QFETCH(bool, sorted);
        QFETCH(int, startRow);
        QFETCH(QString, typed);
        QFETCH(bool, partial);
        QFETCH(QString, finish);
        QFETCH(QStringList, shown);
        QFETCH(QString, current);
        QFETCH(QString, final);
        QObject owner;
        RecordModel *m = namesModel(&owner);
        if (sorted) m->sortByField(QStringLiteral("NAZEV"));
        const QStringList whole = testgui::column(*m, QStringLiteral("NAZEV"));
        // A text starting with a digit is searched in MNOZ, anything else in NAZEV.
        const QString field = typed.front().isDigit() ? QStringLiteral("MNOZ") : QStringLiteral("NAZEV");
        // at follows the rows reported by the move callback, as the window's grid would.
        int at = startRow; // where the list stands, as the window would follow
        const auto search = onModal([&](QWidget *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            auto *selection = dlg->findChild<QCheckBox *>(QStringLiteral("CheckVyber"));
            auto *parts = dlg->findChild<QCheckBox *>(QStringLiteral("CheckCasti"));
            QVERIFY(selection && parts);
            QCOMPARE(selection->text(), QStringLiteral("zobrazit výběr"));
            // In this run the selection box starts ticked, so typing filters the model at once.
            QVERIFY(selection->isChecked());
            parts->setChecked(partial);
            testgui::typeText(edit, typed);
            if (finish.startsWith(QStringLiteral("Další")))
                dlg->findChild<QPushButton *>(QStringLiteral("ButtonDalsi"))->click();
            // While the selection is shown, the model itself holds only the matching rows.
            QCOMPARE(testgui::column(*m, QStringLiteral("NAZEV")), shown);
            if (finish.startsWith(QLatin1String("untick"))) {
                // The click at x 8 hits the box's indicator at the left of the check box.
                QTest::mouseClick(selection, Qt::LeftButton, {}, QPoint(8, selection->height() / 2));
                QCOMPARE(testgui::column(*m, QStringLiteral("NAZEV")), whole);
            }
            if (current.isEmpty()) {
                QCOMPARE(m->rowCount(), 0);
                QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("LabelStav"))->text(),
                         QStringLiteral("Nenalezeno."));
            } else {
                // at is a row of the filtered model, so it must hold the current match.
                QCOMPARE(m->value(at, QStringLiteral("NAZEV")).toString(), current);
            }
            if (finish == QStringLiteral("Zrušit"))
                dlg->findChild<QPushButton *>(QStringLiteral("ButtonZrusit"))->click();
            else if (finish == QLatin1String("Esc"))
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                QTest::keyClick(edit, Qt::Key_Return);
        });
        // run blocks until the dialog closes and returns the row the list ends on.
        const int row = SearchDialog::run(
            *m, field, startRow, true, nullptr, [&](int r) { at = r; }, std::nullopt, true);
        QVERIFY(search->done());
        // However the dialog was closed, the filter is removed and the whole list comes back.
        QVERIFY(!m->rowFilterActive());
        QCOMPARE(testgui::column(*m, QStringLiteral("NAZEV")), whole);
        // The returned row is the last one reported to the callback.
        QCOMPARE(row, at);
        QCOMPARE(m->value(row, QStringLiteral("NAZEV")).toString(), final);
    }

    // The model's selection: in the sort's order, kept across a new sort and a new result,
    // the rows' places mapped both ways.
    void recordModelSelection() {
        QObject owner;
        RecordModel *m = namesModel(&owner);
        // Every name contains "l", so the filter keeps all five rows.
        m->setRowFilter(QStringLiteral("NAZEV"), QStringLiteral("l"), true);
        QCOMPARE(testgui::column(*m, QStringLiteral("NAZEV")),
                 (QStringList{"Mléko", "Chléb kmínový", "Rohlík", "Chléb", "Máslo"}));
        m->setRowFilter(QStringLiteral("NAZEV"), QStringLiteral("ch"), true);
        QCOMPARE(testgui::column(*m, QStringLiteral("NAZEV")), (QStringList{"Chléb kmínový", "Chléb"}));
        // Row 1 of the filtered list is source row 3, Chléb; source row 0, Mléko, is hidden and
        // maps to -1.
        QCOMPARE(m->sourceOfRow(1), 3);
        QCOMPARE(m->rowOfSource(3), 1);
        QCOMPARE(m->rowOfSource(0), -1); // not shown
        // Sorting works within the filter, putting Chléb before Chléb kmínový.
        m->sortByField(QStringLiteral("NAZEV"));
        QCOMPARE(testgui::column(*m, QStringLiteral("NAZEV")), (QStringList{"Chléb", "Chléb kmínový"}));
        // Loading the same rows again keeps the filter, so two rows remain.
        m->setRowSet(m->rowSet());
        QCOMPARE(m->rowCount(), 2);
        // find returns a row of the filtered and sorted list: Chléb kmínový is row 1.
        QCOMPARE(m->find(QStringLiteral("NAZEV"), QStringLiteral("kmín"), true), 1);
        // An empty text keeps a filter that lets every row through; clearRowFilter then removes
        // it.
        m->setRowFilter(QStringLiteral("NAZEV"), QString(), true); // no text: every row
        QCOMPARE(m->rowCount(), 5);
        m->clearRowFilter();
        QVERIFY(!m->rowFilterActive());
        // The sort by NAZEV outlives the filter.
        QCOMPARE(testgui::column(*m, QStringLiteral("NAZEV")),
                 (QStringList{"Chléb", "Chléb kmínový", "Máslo", "Mléko", "Rohlík"}));
    }

    // Each call to run drives one dialog and checks the row it returns or the moves it reports.
    void searchDialogMovesTheList() {
        QObject owner;
        RecordModel *m = namesModel(&owner);
        QList<int> moves;
        const auto partSearch = onModal([](QWidget *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            QVERIFY(edit);
            QVERIFY(dlg->findChild<QCheckBox *>(QStringLiteral("CheckCasti"))->isChecked());
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Hledat"));
            testgui::typeText(edit, QStringLiteral("chléb"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Starting on row 4 with part search ticked, the search for "chléb" begins from the top of
        // the list.
        const int row =
            SearchDialog::run(*m, QStringLiteral("NAZEV"), 4, true, nullptr, [&](int r) { moves << r; });
        QCOMPARE(row, 1); // "Chléb kmínový" is the first that contains "chléb"
        QVERIFY(moves.contains(1));

        const auto wholeSearch = onModal([](QWidget *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            dlg->findChild<QCheckBox *>(QStringLiteral("CheckCasti"))->setChecked(false);
            testgui::typeText(edit, QStringLiteral("chléb"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // With part search unticked only the whole value Chléb, row 3, matches.
        QCOMPARE(SearchDialog::run(*m, QStringLiteral("NAZEV"), 0, true, nullptr), 3); // whole value

        const auto cancelledSearch = onModal([](QWidget *dlg) {
            QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat")),
                             QStringLiteral("1 234"));
            dlg->findChild<QPushButton *>(QStringLiteral("ButtonZrusit"))->click();
        });
        moves.clear();
        QCOMPARE(SearchDialog::run(*m, QStringLiteral("MNOZ"), 2, true, nullptr, [&](int r) { moves << r; }),
                 2);
        // found as shown ("1 234,5"), then back where it stood on cancel
        QVERIFY(moves.size() >= 2);
        // The search first moves to row 4, where Máslo's quantity is shown, and the cancel then
        // returns to row 2.
        QCOMPARE(moves.at(moves.size() - 2), 4);
        QCOMPARE(moves.last(), 2);

        const auto nextSearch = onModal([](QWidget *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            // Every name contains "l", so Další goes on from the first match to row 1.
            QTest::keyClicks(edit, QStringLiteral("l"));
            dlg->findChild<QPushButton *>(QStringLiteral("ButtonDalsi"))->click();
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QCOMPARE(SearchDialog::run(*m, QStringLiteral("NAZEV"), 0, true, nullptr),
                 1); // next match after Mléko
    }

    // With PRIJEM_A11Y_IDS set before installAccessibilityIds, widgets shown afterwards take their
    // object names as accessible descriptions.
    void accessibilityIds() {
        // The variable stays set for the rest of the process.
        qputenv("PRIJEM_A11Y_IDS", "1");
        installAccessibilityIds(*qApp);
        QWidget w;
        auto *edit = new QLineEdit(&w);
        edit->setObjectName(QStringLiteral("suiEdit1"));
        w.setObjectName(QStringLiteral("TFprijem"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(edit->accessibleDescription(), QStringLiteral("suiEdit1"));
        QCOMPARE(w.accessibleDescription(), QStringLiteral("TFprijem"));
    }
};

// QTEST_MAIN creates the application object and runs every test slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
