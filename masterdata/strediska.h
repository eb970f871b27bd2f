#pragma once
// "Střediska": the centres (table strediska) with their company data and the lines the tills
// print on their receipts.

#include "masterdata/masterwindow.h"

class TFstredi : public MasterWindow {
    Q_OBJECT
public:
    TFstredi(QWidget *owner, AppContext &context);
    // Opens the window modally and frees it when it closes.
    static void showWindow(QWidget *owner, AppContext &context);

private:
    void createLayout();
    void createConnections();

    QPushButton *m_ok, *m_add, *m_correct; // ButtonOK, ButtonPridat, ButtonOpravit
    QLineEdit *m_code = nullptr;           // DBEditSTREDISKO: editable only for a new centre
    QLineEdit *m_ico = nullptr;            // DBEditICO
};
