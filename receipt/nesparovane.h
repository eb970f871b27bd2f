#pragma once
// "Nespárované řádky": the lines of an e-invoice that found no item (or not one of their unit,
// or one that the rules of line entry refuse). For each the operator picks the item (F3),
// creates a card for it, or leaves the line out (Del). Closing the window, by any key, keeps
// every choice made; the editor then writes the chosen lines into the receipt.

#include "common/rowset.h"
#include "platform/guard.h"
#include "platform/hotkeys.h"
#include "platform/messagebox.h"
#include "receipt/isdocimport.h"

#include <QDialog>
#include <functional>

class Db;
class QPushButton;
class QTableView;
class ListGrid;

class TFnesparovane : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    // Tries the item for the line; empty when taken, else the refusal's text.
    using Resolve = std::function<QString(ImportLine &line, const QString &jkpov)>;

    // The connection is the one the picks query (rolled back when a handler fails).
    TFnesparovane(QWidget *owner, Db *db, QVector<ImportLine> &lines, Resolve resolve);

    // The item picker: the code of the item taken, or nothing.
    std::function<std::optional<QString>()> pickItem;
    // A new catalogue card started from the line: its code once saved, or nothing. Without it
    // "Založení karty" stays disabled.
    std::function<std::optional<QString>(const ImportLine &line)> newCard;

    // Shows the lines not on the receipt; returns when the window is closed.
    void showModal();
    // Rows of the list: indexes into the lines.
    const QVector<int> &rows() const { return m_rows; }
    const RecordModel &list() const { return m_list; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int r) override;

private:
    void createLayout();
    void createConnections();
    void ButtonVybratClick();   // pick an item
    void ButtonKartaClick();    // create a card
    void ButtonVynechatClick(); // leave the line out, or take it back
    void refresh();
    // The line under the cursor, -1 without one or when it is already in the receipt.
    int currentLine();
    void take(int index, const QString &jkpov);

    QVector<ImportLine> &m_lines;
    Resolve m_resolve;
    QVector<int> m_rows;
    RecordModel m_list;
    ListGrid *m_listGrid = nullptr;
    HotKeys m_keys{*this};
    Dotaz m_dotaz{QStringLiteral("Prodejna příjem")};
    QTableView *DBGrid1;
    QPushButton *ButtonVybrat, *ButtonKarta, *ButtonVynechat, *ButtonHotovo;
};
