#pragma once
// The e-invoice a new receipt is made from, for the receipt editor: the file read and the
// questions asked before the editor opens (already received, a supplier not in the address
// book), the header and lines put into the prepared receipt, "Nespárované řádky" for the lines
// without an item, and the status line under the header (totals, differences, warnings). The
// statements and matching rules live in IsdocImport.

#include "common/context.h"
#include "platform/messagebox.h"
#include "receipt/isdoc.h"
#include "receipt/isdocimport.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class ReceiptDocument;
class TFnabcen;

class ReceiptInvoice {
public:
    // The catalogue's card window for a new item started from `draft` (column -> value): the code
    // of the card saved, or nothing.
    using NewCardWindow =
        std::function<std::optional<QString>(QWidget *owner, const QHash<QString, QVariant> &draft)>;

    // `editor`: the window the questions and "Nespárované řádky" stand over.
    ReceiptInvoice(QWidget *editor, AppContext &context);
    ~ReceiptInvoice();

    // No e-invoice (a receipt typed by hand, or one continued instead).
    void clear();
    // Reads the file and asks what it needs to ask; false when the receipt is not to be made
    // (the file refused, or the operator went back).
    bool prepare(const QString &file);
    bool active() const { return m_invoice.has_value(); }
    const std::optional<IsdocInvoice> &invoice() const { return m_invoice; }
    const QVector<ImportLine> &lines() const { return m_lines; }

    // Puts the invoice's header and the lines with an item into the prepared receipt; true when
    // every line found its item.
    bool apply(ReceiptDocument &doc);
    // "Nespárované řádky" for the lines not on the receipt, then the lines chosen there written
    // and their codes remembered; true when every line is on the receipt.
    bool resolveUnmatched(ReceiptDocument &doc, TFnabcen *itemPicker, const NewCardWindow &newCard);
    // Some lines are neither on the receipt nor left out.
    bool unresolved() const;

    // The status line: the totals of the receipt and the invoice, the lines waiting or left
    // out, a VAT rate that differs, the reader's warnings; `warn` when any of them needs a look.
    struct Status {
        QString text;
        bool warn = false;
    };
    Status status(ReceiptDocument &doc) const;

private:
    QWidget *m_editor;
    AppContext &m_ctx;
    Dotaz m_dotaz{QStringLiteral("Prodejna příjem")};
    std::unique_ptr<IsdocImport> m_import;
    std::optional<IsdocInvoice> m_invoice;
    QVector<ImportLine> m_lines;
    QStringList m_warnings;
};
