#pragma once
// The main window "Příjem": the journal of the receipts of the current centre, its filters and
// the menu that opens every other window. It owns the context (the one connection and the
// configuration) that it hands to the windows it opens.

#include "app/journal.h"
#include "common/context.h"
#include "platform/formstate.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "receipt/receipteditor.h"

#include <QMainWindow>
#include <functional>
#include <map>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QGroupBox;
class ListGrid;

class TForm1 : public QMainWindow, public WindowGuard {
    Q_OBJECT
public:
    // Windows opened from the menu. Their items stay disabled until an opener is registered.
    enum class Opens {
        Tisk,
        Sklad,
        Prijemky,
        Inventura,
        Seznam,
        Adresar,
        Strediska,
        Zakarty,
        Dokumentace,
        Verze
    };

    explicit TForm1(const QString &programFolder, QWidget *parent = nullptr);
    ~TForm1() override;

    // The connection and the configuration values, for the windows it opens.
    AppContext &context() { return m_ctx; }
    Journal &journal() { return m_journal; }
    bool centreSwitchEnabled() const;
    Dotaz dotaz{QStringLiteral("Prodejna příjem")};

    void setReceiptEditor(ReceiptEditorContract *editor);
    // Chooses the e-invoice for "Příjemka z e-faktury..." (empty: none); by default the file
    // dialog. Tests put their own file in.
    std::function<QString(QWidget *owner)> chooseInvoiceFile;
    void setOpener(Opens item, std::function<void()> opener);

    // The updater has been started: the program ends (also when this happened before its
    // event loop runs, in the start-up check, where a request to quit would be lost).
    bool closingForUpdate() const { return m_closingForUpdate; }
    // prodej.ini holds a value the program cannot work with: it said so and ends.
    bool configRefused() const { return m_configRefused; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Start-up sequence: configuration, connection, journal. Runs when first shown.
    void FormShow();
    void UdelejSQL();

    // Handlers, each entered through the error guard.
    void Novydoklad1Click();
    void Tiskdokladu1Click();
    void Opravitdoklad1Click();
    void Prijemkazefaktury1Click();
    void DBGrid1TitleClick(int column);
    void Stredisko1Click();
    void Kontrolanoveverze1Click(); // also run at the first start of a day
    void Dokumentace1Click();
    void ButtonDLClick();
    void ButtonFAClick();
    void ButtonVseClick();
    void ButtonVpVseClick();
    void ButtonVpFAClick();
    void ButtonVpVPClick();
    void suiComboBox1Change();

    // Widgets by their component names.
    QTableView *DBGrid1;
    QTableView *DBGrid2;
    QComboBox *suiComboBox1;
    QLabel *LabelStredisko;
    QPushButton *ButtonDL, *ButtonFA, *ButtonVse, *ButtonVpVse, *ButtonVpFA, *ButtonVpVP;
    QAction *Novydoklad1, *Opravitdoklad1, *Tiskdokladu1, *Prijemkazefaktury1;
    QAction *Sklad1, *Prijemky1, *Inventuraterminal1;
    QMenu *Centrum1;
    QAction *Stredisko1;
    QAction *Seznam1, *Adresar1, *Strediska1, *Zakaznickekarty1, *Dokumentace1, *N3, *Kontrolanoveverze1;
    QAction *Opravdu1;

    void createMenu();
    void createLayout();
    void createStatusPanel(QWidget *parent);
    void createConnections();
    void setPostingFilter(Journal::Posting value);
    void setSourceFilter(Journal::Source value);
    void syncGrid();
    void updateMenuState();
    void afterEditor(qint64 number);

    AppContext m_ctx;
    QSplitter *m_splitter = nullptr;
    ListGrid *m_journalGrid = nullptr;
    Journal m_journal;
    FormState m_formState;
    ReceiptEditorContract *m_editor = nullptr;
    std::map<Opens, std::function<void()>> m_openers;
    std::map<Opens, QAction *> m_items;
    bool m_started = false;
    bool m_syncing = false;
    bool m_closingForUpdate = false;
    bool m_configRefused = false;
    bool m_catalogueAllowed = true;
    QString m_appliedYear;
    QString m_invoiceFolder; // where the last e-invoice was chosen
};
