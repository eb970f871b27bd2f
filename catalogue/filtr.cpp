/*
 * A modal dialog whose only output is the settings file. showEvent restores the last choice from
 * section TFfiltr, and done() writes it back whichever way the dialog closed. readChoice then lets
 * the catalogue read the positions and the value without the dialog. Each list stores both its
 * text and its position, and a typed text that matches no entry is stored with position -1.
 */
#include "catalogue/filtr.h"

#include "catalogue/filter.h"
#include "common/inifile.h"
#include "platform/formstate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These names are the keys under which each component's ItemIndex and Text are stored, so renaming
// them loses the saved choices.
const QString kSection = QStringLiteral("TFfiltr");
const QString kField = QStringLiteral("suiComboBox1");
const QString kComparison = QStringLiteral("suiComboBox2");
const QString kValue = QStringLiteral("suiEdit1");
const QString kItemIndex = QStringLiteral("ItemIndex");
const QString kText = QStringLiteral("Text");

// The position of an editable list: the entry its text names, -1 for a typed text.
int positionOf(const QComboBox *c) {
    // The match is exact and case-sensitive: a typed "=" without the list's leading spaces is not
    // an entry and gives -1.
    return c->findText(c->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void restoreList(QComboBox *c, const FormState &state, const QString &component) {
    // A stored position in range wins; otherwise, for example -1 from a typed text, the stored
    // text is put back into the edit field.
    const int index = state.readInt(component, kItemIndex, c->currentIndex());
    if (index >= 0 && index < c->count())
        c->setCurrentIndex(index);
    else
        c->setEditText(state.read(component, kText, c->currentText()));
}
} // namespace

TFfiltr::TFfiltr(QWidget *owner, const QString &iniPath, const QStringList &fields)
    : QDialog(owner), WindowGuard(this, nullptr), m_iniPath(iniPath) {
    setObjectName(QStringLiteral("TFfiltr"));
    setWindowTitle(QStringLiteral("Definice filtru"));
    // The connections need the buttons that createLayout makes, so this order matters.
    createLayout(fields);
    createConnections();
}

void TFfiltr::createConnections() {
    connect(m_on, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_off, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFfiltr::ask(QWidget *owner, const QString &iniPath, const QStringList &fields) {
    TFfiltr dialog(owner, iniPath, fields);
    return dialog.exec() == QDialog::Accepted;
}

void TFfiltr::createLayout(const QStringList &fields) {
    m_field = new QComboBox(this);
    m_field->setObjectName(kField);
    m_field->setAccessibleName(QStringLiteral("Pole"));
    m_field->setEditable(true);
    // NoInsert keeps typed text out of the list, so the entries' positions never shift and
    // positionOf can report a typed text as -1.
    m_field->setInsertPolicy(QComboBox::NoInsert);
    m_field->setMaxVisibleItems(20);
    m_field->addItems(fields);
    m_comparison = new QComboBox(this);
    m_comparison->setObjectName(kComparison);
    m_comparison->setAccessibleName(QStringLiteral("Porovnání"));
    m_comparison->setEditable(true);
    m_comparison->setInsertPolicy(QComboBox::NoInsert);
    m_comparison->addItems(catalogue::filterComparisons());
    m_comparison->setCurrentIndex(0);
    m_value = new QLineEdit(this);
    m_value->setObjectName(kValue);
    m_value->setAccessibleName(QStringLiteral("Hodnota"));
    m_on = new QPushButton(QStringLiteral("Zapnout filtr"), this);
    m_on->setObjectName(QStringLiteral("suiButton1"));
    m_off = new QPushButton(QStringLiteral("Vypnout filtr"), this);
    m_off->setObjectName(QStringLiteral("suiButton2"));
    m_on->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(m_field, 2);
    row->addWidget(m_comparison, 1);
    row->addWidget(m_value, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_on);
    buttons->addWidget(m_off);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setTabOrder(m_field, m_comparison);
    setTabOrder(m_comparison, m_value);
    setTabOrder(m_value, m_on);
    setTabOrder(m_on, m_off);
    resize(520, 90);
}

void TFfiltr::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Restoring after the base class on every show reloads the file each time the dialog opens;
    // focus then goes to the value.
    restore();
    m_value->setFocus();
}

void TFfiltr::restore() {
    const FormState state(m_iniPath, kSection);
    restoreList(m_field, state, kField);
    restoreList(m_comparison, state, kComparison);
    m_value->setText(state.read(kValue, kText));
}

void TFfiltr::remember() {
    FormState state(m_iniPath, kSection);
    state.write(kField, kText, m_field->currentText());
    state.writeInt(kField, kItemIndex, positionOf(m_field));
    state.write(kComparison, kText, m_comparison->currentText());
    state.writeInt(kComparison, kItemIndex, positionOf(m_comparison));
    state.write(kValue, kText, m_value->text());
    state.save();
}

void TFfiltr::done(int r) {
    // reject() from "Vypnout filtr", Escape or the close button also passes through here, so the
    // current fields are saved in every case before the dialog closes.
    remember();
    QDialog::done(r);
}

TFfiltr::Choice TFfiltr::readChoice(const QString &iniPath) {
    const FormState state(iniPath, kSection);
    // Only positions and the value are read back, and missing keys give position 0; a typed
    // comparison arrives as -1, which filterCondition turns into no filter.
    return {state.readInt(kField, kItemIndex, 0), state.readInt(kComparison, kItemIndex, 0),
            state.read(kValue, kText)};
}
