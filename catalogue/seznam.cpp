/*
 * The catalogue window of one centre: a grid over a RecordModel that Catalogue::readList fills, a
 * column of buttons and conditions to the right, and an ItemCardPanel under the grid that edits
 * one card at a time through m_card. Each change of a condition (active state, group, "jen
 * skupina", filter) ends in UdelejSQL, which reloads the whole list and puts the cursor on its
 * first row. The first show runs FormShow, which loads the list, applies the stored column layout
 * and, in NewItem or CorrectItem mode, opens the card at once. The panel's saved and abandoned
 * signals either return to browsing or close the window. m_searching and m_checking keep the
 * supplier line and the EAN check from running at the wrong moment.
 */
#include "catalogue/seznam.h"

#include "catalogue/filter.h"
#include "catalogue/filtr.h"
#include "catalogue/itemcardpanel.h"
#include "catalogue/seznamean.h"
#include "common/config.h"
#include "common/helpers.h"
#include "common/vocabulary.h"
#include "platform/busy.h"
#include "platform/enterastab.h"
#include "platform/focusexit.h"
#include "platform/formstate.h"
#include "platform/gridview.h"
#include "platform/guard.h"
#include "platform/report/output.h"
#include "receipt/histo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

namespace {
// Resolved against the process's current directory when layoutFile is called, not against the
// program folder that settingsFile uses.
const QString kLayoutFile = QStringLiteral("prisez.slo");
// The section of the settings file that holds the card panel's ticks, read on the first show and
// written on every close.
const QString kSection = QStringLiteral("TFseznam");
} // namespace

TFseznam::TFseznam(QWidget *owner, AppContext &context, CatalogueMode mode, const QString &requestedCode)
    : QDialog(owner), WindowGuard(this, &context.db()), m_ctx(context), m_mode(mode),
      m_requestedCode(requestedCode), m_catalogue(context.db(), context.Stredisko),
      m_card(context.db(), context.CisloPC, context.Stredisko, context.hlavniStredisko) {
    setObjectName(QStringLiteral("TFseznam"));
    setWindowTitle(QStringLiteral("Seznam zboží"));
    // createConnections uses the widgets and m_listGrid that createLayout builds, so this order
    // has to stay.
    createLayout();
    createConnections();
    new EnterAsTab(this);
    resize(1120, 720);
}

TFseznam::~TFseznam() = default;

void TFseznam::showWindow(QWidget *owner, AppContext &context, CatalogueMode mode,
                          const QString &requestedCode) {
    // Modal and on the stack: exec returns only after done has run, so the window's state is gone
    // when this returns.
    TFseznam window(owner, context, mode, requestedCode);
    window.exec();
}

std::optional<QString> TFseznam::newItem(QWidget *owner, AppContext &context,
                                         const QHash<QString, QVariant> &draft) {
    // m_draft is set before exec, so it is already in place when the first show reaches
    // Button1Click and takes it.
    TFseznam window(owner, context, CatalogueMode::NewItem);
    window.m_draft = draft;
    window.exec();
    // Set only by cardSaved; if the card is abandoned or the window is closed otherwise, this
    // stays empty.
    return window.m_savedCode;
}

QString TFseznam::layoutFile() {
    return QDir::current().filePath(kLayoutFile);
}

QString TFseznam::settingsFile() const {
    return PathInFolder(m_ctx.programFolder, kSettingsFile);
}

void TFseznam::refuse(const QString &text, QWidget *focus, MsgIcon icon) {
    // A message with the one button OK; afterwards focus goes back to the given widget, or stays
    // where it was when that is null.
    m_dotaz.ask(this, text, {QStringLiteral("OK")}, icon);
    if (focus) focus->setFocus();
}

int TFseznam::currentRow() const {
    // Callers take a negative row as "no item under the cursor".
    return m_listGrid->currentRow();
}

// Layout

void TFseznam::createLayout() {
    m_list.setColumns(Catalogue::columns());
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(windowTitle());
    m_listGrid = new ListGrid(m_grid, &m_list, *this);
    m_listGrid->searchOnTitleClick({});
    // Columns can be dragged, so the visual order can differ from the model's. saveLayout,
    // loadLayout and the filter dialog all work in the visual order.
    m_grid->horizontalHeader()->setSectionsMovable(true);

    m_supplierPanel = new QWidget(this);
    m_supplierPanel->setObjectName(QStringLiteral("Panel3"));
    auto *supplierLabel = new QLabel(QStringLiteral("Dodavatel"), m_supplierPanel);
    m_supplierLine = new QLineEdit(m_supplierPanel);
    m_supplierLine->setObjectName(QStringLiteral("suiEdit2"));
    m_supplierLine->setAccessibleName(QStringLiteral("Dodavatel"));
    // Written only by refreshSupplier.
    m_supplierLine->setReadOnly(true);
    supplierLabel->setBuddy(m_supplierLine);
    auto *supplierRow = new QHBoxLayout(m_supplierPanel);
    supplierRow->setContentsMargins(0, 0, 0, 0);
    supplierRow->addWidget(supplierLabel);
    supplierRow->addWidget(m_supplierLine, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addWidget(m_supplierPanel);
    // The panel and the window share m_card, so editing() reflects the state of the card in the
    // panel.
    m_cardPanel = new ItemCardPanel(this, &m_ctx.db(), m_card);
    left->addWidget(m_cardPanel);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(createButtons());
    // Needs m_ok, so createButtons, called on the line above, must have run first.
    m_cardPanel->setLeaveButton(m_ok);
}

QWidget *TFseznam::createButtons() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto button = [panel](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, panel);
        b->setObjectName(QLatin1String(name));
        // No button becomes the dialog's default when it takes focus, so Enter is not taken as a
        // click.
        b->setAutoDefault(false);
        return b;
    };
    m_ok = button("Button5", QStringLiteral("OK"));
    m_add = button("Button1", QStringLiteral("Přidat"));
    m_correct = button("ButtonOpravit", QStringLiteral("Opravit"));
    m_print = button("suiButton1", QStringLiteral("Opis"));
    m_history = button("suiButton3", QStringLiteral("Historie"));
    m_active = new QComboBox(panel);
    m_active->setObjectName(QStringLiteral("suiComboBox1"));
    m_active->setAccessibleName(QStringLiteral("Aktivní"));
    m_active->addItems(
        {QStringLiteral("Vše"), QStringLiteral("jen Aktivní"), QStringLiteral("jen Neaktivní")});
    // The list starts with "jen Aktivní". UdelejSQL turns this index (0 to 2) into
    // Catalogue::Active.
    m_active->setCurrentIndex(1);
    m_group = new QLineEdit(panel);
    m_group->setObjectName(QStringLiteral("suiEdit1"));
    m_group->setAccessibleName(QStringLiteral("Skupina"));
    m_groupOnly = new QCheckBox(QStringLiteral("jen skupina"), panel);
    m_groupOnly->setObjectName(QStringLiteral("suiCheckBox1"));
    auto *eanLabel = new QLabel(QStringLiteral("Hledat EAN"), panel);
    m_eanSearch = new QLineEdit(panel);
    m_eanSearch->setObjectName(QStringLiteral("suiEdit3"));
    m_eanSearch->setAccessibleName(QStringLiteral("Hledat EAN"));
    eanLabel->setBuddy(m_eanSearch);
    // Lets eventFilter see focus leaving this field, which is when an EAN search runs.
    m_eanSearch->installEventFilter(this);
    m_filter = button("suiButton4", QStringLiteral("Filtr"));
    m_supplier = new QCheckBox(QStringLiteral("dodavatel"), panel);
    m_supplier->setObjectName(QStringLiteral("suiCheckBox2"));
    m_supplier->setToolTip(QStringLiteral("zobrazovat dodavatele"));

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{m_ok, m_add, m_correct, m_print, m_history})
        column->addWidget(w);
    column->addSpacing(12);
    column->addWidget(m_active);
    column->addWidget(m_group);
    column->addWidget(m_groupOnly);
    column->addSpacing(12);
    column->addWidget(eanLabel);
    column->addWidget(m_eanSearch);
    column->addSpacing(12);
    column->addWidget(m_filter);
    column->addWidget(m_supplier);
    column->addStretch(1);
    panel->setFixedWidth(110);
    return panel;
}

void TFseznam::createConnections() {
    connectGuarded(m_ok, &QPushButton::clicked, this, &TFseznam::Button5Click);
    connectGuarded(m_add, &QPushButton::clicked, this, &TFseznam::Button1Click);
    connectGuarded(m_correct, &QPushButton::clicked, this, &TFseznam::ButtonOpravitClick);
    // A double click on a row works the same as Opravit.
    m_listGrid->onDoubleClick([this] { ButtonOpravitClick(); });
    connectGuarded(m_print, &QPushButton::clicked, this, &TFseznam::suiButton1Click);
    connectGuarded(m_history, &QPushButton::clicked, this, &TFseznam::suiButton3Click);
    connectGuarded(m_active, &QComboBox::currentIndexChanged, this, [this] {
        // Before the first show FormShow has not loaded the list yet, so a change here does
        // nothing until then.
        if (m_shown) UdelejSQL();
    });
    // textEdited reacts only to typing, not to setText. Typing a group while "jen skupina" is
    // ticked unticks it and reloads. Otherwise the text waits until the box is ticked.
    connectGuarded(m_group, &QLineEdit::textEdited, this, &TFseznam::suiEdit1Edited);
    connectGuarded(m_groupOnly, &QCheckBox::clicked, this, &TFseznam::UdelejSQL);
    connectGuarded(m_filter, &QPushButton::clicked, this, &TFseznam::suiButton4Click);
    connectGuarded(m_supplier, &QCheckBox::clicked, this, &TFseznam::suiCheckBox2Click);
    connectGuarded(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // The supplier line follows the cursor only while "dodavatel" is ticked, and not while the
        // grid's search is open.
        if (m_supplier->isChecked() && !m_searching) refreshSupplier();
    });
    // while "Hledat" is open the supplier line waits, and follows once it closes
    m_listGrid->beforeSearch = [this] { m_searching = true; };
    m_listGrid->afterSearch = [this] {
        m_searching = false;
        if (m_supplier->isChecked()) guard([this] { refreshSupplier(); });
    };
    // the card panel: the list follows the code typed, and a saved or abandoned card ends here
    m_cardPanel->findInList = [this](const QString &code) -> std::optional<qint64> {
        // A code that the current conditions hide gives nullopt, and the grid stays where it was.
        const int row = m_list.locate(col::JKPOV, code);
        if (row < 0) return std::nullopt;
        m_listGrid->setCurrentRow(row);
        return m_list.value(row, col::id).toLongLong();
    };
    connectGuarded(m_cardPanel, &ItemCardPanel::saved, this, &TFseznam::cardSaved);
    connectGuarded(m_cardPanel, &ItemCardPanel::abandoned, this, &TFseznam::cardAbandoned);
    // The aliases opened are those of the list's current row.
    connectGuarded(m_cardPanel, &ItemCardPanel::aliasesRequested, this, &TFseznam::suiButton2Click);
}

// Showing and closing

void TFseznam::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the first show sets the window up; later show events go no further.
    if (m_shown) return;
    m_shown = true;
    // The ticks are restored before FormShow, so a card opened by FormShow already has them.
    m_cardPanel->restoreTicks(FormState(settingsFile(), kSection));
    guard([this] { FormShow(); });
}

void TFseznam::FormShow() {
    m_cardPanel->hide();
    m_supplier->setChecked(false);
    m_supplierPanel->hide();
    // The list is loaded before the card opens, so the CorrectItem lookup below can search it.
    UdelejSQL();
    loadLayout();
    if (m_mode == CatalogueMode::NewItem) {
        Button1Click();
    } else if (m_mode == CatalogueMode::CorrectItem) {
        const int row = m_list.locate(col::JKPOV, m_requestedCode);
        std::optional<qint64> id;
        if (row >= 0) {
            m_listGrid->setCurrentRow(row);
            id = m_list.value(row, col::id).toLongLong();
        } else {
            // hidden by the list's conditions (an inactive item): its own card all the same
            id = m_catalogue.idOfItem(m_requestedCode);
        }
        if (!id) {
            refuse(QStringLiteral("Položka JKP nenalezena."), nullptr);
            // Queued, so the rejection runs after the show event has finished, from the event loop
            // that exec starts.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        // onPrice is true only for this opening from FormShow; Opravit passes false.
        startCorrect(*id, true);
    }
}

void TFseznam::done(int r) {
    // Every way of closing passes here (OK, Esc, accept, reject). The ticks are saved on each of
    // them, but the column layout only by OK.
    FormState state(settingsFile(), kSection);
    m_cardPanel->keepTicks(state);
    state.save();
    // The card is closed under guard, so a failure there still lets the dialog close.
    guard([this] { m_card.close(); });
    QDialog::done(r);
}

// Esc closes a window that only lists; it never throws away a card being edited
void TFseznam::keyPressEvent(QKeyEvent *event) {
    // Accepted here so QDialog never sees the Esc and does not reject while a card is being
    // edited.
    if (event->key() == Qt::Key_Escape && editing()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFseznam::eventFilter(QObject *watched, QEvent *event) {
    // m_checking blocks a nested check: the message box that suiEdit3Exit may raise moves focus
    // again and would return here.
    QWidget *to = m_checking ? nullptr : focusMovedWithin(this, event);
    if (!to) return QDialog::eventFilter(watched, event);
    m_checking = true;
    struct Done {
        bool &flag;
        // The destructor clears the flag on every way out of this function.
        ~Done() { flag = false; }
    } done{m_checking};
    // Leaving the field for OK, Přidat or Opravit, or leaving it empty, skips the search.
    if (watched == m_eanSearch && to != m_ok && to != m_add && to != m_correct &&
        !m_eanSearch->text().isEmpty())
        guard([this] { suiEdit3Exit(); });
    return QDialog::eventFilter(watched, event);
}

// The list

void TFseznam::UdelejSQL() {
    // Keeps the busy cursor until the reload finishes.
    const CursorScope hourglass;
    Catalogue::Conditions c;
    // The clamp keeps an index of -1 (nothing selected) at 0.
    c.active = Catalogue::Active(std::clamp(m_active->currentIndex(), 0, 2));
    c.groupOnly = m_groupOnly->isChecked();
    c.group = m_group->text();
    c.filterCondition = m_filterCondition;
    m_list.setRowSet(m_catalogue.readList(c));
    // Each reload goes back to row 0. cardSaved calls moveTo afterwards to find the saved item
    // again.
    m_listGrid->setCurrentRow(0);
    if (m_supplier->isChecked() && !m_searching) refreshSupplier();
}

void TFseznam::moveTo(const QString &jkpov) {
    const int row = m_list.locate(col::JKPOV, jkpov);
    if (row >= 0) m_listGrid->setCurrentRow(row);
}

void TFseznam::Button5Click() {
    // Only OK saves the column layout; other ways of closing drop changes made to it.
    saveLayout();
    accept();
}

void TFseznam::suiEdit1Edited() {
    if (!m_groupOnly->isChecked()) return;
    m_groupOnly->setChecked(false);
    UdelejSQL();
}

void TFseznam::suiEdit3Exit() {
    // findByEan gives back the field's text to show again, plus the item code when one matches.
    const Catalogue::EanSearch found = m_catalogue.findByEan(m_eanSearch->text());
    m_eanSearch->setText(found.mapped);
    if (!found.jkpov) {
        refuse(QStringLiteral("Položka EAN nenalezena."), m_eanSearch);
        return;
    }
    const int row = m_list.locate(col::JKPOV, *found.jkpov);
    if (row < 0) {
        // The EAN is known, but its item is hidden by the list's current conditions.
        refuse(QStringLiteral("Položka JKP nenalezena."), m_eanSearch);
        return;
    }
    m_listGrid->setCurrentRow(row);
    // The field is cleared only on success; after a refusal it keeps the text and gets the focus
    // back.
    m_eanSearch->clear();
}

void TFseznam::suiCheckBox2Click() {
    // Unticking only hides the line. Its text is refreshed again the next time the box is ticked.
    m_supplierPanel->setVisible(m_supplier->isChecked());
    if (m_supplier->isChecked()) refreshSupplier();
}

void TFseznam::refreshSupplier() {
    const int row = currentRow();
    if (row < 0) {
        m_supplierLine->clear();
        return;
    }
    // The item is identified by the row's centre and code together.
    m_supplierLine->setText(m_catalogue.supplierLine(m_list.value(row, col::STREDISKO).toString(),
                                                     m_list.value(row, col::JKPOV).toString()));
}

void TFseznam::suiButton1Click() {
    // When the list is empty, the supplier box is left untouched and nothing is printed.
    if (m_list.rowCount() == 0) return; // nothing to print from an empty list
    m_supplier->setChecked(false);
    m_supplierPanel->hide();
    const RowSet rows =
        m_ctx.db().select(Catalogue::printStatement(m_groupOnly->isChecked(), m_group->text()));
    rpt::OutputRequest request;
    request.templatePath = PathInFolder(m_ctx.programFolder, tmpl::sezn1);
    // Only the address of rows is passed, so the report must have finished with it before this
    // function returns.
    request.data = &rows;
    request.preview.title = windowTitle();
    rpt::runReportOutput(this, request);
}

void TFseznam::suiButton3Click() {
    const int row = currentRow();
    if (row < 0) return; // no item under the cursor
    TFhisto::showHistory(this, m_ctx, m_list.value(row, col::JKPOV).toString(),
                         m_list.value(row, col::NAZEV).toString(),
                         m_list.value(row, col::STREDISKO).toString());
}

void TFseznam::suiButton4Click() {
    QHeaderView *header = m_grid->horizontalHeader();
    QStringList titles;
    QStringList fields;
    // Titles and fields go in on-screen order, so the dialog's chosen index is a visual position.
    // If NAZEV has been dragged first, choice.field 0 means NAZEV.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const ColumnSpec &c = m_list.columns().at(logical);
        titles << (c.caption.isEmpty() ? c.field : c.caption);
        fields << c.field;
    }
    // A cancelled dialog clears the filter and reloads without it.
    if (!TFfiltr::ask(this, settingsFile(), titles)) {
        m_filterCondition.clear();
        UdelejSQL();
        return;
    }
    const TFfiltr::Choice choice = TFfiltr::readChoice(settingsFile());
    QString field;
    bool floating = false;
    // An index outside the columns leaves the field empty and the value non-floating.
    if (choice.field >= 0 && choice.field < fields.size()) {
        field = fields.at(choice.field);
        const RowSet &rows = m_list.rowSet();
        const int f = rows.fieldIndex(field);
        // Whether the field is Double or Float is taken from the current row set's types;
        // filterCondition gets it as floating.
        floating = f >= 0 &&
                   (rows.types[size_t(f)] == QMetaType::Double || rows.types[size_t(f)] == QMetaType::Float);
    }
    m_filterCondition = catalogue::filterCondition(field, floating, choice.comparison, choice.value);
    UdelejSQL();
}

// The column layout: one line per column in the order on screen, "field<TAB>title<TAB>width<TAB>shown".
void TFseznam::saveLayout() const {
    QFile file(layoutFile());
    // A file that cannot be written is skipped without a message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const ColumnSpec &c = m_list.columns().at(logical);
        // A hidden column keeps its width and is written with 0 in the last field.
        out << c.field << '\t' << c.caption << '\t' << header->sectionSize(logical) << '\t'
            << (header->isSectionHidden(logical) ? 0 : 1) << '\n';
    }
}

void TFseznam::loadLayout() {
    QFile file(layoutFile());
    // With no file the default layout stays.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    struct Stored {
        QString field, caption;
        int width;
        bool shown;
    };
    QList<Stored> stored;
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char('\t'));
        // Lines with fewer than four fields, or naming a field the list does not have, are
        // dropped.
        if (parts.size() < 4 || m_list.columnOf(parts[0]) < 0) continue;
        stored.push_back({parts[0], parts[1], parts[2].toInt(), parts[3] != QLatin1String("0")});
    }
    QList<ColumnSpec> columns = m_list.columns();
    bool retitled = false;
    for (const Stored &s : stored)
        for (ColumnSpec &c : columns)
            if (c.field == s.field && c.caption != s.caption) {
                c.caption = s.caption;
                retitled = true;
            }
    // setColumns is called only when at least one stored title differs from the current one.
    if (retitled) m_list.setColumns(columns);
    QHeaderView *header = m_grid->horizontalHeader();
    int position = 0;
    for (const Stored &s : stored) {
        int logical = -1;
        for (int i = 0; i < m_list.columns().size(); ++i)
            if (m_list.columns().at(i).field == s.field) logical = i;
        if (logical < 0) continue;
        // Stored columns take visual positions 0, 1, 2… in file order; columns missing from the
        // file end up after them.
        header->moveSection(header->visualIndex(logical), position++);
        // A width of 0, or one that did not parse, keeps the current width.
        if (s.width > 0) header->resizeSection(logical, s.width);
        header->setSectionHidden(logical, !s.shown);
    }
}

// The card

void TFseznam::setEditing(bool editing, bool correction) {
    // While a card is open the list cannot change, so it stays in step with the card being edited.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_add, m_correct, m_print, m_group, m_groupOnly, m_eanSearch})
        w->setEnabled(!editing);
    // Historie stays available for a new card but not during a correction.
    m_history->setEnabled(!(editing && correction));
    if (editing) {
        m_supplier->setChecked(false);
        m_supplierPanel->hide();
    }
    m_cardPanel->setVisible(editing);
}

void TFseznam::Button1Click() {
    setEditing(true, false);
    // std::exchange empties m_draft, so only the first new card starts from the draft; a later
    // Přidat starts blank.
    const QHash<QString, QVariant> draft = std::exchange(m_draft, {});
    m_cardPanel->startNew(draft);
}

void TFseznam::ButtonOpravitClick() {
    const int row = currentRow();
    if (row < 0) return; // no item under the cursor
    startCorrect(m_list.value(row, col::id).toLongLong());
}

void TFseznam::startCorrect(qint64 id, bool onPrice) {
    setEditing(true, true);
    m_cardPanel->startCorrect(id, onPrice);
}

void TFseznam::cardSaved(const QString &code) {
    m_savedCode = code;
    // m_savedCode is set before accept, so newItem returns the code of this card.
    if (m_mode != CatalogueMode::Browse) {
        accept(); // one card, and the window is done
        return;
    }
    setEditing(false, false);
    UdelejSQL();
    // If the reloaded list hides the saved item, the cursor stays on row 0.
    moveTo(code);
    m_grid->setFocus();
}

void TFseznam::cardAbandoned() {
    setEditing(false, false);
    // Editing is switched off first; outside Browse the window then closes, and newItem returns
    // nothing.
    if (m_mode != CatalogueMode::Browse) {
        reject();
        return;
    }
    m_grid->setFocus();
}

void TFseznam::suiButton2Click() {
    const int row = currentRow();
    if (row < 0) return; // the aliases belong to the list's current item
    TFseznamEAN::showWindow(this, m_ctx, m_list.value(row, col::STREDISKO).toString(),
                            m_list.value(row, col::JKPOV).toString());
}
