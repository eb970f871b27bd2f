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
RecordModel *namesModel(QObject *parent) {
    auto *m = new RecordModel(parent);
    RowSet rs;
    rs.fields = {QStringLiteral("NAZEV"), QStringLiteral("MNOZ")};
    rs.types = {QMetaType::QString, QMetaType::Double};
    for (const auto &[n, q] : std::vector<std::pair<QString, double>>{{QStringLiteral("Mléko"), 1},
                                                                      {QStringLiteral("Chléb kmínový"), 2},
                                                                      {QStringLiteral("Rohlík"), 3},
                                                                      {QStringLiteral("Chléb"), 4},
                                                                      {QStringLiteral("Máslo"), 1234.5}})
        rs.rows.push_back({n, q});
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
    return testgui::whenModal([](QDialog *) { return true; }, [fn](QDialog *d) { fn(d); }, where);
}
} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Messages::setResponder({}); }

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
        HotKeys keys;
        keys.add(QKeyCombination(Qt::CTRL, Qt::Key_P), [&] { ++pressed; });
        keys.add(QKeyCombination(Qt::CTRL, Qt::Key_Return), [&] { pressed += 10; });
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(pressed, 0); // off
        keys.setActive(true);
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(other, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(other, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(pressed, 12);
        QCOMPARE(edit->text(), QString());
        QTest::keyClick(edit, Qt::Key_P); // other keys pass
        QCOMPARE(edit->text(), QStringLiteral("p"));
        keys.setActive(false);
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(pressed, 12);
    }

    void enterActsAsTab() {
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *a = new QLineEdit(&w);
        auto *b = new QLineEdit(&w);
        auto *button = new QPushButton(QStringLiteral("OK"), &w);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(button);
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

    void busyWindow() {
        QWidget owner;
        owner.show();
        const QString longText =
            QStringLiteral("Příjemka - načítám číselníky dodavatelů, zboží a EAN kódů všech středisek");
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
            QTRY_VERIFY(window->JvWaitingGradient1->position() != start);
            const int oneLine = window->Label1->fontMetrics().height();
            busy.setText(longText);
            QVERIFY(window->Label1->wordWrap());
            QVERIFY(window->Label1->heightForWidth(window->Label1->width()) >= 2 * oneLine); // wraps, not cut
            QVERIFY(window->Label1->width() <= window->width());
            QCOMPARE(window->size(), QSize(245, 65)); // the window does not grow
            QVERIFY(window->Label1->geometry().bottom() < window->JvWaitingGradient1->geometry().top());
        }
        QVERIFY(window.isNull());
    }

    void busyWindowClosesOnError() {
        QWidget owner;
        QPointer<Tpracuji> window;
        QStringList errors;
        Messages::setResponder([&](const MessageRequest &r) {
            errors << r.text;
            return 1;
        });
        const bool ok = guarded(&owner, nullptr, [&] {
            BusyScope busy(&owner, QStringLiteral("Pracuji"));
            window = busy.window();
            QVERIFY(window->isVisible());
            throw DbError(QStringLiteral("Lost connection to server during query"));
        });
        QVERIFY(!ok);
        QVERIFY(window.isNull());
        QCOMPARE(errors, QStringList{QStringLiteral("Lost connection to server during query")});
    }

    void cursorScopeRestoresOnError() {
        QVERIFY(!QApplication::overrideCursor());
        try {
            const CursorScope outer;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                const CursorScope inner(Qt::BusyCursor);
                QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            }
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw DbError(QStringLiteral("x"));
        } catch (const DbError &) {
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    // A list window's grid: a title click sorts and searches, a double click runs the action.
    void listGridSortsSearchesAndRunsItsAction_data() {
        QTest::addColumn<bool>("sort");
        QTest::newRow("sorted, then searched") << true;
        QTest::newRow("searched in the list's order") << false;
    }
    void listGridSortsSearchesAndRunsItsAction() {
        QFETCH(bool, sort);
        QWidget window;
        auto *view = new QTableView(&window);
        RecordModel *m = namesModel(&window);
        auto *grid = new ListGrid(view, m);
        int actions = 0, guarded = 0, nested = 0, depth = 0;
        QStringList around;
        grid->guard = [&](const std::function<void()> &handler) {
            ++(depth == 0 ? guarded : nested);
            ++depth;
            handler();
            --depth;
            return true;
        };
        grid->beforeSearch = [&] { around << QStringLiteral("before"); };
        grid->afterSearch = [&] { around << QStringLiteral("after"); };
        grid->onDoubleClick([&] { ++actions; });
        grid->searchOnTitleClick({sort, QPoint(600, 200)});
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        grid->setCurrentRow(2); // Rohlík
        QPoint searchAt;
        const auto searchShown = onModal([&](QWidget *dlg) {
            searchAt = dlg->pos();
            QVERIFY(around == QStringList{QStringLiteral("before")});
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            testgui::typeText(edit, QStringLiteral("chléb k"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QHeaderView *header = view->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QVERIFY(searchShown->done());
        QCOMPARE(searchAt, QPoint(600, 200));
        QCOMPARE(around, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
        QCOMPARE(m->sortField(), sort ? QStringLiteral("NAZEV") : QString());
        QCOMPARE(m->value(0, QStringLiteral("NAZEV")).toString(),
                 sort ? QStringLiteral("Chléb") : QStringLiteral("Mléko"));
        QCOMPARE(m->value(grid->currentRow(), QStringLiteral("NAZEV")).toString(),
                 QStringLiteral("Chléb kmínový"));
        QCOMPARE(header->isSortIndicatorShown(), sort);
        const QPoint cell = view->visualRect(m->index(1, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(actions, 1);
        QCOMPARE(guarded, 2); // the title click and the double click, both through the guard
        // inside the title click, each row "Hledat" moved to and the step after it on their own
        QVERIFY2(nested >= 2, qPrintable(QString::number(nested)));
    }

    void fieldLimit_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("note");
        const QString cut = QStringLiteral("Pole pojme nejvýše 6 znaků, text byl zkrácen.");
        QTest::newRow("fits") << "Brno" << 4 << "-1"
                              << "Brno-1"
                              << "";
        QTest::newRow("cut at the end") << "Brno" << 4 << " sever"
                                        << "Brno s" << cut;
        QTest::newRow("cut in the middle keeps the end") << "Bo" << 1 << "XXXXXXX"
                                                         << "BXXXXo" << cut;
        QTest::newRow("refused character") << "" << 0 << "aЖb"
                                           << "ab"
                                           << "Znak „Ж“ nelze v databázi uložit, byl vynechán.";
        QTest::newRow("Czech letters are storable") << "" << 0 << "ěščřžý"
                                                    << "ěščřžý"
                                                    << "";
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
        FieldLimit::apply(edit, 6);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        edit->setText(before);
        edit->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), after);
        QCOMPARE(edit->property("limitNote").toString(), note);
        // typing at the limit changes nothing
        if (after.size() == 6) {
            QTest::keyClicks(edit, QStringLiteral("z"));
            QCOMPARE(edit->text(), after);
        }
    }

    void dateFieldIsLeftByTab() {
        QWidget w;
        auto *before = new QLineEdit(&w);
        auto *date = new DateEdit(&w);
        auto *after = new QLineEdit(&w);
        auto *layout = new QVBoxLayout(&w);
        for (QWidget *x :
             {static_cast<QWidget *>(before), static_cast<QWidget *>(date), static_cast<QWidget *>(after)})
            layout->addWidget(x);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        date->setDate(QDate(2026, 12, 12));
        date->setFocus();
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
        QCOMPARE(date->date(), QDate(2026, 12, 13));
        QCOMPARE(QApplication::focusWidget(), date);
    }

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
        QVERIFY(!seen.error);
    }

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

    void guardShowsServerTextAndSkipsTheRest() {
        QList<MessageRequest> seen;
        Messages::setResponder([&](const MessageRequest &r) {
            seen << r;
            return 1;
        });
        bool rest = false;
        QVERIFY(!guarded(nullptr, nullptr, [&] {
            throw DbError(QStringLiteral("Table 'prodej.neni' doesn't exist"), 1146);
            rest = true;
        }));
        QVERIFY(!rest);
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen[0].error);
        QCOMPARE(seen[0].text, QStringLiteral("Table 'prodej.neni' doesn't exist"));
        QCOMPARE(seen[0].icon, MsgIcon::Stop);
        QVERIFY(guarded(nullptr, nullptr, [] {}));
        QCOMPARE(seen.size(), 1);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A grid's double click and a hot key of a window that set no guard of its own still end in
    // the error box, never in an exception through Qt; the window goes on taking clicks and keys.
    void gridAndHotKeysWithoutAGuardShowTheError() {
        QList<MessageRequest> seen;
        Messages::setResponder([&](const MessageRequest &r) {
            seen << r;
            return 1;
        });
        QWidget window;
        auto *view = new QTableView(&window);
        auto *grid = new ListGrid(view, namesModel(&window));
        int tries = 0;
        grid->onDoubleClick([&] {
            ++tries;
            throw DbError(QStringLiteral("Lost connection to server during query"), 2013);
        });
        HotKeys keys;
        keys.add(QKeyCombination(Qt::Key_F3), [&] {
            ++tries;
            throw DbError(QStringLiteral("Table 'prodej.seznam' doesn't exist"), 1146);
        });
        keys.setActive(true);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QPoint cell = view->visualRect(view->model()->index(1, 0)).center();
        for (int round = 1; round <= 2; ++round) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            QCOMPARE(tries, 2 * round - 1);
            QTest::keyClick(view, Qt::Key_F3);
            QCOMPARE(tries, 2 * round);
            QCOMPARE(seen.size(), 2 * round);
        }
        QVERIFY(seen[0].error && seen[1].error);
        QVERIFY2(seen[0].text.contains(QStringLiteral("Lost connection")), qPrintable(seen[0].text));
        QCOMPARE(seen[1].text, QStringLiteral("Table 'prodej.seznam' doesn't exist"));
    }

    void guardRollsBackAnOpenTransaction() {
        Db db(QStringLiteral("guard"));
        db.open(testdb::settings());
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
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
    }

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
        QCOMPARE(moves.at(moves.size() - 2), 4);
        QCOMPARE(moves.last(), 2);

        const auto nextSearch = onModal([](QWidget *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("EditHledat"));
            QTest::keyClicks(edit, QStringLiteral("l"));
            dlg->findChild<QPushButton *>(QStringLiteral("ButtonDalsi"))->click();
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QCOMPARE(SearchDialog::run(*m, QStringLiteral("NAZEV"), 0, true, nullptr),
                 1); // next match after Mléko
    }

    void accessibilityIds() {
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

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
