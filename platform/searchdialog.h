#pragma once
// "Hledat": searches one column of a list by whole value or by a part of it and moves the list
// to the row found. The list follows while the user types; "OK" keeps the row, "Zrušit" goes
// back to where the list stood.

#include <QDialog>
#include <QPoint>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QLabel;
class RecordModel;

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    SearchDialog(const RecordModel &model, const QString &field, int startRow, QWidget *parent = nullptr);

    void setPartial(bool partial);
    bool partial() const;
    int foundRow() const { return m_row; }

    // Shows the dialog modally (at screen position `at` when given); `moved` follows every row
    // found. Returns the row the user accepted, or startRow when cancelled.
    static int run(const RecordModel &model, const QString &field, int startRow, bool partial,
                   QWidget *parent, const std::function<void(int)> &moved = {},
                   std::optional<QPoint> at = std::nullopt);

signals:
    // The list should stand on this row now.
    void rowFound(int row);

private:
    void search(int from);

    const RecordModel &m_model;
    QString m_field;
    int m_startRow;
    int m_row;
    QLineEdit *m_edit;
    QCheckBox *m_partial;
    QLabel *m_status;
};
