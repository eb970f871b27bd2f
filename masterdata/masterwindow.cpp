/*
 * Dialog base class for master tables. It shows a list grid over a MasterEdit's rows with a column
 * of buttons, and a hidden panel of fields bound to scratch-record columns. Subclasses call
 * createLayout, add their buttons and fields, then call finishPanel. A start fills and shows the
 * panel from the scratch record. Zapsat copies the fields back, saves through the editor and
 * reloads the list positioned on the saved id. The list loads on the first show, Esc is swallowed
 * while a row is being edited, and closing lets the editor drop its scratch table.
 */
#include "masterdata/masterwindow.h"

#include "common/numfmt.h"
#include "common/vocabulary.h"
#include "platform/busy.h"
#include "platform/fieldlimit.h"
#include "platform/gridview.h"
#include "platform/guard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

MasterWindow::MasterWindow(QWidget *owner, AppContext &context, std::unique_ptr<MasterEdit> edit)
    : QDialog(owner), WindowGuard(this, &context.db()), m_ctx(context), m_edit(std::move(edit)) {}

void MasterWindow::createLayout(const QList<ColumnSpec> &columns, bool cellsEditable) {
    m_list.setColumns(columns);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(windowTitle());
    m_listGrid = new ListGrid(m_grid, &m_list, *this);
    m_listGrid->searchOnTitleClick({});
    if (cellsEditable) {
        // a changed cell goes to the table by itself; F2 or typing starts the edit
        m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        // With cellsEditable, each changed cell becomes an UPDATE of that one column for the row's
        // id. It runs through guard, and guard's result is returned to the list.
        m_list.setCellWriter([this](int row, const QString &field, const QVariant &value) {
            const qint64 id = m_list.value(row, col::id).toLongLong();
            return guard([&] { m_edit->updateCell(id, field, value); });
        });
    }
    m_buttons = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(m_buttons);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_form = new QFormLayout;
    m_write = new QPushButton(QStringLiteral("Zapsat"), m_panel);
    m_write->setObjectName(QStringLiteral("ButtonZapsat"));
    m_back = new QPushButton(QStringLiteral("Zpět"), m_panel);
    m_back->setObjectName(QStringLiteral("ButtonZpet"));
    m_panelButtons = {m_write, m_back};

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_panel);
    connectGuarded(m_write, &QPushButton::clicked, this, &MasterWindow::save);
    connectGuarded(m_back, &QPushButton::clicked, this, &MasterWindow::back);
}

QPushButton *MasterWindow::addButton(const QString &name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    m_buttons->addWidget(b);
    return b;
}

QLineEdit *MasterWindow::addTextField(const QString &name, const QString &caption, const QString &column) {
    auto *e = new QLineEdit(m_panel);
    e->setObjectName(name);
    e->setAccessibleName(caption);
    auto *label = new QLabel(caption, m_panel);
    label->setBuddy(e);
    // Each text field gets its own horizontal row layout, so that addTextFieldBeside can put a
    // second field into it.
    auto *row = new QHBoxLayout;
    row->addWidget(e, 1);
    m_form->addRow(label, row);
    // The real length limit is set per column later, in showFields.
    FieldLimit::apply(e, 0);
    m_fields.push_back({column, e, nullptr, false});
    return e;
}

QLineEdit *MasterWindow::addTextFieldBeside(const QString &name, const QString &column) {
    auto *e = new QLineEdit(m_panel);
    e->setObjectName(name);
    // Takes the form's last row, which must come from addTextField or addNumberField, because only
    // their rows hold a QHBoxLayout. A stretch of 2 against the first field's 1 gives this field
    // two thirds of the row.
    auto *row =
        qobject_cast<QHBoxLayout *>(m_form->itemAt(m_form->rowCount() - 1, QFormLayout::FieldRole)->layout());
    row->addWidget(e, 2);
    FieldLimit::apply(e, 0);
    m_fields.push_back({column, e, nullptr, false});
    return e;
}

QLineEdit *MasterWindow::addNumberField(const QString &name, const QString &caption, const QString &column) {
    QLineEdit *e = addTextField(name, caption, column);
    e->setAlignment(Qt::AlignRight);
    // Marks the field just added, so that it is shown and taken back as a number.
    m_fields.last().number = true;
    return e;
}

QComboBox *MasterWindow::addChoiceField(const QString &name, const QString &caption, const QString &column,
                                        const QStringList &values) {
    auto *c = new QComboBox(m_panel);
    c->setObjectName(name);
    c->setAccessibleName(caption);
    c->addItems(values);
    auto *label = new QLabel(caption, m_panel);
    label->setBuddy(c);
    // A choice sits directly in its form row, so no field can be added beside it.
    m_form->addRow(label, c);
    m_fields.push_back({column, nullptr, c, false});
    return c;
}

void MasterWindow::finishPanel() {
    auto *panelLayout = new QHBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(m_form, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : m_panelButtons)
        buttons->addWidget(b);
    buttons->addStretch(1);
    panelLayout->addLayout(buttons);
    // The panel stays hidden until a start fills it.
    m_panel->hide();
    // tab order: the fields as listed, then the panel's buttons
    QWidget *previous = nullptr;
    for (const Field &f : m_fields) {
        // Tab moves through the fields in the order they were added, then through Zapsat and Zpět,
        // whatever the layout order is.
        QWidget *w = f.text ? static_cast<QWidget *>(f.text) : f.choice;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    for (QPushButton *b : m_panelButtons) {
        if (previous) setTabOrder(previous, b);
        previous = b;
    }
}

void MasterWindow::refresh(std::optional<qint64> stayOn) {
    const CursorScope hourglass;
    // After a save, stayOn is the saved id; otherwise the row under the cursor is kept. If that id
    // is not in the new list, the first row is chosen.
    const qint64 on = stayOn.value_or(currentId());
    m_list.setRowSet(m_edit->readList());
    const int row = m_list.locate(col::id, on);
    m_listGrid->setCurrentRow(row >= 0 ? row : 0);
}

qint64 MasterWindow::currentId() const {
    const QVariant id = m_list.value(m_listGrid->currentRow(), col::id);
    // An invalid value, as in an empty list, gives -1.
    return id.isValid() ? id.toLongLong() : -1;
}

void MasterWindow::showFields() {
    for (const Field &f : m_fields) {
        const QVariant v = m_edit->record().value(f.column);
        if (f.choice) {
            // A value that is not among the items makes findText return -1, so the first item is
            // chosen.
            f.choice->setCurrentIndex(std::max(0, f.choice->findText(v.toString())));
        } else if (f.number) {
            f.text->setText(plainNumber(v.toDouble()));
        } else {
            // Text fields get their column's limit, where 0 means a non-text column. Number fields
            // get no limit here.
            FieldLimit::apply(f.text, m_edit->textLimit(f.column));
            f.text->setText(v.toString());
        }
    }
    m_panel->show();
}

void MasterWindow::takeFields() {
    for (const Field &f : m_fields) {
        if (f.choice) {
            m_edit->record().setValue(f.column, f.choice->currentText());
        } else if (f.number) {
            // If a number fails to parse, the field gets the focus and an error is thrown. Later
            // fields are not taken, while earlier ones are already in the record.
            const std::optional<double> n = parseNumber(f.text->text());
            if (!n) {
                f.text->setFocus();
                throw DbError(QStringLiteral("„%1“ není číslo.").arg(f.text->text()));
            }
            m_edit->record().setValue(f.column, *n);
        } else if (!f.text->isReadOnly()) {
            m_edit->record().setValue(f.column, f.text->text());
        }
    }
}

QStringList MasterWindow::editedColumns() const {
    QStringList out;
    for (const Field &f : m_fields)
        if (f.choice || !f.text->isReadOnly()) out << f.column;
    return out;
}

void MasterWindow::startNew(QWidget *focus) {
    m_edit->startNew();
    showFields();
    focus->setFocus();
}

void MasterWindow::startCorrect(QWidget *focus) {
    const qint64 id = currentId();
    if (id < 0) return; // nothing under the cursor
    m_edit->startCorrect(id);
    showFields();
    focus->setFocus();
}

void MasterWindow::save() {
    // Does nothing unless a start is active, so a second click after a save is ignored.
    if (!m_edit->editing()) return;
    takeFields();
    const qint64 id = m_edit->save(editedColumns());
    // If takeFields or the save throws, the panel stays open with its contents for another try.
    m_panel->hide();
    refresh(id);
    m_grid->setFocus();
}

void MasterWindow::back() {
    m_edit->cancel();
    m_panel->hide();
    m_grid->setFocus();
}

void MasterWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the first show loads the list.
    if (m_shown) return;
    m_shown = true;
    guard([this] { refresh(); });
}

void MasterWindow::keyPressEvent(QKeyEvent *event) {
    // Esc closes a window that only lists; it never throws away a row being edited
    if (event->key() == Qt::Key_Escape && m_edit->editing()) {
        // Accepting the event stops QDialog from rejecting, and so closing, the window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MasterWindow::done(int r) {
    // The editor's close runs under guard, so the dialog still finishes if it throws.
    guard([this] { m_edit->close(); });
    QDialog::done(r);
}
