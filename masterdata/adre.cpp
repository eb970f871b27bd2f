/*
 * Address-book dialog built on MasterWindow, with an AddressBook as its editor. The constructor
 * builds the list columns, buttons and edit panel, then wires them up. Adding and correcting use
 * the base window's start functions and put the focus on the IČO field. Deleting asks first,
 * removes the row by id and reloads the list.
 */
#include "masterdata/adre.h"

#include "common/vocabulary.h"
#include "platform/gridview.h"
#include "platform/messagebox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFadre::TFadre(QWidget *owner, AppContext &context)
    : MasterWindow(owner, context, std::make_unique<AddressBook>(context.db(), context.CisloPC)) {
    setObjectName(QStringLiteral("TFadre"));
    setWindowTitle(QStringLiteral("Adresář partnerů"));
    createLayout();
    createConnections();
    resize(900, 600);
}

// The window lives on the stack, so it is destroyed when exec returns.
void TFadre::showWindow(QWidget *owner, AppContext &context) {
    TFadre window(owner, context);
    window.exec();
}

void TFadre::createLayout() {
    QList<ColumnSpec> columns;
    for (const QString &c : {col::ICO, col::NAZEVPODNI, col::SIDLO, col::ULICECISLO, col::PSC, col::POSTA,
                             QStringLiteral("TELEFON"), QStringLiteral("KOD_PLATCE")})
        columns.push_back({c, c, c == col::NAZEVPODNI || c == col::SIDLO || c == col::ULICECISLO ? 160 : 80});
    MasterWindow::createLayout(columns, true);
    // "Hledat" shows the matching addresses only, until unticked
    m_listGrid->searchOnTitleClick({.showSelection = true});
    m_ok = addButton(QStringLiteral("ButtonOK"), QStringLiteral("OK"));
    m_add = addButton(QStringLiteral("ButtonPridat"), QStringLiteral("Přidat"));
    m_correct = addButton(QStringLiteral("ButtonOpravit"), QStringLiteral("Opravit"));
    m_delete = addButton(QStringLiteral("ButtonZrusit"), QStringLiteral("Zrušit"));
    m_buttons->addStretch(1);
    m_ico = addTextField(QStringLiteral("DBEditICO"), QStringLiteral("IČO"), col::ICO);
    addTextField(QStringLiteral("DBEditNAZEVPODNI"), QStringLiteral("Název"), col::NAZEVPODNI);
    addTextField(QStringLiteral("DBEditSIDLO"), QStringLiteral("Sídlo"), col::SIDLO);
    addTextField(QStringLiteral("DBEditULICECISLO"), QStringLiteral("Ulice"), col::ULICECISLO);
    // addTextFieldBeside on the next line puts the post-office field into this PSČ row, so the two
    // calls must stay next to each other.
    addTextField(QStringLiteral("DBEditPSC"), QStringLiteral("PSČ, Pošta"), col::PSC);
    addTextFieldBeside(QStringLiteral("DBEditPOSTA"), col::POSTA);
    addTextField(QStringLiteral("DBEditKOD_PLATCE"), QStringLiteral("DIČ"), QStringLiteral("KOD_PLATCE"));
    addTextField(QStringLiteral("DBEditEMAILOBJ"), QStringLiteral("E-mail"), QStringLiteral("EMAILOBJ"));
    addNumberField(QStringLiteral("DBEditSLEVA"), QStringLiteral("Sleva %"), QStringLiteral("SLEVA"));
    finishPanel();
}

void TFadre::createConnections() {
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(m_add, &QPushButton::clicked, this, [this] { startNew(m_ico); });
    connectGuarded(m_correct, &QPushButton::clicked, this, [this] { startCorrect(m_ico); });
    connectGuarded(m_delete, &QPushButton::clicked, this, &TFadre::ButtonZrusitClick);
    m_listGrid->onDoubleClick([this] { startCorrect(m_ico); });
}

void TFadre::ButtonZrusitClick() {
    const qint64 id = currentId();
    // A value of -1 from currentId means no row is under the cursor.
    if (id < 0) return;
    // The row is deleted only when ask returns 1.
    if (Dotaz(QStringLiteral("Příjem vnitro"))
            .ask(this, QStringLiteral("Opravdu zrušit adresu?"),
                 {QStringLiteral("Zrušit"), QStringLiteral("Ne")}, MsgIcon::Question) != 1)
        return;
    // The cast relies on the editor passed to MasterWindow in the constructor being an
    // AddressBook. refresh then reloads the list; since the deleted id is gone, it lands on the
    // first row.
    static_cast<AddressBook &>(edit()).remove(id);
    refresh();
}
