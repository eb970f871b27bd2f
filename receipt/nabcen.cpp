/*
 * Item picker dialog: it shows a centre's items in a grid and returns the code of the one taken.
 * setList only creates the ItemList source; the rows are read lazily in showEvent, either after a
 * stock recompute (when pick asked for one) or when the model is not yet open. They then stay
 * until closeList, so the sort and cursor carry over between showings. pick turns Tag into the
 * outcome: -1 or 0 on entry, 1 only after Převzít. The hotkeys are on from showEvent until done,
 * and off while a title search or the history window runs.
 */
#include "receipt/nabcen.h"

#include "common/vocabulary.h"
#include "platform/busy.h"
#include "platform/gridview.h"
#include "platform/guard.h"
#include "receipt/histo.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

TFnabcen::TFnabcen(QWidget *owner, AppContext &context)
    : QDialog(owner), WindowGuard(this, &context.db()), m_ctx(context) {
    setObjectName(QStringLiteral("TFnabcen"));
    setWindowTitle(QStringLiteral("Zboží"));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The column names are the keys that value(), columnOf() and locate() use later. The PNC width
    // of 65 is the same width that suiCheckBox1Click restores when "zobrazit NC" is ticked.
    m_list.setColumns({
        {col::JKPOV, QStringLiteral("JKP"), 90},
        {col::NAZEV, QStringLiteral("Název"), 250},
        {col::MJ, col::MJ, 25, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("PCSD"), QStringLiteral("Prodejní cena"), 70, right, right, fmt::money},
        {QStringLiteral("PNC"), QStringLiteral("Nákup.cena"), 65, right, right, fmt::money},
        {QStringLiteral("STAV"), QStringLiteral("Stav"), 65, right, right, fmt::quantity},
    });
    createLayout();
    createConnections();
    resize(606, 647);
}

void TFnabcen::createLayout() {
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Zboží"));
    m_listGrid = new ListGrid(m_grid, &m_list, *this);
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // No button becomes the default when it has the focus; Enter reaches Převzít only through
        // the Return hotkey bound in createConnections.
        b->setAutoDefault(false);
        return b;
    };
    m_take = button(QStringLiteral("suitempButton1"), QStringLiteral("Převzít"));
    m_back = button(QStringLiteral("suitempButton2"), QStringLiteral("Zpět"));
    m_stock = button(QStringLiteral("suiButton1"), QStringLiteral("Přepočítat\n stav"));
    // The caption breaks over two lines, so the accessible name gives the single-line form.
    m_stock->setAccessibleName(QStringLiteral("Přepočítat stav"));
    m_history = button(QStringLiteral("suiButton2"), QStringLiteral("Historie"));
    m_showNc = new QCheckBox(QStringLiteral("zobrazit NC"), this);
    m_showNc->setObjectName(QStringLiteral("suiCheckBox1"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_take);
    row->addWidget(m_back);
    row->addWidget(m_stock);
    row->addWidget(m_history);
    row->addWidget(m_showNc);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
}

void TFnabcen::createConnections() {
    // the search keeps the list's order
    m_listGrid->searchOnTitleClick({false, QPoint(600, 200)});
    // Turning the hotkeys off for the length of a title-click search keeps Enter, Esc and F3 from
    // acting on the picker while the search is in use.
    m_listGrid->beforeSearch = [this] { m_keys.setActive(false); };
    m_listGrid->afterSearch = [this] { m_keys.setActive(true); };
    m_listGrid->onDoubleClick([this] { suitempButton1Click(); });
    m_keys.add(QKeyCombination(Qt::Key_Return), [this] { suitempButton1Click(); });
    m_keys.add(QKeyCombination(Qt::Key_Escape), [this] { reject(); });
    // F3 starts the same search that a click on the Název column title would.
    m_keys.add(QKeyCombination(Qt::Key_F3), [this] { m_listGrid->titleClick(m_list.columnOf(col::NAZEV)); });
    connectGuarded(m_take, &QPushButton::clicked, this, &TFnabcen::suitempButton1Click);
    // Zpět leaves Tag as pick set it (-1 or 0), so pick returns nullopt.
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(m_stock, &QPushButton::clicked, this, &TFnabcen::suiButton1Click);
    connectGuarded(m_history, &QPushButton::clicked, this, &TFnabcen::suiButton2Click);
    connectGuarded(m_showNc, &QCheckBox::clicked, this, &TFnabcen::suiCheckBox1Click);
}

void TFnabcen::setList(const QString &stredisko) {
    // Replacing the source does not touch m_list: an open list keeps its rows until closeList, and
    // openList reads from this source only the next time it runs.
    m_items = std::make_unique<ItemList>(m_ctx.db(), stredisko);
}

void TFnabcen::closeList() {
    m_list.close();
}

void TFnabcen::openList() {
    // Without a source set by setList there is nothing to read, and the model stays as it is.
    if (!m_items) return;
    // The current code is taken before the reread so that the cursor can return to the same item.
    // Any negative row from locate falls back to the first row.
    const QString code = currentCode();
    m_list.setRowSet(m_items->read());
    const int row = code.isEmpty() ? 0 : m_list.locate(col::JKPOV, code);
    m_listGrid->setCurrentRow(std::max(row, 0));
}

std::optional<QString> TFnabcen::pick(bool recomputeStockFirst) {
    // Both -1 and 0 are at most 0, so pick yields a code only when Převzít has set Tag to 1. The
    // -1 tells showEvent to recompute the stock.
    Tag = recomputeStockFirst ? -1 : 0;
    exec();
    // An empty code means there is no current row (for example an empty list), which also counts
    // as nothing taken.
    if (Tag <= 0 || currentCode().isEmpty()) return std::nullopt;
    return currentCode();
}

int TFnabcen::currentRow() const {
    return m_listGrid->currentRow();
}
QString TFnabcen::currentCode() const {
    return m_list.value(currentRow(), col::JKPOV).toString();
}

void TFnabcen::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Places the window at the left edge of the primary screen's available area, 100 px below its
    // top.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().left(), screen->availableGeometry().top() + 100);
    m_keys.setActive(true);
    // Re-applies the NC checkbox to the PNC column width at every showing.
    suiCheckBox1Click();
    // This branch rereads the list even when it is already open. Tag keeps -1 afterwards, but each
    // pick sets it again.
    if (Tag == -1 && m_items) {
        // the stock recomputed before the list is read, so that it is read once; a refused
        // recompute leaves the list usable with the figures it has
        const CursorScope hourglass;
        guarded(this, &m_ctx.db(), [this] { m_items->recomputeStock(); });
        guarded(this, &m_ctx.db(), [this] { openList(); });
    } else if (!m_list.isOpen()) {
        const CursorScope hourglass;
        guard([this] { openList(); });
    }
    m_grid->setFocus();
}

void TFnabcen::done(int r) {
    // The hotkeys go off however the dialog closes: Převzít, Zpět, Esc or the close button.
    m_keys.setActive(false);
    QDialog::done(r);
}

void TFnabcen::suitempButton1Click() {
    // Tag must be set before accept, because pick reads it once exec returns.
    Tag = 1;
    accept();
}

void TFnabcen::suiCheckBox1Click() {
    // A width of 0 hides the PNC column; 65 brings it back at its constructor width.
    m_grid->setColumnWidth(m_list.columnOf(QStringLiteral("PNC")), m_showNc->isChecked() ? 65 : 0);
}

void TFnabcen::suiButton1Click() {
    if (!m_items) return;
    const CursorScope hourglass;
    // The recompute runs before the reread. openList then restores the cursor to the item that was
    // current.
    m_items->recomputeStock();
    openList();
}

void TFnabcen::suiButton2Click() {
    // Without a current row there is no item whose history could be shown.
    if (currentRow() < 0) return;
    m_keys.setActive(false);
    // The scope guard switches the hotkeys back on however showHistory returns, including by an
    // exception.
    const auto on = qScopeGuard([this] { m_keys.setActive(true); });
    // The history window gets the row's code, name and centre.
    TFhisto::showHistory(this, m_ctx, currentCode(), m_list.value(currentRow(), col::NAZEV).toString(),
                         m_list.value(currentRow(), col::STREDISKO).toString());
}
