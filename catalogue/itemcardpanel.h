#pragma once
// The item card panel of "Seznam zboží" (Panel1): the fields of the card being added or
// corrected, checked as they are left (code length and uniqueness, quick number, EAN against
// every item and alias of the centre, prices with and without VAT, discount), "další EAN",
// "Zapsat" and "Zpět". The statements and rules live in ItemCard; the list window beside it
// moves its list, and does what follows a saved or abandoned card.

#include "catalogue/itemcard.h"
#include "platform/guard.h"
#include "platform/messagebox.h"

#include <QWidget>
#include <functional>
#include <optional>

class FormState;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class ItemCardPanel : public QWidget, public WindowGuard {
    Q_OBJECT
public:
    // `window`: the list window the panel stands in, whose guard (and connection) its handlers use.
    ItemCardPanel(QWidget *window, Db *db, ItemCard &card);

    // The list's row of this item code, made the list's current row: its id, or nothing when the
    // list does not hold it. Given by the list window.
    std::function<std::optional<qint64>(const QString &code)> findInList;
    // The window's button that leaves the card without its checks ("OK").
    void setLeaveButton(QWidget *button) { m_leave = button; }

    bool editing() const { return m_card.editing(); }
    // A new card, starting with `draft` (column -> value); the focus on the code.
    void startNew(const QHash<QString, QVariant> &draft);
    // The correction of the item of this id; `onPrice` puts the focus on the price.
    void startCorrect(qint64 id, bool onPrice = false);
    // The two "poč." ticks, kept in the window's settings by their component names.
    void restoreTicks(const FormState &state);
    void keepTicks(FormState &state) const;

signals:
    // "Zapsat" stored the card under this code.
    void saved(const QString &code);
    // "Zpět": the card was thrown away.
    void abandoned();
    // "další EAN": the extra codes of the list's current item.
    void aliasesRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    void createConnections();
    void refuse(const QString &text, QWidget *focus, MsgIcon icon = MsgIcon::Stop);
    void showCard();
    ItemCard::Values cardValues() const;
    void Button3Click();           // Zapsat
    void Button4Click();           // Zpět
    void DBEdit1Exit();            // JKP
    void DBEdit10Exit();           // Fofr
    void DBEdit4Exit(QWidget *to); // EAN, Katalog
    void nameExit();               // Název, Účet 1
    void DBEdit5Exit();            // PC
    void DBEdit11Exit();           // PC s DPH
    void suiDBEdit5Exit();         // Sleva %
    void agreementTest();

    ItemCard &m_card;
    Dotaz m_dotaz{QStringLiteral("Seznam zboží")};
    QWidget *m_leave = nullptr;
    bool m_checking = false;

    QLineEdit *DBEdit1, *DBEdit3, *DBEdit2, *suiDBEdit2, *DBEdit7, *DBEdit8, *suiDBEdit1; // JKP .. Skupina
    QComboBox *RxDBComboBox1;                                                             // Povaha
    QLineEdit *DBEdit6, *DBEdit9;                                                         // Množ/MJ, MJ copy
    QComboBox *DBComboBox2;                                                               // DPH
    QLineEdit *DBEdit5, *DBEdit11;                                                        // PC, PC s DPH
    QCheckBox *suiCheckBox3, *suiCheckBox4;                                               // poč.
    QLineEdit *suiDBEdit5, *suiDBEdit6, *DBEdit10, *DBEdit4; // Sleva %, Sleva Kč, Fofr, EAN
    QPushButton *suiButton2;                                 // další EAN
    QLineEdit *suiDBEdit4, *suiDBEdit3, *suiDBEdit7;         // Účet 1, Účet 4, Katalog
    QComboBox *RxDBComboBox2;                                // Aktivní
    QPushButton *Button3, *Button4;                          // Zapsat, Zpět
};
