// The report windows driven by clicks against the database: their fields and defaults, the
// remembered dates, a report run to the preview and its PDF, a refused step, a running report
// stopped by Esc and by "Zrušit", and the scratch tables dropped on closing.
#include "platform/dateedit.h"
#include "platform/report/engine.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "reports/runner.h"
#include "reports/sest1.h"
#include "reports/sest2.h"
#include "reports/sest5.h"
#include "testdb.h"
#include "testgui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using testdb::Item;
using testgui::child;
using testgui::click;
using testgui::pdfText;
using testgui::whenDialog;

namespace {
// A radio button takes clicks on its circle and its text only.
void choose(QWidget *w, const char *name) {
    // The click lands 6 pixels in from the left edge, halfway down, which stays on the indicator
    // circle whatever the button's width; a click at the widget's centre could land past a short
    // label and leave the choice unchanged.
    auto *b = child<QRadioButton>(w, QLatin1String(name));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}
} // namespace

// Drives the report windows against the test database through the fixture's connection `db`, its
// `messages` list, `answer`, `start` and `expectError`. Every window is built on one shared `ctx`
// rooted in the temporary directory. `init` rebuilds the same rows before each test function, so
// every test starts from one item, one receipt and one line.
class TestReportWindows : public QObject, testgui::Fixture {
    Q_OBJECT
    QTemporaryDir dir;
    // Built once in `initTestCase` and shared by every test. Tests change `config.centrum` on it,
    // which is why `init` sets it back to "N".
    std::unique_ptr<AppContext> ctx;

    // Counts the tables whose names match the pattern, as the fixture's connection sees them. The
    // pattern carries the same 43 that `initTestCase` sets as `ctx->CisloPC`.
    int scratchTables() { return db.select(QStringLiteral("show tables like 'tmp43sest%'")).rowCount(); }

private slots:
    // Copies the source tree's .fr3 templates into fr3 under the temporary directory before the
    // context is built on that directory's path, then opens the context's own connection with the
    // test settings.
    void initTestCase() {
        start();
        QDir().mkpath(dir.filePath(QStringLiteral("fr3")));
        const QDir templates(QStringLiteral(PRIJEM_SOURCE_DIR "/fr3"));
        for (const QString &t : templates.entryList({QStringLiteral("*.fr3")}))
            QFile::copy(templates.filePath(t), dir.filePath(QStringLiteral("fr3/")) + t);
        // The base path is passed with a trailing slash, and the name "windows" is passed as
        // given.
        ctx = std::make_unique<AppContext>(dir.path() + QLatin1Char('/'), QStringLiteral("windows"));
        ctx->db().open(testdb::settings());
        // The workstation number here and the centre below are what the tests later expect: "777"
        // shows in a read-only "Středisko", and 43 appears in the scratch table names.
        ctx->CisloPC = QStringLiteral("43");
        ctx->Stredisko = QStringLiteral("777");
    }

    // Runs before each test function. Old messages and the canned answer are dropped, the
    // workstation is made non-central again, and prijem.ini is removed from the base directory.
    // With the ini gone, the first window opens on today's dates, as `stockWindowFields` checks.
    void init() {
        messages.clear();
        answer = {};
        ctx->config.centrum = QStringLiteral("N");
        QFile::remove(dir.filePath(QStringLiteral("prijem.ini")));
        testdb::clean(db);
        // The data every test starts from: item A1000, receipt 2267770001 of 5.3.2026, and one
        // line for A1000 with the numbers 5 and 12. `receiptsWindow` later looks for "60,00",
        // which is 5 × 12.
        testdb::insertItem(db, Item{.jkpov = "A1000", .nazev = "Mléko polotučné"});
        testdb::insertReceipt(db, {.cislo = 2267770001, .datum = QDate(2026, 3, 5)});
        testdb::insertLine(db, 2267770001, QStringLiteral("A1000"), 5, 12);
    }

    // Runs after each test function, passed or failed, and logs every message box the windows
    // raised, so an unexpected box shows in the output.
    void cleanup() {
        for (const MessageRequest &m : std::as_const(messages))
            qDebug() << "message:" << m.text;
    }

    // The fields as they open: today's dates, the centre fixed unless the workstation is central.
    void stockWindowFields() {
        // `whenDialog` takes a callback for the dialog with this object name. The callback does
        // the clicking while `exec` below runs the window's event loop, and its returned handle is
        // kept in `shown` until then.
        TFsest1 w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFsest1"), [&](QDialog *) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Sestavy sklad"));
            // Both dates default to today because `init` removed the ini.
            QCOMPARE(child<DateEdit>(&w, "DateEdit1")->date(), QDate::currentDate());
            QCOMPARE(child<DateEdit>(&w, "DateEdit2")->date(), QDate::currentDate());
            auto *centre = child<QLineEdit>(&w, "EditStredisko");
            QCOMPARE(centre->text(), QStringLiteral("777"));
            // With `centrum` "N" the centre is the context's "777" and cannot be edited.
            QVERIFY(centre->isReadOnly());
            // The progress bar and "LabelGenerace" stay hidden until a report runs.
            QVERIFY(!child<QProgressBar>(&w, "ProgressBar1")->isVisible());
            QVERIFY(!child<QLabel>(&w, "LabelGenerace")->isVisible());
            QVERIFY(child<QRadioButton>(&w, "RadioGroup10")->isChecked());
            // "Seznam karet" has no group totals
            child<QRadioButton>(&w, "RadioGroup21")->setChecked(true);
            // RadioGroup21 was set directly just before. Choosing RadioGroup12 ("Seznam karet")
            // then moves the second group back to RadioGroup20 and disables it. Choosing
            // RadioGroup11 enables it again.
            choose(&w, "RadioGroup12");
            QVERIFY(child<QRadioButton>(&w, "RadioGroup12")->isChecked());
            QVERIFY(child<QRadioButton>(&w, "RadioGroup20")->isChecked());
            QVERIFY(!child<QGroupBox>(&w, "RadioGroup2")->isEnabled());
            choose(&w, "RadioGroup11");
            QVERIFY(child<QGroupBox>(&w, "RadioGroup2")->isEnabled());
            // dates for the next opening
            child<DateEdit>(&w, "DateEdit1")->setDate(QDate(2026, 3, 1));
            // Closing with "Zpět" right after setting the dates is enough: the second window below
            // opens on these dates.
            child<DateEdit>(&w, "DateEdit2")->setDate(QDate(2026, 3, 31));
            click(&w, "ButtonZpet");
        });
        w.exec();
        // A central workstation: the reopened window shows an empty, editable centre instead of
        // "777".
        ctx->config.centrum = QStringLiteral("A");
        TFsest1 again(nullptr, *ctx);
        const auto reopened = whenDialog(QStringLiteral("TFsest1"), [&](QDialog *) {
            QCOMPARE(child<DateEdit>(&again, "DateEdit1")->date(), QDate(2026, 3, 1));
            QCOMPARE(child<DateEdit>(&again, "DateEdit2")->date(), QDate(2026, 3, 31));
            QVERIFY(child<QLineEdit>(&again, "EditStredisko")->text().isEmpty());
            QVERIFY(!child<QLineEdit>(&again, "EditStredisko")->isReadOnly());
        });
        again.exec();
    }

    // "OK" computes the report and shows it; the PDF holds the item and the dates.
    void stockReportToPdf() {
        // The preview's prepared report is exported here and read back after the window closes.
        const QString pdf = dir.filePath(QStringLiteral("obrat.pdf"));
        TFsest1 w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFsest1"), [&](QDialog *) {
            child<DateEdit>(&w, "DateEdit1")->setDate(QDate(2026, 3, 1));
            child<DateEdit>(&w, "DateEdit2")->setDate(QDate(2026, 3, 31));
            {
                // The inner block limits this preview callback to the one "OK" click below. The
                // later checks run after the click returns.
                const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                    // While the preview is open, the bar is still visible and at 100. It is hidden
                    // only after the preview, as the check after the click shows.
                    QVERIFY(child<QProgressBar>(&w, "ProgressBar1")->isVisible());
                    QCOMPARE(child<QProgressBar>(&w, "ProgressBar1")->value(), 100);
                    QVERIFY(child<QLabel>(&w, "LabelGenerace")->isVisible());
                    rpt::exportPdf(qobject_cast<rpt::ReportPreview *>(d)->prepared(), pdf);
                });
                click(&w, "ButtonOK");
            }
            QVERIFY(!child<QProgressBar>(&w, "ProgressBar1")->isVisible());
            QVERIFY(child<QPushButton>(&w, "ButtonOK")->isEnabled());
            QVERIFY(messages.isEmpty());
            // the result stays for the preview; the holding tables of the sums are gone
            QCOMPARE(db.scalar(QStringLiteral("show tables like 'tmp43sest%'")).toString(),
                     QStringLiteral("tmp43sest2"));
            QCOMPARE(scratchTables(), 1);
            click(&w, "ButtonZpet");
        });
        w.exec();
        // Closing the window drops the last scratch table.
        QCOMPARE(scratchTables(), 0);
        const QString text = pdfText(pdf);
        // The PDF prints dates as d.M.yyyy without leading zeros, so 1.3.2026 and 31.3.2026.
        QVERIFY2(text.contains(QStringLiteral("Mléko polotučné")) &&
                     text.contains(QStringLiteral("1.3.2026")) && text.contains(QStringLiteral("31.3.2026")),
                 qPrintable(text));
    }

    // "Datum od" and "Datum do" typed key by key, left by Tab and Enter: the dates land whole,
    // "Středisko" gets only what is typed after them, and the report holds the receipt of 5.3.
    void datesTypedByKeys_data() {
        // Each row names the window class and gives the text typed into each date field. The "to"
        // text is typed only when "from" is accepted.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QDate>("expectedFrom"); // invalid: refused
        // "1.3.26" is read with the year 2026.
        QTest::newRow("stock, two-digit year") << "TFsest1"
                                               << "1.3.26"
                                               << "31.3.2026" << QDate(2026, 3, 1);
        // Eight bare digits are read as ddMMyyyy, and commas work as separators in the "to" date.
        QTest::newRow("stock, digits only") << "TFsest1"
                                            << "01032026"
                                            << "31,3,2026" << QDate(2026, 3, 1);
        // The receipts window with "5.3.26" as the end date: exactly the receipt's day, so the
        // receipt is still included.
        QTest::newRow("receipts, dots") << "TFsest2"
                                        << "1.3.2026"
                                        << "5.3.26" << QDate(2026, 3, 1);
        QTest::newRow("receipts, slashes") << "TFsest2"
                                           << "1/3/2026"
                                           << "05.03.2026" << QDate(2026, 3, 1);
        // 31 February does not exist. The row expects a refusal, so its "to" text is never typed.
        QTest::newRow("stock, no such day") << "TFsest1"
                                            << "31.2.2026"
                                            << "" << QDate();
    }
    // Each row runs in a fresh window. The row either checks the refused date or types both dates
    // and the centre, runs the report, and keeps the first preview page's texts for the check
    // after `exec`.
    void datesTypedByKeys() {
        QFETCH(QString, window);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QDate, expectedFrom);
        // Central, so "Středisko" starts empty and editable and the typed "777" can land in it.
        ctx->config.centrum = QStringLiteral("A"); // "Středisko" open to typing
        // Both window classes are held as `QDialog`, so one code path serves either row.
        std::unique_ptr<QDialog> w;
        if (window == QLatin1String("TFsest1"))
            w = std::make_unique<TFsest1>(nullptr, *ctx);
        else
            w = std::make_unique<TFsest2>(nullptr, *ctx);
        QStringList texts;
        const auto shown = whenDialog(window, [&](QDialog *) {
            auto *dateFrom = child<DateEdit>(w.get(), "DateEdit1");
            auto *dateTo = child<DateEdit>(w.get(), "DateEdit2");
            auto *centre = child<QLineEdit>(w.get(), "EditStredisko");
            // Focus is given as if by Tab, then the text goes keystroke by keystroke into
            // whichever widget holds the focus.
            dateFrom->setFocus(Qt::TabFocusReason);
            testgui::typeIntoFocus(from);
            // Tab leaves the date field. An accepted date moves focus on to "Datum do", while a
            // refused one keeps it in place.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (!expectedFrom.isValid()) {
                QCOMPARE(QApplication::focusWidget(), dateFrom);
                // The refusal shows as the field's `dateNote` property, with no message box. Both
                // dates stay today's and nothing reaches the centre.
                QCOMPARE(dateFrom->property("dateNote").toString(),
                         QStringLiteral("Datum 31.2.2026 neexistuje."));
                QCOMPARE(dateFrom->date(), QDate::currentDate());
                QCOMPARE(dateTo->date(), QDate::currentDate());
                QCOMPARE(centre->text(), QString());
                QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
                click(w.get(), "ButtonZpet");
                return;
            }
            QCOMPARE(QApplication::focusWidget(), dateTo);
            testgui::typeIntoFocus(to);
            // Enter moves focus on like Tab did, here to "Středisko".
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), centre);
            // The centre must end up holding only these three digits, so no keystroke of the dates
            // spilled into it.
            testgui::typeIntoFocus(QStringLiteral("777"));
            QCOMPARE(dateFrom->date(), expectedFrom);
            // `DateEdit::read` parses the same text the field got. A failed parse gives an invalid
            // date, which no field date can equal. For example, "31,3,2026" must give 31.3.2026.
            QCOMPARE(dateTo->date(), DateEdit::read(to).date.value_or(QDate()));
            // The end date has to reach 5.3.2026 or the seeded receipt would fall outside the
            // report.
            QVERIFY(dateTo->date() >= QDate(2026, 3, 5));
            QCOMPARE(centre->text(), QStringLiteral("777"));
            const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                // Texts of the first page only, joined and searched after `exec`.
                texts = qobject_cast<rpt::ReportPreview *>(d)->prepared().pageTexts(0);
            });
            click(w.get(), "ButtonOK");
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            click(w.get(), "ButtonZpet");
        });
        w->exec();
        // A refused row runs no report, so there are no texts to check.
        if (!expectedFrom.isValid()) return;
        // The stock report lists the item by name, while the receipts report lists the receipt
        // number.
        const QString wanted = window == QLatin1String("TFsest1") ? QStringLiteral("Mléko polotučné")
                                                                  : QStringLiteral("2267770001");
        QVERIFY2(texts.join(QLatin1Char('|')).contains(wanted), qPrintable(texts.join(QLatin1Char('|'))));
    }

    // A step the server refuses: its text in the error box, the bar hidden, the next run clean.
    void refusedStep() {
        // A second seznam row for A1000. The list report then hits a "Duplicate" error on the
        // server.
        testdb::insertItem(db, Item{.jkpov = "A1000", .nazev = "Mléko polotučné"}); // a second active row
        TFsest1 w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFsest1"), [&](QDialog *) {
            choose(&w, "RadioGroup12"); // Seznam karet
            // Held while "OK" is clicked, so the expected "Duplicate" error is declared to the
            // fixture for this run.
            const auto duplicate = expectError(QStringLiteral("Duplicate"));
            click(&w, "ButtonOK");
            // Exactly one box, marked as an error and carrying the server's text. The window is
            // back to idle with no transaction left open on the context's connection.
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.first().error);
            QVERIFY2(messages.first().text.contains(QStringLiteral("Duplicate")), qPrintable(messageTexts()));
            QVERIFY(!child<QProgressBar>(&w, "ProgressBar1")->isVisible());
            QVERIFY(child<QPushButton>(&w, "ButtonOK")->isEnabled());
            QVERIFY(!ctx->db().inTransaction());
            // `limit 1` removes one of the two A1000 rows, so the second run has a single row and
            // succeeds.
            db.exec(QStringLiteral("delete from seznam where JKPOV='A1000' limit 1"));
            messages.clear();
            // Only the preview's appearance is needed. The callback body is empty.
            const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *) {});
            click(&w, "ButtonOK");
            QVERIFY(messages.isEmpty());
            click(&w, "ButtonZpet");
        });
        w.exec();
    }

    // A long report stopped by Esc or by a click on "Zrušit" while its lanes wait on the
    // server (another connection holds the tables they read locked): meanwhile "Zpět" and typing
    // do nothing; then the statements have ended on the server, the scratch tables are gone, no
    // error box came, the window stays open with the note, and the next run shows the report.
    void stopRunningReport_data() {
        // Each row gives the stop method, the report type to choose, and how many waiting
        // statements mark the run as held up.
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("lanes"); // the statements held up at once
        // "Obrat skladu" brings the stock figures up to date before its lanes part: its first
        // statement is the one held up
        QTest::newRow("Esc, Obrat skladu") << true << "RadioGroup10" << 1;
        // The check report ("Kontrola") is held up with two statements waiting at once.
        QTest::newRow("Zrušit, Kontrola") << false << "RadioGroup13" << 2;
    }
    void stopRunningReport() {
        QFETCH(bool, escape);
        QFETCH(QString, type);
        QFETCH(int, lanes);
        // A separate connection takes write locks on the two tables, so the report's statements
        // wait on the server. The scope guard releases the locks on any exit, including a failed
        // `QVERIFY` that returns early.
        Db locker(QStringLiteral("zamek"));
        locker.open(testdb::settings());
        locker.exec(QStringLiteral("LOCK TABLES prirad WRITE, uctenkynakl WRITE"));
        auto unlock = qScopeGuard([&] { locker.exec(QStringLiteral("UNLOCK TABLES")); });
        // Returns the server IDs of the statements waiting on a metadata lock, which are the
        // report's held-up lanes.
        auto waiting = [&] {
            QList<qint64> ids;
            for (const auto &row : db.select(QStringLiteral("select ID from information_schema.PROCESSLIST "
                                                            "where STATE like '%metadata lock%'"))
                                       .rows)
                ids << row[0].toLongLong();
            return ids;
        };
        TFsest1 w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFsest1"), [&](QDialog *) {
            choose(&w, qPrintable(type));
            child<DateEdit>(&w, "DateEdit1")->setDate(QDate(2026, 3, 1));
            child<DateEdit>(&w, "DateEdit2")->setDate(QDate(2026, 3, 31));
            auto *cancel = child<QPushButton>(&w, "ButtonZrusit");
            auto *group = child<QLineEdit>(&w, "EditSkupina");
            // "Zrušit" is shown only while a report runs.
            QVERIFY(!cancel->isVisible());
            // once the lanes wait: the input that must wait, then the stop; after 3000 looks
            // the waiting statements are killed here and the test fails
            QList<qint64> heldUp;
            bool sawRun = false, gaveUp = false;
            int looks = 0;
            // Polls every 10 ms. The click on "OK" returns only when the run has ended, and the
            // timer fires from the event loop that keeps turning meanwhile.
            QTimer watch;
            watch.setInterval(10);
            connect(&watch, &QTimer::timeout, this, [&] {
                const QList<qint64> ids = waiting();
                // Once at least `lanes` statements wait, the run is known to be blocked. The rest
                // of this branch acts on it exactly once.
                if (ids.size() >= lanes) {
                    watch.stop();
                    heldUp = ids;
                    // Recorded here because by the time the click on "OK" returns, "Zrušit" and
                    // the bar are hidden again.
                    sawRun = cancel->isVisible() && cancel->isEnabled() &&
                             child<QProgressBar>(&w, "ProgressBar1")->isVisible();
                    // During the run, "Zpět" must not close the window and the typed "X" must not
                    // reach "EditSkupina", as the checks after the click show.
                    click(&w, "ButtonZpet");
                    QTest::mouseClick(group, Qt::LeftButton);
                    testgui::typeText(group, QStringLiteral("X"));
                    // Esc goes to whichever widget has the focus at that moment.
                    if (escape)
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    else
                        QTest::mouseClick(cancel, Qt::LeftButton);
                } else if (++looks == 3000) {
                    watch.stop();
                    gaveUp = true;
                    for (qint64 id : ids)
                        db.exec(QStringLiteral("KILL %1").arg(id));
                }
            });
            watch.start();
            click(&w, "ButtonOK");
            // The run was seen, and the stop ended it without a message box. The window stays open
            // with "Sestava byla zastavena." and is back to idle.
            QVERIFY(!gaveUp);
            QVERIFY(sawRun);
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QVERIFY(w.isVisible());
            QCOMPARE(group->text(), QString());
            QVERIFY(child<QLabel>(&w, "LabelZastaveno")->isVisible());
            QCOMPARE(child<QLabel>(&w, "LabelZastaveno")->text(), QStringLiteral("Sestava byla zastavena."));
            QVERIFY(!child<QProgressBar>(&w, "ProgressBar1")->isVisible());
            QVERIFY(!child<QLabel>(&w, "LabelGenerace")->isVisible());
            QVERIFY(!cancel->isVisible());
            QVERIFY(child<QPushButton>(&w, "ButtonOK")->isEnabled());
            // the lanes' statements have ended on the server, the tables are still locked
            for (qint64 id : std::as_const(heldUp))
                QVERIFY(
                    db.scalar(QStringLiteral("select INFO from information_schema.PROCESSLIST where ID = %1")
                                  .arg(id))
                        .isNull());
            // A stopped run leaves no scratch tables and no open transaction.
            QCOMPARE(scratchTables(), 0);
            QVERIFY(!ctx->db().inTransaction());
            // The guard is dismissed and the locks are released by hand here, so the next run
            // below can read the tables.
            unlock.dismiss();
            locker.exec(QStringLiteral("UNLOCK TABLES"));
            // the next run as any other
            const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *) {});
            click(&w, "ButtonOK");
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            QVERIFY(!child<QLabel>(&w, "LabelZastaveno")->isVisible());
            // After a finished run, scratch tables stay until the window closes, as the check
            // after `exec` shows.
            QVERIFY(scratchTables() > 0);
            click(&w, "ButtonZpet");
        });
        w.exec();
        QCOMPARE(scratchTables(), 0);
    }

    // "Sestavy příjem": " Součet " only for "Rozpis dokladů"; a list of receipts to PDF.
    void receiptsWindow() {
        // The list of receipts is exported to PDF and searched for the receipt number and the
        // amount.
        const QString pdf = dir.filePath(QStringLiteral("prijemky.pdf"));
        TFsest2 w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFsest2"), [&](QDialog *) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Sestavy příjem"));
            // The window opens on RadioGroup10, where " Součet " is disabled.
            QVERIFY(!child<QGroupBox>(&w, "RadioGroup2")->isEnabled());
            choose(&w, "RadioGroup12");
            QVERIFY(child<QGroupBox>(&w, "RadioGroup2")->isEnabled());
            // Unlike the stock window, leaving RadioGroup12 disables the group but keeps
            // RadioGroup21 checked.
            choose(&w, "RadioGroup21");
            choose(&w, "RadioGroup13");
            QVERIFY(!child<QGroupBox>(&w, "RadioGroup2")->isEnabled());
            QVERIFY(child<QRadioButton>(&w, "RadioGroup21")->isChecked()); // the choice waits
            // RadioGroup10, the list of receipts, is what gets printed.
            choose(&w, "RadioGroup10");
            child<DateEdit>(&w, "DateEdit1")->setDate(QDate(2026, 3, 1));
            child<DateEdit>(&w, "DateEdit2")->setDate(QDate(2026, 3, 5)); // the receipt's day
            const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                rpt::exportPdf(qobject_cast<rpt::ReportPreview *>(d)->prepared(), pdf);
            });
            click(&w, "ButtonOK");
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
        });
        w.exec();
        const QString text = pdfText(pdf);
        // "60,00" is the seeded line's 5 × 12 in decimal-comma form.
        QVERIFY2(text.contains(QStringLiteral("2267770001")) && text.contains(QStringLiteral("60,00")),
                 qPrintable(text));
    }

    // "Inventura, terminál": the comparison to PDF, archiving once, the archive shown again.
    void stockTakingWindow() {
        // The item's ZUSTATEK is set to 4, and two terminal counts, 3 and 2, are added for the
        // same item and centre.
        db.exec(QStringLiteral("update seznam set ZUSTATEK = 4 where JKPOV='A1000'"));
        db.exec(QStringLiteral(
            "INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES "
            "('777', 'A1000', '2026-03-10 09:00:00', 3), ('777', 'A1000', '2026-03-10 09:05:00', 2)"));
        const QString pdf = dir.filePath(QStringLiteral("inventura.pdf"));
        TFsest5 w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFsest5"), [&](QDialog *) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Sestava inventura - terminál"));
            auto *archive = child<QPushButton>(&w, "ButtonArchiv");
            // "Archiv" is enabled only after a comparison has been run. The archive list is
            // enabled only by CheckBox1.
            QVERIFY(!archive->isEnabled());
            QVERIFY(!child<QComboBox>(&w, "DBLookupComboBox1")->isEnabled());
            {
                const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                    rpt::exportPdf(qobject_cast<rpt::ReportPreview *>(d)->prepared(), pdf);
                });
                click(&w, "ButtonOK");
            }
            QVERIFY2(messages.isEmpty(), qPrintable(messageTexts()));
            // The comparison just shown can now be archived, once.
            QVERIFY(archive->isEnabled());
            click(&w, "ButtonArchiv");
            QVERIFY(!archive->isEnabled());
            // Archiving empties sklinv and leaves one archived value of 5.0, the two counts 3 + 2
            // added together.
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinv")).toInt(), 0);
            QCOMPARE(db.scalar(QStringLiteral("select STAVINV from sklinvarch")).toDouble(), 5.0);
            // the archive again: listed with its weekday, shown, never archived twice
            QTest::mouseClick(child<QCheckBox>(&w, "CheckBox1"), Qt::LeftButton, {}, QPoint(6, 6));
            auto *list = child<QComboBox>(&w, "DBLookupComboBox1");
            QVERIFY(list->isEnabled());
            // The single archive just written is listed.
            QCOMPARE(list->count(), 1);
            const auto again = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *d) {
                QVERIFY(qobject_cast<rpt::ReportPreview *>(d)->prepared().pageCount() > 0);
            });
            click(&w, "ButtonOK");
            // Showing an archive does not enable "Archiv" again.
            QVERIFY(!archive->isEnabled());
            click(&w, "ButtonZpet");
        });
        w.exec();
        // Closing drops the comparison's scratch tables.
        QCOMPARE(scratchTables(), 0);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Mléko polotučné")), qPrintable(text));
    }

    // A count that the terminal import adds while the comparison is on screen stays, and the
    // operator is told; the archive list follows "Středisko".
    void stockTakingCountsDuringTheComparison() {
        // Central, so the centre is typed in. The archived row of centre 101, dated 5.1.2026 at
        // 10:00, should appear only when "101" is typed.
        ctx->config.centrum = QStringLiteral("A");
        db.exec(QStringLiteral("INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES "
                               "('777', 'A1000', '2026-03-10 09:00:00', 3)"));
        db.exec(QStringLiteral("INSERT INTO sklinvarch (STREDISKO, JKPOV, STAVINV, DATUM, CAS) VALUES "
                               "('101', 'A1000', 1, '2026-01-05', '10:00')"));
        TFsest5 w(nullptr, *ctx);
        const auto shown = whenDialog(QStringLiteral("TFsest5"), [&](QDialog *) {
            auto *centre = child<QLineEdit>(&w, "EditStredisko");
            centre->setFocus();
            testgui::typeText(centre, QStringLiteral("777"));
            {
                const auto preview = whenDialog(QStringLiteral("frxPreview"), [&](QDialog *) {});
                click(&w, "ButtonOK");
            }
            // the import goes on meanwhile
            db.exec(QStringLiteral("INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES "
                                   "('777', 'A1000', '2026-03-10 09:30:00', 2)"));
            // Archiving keeps the late count in sklinv and archives only the compared 3. The note
            // about the late count is the only box.
            click(&w, "ButtonArchiv");
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].caption, QStringLiteral("Sestava inventura - terminál"));
            QCOMPARE(
                messages[0].text,
                QStringLiteral("1 načtení z terminálu přibylo po porovnání; zůstávají pro další inventuru."));
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from sklinv")).toInt(), 1);
            QCOMPARE(db.scalar(QStringLiteral("select STAVINV from sklinv")).toDouble(), 2.0);
            QCOMPARE(
                db.scalar(QStringLiteral("select STAVINV from sklinvarch where STREDISKO='777'")).toDouble(),
                3.0);
            // the archive list of 777, then of 101 once the centre is changed
            QTest::mouseClick(child<QCheckBox>(&w, "CheckBox1"), Qt::LeftButton, {}, QPoint(6, 6));
            auto *list = child<QComboBox>(&w, "DBLookupComboBox1");
            QCOMPARE(list->count(), 1);
            // The list for 777 must not include centre 101's archive of 5.1.2026.
            QVERIFY2(!list->itemText(0).contains(QStringLiteral("5.1.2026")), qPrintable(list->itemText(0)));
            centre->setFocus();
            centre->selectAll();
            // `selectAll` first, so the typed digits replace "777" and the list follows the new
            // centre.
            testgui::typeText(centre, QStringLiteral("101"));
            QCOMPARE(list->count(), 1);
            QVERIFY2(list->itemText(0).endsWith(QStringLiteral("  5.1.2026  10:00")),
                     qPrintable(list->itemText(0)));
            // The selected archive's date is kept in ISO form, 2026-01-05, while the list shows
            // 5.1.2026.
            QCOMPARE(w.params().archive->datum, QStringLiteral("2026-01-05"));
            centre->selectAll();
            testgui::typeText(centre, QStringLiteral("999"));
            // A centre with no archive gives an empty list.
            QCOMPARE(list->count(), 0);
            click(&w, "ButtonZpet");
        });
        w.exec();
        // Closing adds no box, so the only message is still the note from "Archiv".
        QCOMPARE(messages.size(), 1);
    }

    // The work runs beside the window: the window's events go on meanwhile (here a timer that
    // the work waits for), the positions arrive in order, and an error comes back to the caller.
    void workRunsBesideTheWindow() {
        // The timer sets the flag from the window's event loop while the work reads it, so it is
        // atomic.
        std::atomic<bool> windowRan{false};
        // The single shot can fire only if the event loop keeps running while `runOnOwnConnection`
        // is in progress.
        QTimer::singleShot(50, [&] { windowRan = true; });
        QList<int> positions;
        const RowSet rows = runOnOwnConnection(
            testdb::settings(),
            [&](Db &own, const std::function<void(int)> &progress, ChainStop *) {
                progress(10);
                // A 10 s limit ends the loop even if the timer never fires. The check after the
                // call then fails.
                QDeadlineTimer limit(10000);
                while (!windowRan && !limit.hasExpired())
                    own.exec(QStringLiteral("DO SLEEP(0.02)"));
                progress(90);
                return own.select(QStringLiteral("select 1 as jedna"));
            },
            [&](int p) { positions << p; });
        QVERIFY(windowRan);
        QCOMPARE(positions, (QList<int>{10, 90}));
        // The value of column "jedna" in the first row of the returned rows.
        QCOMPARE(rows.value(0, QStringLiteral("jedna")).toInt(), 1);
        // A failing statement inside the work comes back to the caller as a thrown `DbError`.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 runOnOwnConnection(
                                     testdb::settings(),
                                     [](Db &own, const std::function<void(int)> &, ChainStop *) {
                                         return own.select(QStringLiteral("select * from neni_tabulka"));
                                     },
                                     [](int) {}));
    }
};

// Creates the application and runs the private slots in order, with `init` and `cleanup` around
// each test function.
QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
