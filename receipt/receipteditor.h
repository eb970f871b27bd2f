#pragma once
// What the receipt subsystem offers the journal: an editor of one receipt. The journal sets
// editMode ("N" new receipt, "O" correction) and documentNumber (0, or the receipt's number)
// before showing it, and reads documentNumber back afterwards (the number a new receipt got).

#include <QString>

class ReceiptEditorContract {
public:
    virtual ~ReceiptEditorContract() = default;
    QString editMode;
    qint64 documentNumber = 0;
    virtual void showModal() = 0;
};
