#pragma once
// "Historie zboží": the movement history of one item, with totals per kind, filters and print.
// Published for the catalogue, whose list opens it too.

#include "common/context.h"
#include "platform/guard.h"
#include "receipt/history.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class DateEdit;
class QLabel;
class QPushButton;
class QTableView;

class TFhisto : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    TFhisto(QWidget *owner, AppContext &context, const QString &itemCode, const QString &itemName,
            const QString &centreCode);
    ~TFhisto() override;

    // Shows the history of the item of this centre modally; its scratch table is dropped on closing.
    static void showHistory(QWidget *owner, AppContext &context, const QString &itemCode,
                            const QString &itemName, const QString &centreCode);

    ItemHistory *history() { return m_history.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    void createLayout();
    void createConnections();
    void FormShow();
    void suiCheckGroup1Click();
    void suiButton1Click(); // Tisk

    AppContext &m_ctx;
    QString m_itemCode, m_centreCode;
    std::unique_ptr<ItemHistory> m_history;
    bool m_building = false;
    QLabel *m_code, *m_name;                                    // Label1, Label2
    QCheckBox *m_receipts, *m_deliveries, *m_tills;             // CheckPrijem, CheckVydej, CheckUctenky
    QLabel *m_receiptsTotal, *m_deliveriesTotal, *m_tillsTotal; // LabelPrijem, LabelVydej, LabelUctenky
    QCheckBox *m_fromDate;                                      // CheckOdData
    DateEdit *m_date;                                           // DateOd
    QTableView *m_grid;                                         // DBGrid1
    QPushButton *m_print, *m_back;                              // suiButton1 "Tisk", suiButton2 "Zpět"
};
