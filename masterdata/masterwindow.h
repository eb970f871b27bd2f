#pragma once
// The shape of the master-data windows: the list fills the window, the buttons stand in a column
// on its right, and the edit panel at the bottom (hidden while the window only lists) holds the
// fields of the row being added or corrected with "Zapsat" and "Zpět". The statements and the
// rules live in a MasterEdit. A title click sorts the list and opens "Hledat"; a double click is
// "Opravit"; a cell changed in the list (where the window allows it) is written at once.

#include "common/context.h"
#include "common/rowset.h"
#include "masterdata/masteredit.h"
#include "platform/guard.h"

#include <QDialog>
#include <memory>

class ListGrid;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

class MasterWindow : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    const RecordModel &list() const { return m_list; }
    MasterEdit &edit() { return *m_edit; }

protected:
    MasterWindow(QWidget *owner, AppContext &context, std::unique_ptr<MasterEdit> edit);

    // Building blocks for the windows' createLayout.
    void createLayout(const QList<ColumnSpec> &columns, bool cellsEditable);
    QPushButton *addButton(const QString &name, const QString &caption);
    QLineEdit *addTextField(const QString &name, const QString &caption, const QString &column);
    QLineEdit *addNumberField(const QString &name, const QString &caption, const QString &column);
    QComboBox *addChoiceField(const QString &name, const QString &caption, const QString &column,
                              const QStringList &values);
    // Puts a field beside the last one, on its row (e.g. "PSČ, Pošta").
    QLineEdit *addTextFieldBeside(const QString &name, const QString &column);
    void finishPanel();

    // The common commands.
    void refresh(std::optional<qint64> stayOn = std::nullopt);
    qint64 currentId() const; // -1 on an empty list
    void startNew(QWidget *focus);
    void startCorrect(QWidget *focus);
    void save();
    void back();
    // The fields shown from and taken into the row being edited.
    void showFields();
    void takeFields();
    QStringList editedColumns() const;

    // The list is read when the window is first shown.
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int r) override;

    AppContext &m_ctx;
    std::unique_ptr<MasterEdit> m_edit;
    RecordModel m_list;
    QTableView *m_grid = nullptr; // DBGrid1
    ListGrid *m_listGrid = nullptr;
    QVBoxLayout *m_buttons = nullptr;
    QWidget *m_panel = nullptr; // Panel1, the edit panel
    QFormLayout *m_form = nullptr;
    QPushButton *m_write = nullptr, *m_back = nullptr; // Zapsat, Zpět

private:
    struct Field {
        QString column;
        QLineEdit *text = nullptr;
        QComboBox *choice = nullptr;
        bool number = false;
    };
    QList<Field> m_fields;
    bool m_shown = false;
    QList<QPushButton *> m_panelButtons;
};
