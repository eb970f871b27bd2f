#pragma once
// "Seznam zákaznických karet": the customer cards (table zakarty), their numbers, the company
// picked from the address book, and the printed card.

#include "masterdata/masterwindow.h"

class QComboBox;

class TFzakakarty : public MasterWindow {
    Q_OBJECT
public:
    TFzakakarty(QWidget *owner, AppContext &context);
    // Opens the window modally and frees it when it closes.
    static void showWindow(QWidget *owner, AppContext &context);

private:
    void createLayout();
    void createConnections();
    void Button6Click();    // Nabídka
    void suiButton1Click(); // Tisk
    CustomerCards &cards() { return static_cast<CustomerCards &>(edit()); }

    QPushButton *m_ok, *m_print, *m_add, *m_correct; // Button1, suiButton1, Button2, ButtonOpravit
    QLineEdit *m_ico = nullptr, *m_name = nullptr;   // EditICO, DBEdit8
    QLineEdit *m_discount = nullptr;                 // DBEdit10, where an edit starts
    QLineEdit *m_number = nullptr;                   // suiDBEdit1, read-only
    QPushButton *m_pick = nullptr;                   // Button6 "Nabídka"
};
