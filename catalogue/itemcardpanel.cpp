/*
 * Runs the item card panel: it lays the card's fields out in a grid, fills them from the scratch
 * row of ItemCard, checks each field as the operator leaves it, and hands the field texts back to
 * ItemCard when the card is written. startNew or startCorrect shows the panel, makes ItemCard
 * prepare the scratch row and then copies that row into the fields with showCard. An event filter
 * on the checked fields runs the exit handlers, and m_checking keeps a check's own message box
 * from starting another check. "Zapsat" gathers the texts with cardValues and calls
 * ItemCard::save, then emits saved; "Zpět" cancels and emits abandoned.
 */
#include "catalogue/itemcardpanel.h"

#include "common/helpers.h"
#include "common/numfmt.h"
#include "common/vocabulary.h"
#include "platform/busy.h"
#include "platform/fieldlimit.h"
#include "platform/focusexit.h"
#include "platform/formstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Value key under which each tick is stored, with the check box's object name as the section.
const QString kChecked = QStringLiteral("Checked");
// POVAHA codes in the same order as the "Povaha" items (Kusy, Vážené, Práce), so a combo index and
// a code map to each other by position.
const QStringList kPovaha{QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("P")};

// Empty or unreadable text counts as 0, and a zero price is what lets DBEdit5Exit and DBEdit11Exit
// fill the other price.
double number(const QLineEdit *e) {
    return parseNumber(e->text()).value_or(0);
}
// The int cast drops the fraction, so a parsed 21.5 gives 21 and unreadable text gives 0.
int wholeNumber(const QString &text) {
    return int(parseNumber(text).value_or(0));
}
} // namespace

// The panel starts hidden and is shown only by startNew or startCorrect.
ItemCardPanel::ItemCardPanel(QWidget *window, Db *db, ItemCard &card)
    : QWidget(window), WindowGuard(window, db), m_card(card) {
    setObjectName(QStringLiteral("Panel1"));
    createLayout();
    createConnections();
    hide();
}

// Four field columns over five rows, each taking two grid columns: the label at col*2 and the
// field at col*2+1.
void ItemCardPanel::createLayout() {
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    auto text = [this](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        return e;
    };
    auto choice = [this](const char *name, const QString &caption, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setAccessibleName(caption);
        c->addItems(items);
        return c;
    };
    // The label is the field's buddy, so its mnemonic focuses the field; an `extra` widget sits
    // right of the field, with the field taking the spare width.
    auto place = [&](int row, int col, const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, this);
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
    // This field only mirrors "MJ" through the connection in createConnections, so the operator
    // can neither type in it nor tab into it.
    DBEdit9->setReadOnly(true);
    DBEdit9->setFocusPolicy(Qt::NoFocus);
    DBEdit9->setMaximumWidth(40);
    DBComboBox2 = choice("DBComboBox2", QStringLiteral("DPH"),
                         {QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("21")});
    // Editable so that a rate outside 10, 15 and 21 can be typed; NoInsert keeps a typed rate out
    // of the list.
    DBComboBox2->setEditable(true);
    DBComboBox2->setInsertPolicy(QComboBox::NoInsert);
    DBEdit5 = text("DBEdit5", QStringLiteral("PC"));
    DBEdit11 = text("DBEdit11", QStringLiteral("PC s DPH"));
    suiCheckBox3 = new QCheckBox(QStringLiteral("poč."), this);
    suiCheckBox3->setObjectName(QStringLiteral("suiCheckBox3"));
    suiCheckBox3->setToolTip(QStringLiteral("Přepočítá PC podle PCsd"));
    suiCheckBox4 = new QCheckBox(QStringLiteral("poč."), this);
    suiCheckBox4->setObjectName(QStringLiteral("suiCheckBox4"));
    suiCheckBox4->setToolTip(QStringLiteral("Přepočítá PCsD podle PC"));
    suiDBEdit5 = text("suiDBEdit5", QStringLiteral("Sleva %"));
    suiDBEdit6 = text("suiDBEdit6", QStringLiteral("Sleva Kč"));
    DBEdit10 = text("DBEdit10", QStringLiteral("Fofr"));
    DBEdit4 = text("DBEdit4", QStringLiteral("EAN"));
    DBEdit4->setMinimumWidth(110); // a whole EAN-13 beside "další EAN"
    suiButton2 = new QPushButton(QStringLiteral("další EAN"), this);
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
    // Only the field columns 1, 3, 5 and 7 stretch; the label columns keep their natural width.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);

    Button3 = new QPushButton(QStringLiteral("Zapsat"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("Zpět"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addStretch(1);
    auto *panel = new QHBoxLayout(this);
    panel->setContentsMargins(0, 4, 0, 0);
    panel->addLayout(grid, 1);
    panel->addLayout(buttons);

    // tab order: the fields as the card lists them, then "Zapsat" and "Zpět"
    const QList<QWidget *> order{DBEdit1,    DBEdit3,       DBEdit2,  suiDBEdit2,  DBEdit7,    DBEdit8,
                                 suiDBEdit1, RxDBComboBox1, DBEdit6,  DBComboBox2, DBEdit5,    DBEdit11,
                                 suiDBEdit5, suiDBEdit6,    DBEdit10, DBEdit4,     suiDBEdit4, suiDBEdit3,
                                 suiDBEdit7, RxDBComboBox2, Button3,  Button4};
    // Each widget is chained after the one before it, which gives the full order in a single pass.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Only fields that have an exit handler in eventFilter get the filter; leaving any other field
    // runs no check.
    for (QLineEdit *e :
         {DBEdit1, DBEdit10, DBEdit4, suiDBEdit7, DBEdit2, suiDBEdit4, DBEdit5, DBEdit11, suiDBEdit5})
        e->installEventFilter(this);
}

void ItemCardPanel::createConnections() {
    // Handlers are connected through the window guard, which the header says these handlers use.
    connectGuarded(Button3, &QPushButton::clicked, this, &ItemCardPanel::Button3Click);
    connectGuarded(Button4, &QPushButton::clicked, this, &ItemCardPanel::Button4Click);
    connectGuarded(suiButton2, &QPushButton::clicked, this, &ItemCardPanel::aliasesRequested);
    // The two "poč." ticks exclude each other: ticking one clears the other, and both may be off.
    connectGuarded(suiCheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (on) suiCheckBox4->setChecked(false);
    });
    connectGuarded(suiCheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        if (on) suiCheckBox3->setChecked(false);
    });
    connect(DBEdit3, &QLineEdit::textChanged, DBEdit9, &QLineEdit::setText);
}

// A tick with no stored entry reads 0 and starts unticked.
void ItemCardPanel::restoreTicks(const FormState &state) {
    suiCheckBox3->setChecked(state.readInt(suiCheckBox3->objectName(), kChecked, 0) != 0);
    suiCheckBox4->setChecked(state.readInt(suiCheckBox4->objectName(), kChecked, 0) != 0);
}

void ItemCardPanel::keepTicks(FormState &state) const {
    state.writeInt(suiCheckBox3->objectName(), kChecked, suiCheckBox3->isChecked() ? 1 : 0);
    state.writeInt(suiCheckBox4->objectName(), kChecked, suiCheckBox4->isChecked() ? 1 : 0);
}

// One "OK" answer only; afterwards the focus goes back to `focus` so the operator stays on the
// refused field, and a null `focus` leaves it wherever it had moved, as the price warning does.
void ItemCardPanel::refuse(const QString &text, QWidget *focus, MsgIcon icon) {
    m_dotaz.ask(window(), text, {QStringLiteral("OK")}, icon);
    if (focus) focus->setFocus();
}

// The draft values are set after ItemCard has written the template row, so they replace the
// template's values, and showCard comes after them so the fields show them.
void ItemCardPanel::startNew(const QHash<QString, QVariant> &draft) {
    show();
    m_card.startNew();
    for (auto it = draft.cbegin(); it != draft.cend(); ++it)
        m_card.record().setValue(it.key(), it.value());
    showCard();
    DBEdit1->setFocus();
}

// Without `onPrice` the focus is not moved.
void ItemCardPanel::startCorrect(qint64 id, bool onPrice) {
    show();
    m_card.startCorrect(id);
    showCard();
    if (onPrice) DBEdit5->setFocus();
}

// The checks run as a field of the card is left for another field of the window, and only
// while a card is edited; leaving for "Zpět" or "OK" skips those of the code and quick number.
bool ItemCardPanel::eventFilter(QObject *watched, QEvent *event) {
    // While a check is running, its message box moves the focus too, and this early return stops
    // that move from starting a second check.
    QWidget *to = m_checking ? nullptr : focusMovedWithin(window(), event);
    if (!to || !editing()) return QWidget::eventFilter(watched, event);
    m_checking = true;
    // The destructor clears m_checking on every way out of the filter, including an exception
    // thrown by a handler.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_checking};
    // Going to "Zpět" or to the window's "OK" button skips the JKP and Fofr checks; EAN and
    // Katalog still reach DBEdit4Exit, which only normalises the code on that path.
    const bool leavingCard = to == Button4 || (m_leave && to == m_leave);
    if (watched == DBEdit1) {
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
    // The event is never consumed, so the focus change always goes ahead after the check.
    return QWidget::eventFilter(watched, event);
}

// Each text field's length limit comes from ItemCard::textLimit for its column, and numbers are
// shown through plainNumber.
void ItemCardPanel::showCard() {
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
    // The quick number takes at most four characters.
    FieldLimit::apply(DBEdit10, 4);
    showNumber(DBEdit10, QStringLiteral("FOFRCISLO"));
    // DPH is written into the edit text as a whole number, so a rate that is not in the list still
    // shows.
    DBComboBox2->setEditText(QString::number(r.value(col::DPH).toInt()));
    // An unknown or empty POVAHA gives indexOf -1, which std::max turns into 0 (Kusy).
    RxDBComboBox1->setCurrentIndex(
        std::max(0, int(kPovaha.indexOf(r.value(QStringLiteral("POVAHA")).toString()))));
    // Only "A" shows as Aktivní; any other value, empty included, shows Neaktivní.
    RxDBComboBox2->setCurrentIndex(r.value(QStringLiteral("AKTIVNI")).toString() == QLatin1String("A") ? 0
                                                                                                       : 1);
}

// Texts go out as typed, and numbers are converted later by ItemCard. A "Povaha" index with no
// code falls back to "K", and the read-only MJ copy is not included.
ItemCard::Values ItemCardPanel::cardValues() const {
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

// The script is written to a.txt in the current directory. save throws on failure, so saved is
// emitted only after a successful write, and the card stays open for another try.
void ItemCardPanel::Button3Click() {
    if (!editing()) return;
    const QString code = m_card.save(cardValues(), QDir::current().filePath(QStringLiteral("a.txt")));
    emit saved(code);
}

// Nothing is written and the scratch table stays; the list window decides what follows.
void ItemCardPanel::Button4Click() {
    m_card.cancel();
    emit abandoned();
}

// The length check comes first. findInList also makes the found row the list's current row, and
// without findInList the code's uniqueness is not checked. A found code is refused for a new card,
// or when it belongs to another item's id; a correction may keep its own code.
void ItemCardPanel::DBEdit1Exit() {
    const QString code = DBEdit1->text();
    if (ItemCard::codeLengthRefused(code)) {
        refuse(QStringLiteral("Chybná délka. (fofr, EAN)"), DBEdit1);
        return;
    }
    const std::optional<qint64> listed = findInList ? findInList(code) : std::nullopt;
    if (!listed) return;
    if (m_card.isNew() || *listed != m_card.id()) refuse(QStringLiteral("Toto JKP již existuje."), DBEdit1);
}

// The hourglass stays up while ItemCard looks up the quick number.
void ItemCardPanel::DBEdit10Exit() {
    const CursorScope hourglass;
    if (const std::optional<QString> refusal = m_card.checkFofr(DBEdit10->text())) refuse(*refusal, DBEdit10);
}

// When leaving for "Zpět" or "OK" the code is only normalised and no lookup runs. Otherwise the
// normalised text is written back even when the code is refused.
void ItemCardPanel::DBEdit4Exit(QWidget *to) {
    if (to == Button4 || (m_leave && to == m_leave)) {
        DBEdit4->setText(ItemCard::normalisedEan(DBEdit4->text()));
        return;
    }
    const CursorScope hourglass;
    const ItemCard::EanCheck c = m_card.checkEan(DBEdit4->text());
    DBEdit4->setText(c.normalised);
    if (c.refusal) refuse(*c.refusal, DBEdit4);
}

// Zkratka is filled only while it is empty, from the first 20 characters of Název; a typed Zkratka
// is kept.
void ItemCardPanel::nameExit() {
    if (suiDBEdit2->text().isEmpty()) suiDBEdit2->setText(LeftChars(DBEdit2->text(), 20));
}

// PC s DPH is recalculated when it is zero or the "poč." tick beside PC s DPH is on. With rate = 1
// + DPH / 100, PC 100 at DPH 21 gives 100 × 1.21 = 121. The agreement test runs in either case.
void ItemCardPanel::DBEdit5Exit() {
    const int dph = wholeNumber(DBComboBox2->currentText());
    if (number(DBEdit11) == 0 || suiCheckBox4->isChecked())
        DBEdit11->setText(plainNumber(ItemCard::pcsdFromPc(number(DBEdit5), dph)));
    agreementTest();
}

// The same in reverse: PC s DPH 121 at DPH 21 gives PC 121 / 1.21 = 100 when PC is zero or the
// tick beside PC is on.
void ItemCardPanel::DBEdit11Exit() {
    const int dph = wholeNumber(DBComboBox2->currentText());
    if (number(DBEdit5) == 0 || suiCheckBox3->isChecked())
        DBEdit5->setText(plainNumber(ItemCard::pcFromPcsd(number(DBEdit11), dph)));
    agreementTest();
}

// Shown as a warning and the focus is not moved, so the operator can go on with both prices as
// typed.
void ItemCardPanel::agreementTest() {
    const int dph = wholeNumber(DBComboBox2->currentText());
    if (const std::optional<QString> warning =
            ItemCard::agreementWarning(number(DBEdit5), number(DBEdit11), dph))
        refuse(*warning, nullptr, MsgIcon::Warning);
}

// When ItemCard::discount returns nothing, Sleva Kč keeps what it had.
void ItemCardPanel::suiDBEdit5Exit() {
    if (const std::optional<double> kc = ItemCard::discount(number(suiDBEdit5), number(DBEdit11)))
        suiDBEdit6->setText(plainNumber(*kc));
}
