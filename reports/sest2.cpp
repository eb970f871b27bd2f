/*
 * Receipts report window: dates, centre, item code and two radio groups are read into
 * ReceiptsReport::Params. OK runs ReceiptsReport's single statement through runReport, with the
 * template that the type and the per-item sum select.
 */
#include "reports/sest2.h"

#include "platform/dateedit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

TFsest2::TFsest2(QWidget *owner, AppContext &context)
    : ReportWindow(owner, context, QStringLiteral("TFsest2"), QStringLiteral("Sestavy příjem")) {
    createLayout();
    createConnections();
    resize(380, 430);
}

void TFsest2::showWindow(QWidget *owner, AppContext &context) {
    TFsest2 window(owner, context);
    window.exec();
}

void TFsest2::createLayout() {
    addDates();
    addCentre();
    m_jkp = addTextField(QStringLiteral("EditJKP"), QStringLiteral("JKP"));
    m_type = addRadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Typ sestavy "),
                           {QStringLiteral("Seznam dokladů"), QStringLiteral("Seznam, IČO"),
                            QStringLiteral("Rozpis dokladů"), QStringLiteral("Seznam JKP")});
    m_sum = addRadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral(" Součet "),
                          {QStringLiteral("Bez součtu"), QStringLiteral("Součet za JKP")});
    finishLayout();
    // Sets the " Součet " box for the type checked at start, "Seznam dokladů", which disables it.
    typeChanged();
}

void TFsest2::createConnections() {
    connectGuarded(m_type, &QButtonGroup::idClicked, this, &TFsest2::typeChanged);
    connectGuarded(m_ok, &QPushButton::clicked, this, &TFsest2::ButtonOKClick);
}

// " Součet " belongs to "Rozpis dokladů" only; its choice stays while it waits.
void TFsest2::typeChanged() {
    // A disabled box keeps its check and params still reads it, but the statement uses sumPerItem
    // only for the Lines type.
    m_sum->buttons().first()->parentWidget()->setEnabled(m_type->checkedId() ==
                                                         int(ReceiptsReport::Type::Lines));
}

ReceiptsReport::Params TFsest2::params() const {
    ReceiptsReport::Params p;
    p.from = m_from->date();
    p.to = m_to->date();
    p.centre = m_centre->text();
    p.jkp = m_jkp->text();
    p.type = ReceiptsReport::Type(m_type->checkedId());
    p.sumPerItem = m_sum->checkedId() == 1;
    return p;
}

void TFsest2::ButtonOKClick() {
    const ReceiptsReport::Params p = params();
    // The work ignores progress and stop, so the bar moves only by creeping from 5. A stop still
    // takes effect through the connection's lane and the check after the work.
    runReport(
        [p](Db &db, const std::function<void(int)> &, ChainStop *) { return ReceiptsReport(db).run(p); },
        ReceiptsReport::templateName(p));
}
