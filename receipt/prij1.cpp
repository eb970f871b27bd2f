/*
 * Receipt editor with two modes. In header mode the supplier fields, the line grid and the header
 * hotkeys are active. In line mode the line panel edits a copy of one line (m_line) under the line
 * hotkeys. All data goes through a ReceiptDocument that edit creates anew for each call. Header
 * fields are posted to it as the focus leaves them, through the event filter, and a line is
 * checked and written only by Zapsat. An optional e-invoice import (m_invoice) fills the header
 * and lines, then sends the unmatched lines to a separate dialog. The address picker, item picker
 * and card window are injected through setters, and their buttons stay disabled until set. done
 * drops the document's scratch tables whichever way the window closes.
 */
#include "receipt/prij1.h"

#include "receipt/nabadre.h"
#include "receipt/nabcen.h"

#include "common/helpers.h"
#include "common/numfmt.h"
#include "common/vocabulary.h"
#include "platform/busy.h"
#include "platform/dateedit.h"
#include "platform/enterastab.h"
#include "platform/fieldlimit.h"
#include "platform/focusexit.h"
#include "platform/gridview.h"
#include "platform/guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLineEdit *field(QWidget *parent, const QString &name, const QString &accessible, bool readOnly = false) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setReadOnly(readOnly); // read-only fields keep their place in the tab order
    return e;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(true); // Enter presses the button that has the focus
    return b;
}

} // namespace

TFprijem::TFprijem(QWidget *owner, AppContext &context)
    : QDialog(owner), WindowGuard(this, &context.db()), m_ctx(context) {
    setObjectName(QStringLiteral("TFprijem"));
    setWindowTitle(QStringLiteral("Příjem zboží"));
    createLayout();
    createConnections();
    setFixedSize(901, 539);
    new EnterAsTab(this);
}

void TFprijem::createConnections() {
    // The hotkeys click the buttons, so a disabled button ignores its key and the guarded slot
    // runs as it would on a click.
    m_headerKeys.add(QKeyCombination(Qt::CTRL, Qt::Key_P), [this] { suitempButton2->click(); });
    m_headerKeys.add(QKeyCombination(Qt::CTRL, Qt::Key_O), [this] { suitempButtonOpravit->click(); });
    m_headerKeys.add(QKeyCombination(Qt::Key_F3), [this] { suitempButton8->click(); });
    m_lineKeys.add(QKeyCombination(Qt::CTRL, Qt::Key_Return), [this] {
        // the fields' checks run as the focus leaves them; Zapsat only when it got the focus
        Button4->setFocus(Qt::OtherFocusReason);
        // If a field's exit check refused and put the focus back on that field, Button4 has no
        // focus and nothing is written.
        if (Button4->hasFocus() && m_lineMode) Button4->click();
    });
    m_lineKeys.add(QKeyCombination(Qt::Key_F3), [this] { suitempButton3->click(); });

    connectGuarded(suitempButton2, &QPushButton::clicked, this, &TFprijem::suitempButton2Click);
    connectGuarded(suitempButtonOpravit, &QPushButton::clicked, this, &TFprijem::suitempButtonOpravitClick);
    connectGuarded(suiButton1, &QPushButton::clicked, this, &TFprijem::suiButton1Click);
    connectGuarded(Button4, &QPushButton::clicked, this, &TFprijem::Button4Click);
    connectGuarded(suiButton2, &QPushButton::clicked, this, &TFprijem::suiButton2Click);
    connectGuarded(suiButton3, &QPushButton::clicked, this, &TFprijem::suiButton3Click);
    connectGuarded(suitempButton5, &QPushButton::clicked, this, &TFprijem::suitempButton5Click);
    connectGuarded(suitempButton9, &QPushButton::clicked, this, &TFprijem::suitempButton9Click);
    connectGuarded(suitempButton8, &QPushButton::clicked, this, &TFprijem::suitempButton8Click);
    connectGuarded(suitempButton3, &QPushButton::clicked, this, &TFprijem::suitempButton3Click);
    connectGuarded(suitempButton10, &QPushButton::clicked, this, &TFprijem::suitempButton10Click);
    connectGuarded(ButtonNesparovane, &QPushButton::clicked, this, &TFprijem::ButtonNesparovaneClick);
    // A double click on a line works like Opravit.
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, &TFprijem::suitempButtonOpravitClick);
    // These are the fields whose leaving runs a check or posts the header in eventFilter; other
    // widgets pass through unfiltered.
    for (QWidget *w :
         {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(DBEdit5), static_cast<QWidget *>(DBEdit6),
          static_cast<QWidget *>(DBEdit1), static_cast<QWidget *>(DBEdit3), static_cast<QWidget *>(DBEdit4),
          static_cast<QWidget *>(DBEdit8), static_cast<QWidget *>(DBDateEdit1)})
        w->installEventFilter(this);
}

TFprijem::~TFprijem() {
    // Clears both hotkey sets when the window is destroyed.
    m_headerKeys.setActive(false);
    m_lineKeys.setActive(false);
}

void TFprijem::createLayout() {
    QWidget *header = createHeader();
    QWidget *middle = createLines();
    createLinePanel();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(middle, 1);
    layout->addWidget(PanelRadek);

    // tab order: the header's fields in their order, its buttons, the lines with their buttons,
    // then the line panel in its order (read-only fields included)
    const QList<QWidget *> order{DBDateEdit1,    DBEdit1,           DBEdit2,        DBEdit3,
                                 DBEdit4,        DBEdit8,           suitempButton9, suitempButton10,
                                 suitempButton8, DBGrid1,           suitempButton2, suitempButtonOpravit,
                                 suiButton1,     ButtonNesparovane, Edit1,          DBEditJKP,
                                 DBEditNazev,    DBEditMJ,          DBEdit5,        DBEdit6,
                                 DBEdit7,        suitempButton3,    Button4,        suitempButton5,
                                 DBEditEAN,      suiButton2,        DBEditDPH,      suiButton3,
                                 EditPC,         EditMarze,         EditProcento,   EditPCsD};
    // setTabOrder chains each widget after the one before it in the list.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QWidget *TFprijem::createHeader() {
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1"));
    auto *hg = new QGridLayout(header);
    hg->setContentsMargins(6, 6, 6, 2);
    auto label = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, header);
        l->setBuddy(buddy);
        return l;
    };
    DBDateEdit1 = new DateEdit(header);
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    DBDateEdit1->setAccessibleName(QStringLiteral("Datum"));
    DBEdit1 = field(header, QStringLiteral("DBEdit1"), QStringLiteral("IČO"));
    suitempButton8 = button(header, QStringLiteral("suitempButton8"), QStringLiteral("Nabídka   F3"));
    suitempButton8->setEnabled(false); // until the address picker is given
    DBEdit2 = field(header, QStringLiteral("DBEdit2"), QStringLiteral("Název"), true);
    DBEdit3 = field(header, QStringLiteral("DBEdit3"), QStringLiteral("Sídlo"));
    DBEdit4 = field(header, QStringLiteral("DBEdit4"), QStringLiteral("Ulice"));
    DBEdit8 = field(header, QStringLiteral("DBEdit8"), QStringLiteral("Čís.dokladu dodavatele"));
    suitempButton9 = button(header, QStringLiteral("suitempButton9"), QStringLiteral("Uložit"));
    suitempButton10 = button(header, QStringLiteral("suitempButton10"), QStringLiteral("Zpět"));
    hg->addWidget(label(QStringLiteral("Datum"), DBDateEdit1), 0, 0);
    hg->addWidget(DBDateEdit1, 0, 1);
    hg->addWidget(label(QStringLiteral("IČO"), DBEdit1), 1, 0);
    hg->addWidget(DBEdit1, 1, 1);
    hg->addWidget(suitempButton8, 1, 2);
    hg->addWidget(label(QStringLiteral("Název"), DBEdit2), 2, 0);
    hg->addWidget(DBEdit2, 2, 1, 1, 3);
    hg->addWidget(label(QStringLiteral("Sídlo"), DBEdit3), 3, 0);
    hg->addWidget(DBEdit3, 3, 1, 1, 3);
    hg->addWidget(DBEdit4, 4, 1, 1, 3);
    hg->addWidget(label(QStringLiteral("Čís.dokladu dodavatele"), DBEdit8), 5, 0);
    hg->addWidget(DBEdit8, 5, 1);
    auto total = [&](const QString &name, const QString &caption, int row) {
        QLineEdit *e = field(header, name, caption, true);
        e->setFocusPolicy(Qt::NoFocus); // not in the tab order
        e->setAlignment(Qt::AlignRight);
        // Shown until the first SoucetD fills in the real totals.
        e->setText(QStringLiteral("0,00"));
        e->setMaximumWidth(110);
        hg->addWidget(label(caption, e), row, 5);
        hg->addWidget(e, row, 6);
        return e;
    };
    EditSoucet0 = total(QStringLiteral("EditSoucet0"), QStringLiteral("Součet 0"), 0);
    EditSoucetS = total(QStringLiteral("EditSoucetS"), QStringLiteral("Součet S"), 1);
    EditSoucetN = total(QStringLiteral("EditSoucetN"), QStringLiteral("Součet N"), 2);
    EditSoucetV = total(QStringLiteral("EditSoucetV"), QStringLiteral("Součet V"), 3);
    hg->addWidget(suitempButton9, 4, 6);
    hg->addWidget(suitempButton10, 5, 6);
    LabelEfaktura = new QLabel(header);
    LabelEfaktura->setObjectName(QStringLiteral("LabelEfaktura"));
    LabelEfaktura->setWordWrap(true);
    LabelEfaktura->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden unless an e-invoice is active (see showImportStatus).
    LabelEfaktura->hide();
    hg->addWidget(LabelEfaktura, 6, 0, 1, 7);
    hg->setColumnStretch(3, 1);
    hg->setColumnMinimumWidth(4, 20);
    return header;
}

QWidget *TFprijem::createLines() {
    auto *middle = new QWidget(this);
    auto *mh = new QHBoxLayout(middle);
    mh->setContentsMargins(6, 0, 6, 0);
    DBGrid1 = new QTableView(middle);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Řádky dokladu"));
    auto *buttons = new QVBoxLayout;
    suitempButton2 = button(middle, QStringLiteral("suitempButton2"), QStringLiteral("Přidat    ^P"));
    suitempButtonOpravit =
        button(middle, QStringLiteral("suitempButtonOpravit"), QStringLiteral("Opravit   ^O"));
    suiButton1 = button(middle, QStringLiteral("suiButton1"), QStringLiteral("Smazat řádek"));
    buttons->addWidget(suitempButton2);
    buttons->addWidget(suitempButtonOpravit);
    buttons->addWidget(suiButton1);
    ButtonNesparovane =
        button(middle, QStringLiteral("ButtonNesparovane"), QStringLiteral("Nespárované řádky"));
    // Shown by showImportStatus only while the import has unresolved lines.
    ButtonNesparovane->hide();
    buttons->addSpacing(12);
    buttons->addWidget(ButtonNesparovane);
    buttons->addStretch(1);
    mh->addWidget(DBGrid1, 1);
    mh->addLayout(buttons);
    return middle;
}

void TFprijem::createLinePanel() {
    PanelRadek = new QWidget(this);
    PanelRadek->setObjectName(QStringLiteral("PanelRadek"));
    auto *lg = new QGridLayout(PanelRadek);
    lg->setContentsMargins(6, 2, 6, 6);
    Edit1 = field(PanelRadek, QStringLiteral("Edit1"), QStringLiteral("Vstup"));
    DBEditJKP = field(PanelRadek, QStringLiteral("DBEditJKP"), QStringLiteral("JKP"), true);
    DBEditNazev = field(PanelRadek, QStringLiteral("DBEditNazev"), QStringLiteral("Název"), true);
    DBEditMJ = field(PanelRadek, QStringLiteral("DBEditMJ"), QStringLiteral("MJ"), true);
    DBEditMJ->setMaximumWidth(40);
    DBEdit5 = field(PanelRadek, QStringLiteral("DBEdit5"), QStringLiteral("Množství"));
    DBEdit5->setAlignment(Qt::AlignRight);
    DBEdit6 = field(PanelRadek, QStringLiteral("DBEdit6"), QStringLiteral("NC"));
    DBEdit6->setAlignment(Qt::AlignRight);
    DBEdit7 = field(PanelRadek, QStringLiteral("DBEdit7"), QStringLiteral("Celkem"), true);
    DBEdit7->setAlignment(Qt::AlignRight);
    DBEditEAN = field(PanelRadek, QStringLiteral("DBEditEAN"), QStringLiteral("EAN"), true);
    DBEditDPH = field(PanelRadek, QStringLiteral("DBEditDPH"), QStringLiteral("DPH"), true);
    EditPC = field(PanelRadek, QStringLiteral("EditPC"), QStringLiteral("PC"), true);
    EditMarze = field(PanelRadek, QStringLiteral("EditMarze"), QStringLiteral("Marže"), true);
    EditProcento = field(PanelRadek, QStringLiteral("EditProcento"), QStringLiteral("%"), true);
    EditPCsD = field(PanelRadek, QStringLiteral("EditPCsD"), QStringLiteral("PCsD"), true);
    for (QLineEdit *e : {EditPC, EditMarze, EditPCsD})
        e->setText(QStringLiteral("0,00"));
    EditProcento->setText(QStringLiteral("0,0"));
    suitempButton3 = button(PanelRadek, QStringLiteral("suitempButton3"), QStringLiteral("Nabídka   F3"));
    suitempButton3->setEnabled(false); // until the item picker is given
    Button4 = button(PanelRadek, QStringLiteral("Button4"), QStringLiteral("Zapsat  ^Enter"));
    suitempButton5 = button(PanelRadek, QStringLiteral("suitempButton5"), QStringLiteral("Zpět"));
    suiButton2 = button(PanelRadek, QStringLiteral("suiButton2"), QStringLiteral("Založení karty"));
    suiButton2->setToolTip(QStringLiteral("Založí kartu v seznamu"));
    suiButton2->setEnabled(false); // until the card window is given
    suiButton3 = button(PanelRadek, QStringLiteral("suiButton3"), QStringLiteral("OpK"));
    suiButton3->setToolTip(QStringLiteral("Oprava karty"));
    suiButton3->setEnabled(false);
    auto plabel = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, PanelRadek);
        l->setBuddy(buddy);
        return l;
    };
    lg->addWidget(plabel(QStringLiteral("Vstup"), Edit1), 0, 0);
    lg->addWidget(Edit1, 0, 1, 1, 2);
    lg->addWidget(plabel(QStringLiteral("JKP"), DBEditJKP), 0, 3);
    lg->addWidget(DBEditJKP, 0, 4);
    lg->addWidget(plabel(QStringLiteral("Název"), DBEditNazev), 1, 0);
    lg->addWidget(DBEditNazev, 1, 1, 1, 4);
    lg->addWidget(plabel(QStringLiteral("Množství"), DBEdit5), 2, 0);
    lg->addWidget(DBEdit5, 2, 1);
    lg->addWidget(DBEditMJ, 2, 2);
    lg->addWidget(plabel(QStringLiteral("NC"), DBEdit6), 2, 3);
    lg->addWidget(DBEdit6, 2, 4);
    lg->addWidget(plabel(QStringLiteral("Celkem"), DBEdit7), 3, 3);
    lg->addWidget(DBEdit7, 3, 4);
    lg->addWidget(plabel(QStringLiteral("EAN"), DBEditEAN), 3, 0);
    lg->addWidget(DBEditEAN, 3, 1, 1, 2);
    lg->addWidget(plabel(QStringLiteral("DPH"), DBEditDPH), 4, 0);
    lg->addWidget(DBEditDPH, 4, 1);
    lg->addWidget(plabel(QStringLiteral("PC"), EditPC), 0, 5);
    lg->addWidget(EditPC, 0, 6);
    lg->addWidget(EditMarze, 0, 7);
    lg->addWidget(plabel(QStringLiteral("%"), EditProcento), 1, 5);
    lg->addWidget(EditProcento, 1, 6);
    lg->addWidget(plabel(QStringLiteral("PCsD"), EditPCsD), 2, 5);
    lg->addWidget(EditPCsD, 2, 6);
    lg->addWidget(suitempButton3, 3, 5);
    lg->addWidget(Button4, 3, 6);
    lg->addWidget(suitempButton5, 3, 7);
    lg->addWidget(suiButton2, 4, 5);
    lg->addWidget(suiButton3, 4, 6);
    // The line panel appears only through Přidat or Opravit.
    PanelRadek->hide();
}

void TFprijem::setHeaderMode(bool header) {
    // Exactly one of the two hotkey sets is on at a time.
    m_lineKeys.setActive(!header);
    m_headerKeys.setActive(header);
}

qint64 TFprijem::edit(EditMode mode, qint64 number, const QString &importFile) {
    editMode = mode;
    documentNumber = number;
    // Every call starts with a fresh document and no invoice, so nothing carries over from the
    // previous receipt.
    m_doc = std::make_unique<ReceiptDocument>(m_ctx.db(), m_ctx.CisloPC, m_ctx.Stredisko);
    m_invoice.clear();
    // An import file counts only for a new receipt. If preparing it fails or returns false, the
    // window is not shown at all and the number comes back unchanged.
    if (!importFile.isEmpty() && editMode == EditMode::New) {
        bool go = false;
        if (!guard([&] { go = m_invoice.prepare(importFile); }) || !go) return documentNumber;
    }
    // The old model is detached before the grid is configured on the new document's lines.
    DBGrid1->setModel(nullptr);
    configureGrid(DBGrid1, &m_doc->lines());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // If FormShow fails, done runs its cleanup (keys off, scratch tables dropped) although exec
    // never started.
    if (!guard([this] { FormShow(); })) {
        done(QDialog::Rejected);
        return documentNumber;
    }
    exec();
    // The number may differ from the one passed in, because continuePending can switch to an
    // interrupted correction.
    return documentNumber;
}

void TFprijem::FormShow() {
    // Every showing starts in header mode, with Uložit enabled and the card rule applied anew.
    PanelRadek->hide();
    m_lineMode = false;
    suitempButton9->setEnabled(true);
    setHeaderMode(true);
    applyCardRule();
    // With the && short-circuit, a correction never asks about a pending receipt. A refused or
    // absent pending receipt leads to prepareNew in the else branch. When the pending receipt is
    // taken, an import prepared for this call is dropped, with a message naming its invoice.
    if (editMode == EditMode::New && continuePending()) {
        // the receipt left by a run that ended without closing the editor
        if (m_invoice.active()) {
            m_dotaz.ask(this,
                        QStringLiteral("Pokračujete v rozpracované příjemce, e-faktura %1 se nenačetla.")
                            .arg(m_invoice.invoice()->id),
                        {QStringLiteral("OK")}, MsgIcon::Information);
            m_invoice.clear();
        }
    } else {
        const CursorScope hourglass;
        // continuePending may already have switched editMode, but only on its true path, which
        // never reaches this branch.
        if (editMode == EditMode::Correction)
            m_doc->prepareCorrection(documentNumber);
        else
            m_doc->prepareNew();
    }
    // The fields show the header as prepared or resumed.
    DBDateEdit1->setDate(m_doc->header(col::DATUM).toDate());
    DBEdit1->setText(m_doc->header(col::ICO).toString());
    DBEdit2->setText(m_doc->header(col::NAZEVPODNI).toString());
    DBEdit3->setText(m_doc->header(col::SIDLO).toString());
    DBEdit4->setText(m_doc->header(col::ULICECISLO).toString());
    DBEdit8->setText(m_doc->header(col::CIDODODAV).toString());
    // each field takes what its column can store
    FieldLimit::apply(DBEdit1, m_doc->textLimit(col::ICO));
    FieldLimit::apply(DBEdit3, m_doc->textLimit(col::SIDLO));
    FieldLimit::apply(DBEdit4, m_doc->textLimit(col::ULICECISLO));
    FieldLimit::apply(DBEdit8, m_doc->textLimit(col::CIDODODAV));
    // The entry field gets a fixed 255-character limit; it has no column of its own.
    FieldLimit::apply(Edit1, 255);
    SoucetD();
    {
        BusyScope busy(this, QStringLiteral("Příjemka - načítám číselníky"));
        // The busy window's text follows the code lists as they load.
        m_doc->loadCodeLists([&busy](const QString &text) { busy.setText(text); });
        // The addresses come from the document only after its code lists have loaded.
        if (m_addressPicker) m_addressPicker->setList(m_doc->addresses());
        if (m_itemPicker) {
            // the picker opens its list when it is first shown
            m_itemPicker->closeList();
            m_itemPicker->setList(m_ctx.Stredisko);
        }
    }
    DBDateEdit1->setFocus();
    // The import is applied only after the code lists have loaded, and before the status line is
    // drawn.
    if (m_invoice.active()) applyImport();
    showImportStatus();
}

void TFprijem::applyImport() {
    // apply returns whether every invoice line found its item.
    const bool allMatched = m_invoice.apply(*m_doc);
    DBEdit1->setText(m_doc->header(col::ICO).toString());
    DBEdit2->setText(m_doc->header(col::NAZEVPODNI).toString());
    DBEdit3->setText(m_doc->header(col::SIDLO).toString());
    DBEdit4->setText(m_doc->header(col::ULICECISLO).toString());
    DBEdit8->setText(m_doc->header(col::CIDODODAV).toString());
    SoucetD();
    if (allMatched) {
        // checked at a glance, saved with Enter
        suitempButton9->setFocus();
    } else {
        // The deferred call runs only once exec's event loop is going, because FormShow runs
        // before exec. Visibility, the import and the mode are checked again at that time.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && m_invoice.active() && !m_lineMode) guard([this] { ButtonNesparovaneClick(); });
        });
    }
}

void TFprijem::ButtonNesparovaneClick() {
    // Only in header mode, with an import in progress.
    if (!m_invoice.active() || m_lineMode) return;
    m_headerKeys.setActive(false);
    // The header keys come back only if the dialog left the editor in header mode.
    const auto keysBack = qScopeGuard([this] {
        if (!m_lineMode) m_headerKeys.setActive(true);
    });
    // The dialog gets the item picker and the card window used for picks and new cards.
    const bool allWritten = m_invoice.resolveUnmatched(*m_doc, m_itemPicker, m_newCardWindow);
    activateWindow();
    SoucetD();
    // every line on the receipt: checked at a glance and saved with Enter; else the lines
    if (allWritten) suitempButton9->setFocus();
}

void TFprijem::showImportStatus() {
    // The button stays visible while the import still has unresolved lines.
    ButtonNesparovane->setVisible(m_invoice.unresolved());
    if (!m_invoice.active()) {
        LabelEfaktura->hide();
        return;
    }
    const ReceiptInvoice::Status status = m_invoice.status(*m_doc);
    LabelEfaktura->setText(status.text);
    QPalette p = LabelEfaktura->palette();
    // Red when the status warns; otherwise the window's own text colour.
    p.setColor(QPalette::WindowText, status.warn ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    LabelEfaktura->setPalette(p);
    LabelEfaktura->show();
}

bool TFprijem::continuePending() {
    const std::optional<ReceiptDocument::Pending> pending = m_doc->pendingReceipt();
    if (!pending) return false;
    // For example, 1 gives "1 řádkem" and 3 gives "3 řádky".
    const QString lines =
        pending->lines == 1 ? QStringLiteral("1 řádkem") : QStringLiteral("%1 řádky").arg(pending->lines);
    // ask returns 1 for the first button ("Ano"); any other answer starts a new receipt.
    if (m_dotaz.ask(this,
                    QStringLiteral("Na stanici je rozpracovaná příjemka s %1. Pokračovat v ní?").arg(lines),
                    {QStringLiteral("Ano"), QStringLiteral("Ne")}, MsgIcon::Question) != 1)
        return false;
    m_doc->resumePending();
    // a correction that was interrupted goes on as the correction of its receipt
    if (pending->number != 0) {
        editMode = EditMode::Correction;
        documentNumber = pending->number;
    }
    return true;
}

void TFprijem::readHeaderFields() {
    // DBEdit2 (Název) is not read: it is read-only and filled from the document.
    m_doc->setHeader(col::DATUM, DBDateEdit1->date());
    m_doc->setHeader(col::ICO, DBEdit1->text());
    m_doc->setHeader(col::SIDLO, DBEdit3->text());
    m_doc->setHeader(col::ULICECISLO, DBEdit4->text());
    m_doc->setHeader(col::CIDODODAV, DBEdit8->text());
}

void TFprijem::setAddressPicker(TFnabadre *picker) {
    m_addressPicker = picker;
    // F3 and the button follow whether a picker is set; clearing it with nullptr disables them.
    suitempButton8->setEnabled(picker != nullptr);
}

void TFprijem::setItemPicker(TFnabcen *picker) {
    m_itemPicker = picker;
    suitempButton3->setEnabled(picker != nullptr);
}

void TFprijem::setCardWindow(CardWindow window) {
    m_cardWindow = std::move(window);
    applyCardRule();
}

// With a main centre configured, item cards are kept only at that centre.
void TFprijem::applyCardRule() {
    // For example, with a main centre "A" and the current centre "B" both card buttons are off;
    // with no main centre they follow only whether a card window is set.
    const bool allowed =
        m_cardWindow && (m_ctx.hlavniStredisko.isEmpty() || m_ctx.hlavniStredisko == m_ctx.Stredisko);
    suiButton2->setEnabled(allowed);
    suiButton3->setEnabled(allowed);
}

void TFprijem::suiButton2Click() {
    openCard(QString());
}

void TFprijem::suiButton3Click() {
    // The code of the line being edited comes first; otherwise whatever the JKP field shows.
    const QString code = m_line.jkpov.isEmpty() ? DBEditJKP->text() : m_line.jkpov;
    if (code.isEmpty()) return; // the line has no item yet
    openCard(code);
}

void TFprijem::openCard(const QString &itemCode) {
    // The check on suiButton2 also applies the card rule to OpK, which calls here too.
    if (!m_cardWindow || !m_lineMode || !suiButton2->isEnabled()) return;
    m_lineKeys.setActive(false);
    const auto keysBack = qScopeGuard([this] {
        if (m_lineMode) m_lineKeys.setActive(true);
    });
    m_cardWindow(this, itemCode);
    // a new or changed quick number counts on the next line
    m_doc->loadQuickNumbers();
    activateWindow(); // back from the catalogue
    Edit1->setFocus();
}

void TFprijem::suitempButton3Click() {
    // The picker is used only while a line is open.
    if (!m_itemPicker || !m_lineMode) return;
    m_lineKeys.setActive(false);
    const auto keysBack = qScopeGuard([this] {
        if (m_lineMode) m_lineKeys.setActive(true);
    });
    // The context decides whether the picker recomputes the stock before showing.
    if (const std::optional<QString> code = m_itemPicker->pick(m_ctx.recomputeStockFirst())) {
        // as if typed: leaving the entry field runs the lookup
        Edit1->setText(*code);
        Edit1->setFocus();
        // the window may not be active again yet, so the lookup is run here, not by a focus change
        m_checking = true;
        Edit1Exit();
        m_checking = false;
    } else {
        Edit1->setFocus();
    }
}

void TFprijem::suitempEditICOExit() {
    // A refusal leaves the header as it was; otherwise the document has filled in the name and
    // address for the ICO.
    if (const auto r = m_doc->checkIco(DBEdit1->text())) {
        refuse(*r);
        return;
    }
    DBEdit2->setText(m_doc->header(col::NAZEVPODNI).toString());
    DBEdit3->setText(m_doc->header(col::SIDLO).toString());
    DBEdit4->setText(m_doc->header(col::ULICECISLO).toString());
    m_doc->postHeader();
}

void TFprijem::suitempButton8Click() {
    if (!m_addressPicker || m_lineMode) return;
    m_headerKeys.setActive(false);
    struct On {
        TFprijem *w;
        // Restores the header keys on every return, whether an address was taken or not.
        ~On() { w->m_headerKeys.setActive(true); }
    } on{this};
    if (const std::optional<Address> a = m_addressPicker->pick()) {
        // What the operator typed goes into the document first, so the date and supplier number
        // survive. The address then overwrites the supplier columns, including PSC and POSTA,
        // which have no field here.
        readHeaderFields();
        m_doc->setHeader(col::ICO, a->ico);
        m_doc->setHeader(col::NAZEVPODNI, a->nazevpodni);
        m_doc->setHeader(col::SIDLO, a->sidlo);
        m_doc->setHeader(col::ULICECISLO, a->ulicecislo);
        m_doc->setHeader(col::PSC, a->psc);
        m_doc->setHeader(col::POSTA, a->posta);
        DBEdit1->setText(m_doc->header(col::ICO).toString());
        DBEdit2->setText(m_doc->header(col::NAZEVPODNI).toString());
        DBEdit3->setText(m_doc->header(col::SIDLO).toString());
        DBEdit4->setText(m_doc->header(col::ULICECISLO).toString());
        m_doc->postHeader();
        DBEdit1->setFocus();
    }
}

void TFprijem::SoucetD() {
    // The current line is remembered by id and POLOZKA before totals runs, since the rows may
    // change order under it.
    const int current = DBGrid1->currentIndex().row();
    const QVariant id = m_doc->lines().value(current, col::id);
    const QVariant key = m_doc->lines().value(current, col::POLOZKA);
    const Totals t = m_doc->totals();
    EditSoucet0->setText(Totals::text(t.s0));
    EditSoucetS->setText(Totals::text(t.sS));
    EditSoucetN->setText(Totals::text(t.sN));
    EditSoucetV->setText(Totals::text(t.sV));
    // back on the line that was current
    int row = m_doc->lines().rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_doc->lines().rowCount(); ++r)
        if (m_doc->lines().value(r, col::id) == id && m_doc->lines().value(r, col::POLOZKA) == key) row = r;
    if (row >= 0) DBGrid1->setCurrentIndex(m_doc->lines().index(row, 0));
    showImportStatus();
    DBGrid1->setFocus();
}

void TFprijem::showLine() {
    DBEditJKP->setText(m_line.jkpov);
    DBEditNazev->setText(m_line.nazev);
    DBEditMJ->setText(m_line.mj);
    // The quantity is left blank for a new line with no item and 0 pieces, so the operator starts
    // from an empty field.
    DBEdit5->setText(m_line.mnoz == 0 && m_line.isNew && m_line.jkpov.isEmpty() ? QString()
                                                                                : plainNumber(m_line.mnoz));
    DBEdit6->setText(formatPattern(m_line.nc, fmt::money));
    DBEdit7->setText(formatPattern(m_line.cenar, fmt::money));
    DBEditEAN->setText(m_line.ean);
    // DPH is blank while no item is chosen.
    DBEditDPH->setText(m_line.jkpov.isEmpty() ? QString() : QString::number(m_line.dph));
}

void TFprijem::showPrices() {
    // The margin is a share of the purchase price. For example, PC 120 and NC 100 show 20,00 and
    // 20.0; with NC 0 the percentage is 0.
    const double margin = m_pc - m_line.nc;
    const double percent = m_line.nc != 0 ? margin * 100 / m_line.nc : 0;
    EditPC->setText(formatPattern(m_pc, fmt::money));
    EditPCsD->setText(formatPattern(m_pcsd, fmt::money));
    EditMarze->setText(formatPattern(margin, fmt::money));
    EditProcento->setText(formatPattern(percent, QStringLiteral("0.0")));
    // A negative margin or percentage is shown in red.
    for (QLineEdit *e : {EditMarze, EditProcento}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, (e == EditMarze ? margin : percent) < 0 ? QColor(Qt::red)
                                                                           : palette().color(QPalette::Text));
        e->setPalette(p);
    }
}

bool TFprijem::readNumbers() {
    // Both fields are parsed before either is stored, so a failure leaves m_line unchanged and
    // focuses the bad field.
    const auto q = parseNumber(DBEdit5->text());
    if (!q) {
        refuse({QStringLiteral("„%1“ není číslo.").arg(DBEdit5->text()), Focus::Quantity});
        return false;
    }
    const auto nc = parseNumber(DBEdit6->text());
    if (!nc) {
        refuse({QStringLiteral("„%1“ není číslo.").arg(DBEdit6->text()), Focus::Price});
        return false;
    }
    m_line.mnoz = *q;
    m_line.nc = *nc;
    return true;
}

void TFprijem::focusOn(Focus f) {
    switch (f) {
    case Focus::Entry:
        Edit1->setFocus();
        Edit1->selectAll();
        break;
    case Focus::Quantity:
        DBEdit5->setFocus();
        DBEdit5->selectAll();
        break;
    case Focus::Price:
        DBEdit6->setFocus();
        DBEdit6->selectAll();
        break;
    case Focus::Date:
        DBDateEdit1->setFocus();
        break;
    case Focus::Grid:
        DBGrid1->setFocus();
        break;
    case Focus::Ico:
        DBEdit1->setFocus();
        DBEdit1->selectAll();
        break;
    case Focus::None:
        break;
    }
}

void TFprijem::refuse(const Refusal &r) {
    // Shows the refusal's own text and buttons, then focuses the field the refusal names.
    m_dotaz.ask(this, r.text, r.buttons, MsgIcon::Stop);
    focusOn(r.focus);
}

bool TFprijem::eventFilter(QObject *watched, QEvent *event) {
    // While a check is running, focus changes are not checked again. A refusal moves the focus
    // (message box, focusOn), which would otherwise start the same check once more.
    QWidget *to = m_checking ? nullptr : focusMovedWithin(this, event);
    if (!to) return QDialog::eventFilter(watched, event);
    m_checking = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_checking};
    if (watched == Edit1 && m_lineMode) {
        // Leaving the entry field for F3 (the picker), the panel's Zpět or the header's Zpět skips
        // the lookup.
        if (to != suitempButton3 && to != suitempButton5 && to != suitempButton10)
            guard([this] { Edit1Exit(); });
    } else if ((watched == DBEdit5 || watched == DBEdit6) && m_lineMode) {
        // DBEdit5Exit gets the target, so it can skip the quantity check when the focus goes to
        // those buttons.
        guard([this, to] { DBEdit5Exit(to); });
    } else if (watched == DBEdit1 || watched == DBEdit3 || watched == DBEdit4 || watched == DBEdit8 ||
               watched == DBDateEdit1) {
        // each header field goes to the scratch row as it is left: a crash loses nothing typed
        guard([this] {
            readHeaderFields();
            m_doc->postHeader();
        });
        // The ICO check runs on leaving DBEdit1 or DBEdit8, except when the focus goes to the
        // address picker or Zpět.
        if ((watched == DBEdit1 || watched == DBEdit8) && to != suitempButton8 && to != suitempButton10)
            guard([this] { suitempEditICOExit(); });
    }
    // The event always goes on to QDialog after the checks.
    return QDialog::eventFilter(watched, event);
}

// Esc never throws the receipt away: in the line panel it is the panel's "Zpět" (the line is
// abandoned, the receipt stays); elsewhere it does nothing. The receipt is left only by the
// header's "Zpět" or the window's close button.
void TFprijem::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_lineMode) {
            // as if "Zpět" were clicked: the focus goes there first, so the fields' checks are skipped
            suitempButton5->setFocus(Qt::OtherFocusReason);
            suitempButton5->click();
        }
        // Accepted in header mode too, so Esc never reaches QDialog's default handling.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFprijem::suitempButton2Click() {
    m_headerKeys.setActive(false);
    PanelRadek->show();
    m_lineMode = true;
    // Starts a fresh line from the document with zero sale prices.
    m_line = m_doc->newLine();
    m_pc = m_pcsd = 0;
    showLine();
    showPrices();
    // The quantity is cleared after showLine, so it starts empty whatever showLine wrote.
    DBEdit5->clear();
    Edit1->clear();
    Edit1->setFocus();
    m_lineKeys.setActive(true);
}

void TFprijem::suitempButtonOpravitClick() {
    if (m_lineMode) return;
    // On an empty receipt, Opravit works as Přidat.
    if (m_doc->lineCount() == 0) {
        suitempButton2Click();
        return;
    }
    // With no current row the first line is taken.
    const ReceiptLine l = m_doc->line(std::max(0, DBGrid1->currentIndex().row()));
    if (const auto r = m_doc->canCorrect(l)) {
        refuse(*r);
        return;
    }
    m_headerKeys.setActive(false);
    m_line = l;
    m_doc->salePrices(l.jkpov, m_pc, m_pcsd);
    PanelRadek->show();
    m_lineMode = true;
    Edit1->clear();
    showLine();
    showPrices();
    // The item is already known, so editing starts at the quantity.
    DBEdit5->setFocus();
    DBEdit5->selectAll();
    m_lineKeys.setActive(true);
}

void TFprijem::suiButton1Click() {
    m_headerKeys.setActive(false);
    struct On {
        TFprijem *w;
        ~On() {
            // Runs on every return, early ones included, but gives the header keys back only in
            // header mode.
            if (!w->m_lineMode) w->m_headerKeys.setActive(true);
        }
    } on{this};
    // Nothing happens on an empty receipt or while a line is open.
    if (m_doc->lineCount() == 0 || m_lineMode) return;
    const ReceiptLine l = m_doc->line(std::max(0, DBGrid1->currentIndex().row()));
    if (const auto r = m_doc->canDelete(l)) {
        refuse(*r);
        return;
    }
    // 1 is the first button, "Smazat".
    if (m_dotaz.ask(this, QStringLiteral("Opravdu smazat řádek?"),
                    {QStringLiteral("Smazat"), QStringLiteral("Ne")}, MsgIcon::Question) == 1) {
        m_doc->deleteLine(l);
        SoucetD();
    }
}

void TFprijem::Edit1Exit() {
    // An empty entry field starts no lookup.
    if (Edit1->text().isEmpty()) return;
    // The lookup works on a copy. The entry text is replaced by the mapped form even when the
    // lookup is refused, but m_line changes only on success.
    ReceiptLine found = m_line;
    const ItemLookup r = m_doc->lookup(Edit1->text(), found);
    Edit1->setText(r.mapped);
    if (r.refused) {
        refuse(*r.refused);
        return;
    }
    m_line = found;
    m_pc = r.pc;
    m_pcsd = r.pcsd;
    showLine();
    // A quantity from the lookup overrides the one showLine wrote.
    if (r.quantity) DBEdit5->setText(plainNumber(*r.quantity));
    showPrices();
    DBEdit5->setFocus();
    DBEdit5->selectAll();
}

bool TFprijem::DBEdit5Exit(QWidget *to) {
    if (!readNumbers()) return false;
    // The rounded values are written back into the fields.
    m_doc->roundLine(m_line);
    DBEdit5->setText(plainNumber(m_line.mnoz));
    DBEdit6->setText(formatPattern(m_line.nc, fmt::money));
    // Going to F3 or Zpět keeps the rounded numbers but skips the price display and the quantity
    // check.
    if (to == suitempButton3 || to == suitempButton5 || to == suitempButton10) return true;
    showPrices();
    if (const auto r = m_doc->processQuantity(m_line)) {
        refuse(*r);
        return false;
    }
    // Celkem is shown only after processQuantity accepts the line.
    DBEdit7->setText(formatPattern(m_line.cenar, fmt::money));
    return true;
}

void TFprijem::Button4Click() {
    if (!m_lineMode) return;
    if (!readNumbers()) return;
    m_doc->roundLine(m_line);
    // A line without an item cannot be written; the focus goes back to the entry field.
    if (m_line.jkpov.isEmpty()) {
        refuse({QStringLiteral("Položka nenalezena."), Focus::Entry});
        return;
    }
    // the stock checks again: a click may come right after a refused field
    if (const auto r = m_doc->processQuantity(m_line)) {
        refuse(*r);
        return;
    }
    if (const auto r = m_doc->writeLine(m_line)) {
        refuse(*r);
        return;
    }
    // A written line closes the panel just as Zpět does.
    suitempButton5Click();
}

void TFprijem::suitempButton5Click() {
    m_lineKeys.setActive(false);
    PanelRadek->hide();
    m_lineMode = false;
    // SoucetD refreshes the totals and puts the cursor back on the current line before the header
    // keys return.
    SoucetD();
    m_headerKeys.setActive(true);
}

void TFprijem::suitempButton9Click() {
    // The flag and the disabled button stop a second save, such as a repeated Enter, while one is
    // running.
    if (m_saving || !suitempButton9->isEnabled() || !isVisible()) return;
    m_saving = true;
    suitempButton9->setEnabled(false);
    struct Again {
        TFprijem *w;
        ~Again() {
            w->m_saving = false;
            w->suitempButton9->setEnabled(true);
        }
    } again{this};
    readHeaderFields();
    // A refusal keeps the editor open and the button enabled.
    if (const auto r = m_doc->save(editMode, documentNumber)) {
        refuse(*r);
        return;
    }
    if (m_doc->lastSaveRecovered())
        m_dotaz.ask(this,
                    QStringLiteral("Spojení s databází se při ukládání přerušilo, doklad se však uložil pod "
                                   "číslem %1.")
                        .arg(documentNumber),
                    {QStringLiteral("OK")}, MsgIcon::Information);
    // A successful save closes the editor the way the header's Zpět does.
    suitempButton10Click();
}

void TFprijem::suitempButton10Click() {
    // Uložit is enabled again before the window closes, so the next showing starts with it usable.
    suitempButton9->setEnabled(true);
    accept();
}

void TFprijem::done(int r) {
    // FormClose: keys off, scratch tables dropped, whatever closed the window
    m_headerKeys.setActive(false);
    m_lineKeys.setActive(false);
    m_lineMode = false;
    if (m_itemPicker) m_itemPicker->closeList(); // the picker's list lives as long as the receipt
    // m_doc is null before the first edit, so nothing is dropped then.
    if (m_doc) guard([this] { m_doc->dropScratchTables(); });
    QDialog::done(r);
}
