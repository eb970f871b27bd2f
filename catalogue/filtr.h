#pragma once
// "Definice filtru": one column of the catalogue's grid, a comparison and a value. The dialog
// only shows and remembers them (prijem.ini, section TFfiltr); the catalogue reads the choice
// back from there and builds its condition.

#include "platform/guard.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFfiltr : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    // `fields`: the titles of the grid's columns in their order on screen.
    TFfiltr(QWidget *owner, const QString &iniPath, const QStringList &fields);

    // Shows the dialog; true for "Zapnout filtr", false for "Vypnout filtr" or the close button.
    static bool ask(QWidget *owner, const QString &iniPath, const QStringList &fields);

    // What the dialog left in the settings file.
    struct Choice {
        int field = 0;      // position in the field list, -1 when typed
        int comparison = 0; // position in the comparison list, -1 when typed
        QString value;
    };
    static Choice readChoice(const QString &iniPath);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    void createLayout(const QStringList &fields);
    void createConnections();
    void restore();
    void remember();

    QString m_iniPath;
    QComboBox *m_field, *m_comparison; // suiComboBox1, suiComboBox2
    QLineEdit *m_value;                // suiEdit1
    QPushButton *m_on, *m_off;         // suiButton1 "Zapnout filtr", suiButton2 "Vypnout filtr"
};
