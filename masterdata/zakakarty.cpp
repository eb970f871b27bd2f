/*
 * The customer-card window: a MasterWindow over a CustomerCards edit with a read-only list of
 * seven columns, the buttons OK, Tisk, Přidat and Opravit, and a panel for IČO, name, discount,
 * validity and card number. Nabídka beside IČO copies IČO and name from the address list, and only
 * while an edit runs. Tisk prints the current card through the zka1 template. Přidat, Opravit and
 * a double click all start the edit in the discount field.
 */
#include "masterdata/zakakarty.h"

#include "common/helpers.h"
#include "common/vocabulary.h"
#include "platform/gridview.h"
#include "platform/report/output.h"
#include "receipt/nabadre.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFzakakarty::TFzakakarty(QWidget *owner, AppContext &context)
    : MasterWindow(owner, context, std::make_unique<CustomerCards>(context.db(), context.CisloPC)) {
    setObjectName(QStringLiteral("TFzakakarty"));
    setWindowTitle(QStringLiteral("Seznam zákaznických karet"));
    createLayout();
    createConnections();
    resize(880, 620);
}

void TFzakakarty::showWindow(QWidget *owner, AppContext &context) {
    TFzakakarty window(owner, context);
    window.exec();
}

void TFzakakarty::createLayout() {
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    MasterWindow::createLayout(
        {{QStringLiteral("CISLOKARTY"), QStringLiteral("CISLOKARTY"), 80},
         {QStringLiteral("PLATI"), QStringLiteral("PLATI"), 40, centred, centred},
         {col::ICO, col::ICO, 80},
         {col::NAZEVPODNI, col::NAZEVPODNI, 220},
         {QStringLiteral("DATUMZAL"), QStringLiteral("DATUMZAL"), 120},
         {QStringLiteral("SLEVA"), QStringLiteral("SLEVA"), 50, right, right},
         {QStringLiteral("SUMAKC"), QStringLiteral("SUMAKC"), 90, right, right, fmt::money}},
        false); // the cards' grid is read-only
    m_ok = addButton(QStringLiteral("Button1"), QStringLiteral("OK"));
    m_print = addButton(QStringLiteral("suiButton1"), QStringLiteral("Tisk"));
    m_add = addButton(QStringLiteral("Button2"), QStringLiteral("Přidat"));
    m_correct = addButton(QStringLiteral("ButtonOpravit"), QStringLiteral("Opravit"));
    m_buttons->addStretch(1);
    m_ico = addTextField(QStringLiteral("EditICO"), QStringLiteral("IČO"), col::ICO);
    // The button gets the IČO field's parent, so it sits inside the edit panel next to that field.
    m_pick = new QPushButton(QStringLiteral("Nabídka"), m_ico->parentWidget());
    m_pick->setObjectName(QStringLiteral("Button6"));
    // IČO is the last field added, so the form's last row holds it; its field cell is taken to be
    // a horizontal layout, and Nabídka is appended to that layout beside the field.
    qobject_cast<QHBoxLayout *>(m_form->itemAt(m_form->rowCount() - 1, QFormLayout::FieldRole)->layout())
        ->addWidget(m_pick);
    m_name = addTextField(QStringLiteral("DBEdit8"), QStringLiteral("Název"), col::NAZEVPODNI);
    m_discount =
        addNumberField(QStringLiteral("DBEdit10"), QStringLiteral("Sleva %"), QStringLiteral("SLEVA"));
    addChoiceField(QStringLiteral("suiDBComboBox1"), QStringLiteral("Platí"), QStringLiteral("PLATI"),
                   {QStringLiteral("A"), QStringLiteral("N")});
    m_number = addTextField(QStringLiteral("suiDBEdit1"), QStringLiteral("Číslo karty"),
                            QStringLiteral("CISLOKARTY"));
    // The card number is shown in the panel but cannot be typed.
    m_number->setReadOnly(true);
    // Zapsat and Zpět, created by the base window, get this window's own object names.
    m_write->setObjectName(QStringLiteral("Button4"));
    m_back->setObjectName(QStringLiteral("Button5"));
    finishPanel();
    // Keeps Nabídka between IČO and Název in the Tab chain.
    setTabOrder(m_ico, m_pick);
    setTabOrder(m_pick, m_name);
}

void TFzakakarty::createConnections() {
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(m_add, &QPushButton::clicked, this, [this] { startNew(m_discount); });
    connectGuarded(m_correct, &QPushButton::clicked, this, [this] { startCorrect(m_discount); });
    m_listGrid->onDoubleClick([this] { startCorrect(m_discount); });
    connectGuarded(m_print, &QPushButton::clicked, this, &TFzakakarty::suiButton1Click);
    connectGuarded(m_pick, &QPushButton::clicked, this, &TFzakakarty::Button6Click);
}

void TFzakakarty::Button6Click() {
    // Outside an edit the panel fields are not taken into a row, so the button does nothing.
    if (!edit().editing()) return;
    TFnabadre picker(this);
    picker.setList(cards().addresses());
    // When nothing is picked, the fields and the focus stay as they were.
    if (const std::optional<Address> a = picker.pick()) {
        m_ico->setText(a->ico);
        m_name->setText(a->nazevpodni);
        m_ico->setFocus();
    }
}

void TFzakakarty::suiButton1Click() {
    const qint64 id = currentId();
    if (id < 0) return; // an empty list prints nothing
    // The title of the preview is the CISLOKARTY value from the first row of the printed rows.
    const RowSet card = cards().printRows(id);
    rpt::OutputRequest request;
    request.templatePath = PathInFolder(m_ctx.programFolder, tmpl::zka1);
    // The request holds only a pointer to card, which lives until this method returns, so
    // runReportOutput has to be done with it by then.
    request.data = &card;
    request.preview.title = QStringLiteral("Karta ") + card.value(0, QStringLiteral("CISLOKARTY")).toString();
    rpt::runReportOutput(this, request);
}
