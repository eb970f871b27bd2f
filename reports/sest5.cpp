/*
 * Terminal stock-taking window with no dates, so the base class neither restores nor saves any.
 * With the checkbox ticked, the combo lists the centre's archived stock-takings, and m_archives
 * holds them at the same indices. OK runs StockTaking on a connection of its own. After a
 * comparison of current counts, the archive button stores exactly that comparison, m_compared,
 * through m_taking. The scratch tables are dropped when the window closes.
 */
#include "reports/sest5.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TFsest5::TFsest5(QWidget *owner, AppContext &context)
    : ReportWindow(owner, context, QStringLiteral("TFsest5"), QStringLiteral("Sestava inventura - terminál")),
      m_taking(context.db(), context.CisloPC) {
    createLayout();
    createConnections();
    resize(400, 430);
}

void TFsest5::showWindow(QWidget *owner, AppContext &context) {
    TFsest5 window(owner, context);
    window.exec();
}

void TFsest5::createLayout() {
    addCentre();
    m_group = addTextField(QStringLiteral("EditSkupina"), QStringLiteral("Skupina"));
    m_order = addRadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral(" Třídit "),
                            {QStringLiteral("JKP"), QStringLiteral("Abecedně"),
                             QStringLiteral("Skupina, JKP"), QStringLiteral("Skupina, abecedně")});
    m_fromArchive = new QCheckBox(QStringLiteral("inventura z archivu"), this);
    m_fromArchive->setObjectName(QStringLiteral("CheckBox1"));
    m_archive = new QComboBox(this);
    m_archive->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_archive->setAccessibleName(QStringLiteral("Archiv"));
    m_archive->setEnabled(false);
    m_form->addRow(m_fromArchive);
    m_form->addRow(m_archive);
    finishLayout();
    m_archiveButton = new QPushButton(QStringLiteral("Archiv\ninventury"), this);
    m_archiveButton->setObjectName(QStringLiteral("ButtonArchiv"));
    m_archiveButton->setAutoDefault(false);
    m_archiveButton->setEnabled(false);
    // Placed after finishLayout, because m_buttonRow and m_back exist only from then on.
    m_buttonRow->insertWidget(m_buttonRow->indexOf(m_back), m_archiveButton); // between "OK" and "Zpět"
}

void TFsest5::createConnections() {
    connectGuarded(m_fromArchive, &QCheckBox::clicked, this, &TFsest5::CheckBox1Click);
    connectGuarded(m_ok, &QPushButton::clicked, this, &TFsest5::ButtonOKClick);
    connectGuarded(m_archiveButton, &QPushButton::clicked, this, &TFsest5::ButtonArchivClick);
    // the archive list follows the centre
    connectGuarded(m_centre, &QLineEdit::textChanged, this, [this] {
        if (m_fromArchive->isChecked()) fillArchives();
    });
}

void TFsest5::CheckBox1Click() {
    // Switching archive mode empties the list and disables the archive button, since it is unclear
    // which comparison the last run showed.
    m_archive->clear();
    m_archives.clear();
    m_archiveButton->setEnabled(false);
    if (!m_fromArchive->isChecked()) {
        m_archive->setEnabled(false);
        return;
    }
    fillArchives();
    m_archive->setEnabled(true);
}

void TFsest5::fillArchives() {
    m_archive->clear();
    m_archives.clear();
    // The combo items are added in the same order, so a combo index is also an index into
    // m_archives.
    m_archives = m_taking.archives(m_centre->text());
    for (const StockTaking::Archive &a : std::as_const(m_archives))
        m_archive->addItem(a.label);
}

StockTaking::Params TFsest5::params() const {
    StockTaking::Params p;
    p.centre = m_centre->text();
    p.group = m_group->text();
    p.order = StockTaking::Order(m_order->checkedId());
    if (m_fromArchive->isChecked())
        // without an archive of the centre there is nothing to show
        p.archive =
            m_archives.value(std::max(0, m_archive->currentIndex()),
                             StockTaking::Archive{QStringLiteral("0000-00-00"), QString(), QString()});
    return p;
}

void TFsest5::ButtonOKClick() {
    const StockTaking::Params p = params();
    // Disabled before the run, so a stopped or failed run leaves nothing to archive.
    m_archiveButton->setEnabled(false);
    const QString ws = m_ctx.CisloPC;
    if (!runReport([p, ws](Db &db, const std::function<void(int)> &progress,
                           ChainStop *stop) { return StockTaking(db, ws).run(p, progress, stop); },
                   StockTaking::templateName(p.order), false))
        return; // stopped: nothing compared
    // only a comparison of the current counts can be archived, and only the one just computed
    m_compared = p;
    // Enabled only when no archive was chosen, that is, for a comparison of the current counts.
    m_archiveButton->setEnabled(!p.archive);
}

void TFsest5::ButtonArchivClick() {
    // The handler also checks the button itself, so a call while it is disabled does nothing.
    if (!m_archiveButton->isEnabled()) return;
    const int later = m_taking.archive(m_compared);
    m_archiveButton->setEnabled(false);
    // A positive count returned by archive is reported through laterCountsNote.
    if (later > 0)
        m_dotaz.ask(this, StockTaking::laterCountsNote(later), {QStringLiteral("OK")}, MsgIcon::Information);
}

void TFsest5::done(int r) {
    // Drops m_taking's scratch tables through guard before the base class closes the window.
    guard([this] { m_taking.drop(); });
    ReportWindow::done(r);
}
