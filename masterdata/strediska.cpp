/*
 * The centres window: a MasterWindow over a Centres edit that lists every column, lets a changed
 * cell be written from the list, and has OK, Přidat and Opravit beside it plus a panel with the
 * company, bank and receipt-line fields. The read-only state of the code field follows the command
 * in use. Přidat unlocks it before startNew. Opravit, a double click and Zpět lock it. After
 * Zapsat it is locked again only once no edit is running.
 */
#include "masterdata/strediska.h"

#include "common/vocabulary.h"
#include "platform/gridview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFstredi::TFstredi(QWidget *owner, AppContext &context)
    : MasterWindow(owner, context, std::make_unique<Centres>(context.db(), context.CisloPC)) {
    setObjectName(QStringLiteral("TFstredi"));
    setWindowTitle(QStringLiteral("Střediska"));
    createLayout();
    createConnections();
    resize(900, 700);
}

void TFstredi::showWindow(QWidget *owner, AppContext &context) {
    TFstredi window(owner, context);
    window.exec();
}

void TFstredi::createLayout() {
    // The second argument lets a cell changed in the list be written at once.
    MasterWindow::createLayout({}, true); // every column of the table, in its order
    // "Hledat" shows the matching centres only, until unticked
    m_listGrid->searchOnTitleClick({.showSelection = true});
    m_ok = addButton(QStringLiteral("ButtonOK"), QStringLiteral("OK"));
    m_add = addButton(QStringLiteral("ButtonPridat"), QStringLiteral("Přidat"));
    m_correct = addButton(QStringLiteral("ButtonOpravit"), QStringLiteral("Opravit"));
    m_buttons->addStretch(1);
    m_code = addTextField(QStringLiteral("DBEditSTREDISKO"), QStringLiteral("Středisko"), col::STREDISKO);
    m_code->setReadOnly(true);
    m_ico = addTextField(QStringLiteral("DBEditICO"), QStringLiteral("IČO"), col::ICO);
    addTextField(QStringLiteral("DBEditDIC"), QStringLiteral("DIČ"), QStringLiteral("DIC"));
    addTextField(QStringLiteral("DBEditFIRMA"), QStringLiteral("Název firmy"), QStringLiteral("FIRMA"));
    // Adds Adresa 2 to Adresa 4, bound to the columns ADR2 to ADR4.
    for (int i = 2; i <= 4; ++i)
        addTextField(QStringLiteral("DBEditADR%1").arg(i), QStringLiteral("Adresa %1").arg(i),
                     QStringLiteral("ADR%1").arg(i));
    addTextField(QStringLiteral("DBEditBANKA"), QStringLiteral("Banka"), QStringLiteral("BANKA"));
    addTextField(QStringLiteral("DBEditUCET"), QStringLiteral("Účet"), QStringLiteral("UCET"));
    addTextField(QStringLiteral("DBEditOBRE"), QStringLiteral("OR"), QStringLiteral("OBRE"));
    addTextField(QStringLiteral("DBEditRU1"), QStringLiteral("Řádek účtenky"), QStringLiteral("RU1"));
    // RU1 has its own caption; RU2 to RU6 follow as "Řádek 2" to "Řádek 6".
    for (int i = 2; i <= 6; ++i)
        addTextField(QStringLiteral("DBEditRU%1").arg(i), QStringLiteral("Řádek %1").arg(i),
                     QStringLiteral("RU%1").arg(i));
    finishPanel();
}

void TFstredi::createConnections() {
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(m_add, &QPushButton::clicked, this, [this] {
        m_code->setReadOnly(false); // only a new centre gets its code here
        startNew(m_code);
    });
    // One lambda serves both Opravit and the double click, so both lock the code before the edit
    // starts and both put the focus in IČO.
    auto correct = [this] {
        m_code->setReadOnly(true);
        startCorrect(m_ico);
    };
    connectGuarded(m_correct, &QPushButton::clicked, this, correct);
    m_listGrid->onDoubleClick(correct);
    connectGuarded(m_write, &QPushButton::clicked, this, [this] {
        // When the write leaves the edit running, the code field keeps its state, so a new
        // centre's code stays editable until the row is written or Zpět is pressed.
        if (!edit().editing()) m_code->setReadOnly(true);
    });
    connectGuarded(m_back, &QPushButton::clicked, this, [this] { m_code->setReadOnly(true); });
}
