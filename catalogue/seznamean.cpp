/*
 * A dialog listing the extra EAN codes of one item, with the centre and item code fixed when
 * EanAliases is built. A code can be changed in the grid itself, where the cell writer stores it
 * at once. A code can be added through the panel under the grid: Přidat shows it, leaving the
 * field runs EanAliases::check, and Zapsat adds the code and reloads on it. A code can be deleted
 * after a question. Whether the panel is visible is the "entering" state that Esc and the focus
 * check depend on.
 */
#include "catalogue/seznamean.h"

#include "common/vocabulary.h"
#include "platform/busy.h"
#include "platform/enterastab.h"
#include "platform/fieldlimit.h"
#include "platform/focusexit.h"
#include "platform/gridview.h"
#include "platform/guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFseznamEAN::TFseznamEAN(QWidget *owner, AppContext &context, const QString &stredisko, const QString &jkpov)
    : QDialog(owner), WindowGuard(this, &context.db()), m_ctx(context),
      m_aliases(context.db(), stredisko, jkpov) {
    setObjectName(QStringLiteral("TFseznamEAN"));
    setWindowTitle(QStringLiteral("Seznam EAN"));
    createLayout();
    createConnections();
    new EnterAsTab(this);
    resize(360, 380);
}

void TFseznamEAN::showWindow(QWidget *owner, AppContext &context, const QString &stredisko,
                             const QString &jkpov) {
    TFseznamEAN window(owner, context, stredisko, jkpov);
    window.exec();
}

bool TFseznamEAN::entering() const {
    return m_panel->isVisible();
}

void TFseznamEAN::createLayout() {
    m_list.setColumns(EanAliases::columns());
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(windowTitle());
    m_listGrid = new ListGrid(m_grid, &m_list, *this);
    // the grid keeps its editing: a code changed there is written at once
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // A changed cell goes to updateCode at once, for the id of the edited row; the writer returns
    // what guard returns.
    m_list.setCellWriter([this](int row, const QString &, const QVariant &value) {
        const qint64 id = m_list.value(row, col::id).toLongLong();
        return guard([&] { m_aliases.updateCode(id, value.toString()); });
    });

    auto button = [this](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_ok = button(this, "Button5", QStringLiteral("OK"));
    m_add = button(this, "Button1", QStringLiteral("Přidat"));
    m_delete = button(this, "ButtonOpravit", QStringLiteral("Smazat"));
    auto *right = new QVBoxLayout;
    right->addWidget(m_ok);
    right->addWidget(m_add);
    right->addWidget(m_delete);
    right->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(right);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *label = new QLabel(QStringLiteral("EAN"), m_panel);
    m_ean = new QLineEdit(m_panel);
    m_ean->setObjectName(QStringLiteral("suiEdit1"));
    m_ean->setAccessibleName(QStringLiteral("EAN"));
    label->setBuddy(m_ean);
    // a scan comes whole ("12,345°°8594001234561"): the code is cut out of it and held to the
    // column's length when the field is left
    FieldLimit::apply(m_ean, 0);
    m_write = button(m_panel, "Button3", QStringLiteral("Zapsat"));
    m_back = button(m_panel, "Button4", QStringLiteral("Zpět"));
    auto *panel = new QHBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(label);
    panel->addWidget(m_ean, 1);
    panel->addWidget(m_write);
    panel->addWidget(m_back);
    m_panel->hide();
    setTabOrder(m_ean, m_write);
    setTabOrder(m_write, m_back);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_panel);
    m_ean->installEventFilter(this);
}

void TFseznamEAN::createConnections() {
    // OK is connected directly, not through connectGuarded.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(m_add, &QPushButton::clicked, this, &TFseznamEAN::Button1Click);
    connectGuarded(m_delete, &QPushButton::clicked, this, &TFseznamEAN::ButtonOpravitClick);
    connectGuarded(m_write, &QPushButton::clicked, this, &TFseznamEAN::Button3Click);
    connectGuarded(m_back, &QPushButton::clicked, this, &TFseznamEAN::Button4Click);
}

void TFseznamEAN::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Each show starts with the panel hidden and a fresh list.
    m_panel->hide();
    guard([this] { refresh(); });
}

void TFseznamEAN::refresh(const QString &stayOnEan) {
    const CursorScope hourglass;
    m_list.setRowSet(m_aliases.readList());
    // A null stayOnEan goes to row 0. A code that locate cannot find gives -1, which std::max
    // turns into row 0.
    const int row = stayOnEan.isNull() ? 0 : m_list.locate(col::EAN, stayOnEan);
    m_listGrid->setCurrentRow(std::max(row, 0));
}

void TFseznamEAN::Button1Click() {
    m_panel->show();
    m_ean->clear();
    m_ean->setFocus();
}

void TFseznamEAN::suiEdit1Exit() {
    // check gives the normalised text, an optional note shown beside the field, and an optional
    // refusal.
    const EanAliases::Check c = m_aliases.check(m_ean->text());
    m_ean->setText(c.normalised);
    if (c.note) FieldLimit::showNote(m_ean, *c.note);
    if (c.refusal) {
        m_dotaz.ask(this, *c.refusal, {QStringLiteral("OK")}, MsgIcon::Stop);
        // After a refusal focus goes back to the field, and the panel stays open.
        m_ean->setFocus();
    }
}

void TFseznamEAN::Button3Click() {
    // Ignored when the panel is hidden.
    if (!entering()) return;
    const QString ean = m_ean->text();
    // The text is added as it stands. Clicking Zapsat moves focus off the field, and eventFilter
    // runs suiEdit1Exit on that move first.
    m_aliases.add(ean);
    m_panel->hide();
    refresh(ean);
    m_grid->setFocus();
}

void TFseznamEAN::Button4Click() {
    m_panel->hide();
    m_grid->setFocus();
}

void TFseznamEAN::ButtonOpravitClick() {
    const QVariant id = m_list.value(m_listGrid->currentRow(), col::id);
    if (!id.isValid()) return; // an empty list has nothing to delete
    if (m_dotaz.ask(this, QStringLiteral("Opravdu smazat řádek?"),
                    {QStringLiteral("Smazat"), QStringLiteral("Ne")}, MsgIcon::Question) == 1)
        m_aliases.remove(id.toLongLong());
    // The list is reloaded whatever the answer, so the cursor returns to row 0.
    refresh();
}

bool TFseznamEAN::eventFilter(QObject *watched, QEvent *event) {
    // The check runs only for the EAN field, only while the panel is open, and not while a check
    // is already running.
    QWidget *to = watched == m_ean && !m_checking && entering() ? focusMovedWithin(this, event) : nullptr;
    // Leaving the field for Zpět or OK skips the check, so the entry can be abandoned or the
    // dialog closed.
    if (!to || to == m_back || to == m_ok) return QDialog::eventFilter(watched, event);
    m_checking = true;
    guard([this] { suiEdit1Exit(); });
    m_checking = false;
    return QDialog::eventFilter(watched, event);
}

// Esc closes the list; it never throws away a code being entered
void TFseznamEAN::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && entering()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
