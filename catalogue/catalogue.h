#pragma once
// The item catalogue of the current centre: the list's statement with its conditions, the
// columns of its grid, the search by EAN, the supplier of an item's latest receipt and the
// print of the active items.

#include "common/database.h"
#include "common/rowset.h"
#include "common/sqltext.h"

#include <optional>

namespace catalogue {
// A scanned code as it is looked up: the text after the first "°°" (at most 20 characters),
// or the whole text without the marker. The keyboard-row mapping comes first.
QString normalisedEan(const QString &mapped);
} // namespace catalogue

class Catalogue {
public:
    Catalogue(Db &db, const QString &stredisko) : m_db(db), m_stredisko(stredisko) {}

    // The conditions the window sets.
    enum class Active { All = 0, ActiveOnly = 1, InactiveOnly = 2 }; // "Vše", "jen Aktivní", "jen Neaktivní"
    struct Conditions {
        Active active = Active::ActiveOnly;
        bool groupOnly = false; // "jen skupina"
        QString group;
        QString filterCondition;
    };

    SqlText listStatement(const Conditions &c) const;
    RowSet readList(const Conditions &c) { return m_db.select(listStatement(c)); }
    // The grid's columns in their order, titles and widths.
    static QList<ColumnSpec> columns();

    // "Hledat EAN": the text after the keyboard-row mapping, and the item code of the first
    // item or alias of the centre carrying the code (nullopt: "Položka EAN nenalezena.").
    struct EanSearch {
        QString mapped;
        std::optional<QString> jkpov;
    };
    EanSearch findByEan(const QString &text);
    // The item code of the first item or alias of the centre carrying exactly this code.
    std::optional<QString> itemOfEan(const QString &code);

    // The id of the centre's item with this code, whatever its active state.
    std::optional<qint64> idOfItem(const QString &jkpov);

    // The supplier line: name, town, street and post office of the receipt with the highest
    // number among the item's receipt lines, separated by single spaces.
    QString supplierLine(const QString &stredisko, const QString &jkpov);

    // "Opis": the active items of every centre, by group and code.
    static SqlText printStatement(bool groupOnly, const QString &group);

private:
    Db &m_db;
    QString m_stredisko;
};
