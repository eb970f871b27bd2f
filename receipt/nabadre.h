#pragma once
// "Adresář": the address picker. It shows the address list the caller gives it; "Převzít"
// (Enter, double click) takes the address under the cursor, "Zpět" leaves without one. The
// list's sort stays for later showings. Published for other subsystems that pick a partner.

#include "common/rowset.h"
#include "platform/guard.h"
#include "platform/hotkeys.h"

#include <QDialog>
#include <optional>

class ListGrid;
class QPushButton;
class QTableView;

struct Address {
    QString ico, nazevpodni, sidlo, ulicecislo, psc, posta;
};

class TFnabadre : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    explicit TFnabadre(QWidget *owner);

    // The address list, read by the caller ("select * from adresar order by ico").
    void setList(RowSet rows);
    // Shows the picker modally; the address taken, or nullopt after "Zpět".
    std::optional<Address> pick();

    const RecordModel &list() const { return m_list; }
    int currentRow() const;
    bool keysActive() const { return m_keys.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    void createLayout();
    void createConnections();
    void suitempButton1Click(); // Převzít

    int Tag = 0; // 1 after "Převzít"
    RecordModel m_list;
    HotKeys m_keys{*this};
    QTableView *m_grid; // DBGrid1
    ListGrid *m_listGrid;
    QPushButton *m_take, *m_back; // suitempButton1 "Převzít", suitempButton2 "Zpět"
};
