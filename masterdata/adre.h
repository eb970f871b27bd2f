#pragma once
// "Adresář partnerů": the address book of the partners (table adresar).

#include "masterdata/masterwindow.h"

class TFadre : public MasterWindow {
    Q_OBJECT
public:
    TFadre(QWidget *owner, AppContext &context);
    // Opens the window modally and frees it when it closes.
    static void showWindow(QWidget *owner, AppContext &context);

private:
    void createLayout();
    void createConnections();
    void ButtonZrusitClick();

    QPushButton *m_ok, *m_add, *m_correct, *m_delete; // ButtonOK, ButtonPridat, ButtonOpravit, ButtonZrusit
    QLineEdit *m_ico = nullptr;                       // DBEditICO, where an edit starts
};
