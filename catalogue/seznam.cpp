#include "catalogue/seznam.h"

#include "catalogue/filter.h"
#include "catalogue/filtr.h"
#include "catalogue/seznamean.h"
#include "common/config.h"
#include "common/helpers.h"
#include "common/numfmt.h"
#include "common/vocabulary.h"
#include "platform/busy.h"
#include "platform/enterastab.h"
#include "platform/fieldlimit.h"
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
#include <QGridLayout>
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
const QString kLayoutFile = QStringLiteral("prisez.slo");
const QString kSection = QStringLiteral("TFseznam");
const QString kChecked = QStringLiteral("Checked");
const QStringList kPovaha{QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("P")};

double number(const QLineEdit *e) {
    return parseNumber(e->text()).value_or(0);
}
int wholeNumber(const QString &text) {
    return int(parseNumber(text).value_or(0));
}
} // namespace

TFseznam::TFseznam(QWidget *owner, AppContext &context, CatalogueMode mode, const QString &requestedCode)
    : QDialog(owner), m_ctx(context), m_mode(mode), m_requestedCode(requestedCode),
      m_catalogue(context.db(), context.Stredisko),
      m_card(context.db(), context.CisloPC, context.Stredisko, context.hlavniStredisko) {
    setObjectName(QStringLiteral("TFseznam"));
    setWindowTitle(QStringLiteral("Seznam zboží"));
    createLayout();
    createConnections();
    new EnterAsTab(this);
    resize(1120, 720);
}

TFseznam::~TFseznam() = default;

void TFseznam::showWindow(QWidget *owner, AppContext &context, CatalogueMode mode,
                          const QString &requestedCode) {
    TFseznam window(owner, context, mode, requestedCode);
    window.exec();
}

std::optional<QString> TFseznam::newItem(QWidget *owner, AppContext &context,
                                         const QHash<QString, QVariant> &draft) {
    TFseznam window(owner, context, CatalogueMode::NewItem);
    window.m_draft = draft;
    window.exec();
    return window.m_savedCode;
}

QString TFseznam::layoutFile() {
    return QDir::current().filePath(kLayoutFile);
}

QString TFseznam::settingsFile() const {
    return PathInFolder(m_ctx.programFolder, kSettingsFile);
}

bool TFseznam::guard(const std::function<void()> &handler) {
    return guarded(this, &m_ctx.db(), handler);
}

void TFseznam::refuse(const QString &text, QWidget *focus, MsgIcon icon) {
    m_dotaz.ask(this, text, {QStringLiteral("OK")}, icon);
    if (focus) focus->setFocus();
}

int TFseznam::currentRow() const {
    return m_listGrid->currentRow();
}

// Layout

void TFseznam::createLayout() {
    m_list.setColumns(Catalogue::columns());
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(windowTitle());
    m_listGrid = new ListGrid(m_grid, &m_list);
    m_listGrid->guard = [this](const std::function<void()> &h) { return guard(h); };
    m_listGrid->searchOnTitleClick({});
    m_grid->horizontalHeader()->setSectionsMovable(true);

    m_supplierPanel = new QWidget(this);
    m_supplierPanel->setObjectName(QStringLiteral("Panel3"));
    auto *supplierLabel = new QLabel(QStringLiteral("Dodavatel"), m_supplierPanel);
    m_supplierLine = new QLineEdit(m_supplierPanel);
    m_supplierLine->setObjectName(QStringLiteral("suiEdit2"));
    m_supplierLine->setAccessibleName(QStringLiteral("Dodavatel"));
    m_supplierLine->setReadOnly(true);
    supplierLabel->setBuddy(m_supplierLine);
    auto *supplierRow = new QHBoxLayout(m_supplierPanel);
    supplierRow->setContentsMargins(0, 0, 0, 0);
    supplierRow->addWidget(supplierLabel);
    supplierRow->addWidget(m_supplierLine, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addWidget(m_supplierPanel);
    left->addWidget(createEditPanel());
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(createButtons());
}

QWidget *TFseznam::createButtons() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto button = [panel](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, panel);
        b->setObjectName(QLatin1String(name));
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

QWidget *TFseznam::createEditPanel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    auto text = [this](const char *name, const QString &caption) {
        auto *e = new QLineEdit(Panel1);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        return e;
    };
    auto choice = [this](const char *name, const QString &caption, const QStringList &items) {
        auto *c = new QComboBox(Panel1);
        c->setObjectName(QLatin1String(name));
        c->setAccessibleName(caption);
        c->addItems(items);
        return c;
    };
    auto place = [&](int row, int col, const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, Panel1);
        label->setBuddy(field);
        grid->addWidget(label, row, col * 2);
        if (!extra) {
            grid->addWidget(field, row, col * 2 + 1);
            return;
        }
        auto *pair = new QHBoxLayout;
        pair->addWidget(field, 1);
        pair->addWidget(extra);
        grid->addLayout(pair, row, col * 2 + 1);
    };
    DBEdit1 = text("DBEdit1", QStringLiteral("JKP"));
    DBEdit3 = text("DBEdit3", QStringLiteral("MJ"));
    DBEdit2 = text("DBEdit2", QStringLiteral("Název"));
    suiDBEdit2 = text("suiDBEdit2", QStringLiteral("Zkratka"));
    DBEdit7 = text("DBEdit7", QStringLiteral("Popis"));
    DBEdit8 = text("DBEdit8", QStringLiteral("Popis 2"));
    suiDBEdit1 = text("suiDBEdit1", QStringLiteral("Skupina"));
    RxDBComboBox1 = choice("RxDBComboBox1", QStringLiteral("Povaha"),
                           {QStringLiteral("Kusy"), QStringLiteral("Vážené"), QStringLiteral("Práce")});
    DBEdit6 = text("DBEdit6", QStringLiteral("Množ/MJ"));
    DBEdit9 = text("DBEdit9", QStringLiteral("MJ"));
    DBEdit9->setReadOnly(true);
    DBEdit9->setFocusPolicy(Qt::NoFocus);
    DBEdit9->setMaximumWidth(40);
    DBComboBox2 = choice("DBComboBox2", QStringLiteral("DPH"),
                         {QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("21")});
    DBComboBox2->setEditable(true);
    DBComboBox2->setInsertPolicy(QComboBox::NoInsert);
    DBEdit5 = text("DBEdit5", QStringLiteral("PC"));
    DBEdit11 = text("DBEdit11", QStringLiteral("PC s DPH"));
    suiCheckBox3 = new QCheckBox(QStringLiteral("poč."), Panel1);
    suiCheckBox3->setObjectName(QStringLiteral("suiCheckBox3"));
    suiCheckBox3->setToolTip(QStringLiteral("Přepočítá PC podle PCsd"));
    suiCheckBox4 = new QCheckBox(QStringLiteral("poč."), Panel1);
    suiCheckBox4->setObjectName(QStringLiteral("suiCheckBox4"));
    suiCheckBox4->setToolTip(QStringLiteral("Přepočítá PCsD podle PC"));
    suiDBEdit5 = text("suiDBEdit5", QStringLiteral("Sleva %"));
    suiDBEdit6 = text("suiDBEdit6", QStringLiteral("Sleva Kč"));
    DBEdit10 = text("DBEdit10", QStringLiteral("Fofr"));
    DBEdit4 = text("DBEdit4", QStringLiteral("EAN"));
    DBEdit4->setMinimumWidth(110); // a whole EAN-13 beside "další EAN"
    suiButton2 = new QPushButton(QStringLiteral("další EAN"), Panel1);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    suiButton2->setAutoDefault(false);
    suiDBEdit4 = text("suiDBEdit4", QStringLiteral("Účet 1"));
    suiDBEdit3 = text("suiDBEdit3", QStringLiteral("Účet 4"));
    suiDBEdit7 = text("suiDBEdit7", QStringLiteral("Katalog"));
    RxDBComboBox2 = choice("RxDBComboBox2", QStringLiteral("Aktivní"),
                           {QStringLiteral("Aktivní"), QStringLiteral("Neaktivní")});
    for (QLineEdit *e : {DBEdit6, DBEdit5, DBEdit11, suiDBEdit5, suiDBEdit6, DBEdit10})
        e->setAlignment(Qt::AlignRight);
    // the check boxes and "další EAN" take no focus on the way: Enter goes from field to field
    for (QWidget *w : std::initializer_list<QWidget *>{suiCheckBox3, suiCheckBox4, suiButton2})
        w->setFocusPolicy(Qt::ClickFocus);

    place(0, 0, QStringLiteral("JKP"), DBEdit1);
    place(0, 1, QStringLiteral("MJ"), DBEdit3);
    place(0, 2, QStringLiteral("Název"), DBEdit2);
    place(0, 3, QStringLiteral("Zkratka"), suiDBEdit2);
    place(1, 0, QStringLiteral("Popis"), DBEdit7);
    place(1, 1, QStringLiteral("Popis 2"), DBEdit8);
    place(1, 2, QStringLiteral("Skupina"), suiDBEdit1);
    place(1, 3, QStringLiteral("Povaha"), RxDBComboBox1);
    place(2, 0, QStringLiteral("Množ/MJ"), DBEdit6, DBEdit9);
    place(2, 1, QStringLiteral("DPH"), DBComboBox2);
    place(2, 2, QStringLiteral("PC"), DBEdit5, suiCheckBox3);
    place(2, 3, QStringLiteral("PC s DPH"), DBEdit11, suiCheckBox4);
    place(3, 0, QStringLiteral("Sleva %"), suiDBEdit5);
    place(3, 1, QStringLiteral("Sleva Kč"), suiDBEdit6);
    place(3, 2, QStringLiteral("Fofr"), DBEdit10);
    place(3, 3, QStringLiteral("EAN"), DBEdit4, suiButton2);
    place(4, 0, QStringLiteral("Účet 1"), suiDBEdit4);
    place(4, 1, QStringLiteral("Účet 4"), suiDBEdit3);
    place(4, 2, QStringLiteral("Katalog"), suiDBEdit7);
    place(4, 3, QStringLiteral("Aktivní"), RxDBComboBox2);
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);

    Button3 = new QPushButton(QStringLiteral("Zapsat"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("Zpět"), Panel1);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addStretch(1);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 4, 0, 0);
    panel->addLayout(grid, 1);
    panel->addLayout(buttons);

    // tab order: the fields as the card lists them, then "Zapsat" and "Zpět"
    const QList<QWidget *> order{DBEdit1,    DBEdit3,       DBEdit2,  suiDBEdit2,  DBEdit7,    DBEdit8,
                                 suiDBEdit1, RxDBComboBox1, DBEdit6,  DBComboBox2, DBEdit5,    DBEdit11,
                                 suiDBEdit5, suiDBEdit6,    DBEdit10, DBEdit4,     suiDBEdit4, suiDBEdit3,
                                 suiDBEdit7, RxDBComboBox2, Button3,  Button4};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QLineEdit *e :
         {DBEdit1, DBEdit10, DBEdit4, suiDBEdit7, DBEdit2, suiDBEdit4, DBEdit5, DBEdit11, suiDBEdit5})
        e->installEventFilter(this);
    return Panel1;
}

void TFseznam::createConnections() {
    connect(m_ok, &QPushButton::clicked, this, [this] { guard([this] { Button5Click(); }); });
    connect(m_add, &QPushButton::clicked, this, [this] { guard([this] { Button1Click(); }); });
    connect(m_correct, &QPushButton::clicked, this, [this] { guard([this] { ButtonOpravitClick(); }); });
    m_listGrid->onDoubleClick([this] { ButtonOpravitClick(); });
    connect(m_print, &QPushButton::clicked, this, [this] { guard([this] { suiButton1Click(); }); });
    connect(m_history, &QPushButton::clicked, this, [this] { guard([this] { suiButton3Click(); }); });
    connect(m_active, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown) guard([this] { UdelejSQL(); });
    });
    connect(m_group, &QLineEdit::textEdited, this, [this] { guard([this] { suiEdit1Edited(); }); });
    connect(m_groupOnly, &QCheckBox::clicked, this, [this] { guard([this] { UdelejSQL(); }); });
    connect(m_filter, &QPushButton::clicked, this, [this] { guard([this] { suiButton4Click(); }); });
    connect(m_supplier, &QCheckBox::clicked, this, [this] { guard([this] { suiCheckBox2Click(); }); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_supplier->isChecked() && !m_searching) guard([this] { refreshSupplier(); });
    });
    // while "Hledat" is open the supplier line waits, and follows once it closes
    m_listGrid->beforeSearch = [this] { m_searching = true; };
    m_listGrid->afterSearch = [this] {
        m_searching = false;
        if (m_supplier->isChecked()) guard([this] { refreshSupplier(); });
    };
    connect(Button3, &QPushButton::clicked, this, [this] { guard([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guard([this] { Button4Click(); }); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { guard([this] { suiButton2Click(); }); });
    connect(suiCheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (on) suiCheckBox4->setChecked(false);
    });
    connect(suiCheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        if (on) suiCheckBox3->setChecked(false);
    });
    connect(DBEdit3, &QLineEdit::textChanged, DBEdit9, &QLineEdit::setText);
}

// Showing and closing

void TFseznam::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    const FormState state(settingsFile(), kSection);
    suiCheckBox3->setChecked(state.readInt(suiCheckBox3->objectName(), kChecked, 0) != 0);
    suiCheckBox4->setChecked(state.readInt(suiCheckBox4->objectName(), kChecked, 0) != 0);
    guard([this] { FormShow(); });
}

void TFseznam::FormShow() {
    Panel1->hide();
    m_supplier->setChecked(false);
    m_supplierPanel->hide();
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
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        startCorrect(*id);
        DBEdit5->setFocus();
    }
}

void TFseznam::done(int r) {
    FormState state(settingsFile(), kSection);
    state.writeInt(suiCheckBox3->objectName(), kChecked, suiCheckBox3->isChecked() ? 1 : 0);
    state.writeInt(suiCheckBox4->objectName(), kChecked, suiCheckBox4->isChecked() ? 1 : 0);
    state.save();
    guard([this] { m_card.close(); });
    QDialog::done(r);
}

// Esc closes a window that only lists; it never throws away a card being edited
void TFseznam::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && editing()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFseznam::eventFilter(QObject *watched, QEvent *event) {
    QWidget *to = m_checking ? nullptr : focusMovedWithin(this, event);
    if (!to) return QDialog::eventFilter(watched, event);
    m_checking = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_checking};
    const bool leavingCard = to == Button4 || to == m_ok;
    if (watched == m_eanSearch) {
        if (to != m_ok && to != m_add && to != m_correct && !m_eanSearch->text().isEmpty())
            guard([this] { suiEdit3Exit(); });
    } else if (!editing()) {
        // the card's checks run only while a card is edited
    } else if (watched == DBEdit1) {
        if (!leavingCard) guard([this] { DBEdit1Exit(); });
    } else if (watched == DBEdit10) {
        if (!leavingCard) guard([this] { DBEdit10Exit(); });
    } else if (watched == DBEdit4 || watched == suiDBEdit7) {
        guard([this, to] { DBEdit4Exit(to); });
    } else if (watched == DBEdit2 || watched == suiDBEdit4) {
        nameExit();
    } else if (watched == DBEdit5) {
        DBEdit5Exit();
    } else if (watched == DBEdit11) {
        DBEdit11Exit();
    } else if (watched == suiDBEdit5) {
        suiDBEdit5Exit();
    }
    return QDialog::eventFilter(watched, event);
}

// The list

void TFseznam::UdelejSQL() {
    const CursorScope hourglass;
    Catalogue::Conditions c;
    c.active = Catalogue::Active(std::clamp(m_active->currentIndex(), 0, 2));
    c.groupOnly = m_groupOnly->isChecked();
    c.group = m_group->text();
    c.filterCondition = m_filterCondition;
    m_list.setRowSet(m_catalogue.readList(c));
    m_listGrid->setCurrentRow(0);
    if (m_supplier->isChecked() && !m_searching) refreshSupplier();
}

void TFseznam::moveTo(const QString &jkpov) {
    const int row = m_list.locate(col::JKPOV, jkpov);
    if (row >= 0) m_listGrid->setCurrentRow(row);
}

void TFseznam::Button5Click() {
    saveLayout();
    accept();
}

void TFseznam::suiEdit1Edited() {
    if (!m_groupOnly->isChecked()) return;
    m_groupOnly->setChecked(false);
    UdelejSQL();
}

void TFseznam::suiEdit3Exit() {
    const Catalogue::EanSearch found = m_catalogue.findByEan(m_eanSearch->text());
    m_eanSearch->setText(found.mapped);
    if (!found.jkpov) {
        refuse(QStringLiteral("Položka EAN nenalezena."), m_eanSearch);
        return;
    }
    const int row = m_list.locate(col::JKPOV, *found.jkpov);
    if (row < 0) {
        refuse(QStringLiteral("Položka JKP nenalezena."), m_eanSearch);
        return;
    }
    m_listGrid->setCurrentRow(row);
    m_eanSearch->clear();
}

void TFseznam::suiCheckBox2Click() {
    m_supplierPanel->setVisible(m_supplier->isChecked());
    if (m_supplier->isChecked()) refreshSupplier();
}

void TFseznam::refreshSupplier() {
    const int row = currentRow();
    if (row < 0) {
        m_supplierLine->clear();
        return;
    }
    m_supplierLine->setText(m_catalogue.supplierLine(m_list.value(row, col::STREDISKO).toString(),
                                                     m_list.value(row, col::JKPOV).toString()));
}

void TFseznam::suiButton1Click() {
    if (m_list.rowCount() == 0) return; // nothing to print from an empty list
    m_supplier->setChecked(false);
    m_supplierPanel->hide();
    const RowSet rows =
        m_ctx.db().select(Catalogue::printStatement(m_groupOnly->isChecked(), m_group->text()));
    rpt::OutputRequest request;
    request.templatePath = PathInFolder(m_ctx.programFolder, tmpl::sezn1);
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
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const ColumnSpec &c = m_list.columns().at(logical);
        titles << (c.caption.isEmpty() ? c.field : c.caption);
        fields << c.field;
    }
    if (!TFfiltr::ask(this, settingsFile(), titles)) {
        m_filterCondition.clear();
        UdelejSQL();
        return;
    }
    const TFfiltr::Choice choice = TFfiltr::readChoice(settingsFile());
    QString field;
    bool floating = false;
    if (choice.field >= 0 && choice.field < fields.size()) {
        field = fields.at(choice.field);
        const RowSet &rows = m_list.rowSet();
        const int f = rows.fieldIndex(field);
        floating = f >= 0 &&
                   (rows.types[size_t(f)] == QMetaType::Double || rows.types[size_t(f)] == QMetaType::Float);
    }
    m_filterCondition = catalogue::filterCondition(field, floating, choice.comparison, choice.value);
    UdelejSQL();
}

// The column layout: one line per column in the order on screen, "field<TAB>title<TAB>width<TAB>shown".
void TFseznam::saveLayout() const {
    QFile file(layoutFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const ColumnSpec &c = m_list.columns().at(logical);
        out << c.field << '\t' << c.caption << '\t' << header->sectionSize(logical) << '\t'
            << (header->isSectionHidden(logical) ? 0 : 1) << '\n';
    }
}

void TFseznam::loadLayout() {
    QFile file(layoutFile());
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
    if (retitled) m_list.setColumns(columns);
    QHeaderView *header = m_grid->horizontalHeader();
    int position = 0;
    for (const Stored &s : stored) {
        int logical = -1;
        for (int i = 0; i < m_list.columns().size(); ++i)
            if (m_list.columns().at(i).field == s.field) logical = i;
        if (logical < 0) continue;
        header->moveSection(header->visualIndex(logical), position++);
        if (s.width > 0) header->resizeSection(logical, s.width);
        header->setSectionHidden(logical, !s.shown);
    }
}

// The card

void TFseznam::setEditing(bool editing, bool correction) {
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_add, m_correct, m_print, m_group, m_groupOnly, m_eanSearch})
        w->setEnabled(!editing);
    m_history->setEnabled(!(editing && correction));
    if (editing) {
        m_supplier->setChecked(false);
        m_supplierPanel->hide();
    }
    Panel1->setVisible(editing);
}

void TFseznam::Button1Click() {
    setEditing(true, false);
    m_card.startNew();
    for (auto it = m_draft.cbegin(); it != m_draft.cend(); ++it)
        m_card.record().setValue(it.key(), it.value());
    m_draft.clear();
    showCard();
    DBEdit1->setFocus();
}

void TFseznam::ButtonOpravitClick() {
    const int row = currentRow();
    if (row < 0) return; // no item under the cursor
    startCorrect(m_list.value(row, col::id).toLongLong());
}

void TFseznam::startCorrect(qint64 id) {
    setEditing(true, true);
    m_card.startCorrect(id);
    showCard();
}

void TFseznam::showCard() {
    ScratchRecord &r = m_card.record();
    auto show = [&](QLineEdit *e, const QString &column) {
        FieldLimit::apply(e, m_card.textLimit(column));
        e->setText(r.value(column).toString());
    };
    show(DBEdit1, QStringLiteral("JKPOV"));
    show(DBEdit3, QStringLiteral("MJ"));
    show(DBEdit2, QStringLiteral("NAZEV"));
    show(suiDBEdit2, QStringLiteral("ZKRATKA"));
    show(DBEdit7, QStringLiteral("POPIS"));
    show(DBEdit8, QStringLiteral("POPIS2"));
    show(suiDBEdit1, QStringLiteral("SKUPINA"));
    show(suiDBEdit4, QStringLiteral("UCET1"));
    show(suiDBEdit3, QStringLiteral("UCET4"));
    show(suiDBEdit7, QStringLiteral("KATALOG"));
    // a scanned code may carry text before its "°°" marker: it is cut when the field is left
    FieldLimit::apply(DBEdit4, 0);
    DBEdit4->setText(r.value(col::EAN).toString());
    auto showNumber = [&](QLineEdit *e, const QString &column) {
        e->setText(plainNumber(r.value(column).toDouble()));
    };
    showNumber(DBEdit6, QStringLiteral("MNOZ"));
    showNumber(DBEdit5, QStringLiteral("PC"));
    showNumber(DBEdit11, QStringLiteral("PCSD"));
    showNumber(suiDBEdit5, QStringLiteral("SLEVAPROC"));
    showNumber(suiDBEdit6, QStringLiteral("SLEVAKC"));
    FieldLimit::apply(DBEdit10, 4);
    showNumber(DBEdit10, QStringLiteral("FOFRCISLO"));
    DBComboBox2->setEditText(QString::number(r.value(col::DPH).toInt()));
    RxDBComboBox1->setCurrentIndex(
        std::max(0, int(kPovaha.indexOf(r.value(QStringLiteral("POVAHA")).toString()))));
    RxDBComboBox2->setCurrentIndex(r.value(QStringLiteral("AKTIVNI")).toString() == QLatin1String("A") ? 0
                                                                                                       : 1);
}

ItemCard::Values TFseznam::cardValues() const {
    return {{QStringLiteral("JKPOV"), DBEdit1->text()},
            {QStringLiteral("MJ"), DBEdit3->text()},
            {QStringLiteral("NAZEV"), DBEdit2->text()},
            {QStringLiteral("ZKRATKA"), suiDBEdit2->text()},
            {QStringLiteral("POPIS"), DBEdit7->text()},
            {QStringLiteral("POPIS2"), DBEdit8->text()},
            {QStringLiteral("SKUPINA"), suiDBEdit1->text()},
            {QStringLiteral("POVAHA"), kPovaha.value(RxDBComboBox1->currentIndex(), QStringLiteral("K"))},
            {QStringLiteral("MNOZ"), DBEdit6->text()},
            {QStringLiteral("DPH"), DBComboBox2->currentText()},
            {QStringLiteral("PC"), DBEdit5->text()},
            {QStringLiteral("PCSD"), DBEdit11->text()},
            {QStringLiteral("SLEVAPROC"), suiDBEdit5->text()},
            {QStringLiteral("SLEVAKC"), suiDBEdit6->text()},
            {QStringLiteral("FOFRCISLO"), DBEdit10->text()},
            {QStringLiteral("EAN"), DBEdit4->text()},
            {QStringLiteral("UCET1"), suiDBEdit4->text()},
            {QStringLiteral("UCET4"), suiDBEdit3->text()},
            {QStringLiteral("KATALOG"), suiDBEdit7->text()},
            {QStringLiteral("AKTIVNI"),
             RxDBComboBox2->currentIndex() == 0 ? QStringLiteral("A") : QStringLiteral("N")}};
}

void TFseznam::Button3Click() {
    if (!editing()) return;
    const QString code = m_card.save(cardValues(), QDir::current().filePath(QStringLiteral("a.txt")));
    m_savedCode = code;
    if (m_mode != CatalogueMode::Browse) {
        accept(); // one card, and the window is done
        return;
    }
    setEditing(false, false);
    UdelejSQL();
    moveTo(code);
    m_grid->setFocus();
}

void TFseznam::Button4Click() {
    m_card.cancel();
    setEditing(false, false);
    if (m_mode != CatalogueMode::Browse) {
        reject();
        return;
    }
    m_grid->setFocus();
}

void TFseznam::DBEdit1Exit() {
    const QString code = DBEdit1->text();
    if (ItemCard::codeLengthRefused(code)) {
        refuse(QStringLiteral("Chybná délka. (fofr, EAN)"), DBEdit1);
        return;
    }
    const int row = m_list.locate(col::JKPOV, code);
    if (row < 0) return;
    m_listGrid->setCurrentRow(row);
    if (m_card.isNew() || m_list.value(row, col::id).toLongLong() != m_card.id())
        refuse(QStringLiteral("Toto JKP již existuje."), DBEdit1);
}

void TFseznam::DBEdit10Exit() {
    const CursorScope hourglass;
    if (const std::optional<QString> refusal = m_card.checkFofr(DBEdit10->text())) refuse(*refusal, DBEdit10);
}

void TFseznam::DBEdit4Exit(QWidget *to) {
    if (to == Button4 || to == m_ok) {
        DBEdit4->setText(ItemCard::normalisedEan(DBEdit4->text()));
        return;
    }
    const CursorScope hourglass;
    const ItemCard::EanCheck c = m_card.checkEan(DBEdit4->text());
    DBEdit4->setText(c.normalised);
    if (c.refusal) refuse(*c.refusal, DBEdit4);
}

void TFseznam::nameExit() {
    if (suiDBEdit2->text().isEmpty()) suiDBEdit2->setText(LeftChars(DBEdit2->text(), 20));
}

void TFseznam::DBEdit5Exit() {
    const int dph = wholeNumber(DBComboBox2->currentText());
    if (number(DBEdit11) == 0 || suiCheckBox4->isChecked())
        DBEdit11->setText(plainNumber(ItemCard::pcsdFromPc(number(DBEdit5), dph)));
    agreementTest();
}

void TFseznam::DBEdit11Exit() {
    const int dph = wholeNumber(DBComboBox2->currentText());
    if (number(DBEdit5) == 0 || suiCheckBox3->isChecked())
        DBEdit5->setText(plainNumber(ItemCard::pcFromPcsd(number(DBEdit11), dph)));
    agreementTest();
}

void TFseznam::agreementTest() {
    const int dph = wholeNumber(DBComboBox2->currentText());
    if (const std::optional<QString> warning =
            ItemCard::agreementWarning(number(DBEdit5), number(DBEdit11), dph))
        refuse(*warning, nullptr, MsgIcon::Warning);
}

void TFseznam::suiDBEdit5Exit() {
    if (const std::optional<double> kc = ItemCard::discount(number(suiDBEdit5), number(DBEdit11)))
        suiDBEdit6->setText(plainNumber(*kc));
}

void TFseznam::suiButton2Click() {
    const int row = currentRow();
    if (row < 0) return; // the aliases belong to the list's current item
    TFseznamEAN::showWindow(this, m_ctx, m_list.value(row, col::STREDISKO).toString(),
                            m_list.value(row, col::JKPOV).toString());
}
