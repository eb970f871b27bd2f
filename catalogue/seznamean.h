#pragma once
// "Seznam EAN": the extra EAN codes of one item of one centre, added and deleted here. Opened
// from the item card's "další EAN" for the catalogue list's current row.

#include "catalogue/eanalias.h"
#include "common/context.h"
#include "common/rowset.h"
#include "platform/guard.h"
#include "platform/messagebox.h"

#include <QDialog>

class ListGrid;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

class TFseznamEAN : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    TFseznamEAN(QWidget *owner, AppContext &context, const QString &stredisko, const QString &jkpov);
    static void showWindow(QWidget *owner, AppContext &context, const QString &stredisko,
                           const QString &jkpov);

    const RecordModel &list() const { return m_list; }
    bool entering() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createLayout();
    void createConnections();
    void refresh(const QString &stayOnEan = {});
    void Button1Click();       // Přidat
    void ButtonOpravitClick(); // Smazat
    void Button3Click();       // Zapsat
    void Button4Click();       // Zpět
    void suiEdit1Exit();

    AppContext &m_ctx;
    EanAliases m_aliases;
    RecordModel m_list;
    Dotaz m_dotaz{QStringLiteral("Seznam zboží")};
    bool m_checking = false;
    QTableView *m_grid; // DBGrid1
    ListGrid *m_listGrid;
    QPushButton *m_ok, *m_add, *m_delete; // Button5, Button1, ButtonOpravit
    QWidget *m_panel;                     // Panel1
    QLineEdit *m_ean;                     // suiEdit1
    QPushButton *m_write, *m_back;        // Button3, Button4
};
