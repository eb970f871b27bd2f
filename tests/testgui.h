#pragma once
// Helpers for the suites that drive windows: a suite's connection with the messages its
// windows showed, waiting for a modal dialog (a test fails when it never comes), typing.

#include "common/database.h"
#include "platform/messagebox.h"

#include <QList>
#include <functional>
#include <memory>
#include <source_location>

class QDialog;
class RecordModel;
class QWidget;

class QAction;

namespace testgui {

class Fixture;

// An error box a test waits for (see Fixture::expectError). When the object goes out of scope
// and the box has not been shown as many times as declared, the test fails.
class ExpectedError {
public:
    struct State {
        QString part;
        int count = 1; // -1: any number, none included
        int seen = 0;
    };
    ExpectedError(Fixture *fixture, std::shared_ptr<State> state, std::source_location where);
    ~ExpectedError();
    ExpectedError(const ExpectedError &) = delete;
    ExpectedError &operator=(const ExpectedError &) = delete;
    // How many boxes it has matched so far.
    int seen() const { return m_state->seen; }

private:
    Fixture *m_fixture;
    std::shared_ptr<State> m_state;
    std::source_location m_where;
};

// The connection of a suite and every message box its windows showed. start() opens the
// connection and answers every box (with `answer`, else the first button), recording it.
// An error box (the handler guard's, or any other standard error box) fails the running test
// unless the test declared it with expectError().
class Fixture {
public:
    Db db{QStringLiteral("fixture")};
    QList<MessageRequest> messages;
    std::function<int(const MessageRequest &)> answer;

    void start();
    // The texts of the recorded messages, for a failure's description.
    QString messageTexts() const;

    // Declares that the test expects `count` error boxes whose text contains `part` while the
    // returned object lives; each box is matched by the first declaration with room left.
    [[nodiscard]] std::unique_ptr<ExpectedError>
    expectError(const QString &part, int count = 1,
                std::source_location where = std::source_location::current());
    // An error box that may or may not come, by what the machine offers (a server on the
    // default port): any number of them is accepted while the returned object lives.
    [[nodiscard]] std::unique_ptr<ExpectedError>
    allowError(const QString &part, std::source_location where = std::source_location::current());

private:
    friend class ExpectedError;
    QList<std::shared_ptr<ExpectedError::State>> m_expected;
    void errorShown(const MessageRequest &r);
};

// Runs body on the first modal dialog that `matches`, once it is active and has a focus
// widget; the dialog is closed afterwards whatever body did. The check is polled, so it also
// works while the dialog's own preparation processes events. When the returned object goes out
// of scope and the dialog has not come (within 10 s more), the test fails.
class ModalExpectation {
public:
    ModalExpectation(std::function<bool(QDialog *)> matches, std::function<void(QDialog *)> body,
                     std::source_location where);
    ~ModalExpectation();
    ModalExpectation(const ModalExpectation &) = delete;
    ModalExpectation &operator=(const ModalExpectation &) = delete;
    bool done() const;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
    std::source_location m_where;
};

[[nodiscard]] std::unique_ptr<ModalExpectation>
whenModal(std::function<bool(QDialog *)> matches, std::function<void(QDialog *)> body,
          std::source_location where = std::source_location::current());
// The same for the next modal dialog of this object name.
[[nodiscard]] std::unique_ptr<ModalExpectation>
whenDialog(const QString &objectName, std::function<void(QDialog *)> body,
           std::source_location where = std::source_location::current());

// Clicks the push button of this object name; the test fails when it is missing.
void click(QWidget *parent, const QString &name);
// The values of one field of a list, top to bottom.
QStringList column(const RecordModel &model, const QString &field);
// The text of a PDF as pdftotext -layout gives it.
QString pdfText(const QString &pdf);

// Types text key by key, Czech letters included.
void typeText(QWidget *w, const QString &text);
// Types text as a keyboard does: each key goes to the widget that has the focus at that moment
// (a key that moved the focus sends the next one elsewhere).
void typeIntoFocus(const QString &text);

// A child widget by its object name; the test fails (and nullptr comes back) when it is missing.
QWidget *childNamed(QWidget *parent, const QString &name);
template <class T> T *child(QWidget *parent, const QString &name) {
    return qobject_cast<T *>(childNamed(parent, name));
}
// A menu item or tool bar command by its object name; the test fails (and nullptr comes back)
// when it is missing.
QAction *actionNamed(QWidget *parent, const QString &name);

} // namespace testgui
