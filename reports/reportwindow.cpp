/*
 * Base dialog of the report windows. A subclass fills m_form with the add helpers and then calls
 * finishLayout, which must run before runReport because it creates the bar, labels and buttons
 * that runReport and its cleanup use. runReport runs the work on its own connection where
 * connection settings exist. During that run a RunningGate filters all input, and Zrušit or Esc
 * reach the run's ChainStop through m_stop. The rows then go to the report output with the chosen
 * template. Windows that called addDates get their dates back from the settings file on first show
 * and write them in done.
 */
#include "reports/reportwindow.h"

#include "common/config.h"
#include "common/helpers.h"
#include "common/numfmt.h"
#include "platform/busy.h"
#include "platform/dateedit.h"
#include "platform/enterastab.h"
#include "platform/formstate.h"
#include "platform/guard.h"
#include "platform/report/output.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The value name stored under each date widget's name in FormState.
const QString kText = QStringLiteral("Text");

// While a report is computed: of the user's input only "Zrušit" (a click, or Space or Enter
// while it has the focus) and Esc within the window get through, and the window does not close.
// Input reaches a window object first and then its widget: it is judged at the widget.
class RunningGate : public QObject {
public:
    // Installed on the application, so it sees input for every object, popups included; the
    // destructor removes it, so blocking lasts exactly as long as the gate object.
    RunningGate(QWidget *window, QPushButton *cancel, std::function<void()> stop)
        : m_window(window), m_cancel(cancel), m_stop(std::move(stop)) {
        qApp->installEventFilter(this);
    }
    ~RunningGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Window-level objects pass everything; the same input then arrives at the widget, where
        // it is judged.
        if (watched->isWindowType()) return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool inWindow = widget && (widget == m_window || m_window->isAncestorOf(widget));
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Esc counts only without modifiers, so combinations such as Shift+Esc are swallowed
            // like any other key.
            const bool esc = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
            const bool onCancel =
                watched == m_cancel &&
                (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
            // Accepting the ShortcutOverride keeps the key from being taken as a shortcut, so it
            // arrives as a KeyPress. m_stop is called on that KeyPress only, so one press stops
            // once. All other keys are consumed.
            if ((esc && inWindow) || onCancel) {
                event->accept();
                if (event->type() == QEvent::KeyPress) m_stop();
            }
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Presses and releases reach only Zrušit, so it can be clicked while clicks anywhere
            // else are dropped; mouse moves pass through the default branch.
            return watched != m_cancel;
        case QEvent::Close:
            if (watched != m_window) return false;
            // Only this window's close is refused; closes of other widgets pass.
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget *m_window;
    QPushButton *m_cancel;
    std::function<void()> m_stop;
};
} // namespace

ReportWindow::ReportWindow(QWidget *owner, AppContext &context, const QString &name, const QString &title)
    : QDialog(owner), WindowGuard(this, &context.db()), m_ctx(context) {
    setObjectName(name);
    setWindowTitle(title);
    m_form = new QFormLayout;
    new EnterAsTab(this);
}

void ReportWindow::addDates() {
    m_from = new DateEdit(this);
    m_from->setObjectName(QStringLiteral("DateEdit1"));
    m_from->setAccessibleName(QStringLiteral("Datum od"));
    m_to = new DateEdit(this);
    m_to->setObjectName(QStringLiteral("DateEdit2"));
    m_to->setAccessibleName(QStringLiteral("Datum do"));
    // Both dates start at today; showEvent may replace them with the saved ones.
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    m_form->addRow(QStringLiteral("Datum od"), m_from);
    m_form->addRow(QStringLiteral("Datum do"), m_to);
}

QLineEdit *ReportWindow::addTextField(const QString &name, const QString &caption) {
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setAccessibleName(caption);
    m_form->addRow(caption, e);
    return e;
}

QLineEdit *ReportWindow::addCentre() {
    m_centre = addTextField(QStringLiteral("EditStredisko"), QStringLiteral("Středisko"));
    // Where switching centres is not allowed, the field is fixed to the context's centre.
    if (!m_ctx.config.centreSwitchAllowed()) {
        m_centre->setText(m_ctx.Stredisko);
        m_centre->setReadOnly(true);
    }
    return m_centre;
}

QButtonGroup *ReportWindow::addRadioGroup(const QString &name, const QString &caption,
                                          const QStringList &items) {
    auto *box = new QGroupBox(caption, this);
    box->setObjectName(name);
    auto *group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        // Button ids equal positions (names such as RadioGroup10, RadioGroup11), which the
        // subclasses cast straight to their enums.
        b->setObjectName(name + QString::number(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    // Checking the first button means checkedId is never -1 at start; `items` must not be empty,
    // or button(0) is null.
    group->button(0)->setChecked(true);
    m_form->addRow(box);
    return group;
}

void ReportWindow::finishLayout() {
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ButtonOK"));
    m_back = new QPushButton(QStringLiteral("Zpět"), this);
    m_back->setObjectName(QStringLiteral("ButtonZpet"));
    // With no button set as auto-default, Enter in a field presses none of them.
    m_ok->setAutoDefault(false);
    m_back->setAutoDefault(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);
    m_progress->hide();
    m_generating = new QLabel(QStringLiteral("Generace sestavy"), this);
    m_generating->setObjectName(QStringLiteral("LabelGenerace"));
    m_generating->hide();
    m_stoppedNote = new QLabel(QStringLiteral("Sestava byla zastavena."), this);
    m_stoppedNote->setObjectName(QStringLiteral("LabelZastaveno"));
    m_stoppedNote->hide();
    m_cancel = new QPushButton(QStringLiteral("Zrušit"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonZrusit"));
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(m_generating);
    m_buttonRow->addWidget(m_stoppedNote);
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(m_cancel);
    m_buttonRow->addWidget(m_ok);
    m_buttonRow->addWidget(m_back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(m_progress);
    layout->addLayout(m_buttonRow);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(m_cancel, &QPushButton::clicked, this, &ReportWindow::stopReport);
}

void ReportWindow::stopReport() {
    // m_stop is set only while a stoppable run is in progress.
    if (!m_stop) return;
    m_stop->request();
    // Disabled after the first request, so the button sends it only once.
    m_cancel->setEnabled(false);
}

void ReportWindow::setProgress(int position) {
    // m_reported is the base that creep may not run far ahead of.
    m_reported = position;
    m_progress->setValue(position);
}

// While a long statement runs the bar keeps moving a little, never past the next few points.
void ReportWindow::creep() {
    // Each 700 ms tick adds one point up to min(99, reported + 4): after a report of 40 the bar
    // creeps to 44 and waits; after 97 it stops at 99, and only setProgress(100) completes it.
    if (m_progress->isVisible() && m_progress->value() < std::min(99, m_reported + 4))
        m_progress->setValue(m_progress->value() + 1);
}

bool ReportWindow::runReport(const ReportWork &work, const QString &templateName, bool withDates) {
    // A call while a run is in progress does nothing and returns false.
    if (m_running) return false;
    m_running = true;
    m_ok->setEnabled(false);
    QTimer creeping;
    creeping.setInterval(700);
    connectGuarded(&creeping, &QTimer::timeout, this, &ReportWindow::creep);
    // The stop is linked to m_stop only in the branch that has connection settings.
    ChainStop stop(m_ctx.db().settings());
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Finish is declared after `stop`, so its destructor runs first on every exit: normal return,
    // stopped return, or an exception from the work or the output. It clears m_stop before the
    // stop it points at is destroyed. `focused` is a QPointer, so a widget deleted during the run
    // reads as null.
    struct Finish {
        ReportWindow *w;
        QPointer<QWidget> &focused;
        ~Finish() {
            w->m_running = false;
            w->m_stop = nullptr;
            w->m_ok->setEnabled(true);
            w->m_cancel->hide();
            w->m_progress->hide();
            w->m_generating->hide();
            // Focus goes back to the widget that had it, if it is still usable and inside this
            // window; otherwise it goes to OK.
            if (focused && focused->isEnabled() && focused->isVisible() && w->isAncestorOf(focused))
                focused->setFocus();
            else
                w->m_ok->setFocus();
        }
    } finish{this, focused};
    // Hides the note left by an earlier stopped run.
    m_generating->hide();
    m_stoppedNote->hide();
    m_progress->show();
    setProgress(5);
    RowSet rows;
    try {
        // the arrow stays beside the hourglass: "Zrušit" can be clicked
        const CursorScope hourglass(Qt::BusyCursor);
        const std::function<void(int)> progress = [this](int position) { setProgress(position); };
        // With settings the work runs on a thread and connection of its own and can be stopped.
        if (const std::optional<ConnectionSettings> &settings = m_ctx.db().settings()) {
            m_stop = &stop;
            m_cancel->setEnabled(true);
            m_cancel->show();
            m_cancel->setFocus();
            // The gate is scoped to this block: input is blocked while the work runs, not while
            // the output is shown.
            const RunningGate gate(this, m_cancel, [this] { stopReport(); });
            creeping.start();
            rows = runOnOwnConnection(*settings, work, progress, &stop);
        } else {
            // Without settings the work runs here on the shared connection and gets no stop.
            rows = work(m_ctx.db(), progress, nullptr); // not connected: the error comes from the connection
        }
        creeping.stop();
    } catch (const ChainStopped &) {
        dropScratchTables();
        m_stoppedNote->show();
        return false;
    }
    // The bar completes once the rows are in hand; "Generace sestavy" stays visible while the
    // output is produced.
    setProgress(100);
    m_generating->show();
    rpt::OutputRequest request;
    request.templatePath = PathInFolder(m_ctx.programFolder, templateName);
    // The request points at the local rows, which live only until runReport returns.
    request.data = &rows;
    request.preview.title = windowTitle();
    if (withDates) {
        request.variables.insert(QStringLiteral("oddata"), formatDate(m_from->date()));
        request.variables.insert(QStringLiteral("dodata"), formatDate(m_to->date()));
    }
    rpt::runReportOutput(this, request);
    return true;
}

void ReportWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Restores once per window object, and only in windows that called addDates.
    if (m_restored || !m_from) return;
    m_restored = true;
    const FormState state(PathInFolder(m_ctx.programFolder, kSettingsFile), objectName());
    // A missing or unreadable entry gives an invalid date and leaves today's date in place.
    const QDate from = QDate::fromString(state.read(m_from->objectName(), kText), QStringLiteral("d.M.yyyy"));
    const QDate to = QDate::fromString(state.read(m_to->objectName(), kText), QStringLiteral("d.M.yyyy"));
    if (from.isValid()) m_from->setDate(from);
    if (to.isValid()) m_to->setDate(to);
}

void ReportWindow::done(int r) {
    // done is reached by OK and Zpět alike, so the dates are saved on every close, in the section
    // named after the window.
    if (m_from) {
        FormState state(PathInFolder(m_ctx.programFolder, kSettingsFile), objectName());
        state.write(m_from->objectName(), kText, m_from->date().toString(QStringLiteral("d.M.yyyy")));
        state.write(m_to->objectName(), kText, m_to->date().toString(QStringLiteral("d.M.yyyy")));
        state.save();
    }
    QDialog::done(r);
}
