/*
 * Implements the helpers for suites that drive windows. Fixture::start opens the suite's
 * connection and installs a message responder that records every box, passes error boxes to
 * errorShown and picks the answer. errorShown checks each error box against the shared State
 * objects that expectError puts in m_expected; each ExpectedError removes its own state when
 * destroyed and then checks the count. ModalExpectation polls every 20 ms for the active modal
 * dialog, runs its body once and closes the dialog; its destructor waits up to 10 s more. The free
 * functions type keys, find named children and actions, and read model columns and PDF text.
 */
#include "testgui.h"

#include "common/rowset.h"

#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace testgui {

void Fixture::start() {
    db.open(testdb::settings());
    // Every request is recorded before it is answered, so messageTexts also lists boxes that
    // failed the test; without `answer` the responder returns 1.
    Messages::setResponder([this](const MessageRequest &r) {
        messages << r;
        if (r.error) errorShown(r);
        return answer ? answer(r) : 1;
    });
}

void Fixture::errorShown(const MessageRequest &r) {
    for (const auto &e : std::as_const(m_expected)) {
        // The first declaration with room left takes the box; count -1 never fills up. Example:
        // expectError("x", 1) then expectError("x", 2) and three boxes containing "x": the first
        // goes to the first declaration, the next two to the second.
        if ((e->count < 0 || e->seen < e->count) && r.text.contains(e->part)) {
            ++e->seen;
            return;
        }
    }
    const QByteArray what = QStringLiteral("an error box the test does not expect: %1").arg(r.text).toUtf8();
    // Outside a test function there is nothing to fail but the run itself.
    if (!QTest::currentTestFunction()) qFatal("%s", what.constData());
    // The failure is reported at this file's location, and the responder still returns its answer
    // afterwards, so the code that showed the box carries on.
    QTest::qFail(what.constData(), __FILE__, __LINE__);
}

std::unique_ptr<ExpectedError> Fixture::expectError(const QString &part, int count,
                                                    std::source_location where) {
    // The state is shared by m_expected and the returned object, so the counting done in
    // errorShown is what seen() and the destructor read.
    auto state = std::make_shared<ExpectedError::State>();
    state->part = part;
    state->count = count;
    m_expected << state;
    return std::make_unique<ExpectedError>(this, state, where);
}

std::unique_ptr<ExpectedError> Fixture::allowError(const QString &part, std::source_location where) {
    // A count of -1 is never full in errorShown and is skipped by the destructor's check.
    return expectError(part, -1, where);
}

ExpectedError::ExpectedError(Fixture *fixture, std::shared_ptr<State> state, std::source_location where)
    : m_fixture(fixture), m_state(std::move(state)), m_where(where) {}

ExpectedError::~ExpectedError() {
    // After removal, later boxes with this text are unexpected again. The count check is skipped
    // once the test has already failed, and it is reported at the caller's location taken by the
    // default argument.
    m_fixture->m_expected.removeOne(m_state);
    if (m_state->count >= 0 && m_state->seen != m_state->count && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("the error box \"%1\" was expected %2 times, shown %3 times")
                                    .arg(m_state->part)
                                    .arg(m_state->count)
                                    .arg(m_state->seen)),
                     m_where.file_name(), int(m_where.line()));
}

QString Fixture::messageTexts() const {
    QStringList texts;
    for (const MessageRequest &m : messages)
        texts << m.text;
    return texts.join(QStringLiteral(" | "));
}

namespace {
// PRIJEM_KEEP_PREVIEW names a folder: every report preview a test opens is kept there as a
// picture of the window as shown (test function, then a running number), for a look at it.
void keepPreviewImage(QDialog *d) {
    // Nothing is saved unless the variable is set and the dialog is named frxPreview.
    const QString folder = qEnvironmentVariable("PRIJEM_KEEP_PREVIEW");
    if (folder.isEmpty() || d->objectName() != QLatin1String("frxPreview")) return;
    // The counter runs over the whole process, not per test function: a third preview overall,
    // shown in function foo, is saved as "foo-3.png".
    static int shown = 0;
    QDir().mkpath(folder);
    d->grab().save(QDir(folder).filePath(
        QStringLiteral("%1-%2.png").arg(QString::fromLatin1(QTest::currentTestFunction())).arg(++shown)));
}
} // namespace

// Kept on the heap so the timer's lambda can hold a plain pointer to it for as long as the
// expectation lives.
struct ModalExpectation::Watch {
    QTimer timer;
    bool ran = false;
};

ModalExpectation::ModalExpectation(std::function<bool(QDialog *)> matches,
                                   std::function<void(QDialog *)> body, std::source_location where)
    : m_watch(std::make_unique<Watch>()), m_where(where) {
    Watch *w = m_watch.get();
    w->timer.setInterval(20);
    QObject::connect(&w->timer, &QTimer::timeout, [w, matches = std::move(matches), body = std::move(body)] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Waiting until the dialog is active and a widget has the focus means that keys typed by
        // the body reach the dialog.
        if (!d || !matches(d) || !d->isActiveWindow() || !QApplication::focusWidget()) return;
        // The timer stops and `ran` is set before body runs, so a body that processes events
        // cannot run a second time for the same dialog.
        w->timer.stop();
        w->ran = true;
        keepPreviewImage(d);
        // The guard pointer notices when body has deleted the dialog; the scope guard rejects a
        // dialog still visible, also when body throws.
        QPointer<QDialog> guard(d);
        const auto close = qScopeGuard([guard] {
            if (guard && guard->isVisible()) guard->reject();
        });
        body(d);
    });
    w->timer.start();
}

ModalExpectation::~ModalExpectation() {
    // qWait processes events, so the timer can still fire during the wait; a test that already
    // failed does not wait.
    if (!m_watch->ran && !QTest::currentTestFailed()) {
        const QDeadlineTimer deadline(10000);
        while (!m_watch->ran && !deadline.hasExpired())
            QTest::qWait(20);
        if (!m_watch->ran)
            QTest::qFail("the expected modal dialog was never shown", m_where.file_name(),
                         int(m_where.line()));
    }
    m_watch->timer.stop();
}

bool ModalExpectation::done() const {
    return m_watch->ran;
}

std::unique_ptr<ModalExpectation> whenModal(std::function<bool(QDialog *)> matches,
                                            std::function<void(QDialog *)> body, std::source_location where) {
    return std::make_unique<ModalExpectation>(std::move(matches), std::move(body), where);
}

std::unique_ptr<ModalExpectation> whenDialog(const QString &objectName, std::function<void(QDialog *)> body,
                                             std::source_location where) {
    return whenModal([objectName](QDialog *d) { return d->objectName() == objectName; }, std::move(body),
                     where);
}

void typeText(QWidget *w, const QString &text) {
    for (QChar ch : text) {
        // ASCII goes through keyClicks. Other characters are sent as a press and a release that
        // carry the character as text, with the key code of the upper case when it is below 256.
        // Example: 'é' becomes 'É' (0xC9), which is Qt::Key_Eacute; 'č' becomes 'Č' (0x10C), so it
        // is sent as Key_unknown with text only.
        if (ch.unicode() < 128) {
            QTest::keyClicks(w, QString(ch));
            continue;
        }
        const QChar upper = ch.toUpper();
        const Qt::Key key = upper.unicode() < 256 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, w, key, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(ch), Qt::NoModifier);
    }
}

void typeIntoFocus(const QString &text) {
    for (QChar ch : text) {
        // If no widget has the focus part-way through, the test fails and the rest of the text is
        // dropped.
        QWidget *focused = QApplication::focusWidget();
        if (!focused) {
            QTest::qFail("no widget has the focus", __FILE__, __LINE__);
            return;
        }
        typeText(focused, QString(ch));
    }
}

QWidget *childNamed(QWidget *parent, const QString &name) {
    // A null parent counts as a missing child: the test fails and nullptr is returned.
    auto *w = parent ? parent->findChild<QWidget *>(name) : nullptr;
    if (!w) QTest::qFail(qPrintable(QStringLiteral("no widget named %1").arg(name)), __FILE__, __LINE__);
    return w;
}

QAction *actionNamed(QWidget *parent, const QString &name) {
    auto *a = parent ? parent->findChild<QAction *>(name) : nullptr;
    if (!a) QTest::qFail(qPrintable(QStringLiteral("no menu item named %1").arg(name)), __FILE__, __LINE__);
    return a;
}

void click(QWidget *parent, const QString &name) {
    // childNamed already fails on a missing name; the cast also gives nullptr when the widget is
    // not a push button, which QVERIFY2 reports under the name before returning.
    auto *b = child<QPushButton>(parent, name);
    QVERIFY2(b, qPrintable(name));
    if (b) QTest::mouseClick(b, Qt::LeftButton);
}

QStringList column(const RecordModel &model, const QString &field) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.value(r, field).toString();
    return out;
}

QString pdfText(const QString &pdf) {
    QProcess p;
    // The "-" output file makes pdftotext write to standard output. After up to 20 s, whatever
    // output has arrived is returned, possibly empty.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace testgui
