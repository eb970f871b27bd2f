#pragma once
// "Sestava inventura - terminál": the counts of the data terminal compared with the catalogue,
// archived when the stock-taking is finished, and archived stock-takings shown again.

#include "platform/messagebox.h"
#include "reports/reportwindow.h"
#include "reports/stocktaking.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

class TFsest5 : public ReportWindow {
    Q_OBJECT
public:
    TFsest5(QWidget *owner, AppContext &context);
    static void showWindow(QWidget *owner, AppContext &context);

    StockTaking::Params params() const;

protected:
    void done(int r) override;
    void dropScratchTables() override { m_taking.drop(); }

private:
    void createLayout();
    void createConnections();
    void CheckBox1Click(); // inventura z archivu
    void fillArchives();   // the archive list of the centre in "Středisko"
    void ButtonOKClick();
    void ButtonArchivClick();

    StockTaking m_taking;
    QList<StockTaking::Archive> m_archives;
    QLineEdit *m_group;             // EditSkupina
    QButtonGroup *m_order;          // Třídit
    QCheckBox *m_fromArchive;       // CheckBox1 "inventura z archivu"
    QComboBox *m_archive;           // DBLookupComboBox1
    QPushButton *m_archiveButton;   // ButtonArchiv "Archiv inventury"
    StockTaking::Params m_compared; // the comparison that "Archiv" archives
    Dotaz m_dotaz{QStringLiteral("Sestava inventura - terminál")};
};
