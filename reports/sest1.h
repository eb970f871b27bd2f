#pragma once
// "Sestavy sklad": the stock movement, the stock-taking list, the stock cards and the check of
// the recorded balances, computed on the server and shown through their templates.

#include "reports/reportwindow.h"
#include "reports/stock.h"

class QButtonGroup;
class QLineEdit;

class TFsest1 : public ReportWindow {
    Q_OBJECT
public:
    TFsest1(QWidget *owner, AppContext &context);
    static void showWindow(QWidget *owner, AppContext &context);

    StockReport::Params params() const;

protected:
    void done(int r) override;
    void dropScratchTables() override { m_report.drop(); }

private:
    void createLayout();
    void createConnections();
    void typeChanged();
    void ButtonOKClick();

    StockReport m_report;
    QLineEdit *m_group, *m_jkp;             // EditSkupina, EditJKP
    QButtonGroup *m_type, *m_sum, *m_order; // Typ sestavy, Součet, Třídit
};
