/*
 * Stock report window built from the ReportWindow blocks: dates, centre, group, item code and
 * three radio groups. OK turns them into StockReport::Params and runs StockReport through
 * runReport, passing progress and stop so the run can be stopped. m_report lives on the window's
 * own connection and serves only to drop the scratch tables, after a stopped run and when the
 * window closes.
 */
#include "reports/sest1.h"

#include "platform/dateedit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TFsest1::TFsest1(QWidget *owner, AppContext &context)
    : ReportWindow(owner, context, QStringLiteral("TFsest1"), QStringLiteral("Sestavy sklad")),
      m_report(context.db(), context.CisloPC) {
    createLayout();
    createConnections();
    resize(380, 520);
}

void TFsest1::showWindow(QWidget *owner, AppContext &context) {
    TFsest1 window(owner, context);
    // Modal; the window lives on the stack and is destroyed when exec returns.
    window.exec();
}

void TFsest1::createLayout() {
    addDates();
    addCentre();
    m_group = addTextField(QStringLiteral("EditSkupina"), QStringLiteral("Skupina"));
    m_jkp = addTextField(QStringLiteral("EditJKP"), QStringLiteral("JKP"));
    m_type = addRadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Typ sestavy "),
                           {QStringLiteral("Obrat skladu"), QStringLiteral("Inventura"),
                            QStringLiteral("Seznam karet"), QStringLiteral("Kontrola")});
    m_sum = addRadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral(" Součet "),
                          {QStringLiteral("Bez součtu"), QStringLiteral("Skupiny")});
    m_order = addRadioGroup(QStringLiteral("RadioGroup3"), QStringLiteral(" Třídit "),
                            {QStringLiteral("JKP"), QStringLiteral("Abecedně")});
    finishLayout();
}

void TFsest1::createConnections() {
    connectGuarded(m_type, &QButtonGroup::idClicked, this, &TFsest1::typeChanged);
    connectGuarded(m_ok, &QPushButton::clicked, this, &TFsest1::ButtonOKClick);
}

// The card list has no group totals: " Součet " goes to "Bez součtu" and waits.
void TFsest1::typeChanged() {
    // Radio ids equal positions, so the id compares directly with the enum value.
    const bool cards = m_type->checkedId() == int(StockReport::Type::Cards);
    if (cards) m_sum->button(0)->setChecked(true);
    // Disables the whole " Součet " box, the parent of its buttons.
    m_sum->buttons().first()->parentWidget()->setEnabled(!cards);
}

StockReport::Params TFsest1::params() const {
    StockReport::Params p;
    p.from = m_from->date();
    p.to = m_to->date();
    p.centre = m_centre->text();
    p.group = m_group->text();
    p.jkp = m_jkp->text();
    p.type = StockReport::Type(m_type->checkedId());
    // Id 1 is "Skupiny" for the sums and "Abecedně" for the order.
    p.groupTotals = m_sum->checkedId() == 1;
    p.alphabetical = m_order->checkedId() == 1;
    return p;
}

void TFsest1::ButtonOKClick() {
    const StockReport::Params p = params();
    // The work runs on the worker thread, so it captures copies of the parameters and workstation
    // number and builds its own StockReport on the connection it is given, not m_report.
    const QString ws = m_ctx.CisloPC;
    runReport([p, ws](Db &db, const std::function<void(int)> &progress,
                      ChainStop *stop) { return StockReport(db, ws).run(p, progress, stop); },
              StockReport::templateName(p));
}

void TFsest1::done(int r) {
    // The drop runs through guard before the base class saves the dates and closes.
    guard([this] { m_report.drop(); });
    ReportWindow::done(r);
}
