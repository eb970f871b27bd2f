#pragma once
// One item card edited in the workstation's scratch table "tmp" + {ws} + "sez": a template row
// for a new item or a copy of the item's row for a correction, the checks made while the
// operator moves through its fields, and the save script that carries it into seznam in one
// transaction. With a main centre configured a new item is inserted at every centre and a
// correction reaches every centre that has the item code.

#include "common/database.h"
#include "common/scratchrecord.h"
#include "common/sqltext.h"

#include <QMap>
#include <QStringList>
#include <optional>

class ItemCard {
public:
    // `mainCentre` is the configured main centre (empty: none).
    ItemCard(Db &db, const QString &workstation, const QString &stredisko, const QString &mainCentre);

    // The panel's fields: the column each shows, in the panel's order.
    static const QStringList &editedColumns();
    // The twenty columns of the update block, in their order.
    static const QStringList &updateColumns();
    static bool isNumberColumn(const QString &column);

    // "Přidat": the scratch table made afresh with the template row of a new card; with a
    // main centre, the other centres the card will be copied to.
    void startNew();
    // "Opravit": the scratch table made afresh as a copy of row `id`; with a main centre, the
    // ids of the item's rows at the other centres.
    void startCorrect(qint64 id);
    // "Zpět": nothing is written; the scratch table stays until the next start or closing.
    void cancel() { m_editing = false; }
    bool editing() const { return m_editing; }
    // 0 for a new card.
    qint64 id() const;
    bool isNew() const { return id() == 0; }
    ScratchRecord &record() { return m_record; }
    const QStringList &copyCentres() const { return m_copyCentres; }
    const QString &otherCentreIds() const { return m_otherCentreIds; }
    // Characters a text column takes (0: not a text column).
    int textLimit(const QString &column);

    // Leaving "JKP": a code of fewer than 5, of 8 or of 13 characters could be taken for a
    // quick number or an EAN.
    static bool codeLengthRefused(const QString &code);
    // Leaving "Fofr": the message when the quick number is too large or exactly one other item
    // of the centre carries it.
    std::optional<QString> checkFofr(const QString &text);
    // Leaving "EAN" or "Katalog": the code after the keyboard-row mapping and the "°°" cut, and
    // the message when another item of the centre carries it as its EAN or as an alias.
    struct EanCheck {
        QString normalised;
        std::optional<QString> refusal;
    };
    EanCheck checkEan(const QString &text);
    // The normalisation alone.
    static QString normalisedEan(const QString &text);

    // The prices: rate = 1 + DPH / 100 with DPH a whole number.
    static double pcsdFromPc(double pc, int dph);
    static double pcFromPcsd(double pcsd, int dph);
    // The warning when PC s DPH differs from PC × rate by more than 0,01.
    static std::optional<QString> agreementWarning(double pc, double pcsd, int dph);
    // "Sleva Kč" from "Sleva %" (nullopt: leave it as it is).
    static std::optional<double> discount(double percent, double pcsd);

    // The field texts of the panel by column.
    using Values = QMap<QString, QString>;
    // The script of "Zapsat", from "START TRANSACTION;" to "COMMIT;", one fragment per line.
    SqlText saveScript(const Values &values) const;
    // "Zapsat": the fields reach the scratch row, the script is written to `scriptFile` and run
    // in one transaction. A failure rolls everything back (no centre gets the card) and is
    // thrown; the card stays for another try. Returns the card's item code.
    QString save(const Values &values, const QString &scriptFile);

    // Closing the window: the scratch table is dropped.
    void close() { m_record.drop(); }

private:
    QStringList updateBlock(const Values &values, const QString &where) const;

    Db &m_db;
    QString m_stredisko, m_mainCentre;
    ScratchRecord m_record;
    bool m_editing = false;
    QStringList m_copyCentres;
    QString m_otherCentreIds;
    QHash<QString, int> m_lengths;
};
