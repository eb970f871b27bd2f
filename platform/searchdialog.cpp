/*
 * Runs the search over a RecordModel. Each edit or change of the partial option calls search(0),
 * which first brings the row filter in line with the options through select() and then asks the
 * model for the first matching row from a given row on; "Další" goes on from the row after the
 * last one found. The row found is kept twice: as m_row in the list as it is now shown, and as
 * m_source in the model's source numbering, so it can be found again after a filter is set or
 * cleared. done() clears any filter and reports the final row before the dialog closes.
 */
#include "platform/searchdialog.h"

#include "common/rowset.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SearchDialog::SearchDialog(RecordModel &model, const QString &field, int startRow, QWidget *parent)
    : QDialog(parent), WindowGuard(this, nullptr), m_model(model), m_field(field), m_startRow(startRow),
      m_startSource(model.sourceOfRow(startRow)), m_row(startRow), m_source(m_startSource) {
    setObjectName(QStringLiteral("SearchDialog"));
    setWindowTitle(QStringLiteral("Hledat"));
    createLayout();
    createConnections();
}

void SearchDialog::createLayout() {
    const int column = m_model.columnOf(m_field);
    // A field the model has no column for is captioned with its own name.
    const QString caption =
        column >= 0 ? m_model.headerData(column, Qt::Horizontal).toString().trimmed() : m_field;

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("EditHledat"));
    m_partial = new QCheckBox(QStringLiteral("hledat i části"), this);
    m_partial->setObjectName(QStringLiteral("CheckCasti"));
    m_selection = new QCheckBox(QStringLiteral("zobrazit výběr"), this);
    m_selection->setObjectName(QStringLiteral("CheckVyber"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStav"));

    auto *form = new QFormLayout;
    auto *label = new QLabel(caption + QLatin1Char(':'), this);
    label->setBuddy(m_edit);
    form->addRow(label, m_edit);
    m_edit->setAccessibleName(caption);

    m_buttons = new QDialogButtonBox(this);
    QPushButton *ok = m_buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    // OK is the default button, so Enter accepts. The other buttons never become default when
    // focused, so Enter does not trigger them.
    ok->setDefault(true);
    m_next = m_buttons->addButton(QStringLiteral("Další"), QDialogButtonBox::ActionRole);
    m_next->setObjectName(QStringLiteral("ButtonDalsi"));
    m_next->setAutoDefault(false);
    QPushButton *cancel = m_buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonZrusit"));
    cancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_selection);
    layout->addWidget(m_partial);
    layout->addWidget(m_status);
    layout->addWidget(m_buttons);
}

void SearchDialog::createConnections() {
    // Typing or toggling the partial option searches again from the first row; textEdited fires
    // only on user edits, not on setText.
    connectGuarded(m_edit, &QLineEdit::textEdited, this, [this] { search(0); });
    connectGuarded(m_partial, &QCheckBox::toggled, this, [this] { search(0); });
    // Toggling the selection only refilters the list, without a new search.
    connectGuarded(m_selection, &QCheckBox::toggled, this, &SearchDialog::select);
    connectGuarded(m_next, &QPushButton::clicked, this, &SearchDialog::searchNext);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SearchDialog::searchNext() {
    // When nothing further matches, m_row stays where it is and the status shows the not-found
    // text.
    search(m_row + 1);
}

void SearchDialog::done(int result) {
    // the whole list again, on the row found ("OK") or where it stood ("Zrušit", Esc)
    const bool selected = m_model.rowFilterActive();
    if (selected) m_model.clearRowFilter();
    if (result == QDialog::Accepted) {
        if (m_source >= 0) m_row = m_model.rowOfSource(m_source);
        if (selected && m_row >= 0) emit rowFound(m_row);
    } else {
        // Cancelling always restores and reports the starting row, whatever was found.
        m_row = m_startRow;
        emit rowFound(m_startRow);
    }
    QDialog::done(result);
}

void SearchDialog::setPartial(bool partial) {
    m_partial->setChecked(partial);
}
bool SearchDialog::partial() const {
    return m_partial->isChecked();
}
void SearchDialog::setShowSelection(bool show) {
    m_selection->setChecked(show);
}
bool SearchDialog::showSelection() const {
    return m_selection->isChecked();
}

void SearchDialog::select() {
    const QString text = m_edit->text();
    if (showSelection() && !text.isEmpty()) {
        // An active filter with the same text and the same partial flag is left alone instead of
        // being set again.
        if (m_model.rowFilterActive() && m_selectedText == text && m_selectedPartial == partial())
            return; // the same selection
        m_model.setRowFilter(m_field, text, partial());
        m_selectedText = text;
        m_selectedPartial = partial();
    } else if (m_model.rowFilterActive()) {
        m_model.clearRowFilter();
    } else {
        return; // the list is as it was
    }
    // the row found stays current where it is shown; otherwise the first of the selection
    int row = m_source >= 0 ? m_model.rowOfSource(m_source) : -1;
    if (row < 0 && m_model.rowCount() > 0) row = 0;
    if (row < 0) return; // nothing matches: an empty list
    m_row = row;
    m_source = m_model.sourceOfRow(row);
    emit rowFound(row);
}

void SearchDialog::search(int from) {
    select();
    const QString text = m_edit->text();
    // With empty text, select() has already cleared any filter, because a selection needs text.
    if (text.isEmpty()) {
        m_status->clear();
        return;
    }
    const int row = m_model.find(m_field, text, partial(), from);
    if (row < 0) {
        m_status->setText(QStringLiteral("Nenalezeno."));
        return;
    }
    m_status->clear();
    m_row = row;
    m_source = m_model.sourceOfRow(row);
    emit rowFound(row);
}

int SearchDialog::run(RecordModel &model, const QString &field, int startRow, bool partial, QWidget *parent,
                      const std::function<void(int)> &moved, std::optional<QPoint> at, bool showSelection) {
    SearchDialog dlg(model, field, startRow, parent);
    dlg.setPartial(partial);
    dlg.setShowSelection(showSelection);
    if (at) dlg.move(*at);
    // Every rowFound is passed to moved while the dialog runs, including the final one sent from
    // done().
    if (moved) connectGuarded(&dlg, &SearchDialog::rowFound, &dlg, moved);
    dlg.exec();
    // Read after done(): the accepted row in the full list, or startRow after a cancel.
    return dlg.foundRow();
}
