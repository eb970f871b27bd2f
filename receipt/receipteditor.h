#pragma once
// What the receipt subsystem offers the journal: an editor of one receipt.

#include "receipt/editmode.h"

#include <QString>

class ReceiptEditorContract {
public:
    virtual ~ReceiptEditorContract() = default;
    // Edits one receipt in the modal editor and returns when it closes. EditMode::New: a new
    // receipt (`documentNumber` 0), made from the supplier's e-invoice (.isdoc, .isdocx)
    // `importFile` when one is given; EditMode::Correction: the correction of receipt
    // `documentNumber`. Returns the receipt's number: the one a new receipt was saved under (0
    // when it was not saved or the file was refused), the corrected one's, or the one of a
    // receipt continued instead.
    virtual qint64 edit(EditMode editMode, qint64 documentNumber, const QString &importFile = {}) = 0;
};
