#pragma once
// The template editor: the page as a canvas (select, drag, resize, align and create objects
// where they print), a tree of the bands and their objects, a property panel, the data set's
// columns and the variables to insert, a live preview from the current data, the XML source,
// undo and redo of every change, and save. Every view changes the one template through the
// PageEditor.

#include "platform/guard.h"
#include "platform/report/engine.h"
#include "platform/report/pageedit.h"

#include <QDialog>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QFormLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace rpt {

class PageCanvas;

class ReportDesigner : public QDialog, public WindowGuard {
    Q_OBJECT
public:
    ReportDesigner(Report &report, const QString &path, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // Editing operations (the toolbar's buttons call these; tests too).
    void addBand(BandKind kind);
    void addObject(ObjKind kind);
    void removeSelected();
    void moveSelected(int delta);
    bool save();
    void select(const BandRef &band, int object = -1);
    void insertField(const QString &expression);
    // The XML view's text is parsed and replaces the template.
    bool applyXml(const QString &xml);
    // The file could not be read (reason): the editor starts empty with the file's text in the
    // XML view, and saving is refused until a corrected text has been applied.
    void openUnreadable(const QString &reason);
    // The clipboard: the selected objects as template XML, so they go between templates too.
    void copy();
    void cut();
    bool paste();
    void undo();
    void redo();
    void setZoom(double percent); // 0: fit the width
    void setGrid(double mm);      // 0: no grid

    PageEditor *editor() const { return m_editor; }
    PageCanvas *canvas() const { return m_canvas; }
    QListWidget *fields() const { return m_fields; }
    QTabWidget *tabs() const { return m_tabs; }

    Template &templ() { return m_report.templ(); }
    QTreeWidget *tree() const { return m_tree; }
    QWidget *properties() const { return m_props; }
    QString lastError() const { return m_error; }
    int previewPages() const { return m_prepared.pageCount(); }
    bool isModified() const;

    // Closes the editor; asks whether to save unsaved changes.
    void reject() override;

private:
    QToolBar *createToolBar();
    void createLayout();
    void createConnections();
    void toolToggled(ObjKind kind, bool on);
    void treeItemChanged(QTreeWidgetItem *item);
    void paintPreview(QPrinter *printer);
    void rebuildTree();
    void buildProperties();
    // Property panel rows: a spin box in millimetres, a check box and a line edit that write
    // their value through set and mark the template changed.
    void bindMm(QFormLayout *form, const QString &label, const QString &name, double value,
                std::function<void(double)> set);
    void bindCheck(QFormLayout *form, const QString &label, const QString &name, bool value,
                   std::function<void(bool)> set);
    QLineEdit *bindText(QFormLayout *form, const QString &label, const QString &name, const QString &value,
                        std::function<void(QString)> set, bool rebuild = true);
    void addPageProperties(QFormLayout *form);
    void addObjectProperties(QFormLayout *form, Obj *o);
    void addGeometryProperties(QFormLayout *form, Obj *o);
    void addTextEditor(QFormLayout *form, Obj *o);
    void addFontProperties(QFormLayout *form, Obj *o);
    void addTextLayoutProperties(QFormLayout *form, Obj *o);
    void addBarcodeProperties(QFormLayout *form, Obj *o);
    void addLineWidthProperty(QFormLayout *form, Obj *o);
    void addBandProperties(QFormLayout *form, Band *b);
    // A property was edited (one history step per property in a row).
    void changed(bool rebuild = false);
    void refreshCaptions();
    // The tree follows the editor's selection, the editor the tree's.
    void showSelection();
    void takeTreeSelection();
    // Edited XML not yet applied: asks whether to apply it; false when the user stays with it.
    bool keepXmlEdits();
    // The band new objects and pasted ones go to.
    std::optional<BandRef> targetBand();
    void refreshPreview();
    Obj *selectedObject();
    Band *selectedBand();

    Report &m_report;
    QString m_path;
    QTreeWidget *m_tree;
    QScrollArea *m_propsArea;
    QWidget *m_props = nullptr;
    QListWidget *m_fields;
    QTabWidget *m_tabs;
    QPrintPreviewWidget *m_preview;
    QPrinter *m_printer;
    QPlainTextEdit *m_xml;
    QWidget *m_xmlPage;
    PageEditor *m_editor;
    PageCanvas *m_canvas;
    QScrollArea *m_canvasArea;
    QComboBox *m_zoom;
    QComboBox *m_grid;
    QLabel *m_status;
    QTimer *m_refresh;
    // The tool bar's and menus' commands and the object tools, connected by createConnections.
    std::vector<std::pair<QAction *, std::function<void()>>> m_commands;
    std::vector<std::pair<QAction *, ObjKind>> m_toolActions;
    QActionGroup *m_tools;
    QAction *m_undoAction, *m_redoAction, *m_snapObjects;
    QPushButton *m_insertField, *m_applyXml;
    PreparedReport m_prepared;
    QString m_error;
    BandRef m_band;
    int m_object = -1;
    bool m_hasSelection = false;
    bool m_fromPanel = false; // a property edit is being recorded
    bool m_syncing = false;   // tree and canvas are being brought together
    bool m_unreadable = false;
    QWidget *m_lastTab = nullptr;
    QPlainTextEdit *m_textEditor = nullptr;
};

} // namespace rpt
