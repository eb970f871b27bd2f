/*
 * A modal address book picker that shows a RowSet given through setList in six columns. pick runs
 * the dialog and returns the current row's address only when the operator took it with Převzít,
 * Return or a double click; each of these sets Tag to 1 before accepting. Zpět or closing the
 * window leaves Tag at 0, and pick then returns nothing. The dialog's keys are active only while
 * it is shown and no search is running.
 */
#include "receipt/nabadre.h"

#include "common/vocabulary.h"
#include "platform/gridview.h"
#include "platform/guard.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

TFnabadre::TFnabadre(QWidget *owner) : QDialog(owner), WindowGuard(this, nullptr) {
    setObjectName(QStringLiteral("TFnabadre"));
    setWindowTitle(QStringLiteral("Adresář"));
    m_list.setColumns({
        {col::ICO, QStringLiteral("IČO"), 65},
        {col::NAZEVPODNI, QStringLiteral("Název podniku"), 180},
        {col::SIDLO, QStringLiteral("Sídlo"), 180},
        {col::ULICECISLO, QStringLiteral("Ulice , číslo"), 180},
        {col::PSC, QStringLiteral("PSČ"), 50},
        {col::POSTA, QStringLiteral("Pošta"), 150},
    });
    createLayout();
    createConnections();
    resize(556, 605);
}

void TFnabadre::createLayout() {
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Adresy"));
    m_listGrid = new ListGrid(m_grid, &m_list, *this);
    m_take = new QPushButton(QStringLiteral("Převzít"), this);
    m_take->setObjectName(QStringLiteral("suitempButton1"));
    m_back = new QPushButton(QStringLiteral("Zpět"), this);
    m_back->setObjectName(QStringLiteral("suitempButton2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_take);
    buttons->addWidget(m_back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

void TFnabadre::createConnections() {
    // the search sorts by the clicked column first; "Hledat" stands beside the list
    m_listGrid->searchOnTitleClick({true, QPoint(600, 200)});
    // Return and F3 are switched off while a search runs, so they do not act on the list until the
    // search ends.
    m_listGrid->beforeSearch = [this] { m_keys.setActive(false); };
    m_listGrid->afterSearch = [this] { m_keys.setActive(true); };
    m_listGrid->onDoubleClick([this] { suitempButton1Click(); });
    m_keys.add(QKeyCombination(Qt::Key_Return), [this] { suitempButton1Click(); });
    // F3 acts as a click on the name column's title, which starts a search by company name.
    m_keys.add(QKeyCombination(Qt::Key_F3),
               [this] { m_listGrid->titleClick(m_list.columnOf(col::NAZEVPODNI)); });
    connectGuarded(m_take, &QPushButton::clicked, this, &TFnabadre::suitempButton1Click);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFnabadre::setList(RowSet rows) {
    m_list.setRowSet(std::move(rows));
    // The first row is made current so that Return or Převzít work at once. An empty list has no
    // current row, and pick then returns nothing.
    if (m_list.rowCount() > 0) m_listGrid->setCurrentRow(0);
}

int TFnabadre::currentRow() const {
    return m_listGrid->currentRow();
}

std::optional<Address> TFnabadre::pick() {
    // Tag is reset so that a take from an earlier run of the dialog does not count.
    Tag = 0;
    exec();
    const int row = currentRow();
    // Returns nothing when the dialog was closed without taking or when no row is current.
    if (Tag <= 0 || row < 0) return std::nullopt;
    auto text = [&](const QString &c) { return m_list.value(row, c).toString(); };
    return Address{text(col::ICO),        text(col::NAZEVPODNI), text(col::SIDLO),
                   text(col::ULICECISLO), text(col::PSC),        text(col::POSTA)};
}

void TFnabadre::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // at the left edge of the screen, 100 pixels from the top
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().left(), screen->availableGeometry().top() + 100);
    m_keys.setActive(true);
    m_grid->setFocus();
}

void TFnabadre::done(int r) {
    // Every way of closing passes through done, so the keys are always switched off before the
    // dialog closes.
    m_keys.setActive(false);
    QDialog::done(r);
}

void TFnabadre::suitempButton1Click() {
    // Tag is set before accept because pick reads it after exec returns.
    Tag = 1;
    accept();
}
