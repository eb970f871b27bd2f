#pragma once
// "Seznam zboží": the item catalogue of the current centre. The list with its conditions
// (active state, group, filter), the search by EAN, the supplier of an item's latest receipt,
// the print of the active items, the movement history, and the item card edited in the panel
// at the bottom. Opened from the menu to browse, and from the receipt editor for a new item or
// for the correction of the line's item; then it closes when that card is saved or abandoned.

#include "catalogue/catalogue.h"
#include "catalogue/itemcard.h"
#include "common/context.h"
#include "common/rowset.h"
#include "platform/guard.h"
#include "platform/messagebox.h"

#include <QDialog>

class ItemCardPanel;
class ListGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

enum class CatalogueMode { Browse = 0, NewItem = 2, CorrectItem = 3 };

class TFseznam : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    TFseznam(QWidget *owner, AppContext &context, CatalogueMode mode = CatalogueMode::Browse,
             const QString &requestedCode = {});
    ~TFseznam() override;

    // Opens the window modally in its mode; for CorrectItem `requestedCode` is the item.
    static void showWindow(QWidget *owner, AppContext &context, CatalogueMode mode,
                           const QString &requestedCode = {});
    // Opens the window for one new item whose card starts with `draft` (column -> value, e.g.
    // the name and EAN of an invoice line); the code of the card saved, or nothing.
    static std::optional<QString> newItem(QWidget *owner, AppContext &context,
                                          const QHash<QString, QVariant> &draft);

    const RecordModel &list() const { return m_list; }
    int currentRow() const;
    ItemCard &card() { return m_card; }
    bool editing() const { return m_card.editing(); }
    const QString &filterCondition() const { return m_filterCondition; }
    // The column layout file and the settings file.
    static QString layoutFile();
    QString settingsFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createLayout();
    QWidget *createButtons();
    void createConnections();
    void refuse(const QString &text, QWidget *focus, MsgIcon icon = MsgIcon::Stop);

    // The list
    void FormShow();
    void UdelejSQL();
    void moveTo(const QString &jkpov);
    void Button5Click();      // OK
    void suiButton1Click();   // Opis
    void suiButton3Click();   // Historie
    void suiButton4Click();   // Filtr
    void suiEdit1Edited();    // typing in the group field
    void suiEdit3Exit();      // Hledat EAN
    void suiCheckBox2Click(); // dodavatel
    void refreshSupplier();
    void loadLayout();
    void saveLayout() const;

    // The card, edited in the panel
    void Button1Click();       // Přidat
    void ButtonOpravitClick(); // Opravit, a double click
    void startCorrect(qint64 id, bool onPrice = false);
    void setEditing(bool editing, bool correction);
    void cardSaved(const QString &code);
    void cardAbandoned();
    void suiButton2Click(); // další EAN

    AppContext &m_ctx;
    const CatalogueMode m_mode;
    const QString m_requestedCode;
    QHash<QString, QVariant> m_draft; // the first new card starts with these values
    std::optional<QString> m_savedCode;
    Catalogue m_catalogue;
    ItemCard m_card;
    RecordModel m_list;
    QString m_filterCondition;
    Dotaz m_dotaz{QStringLiteral("Seznam zboží")};
    bool m_shown = false;
    bool m_searching = false; // "Hledat" is open: the supplier line waits
    bool m_checking = false;

    // List panel
    QTableView *m_grid; // DBGrid1
    ListGrid *m_listGrid;
    QPushButton *m_ok, *m_add, *m_correct, *m_print,
        *m_history;             // Button5, Button1, ButtonOpravit, suiButton1, suiButton3
    QComboBox *m_active;        // suiComboBox1
    QLineEdit *m_group;         // suiEdit1
    QCheckBox *m_groupOnly;     // suiCheckBox1
    QLineEdit *m_eanSearch;     // suiEdit3
    QPushButton *m_filter;      // suiButton4
    QCheckBox *m_supplier;      // suiCheckBox2
    QWidget *m_supplierPanel;   // Panel3
    QLineEdit *m_supplierLine;  // suiEdit2
    ItemCardPanel *m_cardPanel; // Panel1
};
