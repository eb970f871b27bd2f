#pragma once
// "Hledat": searches one column of a list by whole value or by a part of it ("hledat i části")
// and moves the list to the row found. The list follows while the user types. With "zobrazit
// výběr" ticked the list shows only the rows that match; unticked, and whenever the dialog
// closes, it shows every row again. "OK" keeps the row found, "Zrušit" goes back to where the
// list stood.

#include "platform/guard.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QPushButton;
class QLineEdit;
class QLabel;
class RecordModel;

class SearchDialog : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    SearchDialog(RecordModel &model, const QString &field, int startRow, QWidget *parent = nullptr);

    void setPartial(bool partial);
    bool partial() const;
    void setShowSelection(bool show);
    bool showSelection() const;
    // The row the list stands on (once closed: in the whole list again).
    int foundRow() const { return m_row; }

    // Shows the dialog modally (at screen position `at` when given); `moved` follows every row
    // found. Returns the row the user accepted, or startRow when cancelled; the list shows
    // every row again.
    static int run(RecordModel &model, const QString &field, int startRow, bool partial, QWidget *parent,
                   const std::function<void(int)> &moved = {}, std::optional<QPoint> at = std::nullopt,
                   bool showSelection = false);

    void done(int result) override;

signals:
    // The list should stand on this row now.
    void rowFound(int row);

private:
    void createLayout();
    void createConnections();
    void search(int from);
    void searchNext();
    // The selection as the options and the text ask; the list back on the row found.
    void select();

    RecordModel &m_model;
    QString m_field;
    int m_startRow;
    int m_startSource; // the row the list stood on, as a row of the result
    int m_row;
    int m_source;           // the row found, as a row of the result
    QString m_selectedText; // what the list's selection was made by
    bool m_selectedPartial = false;
    QLineEdit *m_edit;
    QCheckBox *m_partial;
    QCheckBox *m_selection;
    QLabel *m_status;
    QPushButton *m_next;
    QDialogButtonBox *m_buttons;
};
