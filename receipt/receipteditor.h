#pragma once
// What the receipt subsystem offers the journal: an editor of one receipt. The journal sets
// editMode (a new receipt or a correction) and documentNumber (0, or the receipt's number)
// before showing it, and reads documentNumber back afterwards (the number a new receipt got).
// A new receipt may start from a supplier's e-invoice (importFile).

#include "receipt/editmode.h"

#include <QString>

class ReceiptEditorContract {
public:
    virtual ~ReceiptEditorContract() = default;
    EditMode editMode = EditMode::New;
    qint64 documentNumber = 0;
    // With EditMode::New: the supplier's e-invoice (.isdoc, .isdocx) that the new receipt is
    // made from. The editor clears it; a file it refuses leaves documentNumber at 0.
    QString importFile;
    virtual void showModal() = 0;
};
