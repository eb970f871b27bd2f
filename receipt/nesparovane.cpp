/*
 * Dialog for resolving e-invoice lines that are not yet on the receipt. It works on the caller's
 * QVector of ImportLine by reference, so every match and skip lands in the caller's data.
 * showModal picks the line indexes into m_rows once per showing; refresh rebuilds the grid's
 * RowSet from those lines. Each action first goes through currentLine, which rejects lines already
 * written. Picks and new cards then go through take, which hands the code to the Resolve callback,
 * rebuilds the list and moves on to the next waiting line.
 */
#include "receipt/nesparovane.h"

#include "common/vocabulary.h"
#include "platform/gridview.h"
#include "platform/guard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QPushButton *button(QWidget *parent, const QString &name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With autoDefault, Enter presses the button that has the focus.
    b->setAutoDefault(true);
    return b;
}
} // namespace

TFnesparovane::TFnesparovane(QWidget *owner, Db *db, QVector<ImportLine> &lines, Resolve resolve)
    : QDialog(owner), WindowGuard(this, db), m_lines(lines), m_resolve(std::move(resolve)) {
    setObjectName(QStringLiteral("TFnesparovane"));
    setWindowTitle(QStringLiteral("Nespárované řádky"));
    createLayout();
    createConnections();
    resize(1020, 420);
}

void TFnesparovane::createLayout() {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The column names match the field names that refresh gives its RowSet. A column and its data
    // are paired by these names.
    m_list.setColumns({
        {QStringLiteral("radek"), QStringLiteral("Řádek"), 45, right, right},
        {QStringLiteral("popis"), QStringLiteral("Popis"), 200},
        {QStringLiteral("kod"), QStringLiteral("Kód"), 90},
        {QStringLiteral("ean"), QStringLiteral("EAN"), 105},
        {QStringLiteral("mnoz"), QStringLiteral("Množství"), 70, right, right, fmt::quantity},
        {QStringLiteral("mj"), QStringLiteral("MJ"), 35},
        {QStringLiteral("cena"), QStringLiteral("Cena"), 80, right, right, fmt::money},
        {QStringLiteral("karta"), QStringLiteral("Karta"), 90},
        {QStringLiteral("duvod"), QStringLiteral("Důvod"), 260},
    });
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Nespárované řádky faktury"));
    m_listGrid = new ListGrid(DBGrid1, &m_list, *this);
    ButtonVybrat = button(this, QStringLiteral("ButtonVybrat"), QStringLiteral("Vybrat kartu   F3"));
    ButtonKarta = button(this, QStringLiteral("ButtonKarta"), QStringLiteral("Založení karty"));
    ButtonKarta->setToolTip(QStringLiteral("Založí kartu v seznamu podle řádku faktury"));
    ButtonVynechat = button(this, QStringLiteral("ButtonVynechat"), QStringLiteral("Vynechat   Del"));
    ButtonHotovo = button(this, QStringLiteral("ButtonHotovo"), QStringLiteral("Hotovo"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonVybrat);
    buttons->addWidget(ButtonKarta);
    buttons->addWidget(ButtonVynechat);
    buttons->addStretch(1);
    buttons->addWidget(ButtonHotovo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
}

void TFnesparovane::createConnections() {
    m_listGrid->onDoubleClick([this] { ButtonVybratClick(); });
    // The keys click the buttons rather than calling the handlers. This way the guarded connection
    // runs, and a disabled button (no pickItem) ignores the key.
    m_keys.add(QKeyCombination(Qt::Key_F3), [this] { ButtonVybrat->click(); });
    m_keys.add(QKeyCombination(Qt::Key_Delete), [this] { ButtonVynechat->click(); });
    connectGuarded(ButtonVybrat, &QPushButton::clicked, this, &TFnesparovane::ButtonVybratClick);
    connectGuarded(ButtonKarta, &QPushButton::clicked, this, &TFnesparovane::ButtonKartaClick);
    connectGuarded(ButtonVynechat, &QPushButton::clicked, this, &TFnesparovane::ButtonVynechatClick);
    // Hotovo just accepts: every choice has already been stored in the lines.
    connect(ButtonHotovo, &QPushButton::clicked, this, &QDialog::accept);
}

void TFnesparovane::showModal() {
    // The rows are chosen only here. A line resolved during this showing stays in the list, and a
    // line matched by picking shows up again at the next showing, so its choice can be redone.
    m_rows.clear();
    for (int i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].matched() || m_lines[i].via == ImportLine::Via::Picked) m_rows << i;
    refresh();
    // Each action button is usable only when its callback is set.
    ButtonKarta->setEnabled(bool(newCard));
    ButtonVybrat->setEnabled(bool(pickItem));
    if (!m_rows.isEmpty()) m_listGrid->setCurrentRow(0);
    DBGrid1->setFocus();
    m_keys.setActive(true);
    exec();
}

void TFnesparovane::done(int r) {
    m_keys.setActive(false);
    QDialog::done(r);
}

// Esc closes the window as "Hotovo" does: the choices made stay.
void TFnesparovane::keyPressEvent(QKeyEvent *event) {
    // Only a plain Esc closes the window; with a modifier the key goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFnesparovane::refresh() {
    // The current row survives the rebuild, clamped to the new size. For example, row 5 with 3
    // rows left becomes row 2, and row -1 becomes row 0.
    const int current = m_listGrid->currentRow();
    RowSet rs;
    rs.fields = {QStringLiteral("radek"), QStringLiteral("popis"), QStringLiteral("kod"),
                 QStringLiteral("ean"),   QStringLiteral("mnoz"),  QStringLiteral("mj"),
                 QStringLiteral("cena"),  QStringLiteral("karta"), QStringLiteral("duvod")};
    rs.types = {QMetaType::Int,     QMetaType::QString, QMetaType::QString,
                QMetaType::QString, QMetaType::Double,  QMetaType::QString,
                QMetaType::Double,  QMetaType::QString, QMetaType::QString};
    for (int i : std::as_const(m_rows)) {
        const ImportLine &l = m_lines[i];
        QString karta, duvod = l.reason;
        // Skipped takes priority over matched: a skipped line shows "vynechán" even if it has an
        // item. A matched line shows its code, and the name replaces the reason.
        if (l.skipped) {
            karta = QStringLiteral("vynechán");
        } else if (l.matched()) {
            karta = l.line.jkpov;
            duvod = QStringLiteral("vybráno: ") + l.line.nazev;
        }
        rs.rows.push_back({l.source.number, l.source.description, l.source.sellerCode, l.source.ean,
                           l.source.quantity ? QVariant(*l.source.quantity) : QVariant(), l.source.unit,
                           l.source.unitPrice, karta, duvod});
    }
    m_list.setRowSet(std::move(rs));
    if (!m_rows.isEmpty()) m_listGrid->setCurrentRow(std::clamp(current, 0, int(m_rows.size()) - 1));
}

int TFnesparovane::currentLine() {
    const int row = m_listGrid->currentRow();
    // A grid row maps to a line index through m_rows; a row outside m_rows gives -1.
    const int index = row >= 0 && row < m_rows.size() ? m_rows[row] : -1;
    if (index >= 0 && m_lines[index].written) {
        // a line already in the receipt is changed or deleted there
        m_dotaz.ask(this,
                    QStringLiteral("Řádek %1 je již na příjemce. Opravte nebo smažte ho v příjemce.")
                        .arg(m_lines[index].source.number),
                    {QStringLiteral("OK")}, MsgIcon::Stop);
        // After the message, -1 makes every caller do nothing.
        return -1;
    }
    return index;
}

void TFnesparovane::take(int index, const QString &jkpov) {
    // The list is rebuilt before any refusal is shown, so the grid already reflects what Resolve
    // did to the line.
    const QString refused = m_resolve(m_lines[index], jkpov);
    refresh();
    if (!refused.isEmpty())
        m_dotaz.ask(this, QStringLiteral("Řádek %1: %2").arg(m_lines[index].source.number).arg(refused),
                    {QStringLiteral("OK")}, MsgIcon::Stop);
    // on to the next line still waiting for an item
    const int row = m_listGrid->currentRow();
    // The search starts after the current row and runs only when the item was accepted. For
    // example, with row 2 matched and row 3 waiting, taking row 1 moves the cursor to row 3. If no
    // later line waits, the cursor stays.
    for (int r = row + 1; refused.isEmpty() && r < m_rows.size(); ++r)
        if (!m_lines[m_rows[r]].matched() && !m_lines[m_rows[r]].skipped) {
            m_listGrid->setCurrentRow(r);
            break;
        }
    // Brings the focus back from the picker or the card window.
    activateWindow();
    DBGrid1->setFocus();
}

void TFnesparovane::ButtonVybratClick() {
    const int index = currentLine();
    // currentLine has already shown its message for a written line. pickItem is checked too,
    // because a double click reaches here without the button.
    if (index < 0 || !pickItem) return;
    m_keys.setActive(false);
    // The hotkeys are restored however the picker returns.
    const auto keysBack = qScopeGuard([this] { m_keys.setActive(true); });
    const std::optional<QString> code = pickItem();
    if (code) take(index, *code);
}

void TFnesparovane::ButtonKartaClick() {
    const int index = currentLine();
    if (index < 0 || !newCard) return;
    m_keys.setActive(false);
    const auto keysBack = qScopeGuard([this] { m_keys.setActive(true); });
    // The new card starts from the line's data; nothing is taken if the card is not saved.
    const std::optional<QString> code = newCard(m_lines[index]);
    if (code) take(index, *code);
}

void TFnesparovane::ButtonVynechatClick() {
    const int index = currentLine();
    if (index < 0) return;
    // A toggle: Del on a skipped line takes it back. Resolve is not called, so an item already
    // matched stays on the line.
    m_lines[index].skipped = !m_lines[index].skipped;
    refresh();
}
