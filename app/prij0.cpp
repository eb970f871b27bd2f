/*
 * Builds and drives the main window: a splitter with the journal grid above the lines grid, a
 * status panel with the year box, centre label and two filter button groups, and the menus. Each
 * filter or year change ends in UdelejSQL(), which copies the window's state into the Journal and
 * reopens it; syncGrid() then moves the grid selection to the journal's cursor. The first show
 * runs FormShow(), which reads the configuration, may run the version check, opens the database
 * and applies the start-up filters. The receipt editor, set from outside, handles new, corrected
 * and e-invoice receipts, and afterEditor() then refreshes the journal.
 */
#include "app/prij0.h"

#include "app/receiptprint.h"
#include "app/updatecheck.h"

#include "catalogue/seznam.h"
#include "common/helpers.h"
#include "common/vocabulary.h"
#include "masterdata/adre.h"
#include "masterdata/stredi.h"
#include "masterdata/strediska.h"
#include "masterdata/zakakarty.h"
#include "platform/busy.h"
#include "platform/gridview.h"
#include "platform/guard.h"
#include "platform/report/output.h"
#include "reports/sest1.h"
#include "reports/sest2.h"
#include "reports/sest5.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Keys of the stored form state: the year box's section, with one entry for its index and one for
// its typed text.
const QString kYearComponent = QStringLiteral("suiComboBox1");
const QString kItemIndex = QStringLiteral("ItemIndex");
const QString kText = QStringLiteral("Text");
// Base name handed to UpdateCheck when it checks for a new version and builds the updater's path.
const QString kUpdaterBase = QStringLiteral("obnovar");
} // namespace

TForm1::TForm1(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent), WindowGuard(this, nullptr), m_ctx(programFolder), m_journal(m_ctx.db()),
      m_formState(PathInFolder(programFolder, kSettingsFile), QStringLiteral("TForm1")) {
    setGuardedConnection(&m_ctx.db()); // the window owns its connection
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Příjem"));
    createLayout();
    createConnections();
    // The menu bar's height is added so that the area below the menu stays 686 pixels high.
    resize(1033, 686 + menuBar()->sizeHint().height());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // the form-state storage restores the year before the start-up sequence runs
    const int year = m_formState.readInt(kYearComponent, kItemIndex, 0);
    // A stored index inside the list selects that item, and a missing entry gives 0. An index
    // outside the list, such as the -1 that closeEvent writes for a typed year, restores the
    // stored text instead.
    if (year >= 0 && year < suiComboBox1->count()) {
        suiComboBox1->setCurrentIndex(year);
    } else {
        // a year typed into the list is kept as its text
        suiComboBox1->setCurrentIndex(-1);
        suiComboBox1->setEditText(m_formState.read(kYearComponent, kText));
    }
    // m_appliedYear is the year the journal was last opened with. The editingFinished handler
    // compares against it, so leaving the box unchanged does not reopen the journal.
    m_appliedYear = suiComboBox1->currentText();
    // Each opener enables its menu item through updateMenuState. FormShow also runs the Verze
    // opener for the start-up version check.
    setOpener(Opens::Verze, [this] { Kontrolanoveverze1Click(); });
    setOpener(Opens::Dokumentace, [this] { Dokumentace1Click(); });
    setOpener(Opens::Adresar, [this] { TFadre::showWindow(this, m_ctx); });
    setOpener(Opens::Strediska, [this] { TFstredi::showWindow(this, m_ctx); });
    setOpener(Opens::Zakarty, [this] { TFzakakarty::showWindow(this, m_ctx); });
    setOpener(Opens::Seznam, [this] { TFseznam::showWindow(this, m_ctx, CatalogueMode::Browse); });
    setOpener(Opens::Sklad, [this] { TFsest1::showWindow(this, m_ctx); });
    setOpener(Opens::Prijemky, [this] { TFsest2::showWindow(this, m_ctx); });
    setOpener(Opens::Inventura, [this] { TFsest5::showWindow(this, m_ctx); });
}

TForm1::~TForm1() {
    // QWidget's destructor closes the window and so takes the focus from the year box, after this
    // class's members are gone: its handler must not run then.
    suiComboBox1->lineEdit()->disconnect(this);
}

void TForm1::createMenu() {
    // Each item gets an object name, so the test hook and findChild can reach it by name.
    auto action = [this](QMenu *menu, const QString &name, const QString &caption, QKeySequence key = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    QMenu *hlavni = menuBar()->addMenu(QStringLiteral("Hlavní nabídka"));
    hlavni->setObjectName(QStringLiteral("Hlavninabidka1"));
    Novydoklad1 = action(hlavni, QStringLiteral("Novydoklad1"), QStringLiteral("Nový doklad"),
                         QKeySequence(Qt::CTRL | Qt::Key_N));
    Opravitdoklad1 = action(hlavni, QStringLiteral("Opravitdoklad1"), QStringLiteral("Opravit doklad"),
                            QKeySequence(Qt::CTRL | Qt::Key_O));
    Tiskdokladu1 = action(hlavni, QStringLiteral("Tiskdokladu1"), QStringLiteral("Tisk dokladu"),
                          QKeySequence(Qt::CTRL | Qt::Key_T));
    Prijemkazefaktury1 =
        action(hlavni, QStringLiteral("Prijemkazefaktury1"), QStringLiteral("Příjemka z e-faktury..."),
               QKeySequence(Qt::CTRL | Qt::Key_I));

    QMenu *sestavy = menuBar()->addMenu(QStringLiteral("Sestavy"));
    sestavy->setObjectName(QStringLiteral("Sestavy1"));
    Sklad1 = action(sestavy, QStringLiteral("Sklad1"), QStringLiteral("Sklad"));
    Prijemky1 = action(sestavy, QStringLiteral("Prijemky1"), QStringLiteral("Příjemky"));
    Inventuraterminal1 =
        action(sestavy, QStringLiteral("Inventuraterminal1"), QStringLiteral("Inventura, terminál"));

    Centrum1 = menuBar()->addMenu(QStringLiteral("Centrum"));
    Centrum1->setObjectName(QStringLiteral("Centrum1"));
    Stredisko1 = action(Centrum1, QStringLiteral("Stredisko1"), QStringLiteral("Středisko"));

    QMenu *servis = menuBar()->addMenu(QStringLiteral("Servis"));
    servis->setObjectName(QStringLiteral("Servis1"));
    Seznam1 = action(servis, QStringLiteral("Seznam1"), QStringLiteral("Seznam"));
    Adresar1 = action(servis, QStringLiteral("Adresar1"), QStringLiteral("Adresář"));
    Strediska1 = action(servis, QStringLiteral("Strediska1"), QStringLiteral("Střediska"));
    Zakaznickekarty1 = action(servis, QStringLiteral("Zakaznickekarty1"), QStringLiteral("Zákaznické karty"));
    servis->addSeparator()->setObjectName(QStringLiteral("N2"));
    Dokumentace1 = action(servis, QStringLiteral("Dokumentace1"), QStringLiteral("Dokumentace"));
    N3 = servis->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    Kontrolanoveverze1 =
        action(servis, QStringLiteral("Kontrolanoveverze1"), QStringLiteral("Kontrola nové verze"));

    QMenu *konec = menuBar()->addMenu(QStringLiteral("Konec"));
    konec->setObjectName(QStringLiteral("Konec1"));
    Opravdu1 = action(konec, QStringLiteral("Opravdu1"), QStringLiteral("Opravdu"));

    // m_items ties each opener key to its menu item. createConnections and updateMenuState both go
    // through this list, so a window item needs an entry here to be connected and enabled.
    m_items = {{Opens::Sklad, Sklad1},
               {Opens::Prijemky, Prijemky1},
               {Opens::Inventura, Inventuraterminal1},
               {Opens::Seznam, Seznam1},
               {Opens::Adresar, Adresar1},
               {Opens::Strediska, Strediska1},
               {Opens::Zakarty, Zakaznickekarty1},
               {Opens::Dokumentace, Dokumentace1},
               {Opens::Verze, Kontrolanoveverze1}};
    // The centre menu stays disabled until FormShow learns from the configuration that switching
    // centres is allowed.
    Centrum1->menuAction()->setEnabled(false);
}

void TForm1::createLayout() {
    createMenu();
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel2"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *splitter = m_splitter = new QSplitter(Qt::Vertical, central);
    splitter->setObjectName(QStringLiteral("LMDSplitPanel1"));
    DBGrid1 = new QTableView(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Doklady"));
    // ListGrid handles title-click sorting and searching on the journal grid through the callbacks
    // set in createConnections.
    m_journalGrid = new ListGrid(DBGrid1, &m_journal.headers(), *this);

    auto *linesPanel = new QGroupBox(QStringLiteral("Řádky dokladu"), splitter);
    linesPanel->setObjectName(QStringLiteral("Panel3"));
    auto *linesLayout = new QVBoxLayout(linesPanel);
    linesLayout->setContentsMargins(2, 2, 2, 2);
    DBGrid2 = new QTableView(linesPanel);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Řádky dokladu"));
    configureGrid(DBGrid2, &m_journal.lines());
    linesLayout->addWidget(DBGrid2);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(linesPanel);
    // The stretch factors keep the 28 to 72 split when the window is resized; showEvent sets the
    // first sizes.
    splitter->setStretchFactor(0, 28);
    splitter->setStretchFactor(1, 72);
    layout->addWidget(splitter, 1);
    createStatusPanel(central);
    setCentralWidget(central);
}

// The status panel: year, centre, the two filter groups.
void TForm1::createStatusPanel(QWidget *central) {
    auto *panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 3, 6, 3);
    auto *rokLabel = new QLabel(QStringLiteral("Rok"), panel);
    rokLabel->setObjectName(QStringLiteral("Label1"));
    suiComboBox1 = new QComboBox(panel);
    suiComboBox1->setObjectName(kYearComponent);
    suiComboBox1->setEditable(true);
    // NoInsert keeps typed years out of the list, so a typed year is known only by its text.
    suiComboBox1->setInsertPolicy(QComboBox::NoInsert);
    suiComboBox1->addItems(Journal::yearItems());
    suiComboBox1->setMinimumWidth(70);
    suiComboBox1->setAccessibleName(QStringLiteral("Rok"));
    rokLabel->setBuddy(suiComboBox1);
    auto *strLabel = new QLabel(QStringLiteral("Středisko"), panel);
    strLabel->setObjectName(QStringLiteral("Label2"));
    LabelStredisko = new QLabel(panel);
    LabelStredisko->setObjectName(QStringLiteral("LabelStredisko"));
    LabelStredisko->setAccessibleName(QStringLiteral("Středisko"));
    QFont bold = LabelStredisko->font();
    bold.setBold(true);
    LabelStredisko->setFont(bold);
    LabelStredisko->setMinimumWidth(60);

    auto button = [panel](const QString &name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, panel);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAccessibleDescription(hint);
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumWidth(44);
        return b;
    };
    ButtonDL =
        button(QStringLiteral("ButtonDL"), QStringLiteral("NEz"), QStringLiteral("Pouze nezaúčtované"));
    ButtonFA = button(QStringLiteral("ButtonFA"), QStringLiteral("ZAú"), QStringLiteral("Pouze zaúčtované"));
    ButtonVse = button(QStringLiteral("ButtonVse"), QStringLiteral("Vše"), QStringLiteral("Bez filtru"));
    ButtonVpVse = button(QStringLiteral("ButtonVpVse"), QStringLiteral("Vše"), QStringLiteral("Bez filtru"));
    ButtonVpFA =
        button(QStringLiteral("ButtonVpFA"), QStringLiteral("FA"), QStringLiteral("Pouze příjem z FA"));
    ButtonVpVP =
        button(QStringLiteral("ButtonVpVP"), QStringLiteral("VP"), QStringLiteral("Pouze příjem Vnitro"));
    // the design's state, matching the start-up filters
    ButtonDL->setEnabled(false);
    ButtonVpVse->setEnabled(false);

    row->addWidget(rokLabel);
    row->addWidget(suiComboBox1);
    row->addSpacing(16);
    row->addWidget(strLabel);
    row->addWidget(LabelStredisko);
    row->addSpacing(16);
    row->addWidget(ButtonDL);
    row->addWidget(ButtonFA);
    row->addWidget(ButtonVse);
    row->addSpacing(16);
    row->addWidget(ButtonVpVse);
    row->addWidget(ButtonVpFA);
    row->addWidget(ButtonVpVP);
    row->addStretch(1);
    central->layout()->addWidget(panel);
}

void TForm1::createConnections() {
    for (const auto &[item, a] : m_items) {
        // The lambda looks up the opener when the item is triggered, so an opener replaced later
        // through setOpener takes effect without reconnecting.
        connectGuarded(a, &QAction::triggered, this, [this, item = item] {
            if (auto it = m_openers.find(item); it != m_openers.end()) it->second();
        });
    }
    connectGuarded(Novydoklad1, &QAction::triggered, this, &TForm1::Novydoklad1Click);
    connectGuarded(Opravitdoklad1, &QAction::triggered, this, &TForm1::Opravitdoklad1Click);
    connectGuarded(Tiskdokladu1, &QAction::triggered, this, &TForm1::Tiskdokladu1Click);
    connectGuarded(Prijemkazefaktury1, &QAction::triggered, this, &TForm1::Prijemkazefaktury1Click);
    connectGuarded(Stredisko1, &QAction::triggered, this, &TForm1::Stredisko1Click);
    connectGuarded(Opravdu1, &QAction::triggered, this, [this] { close(); });
    connectGuarded(ButtonDL, &QPushButton::clicked, this, &TForm1::ButtonDLClick);
    connectGuarded(ButtonFA, &QPushButton::clicked, this, &TForm1::ButtonFAClick);
    connectGuarded(ButtonVse, &QPushButton::clicked, this, &TForm1::ButtonVseClick);
    connectGuarded(ButtonVpVse, &QPushButton::clicked, this, &TForm1::ButtonVpVseClick);
    connectGuarded(ButtonVpFA, &QPushButton::clicked, this, &TForm1::ButtonVpFAClick);
    connectGuarded(ButtonVpVP, &QPushButton::clicked, this, &TForm1::ButtonVpVPClick);
    // Picking from the list reopens the journal at once through activated.
    connectGuarded(suiComboBox1, &QComboBox::activated, this, &TForm1::suiComboBox1Change);
    // A typed year is applied when editing ends, but only if it differs from the year in force.
    connectGuarded(suiComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (suiComboBox1->currentText() != m_appliedYear) suiComboBox1Change();
    });

    connectGuarded(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex &current, const QModelIndex &) {
                       // m_syncing skips the echo of syncGrid's own selection change, and a change
                       // to the journal's current row is ignored, so the lines are not loaded
                       // twice.
                       if (m_syncing || !current.isValid() || current.row() == m_journal.current()) return;
                       m_journal.setCurrent(current.row());
                   });
    // title click: sorted by the column, then "Hledat" with the lines closed meanwhile
    m_journalGrid->searchOnTitleClick({});
    // During a search the lines stay closed. afterSearch clears the flag and loads the lines for
    // the row the search ended on.
    m_journalGrid->beforeSearch = [this] { m_journal.suppressLines = true; };
    m_journalGrid->sortBy = [this](const QString &field) {
        m_journal.sortBy(field);
        m_journal.loadCurrentLines(); // closes the lines while sorted and searched
        syncGrid();
    };
    m_journalGrid->moveTo = [this](int row) {
        m_journal.setCurrent(row);
        syncGrid();
    };
    m_journalGrid->afterSearch = [this] {
        m_journal.suppressLines = false;
        m_journal.loadCurrentLines();
    };
    m_journalGrid->onDoubleClick([this] {
        // A double-click corrects only when the correction item is enabled, which updateMenuState
        // ties to an editor being set.
        if (Opravitdoklad1->isEnabled()) Opravitdoklad1Click();
    });
}

bool TForm1::centreSwitchEnabled() const {
    return Centrum1->menuAction()->isEnabled();
}

void TForm1::setReceiptEditor(ReceiptEditorContract *editor) {
    m_editor = editor;
    updateMenuState();
}

void TForm1::setOpener(Opens item, std::function<void()> opener) {
    // An empty function removes the opener, and updateMenuState then disables its menu item.
    if (opener)
        m_openers[item] = std::move(opener);
    else
        m_openers.erase(item);
    updateMenuState();
}

void TForm1::updateMenuState() {
    Novydoklad1->setEnabled(m_editor != nullptr);
    Prijemkazefaktury1->setEnabled(m_editor != nullptr);
    Opravitdoklad1->setEnabled(m_editor != nullptr);
    for (const auto &[item, a] : m_items)
        a->setEnabled(m_openers.count(item) > 0);
    // The catalogue needs both its opener and the main-centre rule, which FormShow and
    // Stredisko1Click keep in m_catalogueAllowed.
    Seznam1->setEnabled(m_openers.count(Opens::Seznam) > 0 && m_catalogueAllowed);
}

void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!m_started) {
        m_started = true;
        // the journal takes 28 % of the height, the lines the rest
        const int h = m_splitter->height();
        m_splitter->setSizes({h * 28 / 100, h - h * 28 / 100});
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent *event) {
    // the year in force: an item of the list by its index, a typed year by its text
    const int index = suiComboBox1->findText(m_appliedYear, Qt::MatchFixedString);
    m_formState.writeInt(kYearComponent, kItemIndex, index);
    m_formState.write(kYearComponent, kText, index < 0 ? m_appliedYear : QString());
    m_formState.save();
    QMainWindow::closeEvent(event);
}

void TForm1::FormShow() {
    guard([this] {
        m_ctx.db().close();
        LogOnConfig cfg;
        try {
            cfg = LogOnConfig::read(PathInFolder(m_ctx.programFolder, kConfigFile));
        } catch (const ConfigError &e) {
            // nothing can work with it: said where it is, and the program ends
            showErrorBox(this, e.text());
            // m_configRefused lets main() end with 1 when this happens before the event loop
            // starts.
            m_configRefused = true;
            close();
            return;
        }
        m_ctx.apply(cfg);
        Centrum1->menuAction()->setEnabled(cfg.centreSwitchAllowed());
        // The main-centre rule is applied only when a main centre is configured.
        if (!m_ctx.hlavniStredisko.isEmpty())
            m_catalogueAllowed = Journal::catalogueAllowed(m_ctx.hlavniStredisko, m_ctx.Stredisko);
        updateMenuState();
        // The start-up check runs only when the configuration asks for it, its opener is set, and
        // AlreadyDoneToday returns false.
        if (cfg.versionCheckAtStart() && m_openers.count(Opens::Verze) &&
            !AlreadyDoneToday(QStringLiteral("prijem"), m_ctx.programFolder)) {
            m_openers[Opens::Verze]();
            if (m_closingForUpdate) return; // the updater has taken over
        }
        // Hiding the item also hides the separator N3 above it, so the menu does not end with a
        // bare separator.
        if (cfg.versionCheckHidden()) {
            Kontrolanoveverze1->setVisible(false);
            N3->setVisible(false);
        }
        LabelStredisko->setText(m_ctx.Stredisko);
        try {
            m_ctx.db().open(cfg.connection());
        } catch (const DbError &e) {
            // Only a failed connect is rewritten with the server, port and the server's message.
            // Other database errors pass on unchanged to guard.
            if (!e.connectFailed()) throw;
            throw DbError(
                QStringLiteral("K databázi na serveru %1, port %2, se nelze připojit. Seznam dokladů "
                               "zůstane prázdný, dokud spojení nebude k dispozici; každá další akce "
                               "se pokusí připojit znovu.\n\nSdělení serveru: %3")
                    .arg(cfg.IP)
                    .arg(cfg.SQLport)
                    .arg(e.text()));
        }
        // The start-up filters are set through the setters so the buttons match them: Unposted for
        // posting and All for source.
        setPostingFilter(Journal::Posting::Unposted);
        setSourceFilter(Journal::Source::All);
        UdelejSQL();
        DBGrid1->setFocus();
    });
}

void TForm1::UdelejSQL() {
    const CursorScope hourglass(Qt::BusyCursor);
    m_journal.stredisko = m_ctx.Stredisko;
    // The match ignores case, so typing vše finds the list item and counts as index 0, which adds
    // no year condition.
    m_journal.yearIndex = suiComboBox1->findText(suiComboBox1->currentText(), Qt::MatchFixedString);
    if (m_journal.yearIndex < 0 && suiComboBox1->currentIndex() >= 0 &&
        suiComboBox1->itemText(suiComboBox1->currentIndex()) == suiComboBox1->currentText())
        m_journal.yearIndex = suiComboBox1->currentIndex();
    m_journal.yearText = suiComboBox1->currentText();
    m_appliedYear = m_journal.yearText;
    // The guard syncs the grid after reopen whether it returns or throws. With no current row,
    // syncGrid leaves the selection alone.
    const auto sync = qScopeGuard([this] { syncGrid(); });
    m_journal.reopen();
}

void TForm1::syncGrid() {
    // m_syncing stays set while the selection moves, so the currentRowChanged handler does not
    // call setCurrent and reload the lines.
    m_syncing = true;
    const int row = m_journal.current();
    if (row >= 0) {
        // The grid's current column is kept; when there is none (-1), the first column is used.
        const QModelIndex idx = m_journal.headers().index(row, std::max(0, DBGrid1->currentIndex().column()));
        DBGrid1->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        DBGrid1->scrollTo(idx);
    }
    m_syncing = false;
}

void TForm1::setPostingFilter(Journal::Posting value) {
    m_journal.postingFilter = value;
    // The button of the filter in force is disabled, so each group shows its active choice as its
    // one disabled button.
    ButtonDL->setEnabled(value != Journal::Posting::Unposted);
    ButtonFA->setEnabled(value != Journal::Posting::Posted);
    ButtonVse->setEnabled(value != Journal::Posting::All);
}

void TForm1::setSourceFilter(Journal::Source value) {
    m_journal.sourceFilter = value;
    ButtonVpVse->setEnabled(value != Journal::Source::All);
    ButtonVpFA->setEnabled(value != Journal::Source::Invoice);
    ButtonVpVP->setEnabled(value != Journal::Source::Internal);
}

void TForm1::ButtonDLClick() {
    setPostingFilter(Journal::Posting::Unposted);
    UdelejSQL();
}
void TForm1::ButtonFAClick() {
    setPostingFilter(Journal::Posting::Posted);
    UdelejSQL();
}
void TForm1::ButtonVseClick() {
    setPostingFilter(Journal::Posting::All);
    UdelejSQL();
}
void TForm1::ButtonVpVseClick() {
    setSourceFilter(Journal::Source::All);
    UdelejSQL();
}
void TForm1::ButtonVpFAClick() {
    setSourceFilter(Journal::Source::Invoice);
    UdelejSQL();
}
void TForm1::ButtonVpVPClick() {
    setSourceFilter(Journal::Source::Internal);
    UdelejSQL();
}

void TForm1::suiComboBox1Change() {
    UdelejSQL();
}

void TForm1::afterEditor(qint64 number) {
    const CursorScope hourglass(Qt::BusyCursor);
    // The editor's result goes to refreshAndLocate, where a number moves the cursor to that
    // receipt and 0 keeps it on the receipt it was on.
    m_journal.refreshAndLocate(number);
    syncGrid();
}

void TForm1::Novydoklad1Click() {
    if (!m_editor) return;
    afterEditor(m_editor->edit(EditMode::New, 0));
}

void TForm1::Prijemkazefaktury1Click() {
    if (!m_editor) return;
    QString file;
    // chooseInvoiceFile replaces the file dialog when it is set. An empty file name from either
    // one cancels without opening the editor.
    if (chooseInvoiceFile) {
        file = chooseInvoiceFile(this);
    } else {
        file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Příjemka z e-faktury"), m_invoiceFolder,
            QStringLiteral("E-faktury ISDOC (*.isdoc *.isdocx);;Všechny soubory (*)"));
    }
    if (file.isEmpty()) return;
    // The folder is remembered, so the next dialog opens where the last invoice was.
    m_invoiceFolder = QFileInfo(file).absolutePath();
    afterEditor(m_editor->edit(EditMode::New, 0, file));
}

void TForm1::Tiskdokladu1Click() {
    const QVariant value = m_journal.headers().value(m_journal.current(), col::CISLODOKLA);
    const QString number = value.isNull() ? QString() : value.toString();
    const RowSet rows = receiptPrintRows(m_ctx.db(), number);
    rpt::OutputRequest request;
    request.templatePath = PathInFolder(m_ctx.programFolder, receiptTemplate(m_ctx.typprijemky));
    request.data = &rows;
    request.preview.title = QStringLiteral("Příjemka ") + number;
    request.preview.fixedPdfName = QStringLiteral("prijem.pdf");
    rpt::runReportOutput(this, request);
}

void TForm1::Opravitdoklad1Click() {
    if (!m_editor) return;
    const std::optional<qint64> number = m_journal.currentNumber();
    if (!number) return; // nothing under the cursor
    // A posted receipt, as Journal::isPostedForCorrection decides it, is refused with a message
    // and the editor is not opened.
    if (m_journal.currentIsPosted()) {
        dotaz.ask(this, QStringLiteral("Doklad nelze opravit. Je již zaúčtován."), {QStringLiteral("OK")},
                  MsgIcon::Stop);
        return;
    }
    afterEditor(m_editor->edit(EditMode::Correction, *number));
}

void TForm1::DBGrid1TitleClick(int column) {
    m_journalGrid->titleClick(column);
}

void TForm1::Kontrolanoveverze1Click() {
    UpdateCheck check(
        UpdateSettings{m_ctx.config.verzeURL, m_ctx.programFolder, QCoreApplication::applicationFilePath()});
    UpdateCheck::Result result = UpdateCheck::Result::None;
    {
        // The busy indicator covers only the check itself and is gone before any message box
        // appears.
        const BusyScope busy(this, QStringLiteral("Prodej - kontrola nové verze"));
        result = check.CheckNewVersion(kUpdaterBase, QStringLiteral("prijem.exe"), true);
    }
    // NotFetched is reported as a connection error, and every result other than Offered is
    // reported as no new version.
    if (result == UpdateCheck::Result::NotFetched) {
        dotaz.ask(this, QStringLiteral("Chyba připojení."), {QStringLiteral("OK")}, MsgIcon::Stop);
        return;
    }
    if (result != UpdateCheck::Result::Offered) {
        dotaz.ask(this, QStringLiteral("Není nová verze."), {QStringLiteral("OK")}, MsgIcon::Information);
        return;
    }
    dotaz.ask(this,
              QStringLiteral("Nyní bude aktualizovány programy Prodejny.\rBude proveden restart programu!"),
              {QStringLiteral("OK")}, MsgIcon::Information);
    QApplication::processEvents();
    QProcess updater;
    updater.setProgram(check.updaterPath(kUpdaterBase));
    updater.setWorkingDirectory(m_ctx.programFolder);
    // The updater is started detached, so it keeps running after this program quits.
    if (!updater.startDetached()) {
        // the program goes on running
        showErrorBox(this, QStringLiteral("Aktualizační program %1 nelze spustit: %2")
                               .arg(check.updaterPath(kUpdaterBase), updater.errorString()));
        return;
    }
    // m_closingForUpdate tells FormShow and main() that the updater has taken over.
    m_closingForUpdate = true;
    // ends the event loop when it runs (the menu item); before it runs, main() ends the program
    QCoreApplication::quit();
    QApplication::processEvents();
    close();
}

void TForm1::Dokumentace1Click() {
    ShellOpen(QStringLiteral("prodej.pdf")); // a missing manual or viewer says nothing
}

void TForm1::Stredisko1Click() {
    // The choices come from the centre table in ascending order. The result becomes the window's
    // centre, its label and the journal's filter.
    m_ctx.Stredisko = TFvybstredi::choose(this, m_journal.centreCodes(), m_ctx.Stredisko);
    LabelStredisko->setText(m_ctx.Stredisko);
    UdelejSQL();
    // The catalogue rule is evaluated again for the new centre, but only when a main centre is
    // configured.
    if (!m_ctx.hlavniStredisko.isEmpty()) {
        m_catalogueAllowed = Journal::catalogueAllowed(m_ctx.hlavniStredisko, m_ctx.Stredisko);
        updateMenuState();
    }
}
