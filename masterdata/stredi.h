#pragma once
// "Vyber číslo střediska": the centre choice, one editable drop-down box of the centre codes
// and "OK". Published for the main window's centre switch.

#include "platform/guard.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class TFvybstredi : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    TFvybstredi(QWidget *owner, const QStringList &codes, const QString &current);

    // Shows the choice modally; the box's text when it closes, picked or typed.
    static QString choose(QWidget *owner, const QStringList &codes, const QString &current);
    QString choice() const;

private:
    void createLayout();
    void createConnections();

    QComboBox *m_codes; // ComboBox1
    QPushButton *m_ok;  // Button1
};
