/*
 * Shows the movement history of one item: totals for each kind of document, check boxes choosing
 * the kinds, an optional start date, and a grid of the movements. The ItemHistory behind it is
 * built on the first show rather than in the constructor, and guard runs that build. After that,
 * every option change refilters the history through suiCheckGroup1Click, which does nothing until
 * the history exists. Printing passes the history's row set and the labels' texts to a report
 * template. On close, the history is dropped under guard before the dialog finishes.
 */
#include "receipt/histo.h"

#include "common/helpers.h"
#include "common/vocabulary.h"
#include "platform/dateedit.h"
#include "platform/gridview.h"
#include "platform/guard.h"
#include "platform/report/output.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

TFhisto::TFhisto(QWidget *owner, AppContext &context, const QString &itemCode, const QString &itemName,
                 const QString &centreCode)
    : QDialog(owner), WindowGuard(this, &context.db()), m_ctx(context), m_itemCode(itemCode),
      m_centreCode(centreCode) {
    setObjectName(QStringLiteral("TFhisto"));
    setWindowTitle(QStringLiteral("Historie zboží"));
    createLayout();
    createConnections();
    m_code->setText(itemCode);
    m_name->setText(itemName);
    setFixedSize(544, 703);
}

TFhisto::~TFhisto() = default;

void TFhisto::showHistory(QWidget *owner, AppContext &context, const QString &itemCode,
                          const QString &itemName, const QString &centreCode) {
    // The dialog lives on the stack, so it is destroyed when exec returns.
    TFhisto history(owner, context, itemCode, itemName, centreCode);
    history.exec();
}

void TFhisto::createLayout() {
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("Label1"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("Label2"));
    QFont bold = m_code->font();
    bold.setBold(true);
    m_code->setFont(bold);
    m_name->setFont(bold);

    auto *group = new QGroupBox(QStringLiteral("Doklady"), this);
    group->setObjectName(QStringLiteral("suiCheckGroup1"));
    auto *g = new QGridLayout(group);
    // Each kind gets a check box and a right-aligned total label in the same grid row. The label
    // is named "Label" plus the check box's name after its first five characters, so "CheckPrijem"
    // gives "LabelPrijem".
    auto kind = [&](const QString &name, const QString &caption, int row, QLabel *&total) {
        auto *c = new QCheckBox(caption, group);
        c->setObjectName(name);
        total = new QLabel(QStringLiteral("0"), group);
        total->setObjectName(QStringLiteral("Label") + name.mid(5));
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setMinimumWidth(80);
        g->addWidget(c, row, 0);
        g->addWidget(total, row, 1);
        return c;
    };
    m_receipts = kind(QStringLiteral("CheckPrijem"), QStringLiteral("příjem"), 0, m_receiptsTotal);
    m_deliveries =
        kind(QStringLiteral("CheckVydej"), QStringLiteral("výdej, fakturace"), 1, m_deliveriesTotal);
    m_tills = kind(QStringLiteral("CheckUctenky"), QStringLiteral("účtenky"), 2, m_tillsTotal);
    m_fromDate = new QCheckBox(QStringLiteral("od data"), this);
    m_fromDate->setObjectName(QStringLiteral("CheckOdData"));
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("DateOd"));
    m_date->setAccessibleName(QStringLiteral("od data"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Pohyby"));
    m_print = new QPushButton(QStringLiteral("Tisk"), this);
    m_print->setObjectName(QStringLiteral("suiButton1"));
    m_back = new QPushButton(QStringLiteral("Zpět"), this);
    m_back->setObjectName(QStringLiteral("suiButton2"));

    auto *top = new QGridLayout;
    top->addWidget(m_code, 0, 0);
    top->addWidget(m_name, 1, 0, 1, 2);
    top->addWidget(group, 2, 0, 2, 1);
    top->addWidget(m_fromDate, 2, 1);
    top->addWidget(m_date, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

void TFhisto::createConnections() {
    // clicked fires only on user clicks, not on setChecked, so the boxes that FormShow checks do
    // not refilter on their own.
    for (QCheckBox *c : {m_receipts, m_deliveries, m_tills, m_fromDate})
        connectGuarded(c, &QCheckBox::clicked, this, &TFhisto::suiCheckGroup1Click);
    connectGuarded(m_date, &DateEdit::dateChanged, this, [this] {
        // m_building suppresses the refilter while FormShow sets the default date, because
        // FormShow filters once itself afterwards.
        if (!m_building) suiCheckGroup1Click();
    });
    connectGuarded(m_print, &QPushButton::clicked, this, &TFhisto::suiButton1Click);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFhisto::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The history is built only on the first show; later shows leave it as it is.
    if (!m_history) guard([this] { FormShow(); });
}

void TFhisto::FormShow() {
    // The list is handed to the grid before build() fills it.
    m_history = std::make_unique<ItemHistory>(m_ctx.db(), m_ctx.CisloPC, m_itemCode, m_centreCode);
    configureGrid(m_grid, &m_history->list());
    m_history->build();
    m_receiptsTotal->setText(m_history->total(ItemHistory::Kind::Receipt));
    m_deliveriesTotal->setText(m_history->total(ItemHistory::Kind::Delivery));
    m_tillsTotal->setText(m_history->total(ItemHistory::Kind::Till));
    m_receipts->setChecked(true);
    m_deliveries->setChecked(true);
    m_tills->setChecked(true);
    m_building = true;
    // The default start date is 30 days back. It applies only when "od data" is ticked, and
    // FormShow does not tick that box.
    m_date->setDate(QDate::currentDate().addDays(-30));
    m_building = false;
    suiCheckGroup1Click();
}

void TFhisto::suiCheckGroup1Click() {
    if (!m_history) return;
    m_history->filter(m_receipts->isChecked(), m_deliveries->isChecked(), m_tills->isChecked(),
                      m_fromDate->isChecked(), m_date->date());
}

void TFhisto::suiButton1Click() {
    if (!m_history) return;
    rpt::OutputRequest request;
    request.templatePath = PathInFolder(m_ctx.programFolder, tmpl::his1);
    request.data = &m_history->list().rowSet();
    // The report gets the labels' texts, so the totals are passed as the strings that are shown.
    request.variables = {{QStringLiteral("tex1"), m_code->text()},
                         {QStringLiteral("tex2"), m_name->text()},
                         {QStringLiteral("sumP"), m_receiptsTotal->text()},
                         {QStringLiteral("sumV"), m_deliveriesTotal->text()},
                         {QStringLiteral("sumU"), m_tillsTotal->text()}};
    request.preview.title = QStringLiteral("Historie ") + m_itemCode;
    rpt::runReportOutput(this, request);
}

void TFhisto::done(int r) {
    // The history is dropped under guard before the dialog finishes closing, whether it is
    // accepted or rejected.
    if (m_history) guard([this] { m_history->drop(); });
    QDialog::done(r);
}
