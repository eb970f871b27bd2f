#pragma once
// "Sestavy příjem": the receipts of a date range in one of five layouts.

#include "reports/receipts.h"
#include "reports/reportwindow.h"

class QButtonGroup;
class QLineEdit;

class TFsest2 : public ReportWindow {
    Q_OBJECT
public:
    TFsest2(QWidget *owner, AppContext &context);
    static void showWindow(QWidget *owner, AppContext &context);

    ReceiptsReport::Params params() const;

private:
    void createLayout();
    void createConnections();
    void typeChanged();
    void ButtonOKClick();

    QLineEdit *m_jkp;             // EditJKP
    QButtonGroup *m_type, *m_sum; // Typ sestavy, Součet
};
