#pragma once
// One receipt being entered or corrected: its scratch tables, the item lookup of line entry,
// the quantity, price and stock rules, the totals by VAT rate and the save with its checks and
// numbering. The editor window drives it; tests drive it directly against the database.

#include "common/database.h"
#include "common/rowset.h"
#include "common/scratchrecord.h"
#include "receipt/editmode.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>

// Where the editor puts the focus after a refused step.
enum class Focus { None, Entry, Quantity, Price, Date, Grid, Ico };

// A refusal: the message for the editor's message box and where the focus goes afterwards.
struct Refusal {
    QString text;
    Focus focus = Focus::None;
    QStringList buttons{QStringLiteral("OK")};
};

// One line as the line panel edits it (the columns of prirad).
struct ReceiptLine {
    int id = 0;
    qint64 cislodokla = 0;
    QString stredisko, jkpov, nazev, mj, ean, polozka;
    double mnoz = 0, nc = 0, cenar = 0, zustatek = 0;
    int dph = 0;
    QDateTime kdy;
    bool isNew = true; // added, not yet written
};

// What the entry field found.
struct ItemLookup {
    QString mapped;                 // the field's text after keyboard-row mapping
    std::optional<Refusal> refused; // "Položka nenalezena."
    std::optional<double> quantity; // from a prefix before the "°°" marker
    double pc = 0, pcsd = 0;        // sale prices for the display fields
};

struct Totals {
    double s0 = 0, sS = 0, sN = 0, sV = 0;
    static QString text(double v); // "1 234,50"
};

class ReceiptDocument {
public:
    ReceiptDocument(Db &db, const QString &cisloPC, const QString &stredisko);

    const QString &cisloPC() const { return m_ws; }
    const QString &stredisko() const { return m_stredisko; }
    QString headerTable() const;
    QString linesTable() const;

    // Preparing: empty scratch tables and a new header row, or a copy of receipt `number`.
    void prepareNew(const QDateTime &now = QDateTime::currentDateTime());
    void prepareCorrection(qint64 number);
    // The address list and the quick-number list used by the lookups; progress gets the busy
    // window's text before each step.
    void loadCodeLists(const std::function<void(const QString &)> &progress = {});
    // The quick-number list alone (after an item card was saved).
    void loadQuickNumbers();

    // How many characters a text column of the header takes (0 when unknown).
    int textLimit(const QString &column);

    // Header row (columns of prijem). Changes stay in memory until postHeader().
    QVariant header(const QString &column) const;
    void setHeader(const QString &column, const QVariant &value);
    void postHeader();

    // Leaving "IČO" or "Čís.dokladu dodavatele": the supplier of this IČO (exact, whole value)
    // in the address list read when the receipt was prepared; its name and address go into the
    // header. Refused with "IČO nenalezeno." otherwise.
    std::optional<Refusal> checkIco(const QString &ico);

    // Lines as the grid shows them, read from the scratch table.
    RecordModel &lines() { return m_lines; }
    void reloadLines();
    int lineCount() const { return m_lines.rowCount(); }
    ReceiptLine line(int row) const;

    // "Přidat": a new line with centre, number and stock-card key. The key is the workstation
    // and the time; a line added in the same millisecond as the one before, or while keys of a
    // bulk import still lie ahead of the clock, takes the next free millisecond.
    ReceiptLine newLine(const QDateTime &now = QDateTime::currentDateTime());
    // Already issued from: refused for correction and deletion.
    static bool issuedFrom(const ReceiptLine &l) { return l.zustatek != l.mnoz; }
    std::optional<Refusal> canCorrect(const ReceiptLine &l) const;
    std::optional<Refusal> canDelete(const ReceiptLine &l) const;
    void deleteLine(const ReceiptLine &l);
    // Sale prices of the line's item for "Opravit" (false when the item is gone).
    bool salePrices(const QString &jkpov, double &pc, double &pcsd);

    // Leaving "Vstup": fills the line from the catalogue or refuses.
    ItemLookup lookup(const QString &entryText, ReceiptLine &l);
    // Leaving "Množství" or "NC": rounding always; with checks, the stock rules of returns and
    // the line total.
    void roundLine(ReceiptLine &l) const;
    std::optional<Refusal> processQuantity(ReceiptLine &l);
    // "Zapsat": the checks, then ZUSTATEK, KDY and the row in the scratch table.
    std::optional<Refusal> writeLine(ReceiptLine &l, const QDateTime &now = QDateTime::currentDateTime());
    // The rules a line must pass before it is written: the stock rules of returns with the
    // line total (as leaving "Množství"), then the checks of "Zapsat".
    std::optional<Refusal> lineRules(ReceiptLine &l);
    // New lines that have passed lineRules, written in one go (an imported invoice).
    void appendLines(QVector<ReceiptLine> &lines, const QDateTime &now = QDateTime::currentDateTime());

    Totals totals() const;

    // "Uložit": the checks in their order, the number for a new receipt and the script in one
    // transaction. A refusal leaves everything as it was; a database error is thrown after the
    // transaction was rolled back, with the scratch tables intact for another try.
    std::optional<Refusal> save(EditMode editMode, qint64 &documentNumber);
    // The last save found that the receipt had already landed, its answer having been lost
    // with the connection; documentNumber holds the number it got.
    bool lastSaveRecovered() const { return m_recovered; }
    // Number for a new receipt dated `datum` (also used by tests).
    qint64 nextNumber(const QDate &datum);
    static std::optional<qint64> numberBase(const QDate &datum, const QString &stredisko);

    // Drops the scratch tables.
    void dropScratchTables();

    // A receipt left in the workstation's scratch tables by a run that ended without closing
    // the editor (a crash, a power cut): its number (0 for a new receipt) and its lines.
    struct Pending {
        qint64 number = 0;
        int lines = 0;
    };
    std::optional<Pending> pendingReceipt();
    // Continues that receipt: the scratch tables are kept and read as they are.
    void resumePending();

    const QHash<QString, QString> &quickNumbers() const { return m_quick; }
    const RowSet &addresses() const { return m_addresses; }

private:
    QString lineKeyCondition(const ReceiptLine &l) const;
    // The checks of "Uložit" in their order: the closed period, the sign rule, return lines
    // given twice.
    std::optional<Refusal> checkClosedPeriod(const QDate &datum);
    std::optional<Refusal> checkSigns() const;
    std::optional<Refusal> checkReturnsOnce();
    // The statements that move the scratch rows into prijem and prirad.
    QStringList moveStatements() const;
    std::optional<Refusal> saveChecked(EditMode editMode, qint64 &documentNumber);
    void saveNew(const QDate &datum, qint64 &documentNumber);
    // After a lost answer to the save: finds whether it landed, or says that it did not.
    void recoverLostAnswer(const DbError &e, qint64 number, qint64 &documentNumber);
    // Whether the new receipt of the last attempt reached prijem: its first line's key (unique)
    // or, without lines, its header under the number it was to get. Its number, or nullopt.
    std::optional<qint64> findLanded(qint64 attempted);

    Db &m_db;
    QString m_ws;
    QString m_stredisko;
    ScratchRecord m_header;
    RecordModel m_lines;
    QHash<QString, QString> m_quick; // quick number (as a number) -> item code
    RowSet m_addresses;
    // Time of the newest line key handed out or found stored for this workstation.
    QDateTime m_lastKeyTime;
    bool m_keysSynced = false;
    void syncLineKeys(const QDateTime &now);
    std::optional<Refusal> writeChecks(const ReceiptLine &l);
    QString lineValues(const ReceiptLine &l) const;
    QHash<QString, int> m_lengths;
    std::optional<qint64> m_uncertain; // a new receipt's number whose save may have landed
    bool m_recovered = false;
};

// Workstations of one centre take receipt numbers one after another: the number is read and the
// rows inserted while this server lock of the centre is held (30 s at most, then an error).
class CentreNumberLock {
public:
    CentreNumberLock(Db &db, const QString &stredisko);
    ~CentreNumberLock();
    CentreNumberLock(const CentreNumberLock &) = delete;
    CentreNumberLock &operator=(const CentreNumberLock &) = delete;

private:
    Db &m_db;
    QString m_name;
};

QString polozkaKey(const QString &cisloPC, const QDateTime &t);
