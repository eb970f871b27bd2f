#pragma once
// "Zboží": the item picker of line entry. Its list (the active items of the centre) opens when
// it is first shown for a receipt and stays, with its row, until the receipt closes.
// "Převzít" (Enter, double click) takes the item under the cursor; "Historie" shows its
// movements; "Přepočítat stav" recomputes the stock first.

#include "common/context.h"
#include "common/rowset.h"
#include "platform/guard.h"
#include "platform/hotkeys.h"
#include "receipt/itemlist.h"

#include <QDialog>
#include <memory>
#include <optional>

class ListGrid;
class QCheckBox;
class QPushButton;
class QTableView;

class TFnabcen : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    TFnabcen(QWidget *owner, AppContext &context);

    // The list of this centre's items, opened at the next showing; closeList() forgets it.
    void setList(const QString &stredisko);
    void closeList();
    bool isListOpen() const { return m_list.isOpen(); }
    // Shows the picker modally, recomputing the stock first when asked; the code of the item
    // taken, or nullopt after "Zpět" or Esc.
    std::optional<QString> pick(bool recomputeStockFirst);

    const RecordModel &list() const { return m_list; }
    int currentRow() const;
    QString currentCode() const;
    bool keysActive() const { return m_keys.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    void createLayout();
    void createConnections();
    void openList();
    void suitempButton1Click(); // Převzít
    void suiCheckBox1Click();   // zobrazit NC
    void suiButton1Click();     // Přepočítat stav
    void suiButton2Click();     // Historie

    AppContext &m_ctx;
    int Tag = 0; // -1: recompute stock when shown; 1 after "Převzít"
    std::unique_ptr<ItemList> m_items;
    RecordModel m_list;
    HotKeys m_keys{*this};
    QTableView *m_grid; // DBGrid1
    ListGrid *m_listGrid;
    QPushButton *m_take, *m_back, *m_stock,
        *m_history;      // suitempButton1, suitempButton2, suiButton1, suiButton2
    QCheckBox *m_showNc; // suiCheckBox1 "zobrazit NC"
};
