#pragma once
// The shape of the report windows: the fields on one panel (dates, centre, group, item code,
// radio groups), "OK" and "Zpět", a progress bar and the label "Generace sestavy" that show while
// a report is computed. The dates last used come back at the next opening (prijem.ini, one
// section per window). "Středisko" holds the current centre and is read-only unless the
// workstation is a central one.
//
// While a report is computed only "Zrušit" (shown beside the bar, with the focus) and Esc are
// taken: they stop the statements on the server, the scratch tables go, and the window is
// ready for another run with the note "Sestava byla zastavena.". Every other key, click or
// attempt to close the window waits for the end of the run.

#include "common/context.h"
#include "common/rowset.h"
#include "platform/guard.h"
#include "reports/runner.h"

#include <QDialog>
#include <functional>

class DateEdit;
class QButtonGroup;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class ReportWindow : public QDialog, public WindowGuard {
    Q_OBJECT
protected:
    ReportWindow(QWidget *owner, AppContext &context, const QString &name, const QString &title);

    // Building blocks for the windows' createLayout.
    void addDates();
    QLineEdit *addCentre();
    QLineEdit *addTextField(const QString &name, const QString &caption);
    QButtonGroup *addRadioGroup(const QString &name, const QString &caption, const QStringList &items);
    void finishLayout();

    // Runs a report: the progress bar from 5; `work` runs on a connection of its own while the
    // window keeps painting, reports its positions and gives the rows; then the template shows
    // them with the dates as "oddata" and "dodata" where `withDates`. A failure leaves the bar
    // hidden and the window ready. False when the operator stopped the run.
    bool runReport(const ReportWork &work, const QString &templateName, bool withDates = true);
    void setProgress(int position);
    // Stops the running report ("Zrušit", Esc); nothing without one.
    void stopReport();
    // After a stopped run: drops the window's scratch tables.
    virtual void dropScratchTables() {}

    void showEvent(QShowEvent *event) override;
    void done(int r) override;

    AppContext &m_ctx;
    QFormLayout *m_form = nullptr;
    DateEdit *m_from = nullptr, *m_to = nullptr; // DateEdit1, DateEdit2
    QLineEdit *m_centre = nullptr;               // EditStredisko
    QPushButton *m_ok = nullptr, *m_back = nullptr;
    QPushButton *m_cancel = nullptr;    // "Zrušit", shown while a report is computed
    QHBoxLayout *m_buttonRow = nullptr; // the labels, "Zrušit", "OK", "Zpět"
    QProgressBar *m_progress = nullptr; // ProgressBar1
    QLabel *m_generating = nullptr;     // "Generace sestavy"
    QLabel *m_stoppedNote = nullptr;    // "Sestava byla zastavena."

private:
    void creep();

    bool m_running = false;
    ChainStop *m_stop = nullptr; // of the running report
    int m_reported = 0;          // the last position the work reported
    bool m_restored = false;
};
