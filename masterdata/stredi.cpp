/*
 * Builds and runs the modal centre choice: the constructor lays out a label, an editable drop-down
 * box and OK, connects OK to accept, then fills the box with the codes and shows the current one.
 * choose runs the dialog and hands back whatever text the box holds when it closes.
 */
#include "masterdata/stredi.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFvybstredi::TFvybstredi(QWidget *owner, const QStringList &codes, const QString &current)
    : QDialog(owner), WindowGuard(this, nullptr) {
    setObjectName(QStringLiteral("TFvybstredi"));
    setWindowTitle(QStringLiteral("Vyber číslo střediska"));
    createLayout();
    createConnections();
    m_codes->addItems(codes);
    // findText gives -1 when the current code is not among the codes, which leaves no item
    // selected; setEditText on the next line still puts the code into the box.
    m_codes->setCurrentIndex(m_codes->findText(current, Qt::MatchExactly));
    m_codes->setEditText(current);
}

QString TFvybstredi::choose(QWidget *owner, const QStringList &codes, const QString &current) {
    TFvybstredi dialog(owner, codes, current);
    dialog.exec();
    // The result of exec is not looked at, so closing by Esc or by the title bar also returns the
    // box's text, by then usually the code passed in.
    return dialog.choice();
}

void TFvybstredi::createLayout() {
    m_codes = new QComboBox(this);
    m_codes->setObjectName(QStringLiteral("ComboBox1"));
    m_codes->setEditable(true);
    // A typed code is never added to the list of items; it is only read back as the box's text.
    m_codes->setInsertPolicy(QComboBox::NoInsert);
    m_codes->setMinimumWidth(120);
    m_codes->setAccessibleName(QStringLiteral("Středisko"));
    auto *label = new QLabel(QStringLiteral("Středisko"), this);
    label->setBuddy(m_codes);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setDefault(true);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_codes, 1);
    layout->addWidget(m_ok);
}

void TFvybstredi::createConnections() {
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFvybstredi::choice() const {
    return m_codes->currentText();
}
