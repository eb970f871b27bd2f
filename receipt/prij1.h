#pragma once
// "Příjem zboží": the receipt editor. Header fields, the line grid with its buttons and the line
// panel; the rules and statements live in ReceiptDocument.

#include "common/context.h"
#include "platform/guard.h"
#include "platform/hotkeys.h"
#include "platform/messagebox.h"
#include "receipt/isdocimport.h"
#include "receipt/receiptdoc.h"
#include "receipt/receipteditor.h"
#include "receipt/receiptinvoice.h"

#include <QDialog>

class DateEdit;
class TFnabadre;
class TFnabcen;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

class TFprijem : public QDialog, public ReceiptEditorContract, public WindowGuard {
    Q_OBJECT
public:
    // The editor needs the connection, the workstation number, the current centre and the
    // stock-recompute switch of the context.
    TFprijem(QWidget *owner, AppContext &context);
    ~TFprijem() override;

    // The journal's contract: the editor runs modally on one receipt and gives its number.
    qint64 edit(EditMode editMode, qint64 documentNumber, const QString &importFile = {}) override;
    // The number edit() gave last.
    qint64 lastNumber() const { return documentNumber; }

    ReceiptDocument *document() { return m_doc.get(); }
    // The address picker, created once at start; enables "Nabídka   F3" of the header.
    void setAddressPicker(TFnabadre *picker);
    // The item picker, created once at start; enables "Nabídka   F3" of the line panel.
    void setItemPicker(TFnabcen *picker);
    // The catalogue's card window: a new item (empty code) or the correction of this item.
    // Enables "Založení karty" and "OpK" where the main-centre rule allows them.
    using CardWindow = std::function<void(QWidget *owner, const QString &itemCode)>;
    void setCardWindow(CardWindow window);
    // The catalogue's card window for a new item started from `draft` (column -> value): the code
    // of the card saved, or nothing. Used for the lines of an e-invoice without an item.
    using NewCardWindow = ReceiptInvoice::NewCardWindow;
    void setNewCardWindow(NewCardWindow window) { m_newCardWindow = std::move(window); }
    // The e-invoice the receipt was made from, and what became of its lines.
    const std::optional<IsdocInvoice> &invoice() const { return m_invoice.invoice(); }
    const QVector<ImportLine> &importLines() const { return m_invoice.lines(); }
    bool lineMode() const { return m_lineMode; }
    HotKeys &headerKeys() { return m_headerKeys; }
    HotKeys &lineKeys() { return m_lineKeys; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int r) override;

private:
    // Header
    DateEdit *DBDateEdit1;
    QLineEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4,
        *DBEdit8;                                  // IČO, Název, Sídlo, ulice, Čís.dokladu dodavatele
    QPushButton *suitempButton8;                   // Nabídka   F3 (addresses)
    QPushButton *suitempButton9, *suitempButton10; // Uložit, Zpět
    QLineEdit *EditSoucet0, *EditSoucetS, *EditSoucetN, *EditSoucetV;
    // Lines
    QTableView *DBGrid1;
    QPushButton *suitempButton2, *suitempButtonOpravit, *suiButton1; // Přidat, Opravit, Smazat řádek
    QPushButton *ButtonNesparovane; // Nespárované řádky (a receipt from an e-invoice)
    QLabel *LabelEfaktura;          // the e-invoice's total and warnings
    // Line panel
    QWidget *PanelRadek;
    QLineEdit *Edit1; // Vstup
    QLineEdit *DBEditJKP, *DBEditNazev, *DBEditMJ, *DBEdit5, *DBEdit6, *DBEdit7, *DBEditEAN, *DBEditDPH;
    QLineEdit *EditPC, *EditMarze, *EditProcento, *EditPCsD;
    QPushButton *suitempButton3, *Button4, *suitempButton5, *suiButton2, *suiButton3;

    // Handlers
    void FormShow();
    void SoucetD();
    void suitempButton2Click();       // Přidat
    void suitempButtonOpravitClick(); // Opravit
    void suiButton1Click();           // Smazat řádek
    void Edit1Exit();                 // leaving Vstup
    bool DBEdit5Exit(QWidget *to);    // leaving Množství or NC
    void Button4Click();              // Zapsat
    void suitempButton5Click();       // Zpět of the line panel
    void suitempButton9Click();       // Uložit
    void suitempButton10Click();      // Zpět of the header
    void suitempEditICOExit();        // leaving IČO or Čís.dokladu dodavatele
    void suitempButton8Click();       // Nabídka   F3 of the header
    void suitempButton3Click();       // Nabídka   F3 of the line panel
    void suiButton2Click();           // Založení karty
    void suiButton3Click();           // OpK
    void ButtonNesparovaneClick();    // the lines of the e-invoice without an item

    void createLayout();
    QWidget *createHeader();
    QWidget *createLines();
    void createLinePanel();
    void createConnections();
    void setHeaderMode(bool header);
    void showLine();
    void showPrices();
    bool readNumbers(); // the quantity and price fields into the line; false when not numbers
    void refuse(const Refusal &r);
    void focusOn(Focus f);
    void readHeaderFields();
    // Offers to continue a receipt left in the scratch tables; true when it is continued.
    bool continuePending();
    void openCard(const QString &itemCode);
    // The e-invoice put into the prepared receipt, and the header fields showing it.
    void applyImport();
    void showImportStatus();
    void applyCardRule();

    AppContext &m_ctx;
    TFnabadre *m_addressPicker = nullptr;
    TFnabcen *m_itemPicker = nullptr;
    CardWindow m_cardWindow;
    NewCardWindow m_newCardWindow;
    ReceiptInvoice m_invoice{this, m_ctx};
    std::unique_ptr<ReceiptDocument> m_doc;
    HotKeys m_headerKeys{*this}, m_lineKeys{*this};
    Dotaz m_dotaz{QStringLiteral("Prodejna příjem")};
    ReceiptLine m_line;
    EditMode editMode = EditMode::New;
    qint64 documentNumber = 0; // the receipt's number, once a new one is saved
    bool m_lineMode = false;
    bool m_saving = false;
    bool m_checking = false;
    double m_pc = 0, m_pcsd = 0;
};
