/*
 * Edits a report template in a maximized dialog. The page canvas, a live preview and the XML
 * source share a set of tabs. Beside them are a tree of bands and objects, a list of fields to
 * drag or insert, and a property panel rebuilt for each selection. Every edit changes the template
 * held by the Report and is committed through PageEditor. Its undo stack drives the undo buttons
 * and the modified mark, and each change restarts a 250 ms timer that prepares the report again
 * for the preview. The designer's own selection (m_hasSelection, m_band, m_object) is kept in step
 * with the editor's and the tree's, and m_syncing stops them from feeding back into each other.
 */
#include "platform/report/designer.h"

#include "platform/messagebox.h"
#include "platform/report/pagecanvas.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace rpt {

namespace {
// Item data of the tree rows: band kind, group index, object index (-1 on a band row) and a flag
// that marks the single page row.
constexpr int RoleKind = Qt::UserRole;
constexpr int RoleGroup = Qt::UserRole + 1;
constexpr int RoleObject = Qt::UserRole + 2;
constexpr int RolePage = Qt::UserRole + 3;

QString objectCaption(const Obj &o) {
    // Indexed by the ObjKind value, so this order must follow the enum.
    static const char *kinds[] = {"Text", "Čára", "Obdélník", "Obrázek", "Čárový kód"};
    // For example, a text object named "cena" with the text "[A]" is shown as "Text cena: [A]".
    // Only the first 40 characters of the text are kept, with newlines turned into spaces.
    QString s = QString::fromUtf8(kinds[int(o.kind)]);
    if (!o.name.isEmpty()) s += QStringLiteral(" ") + o.name;
    if (!o.text.isEmpty())
        s += QStringLiteral(": ") + o.text.left(40).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// The columns and variables: dragged onto the page, an item goes as its text.
class FieldList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override {
        QMimeData *mime = QListWidget::mimeData(items);
        // Only the first dragged item gives the plain text. The list's own item data stays in the
        // MIME data beside it.
        if (!items.isEmpty()) mime->setText(items.front()->text());
        return mime;
    }
};

// Copied objects go to the clipboard as template XML under this format. paste prefers it over
// plain text.
const char *kClipboardFormat = "application/x-prijem-sablona";

// The spin box runs from −max to max mm, shows one decimal and steps by 0.5 mm.
QDoubleSpinBox *mmBox(double value, double max = 1000) {
    auto *b = new QDoubleSpinBox;
    b->setRange(-max, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    b->setValue(value);
    return b;
}
} // namespace

ReportDesigner::ReportDesigner(Report &report, const QString &path, QWidget *parent)
    : QDialog(parent), WindowGuard(this, nullptr), m_report(report), m_path(path),
      m_printer(new QPrinter(QPrinter::ScreenResolution)) {
    setObjectName(QStringLiteral("frxDesigner"));
    setWindowTitle(QStringLiteral("Návrh sestavy – ") + QFileInfo(path).fileName() + QStringLiteral("[*]"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The template keeps the path it was opened from when it has none of its own.
    if (m_report.templ().fileName.isEmpty()) m_report.templ().fileName = path;
    // Editor and canvas must exist before createLayout puts the canvas into its scroll area.
    // createConnections needs every widget, so it runs after the layout.
    m_editor = new PageEditor(m_report.templ(), this);
    m_canvas = new PageCanvas(*m_editor, this);
    createLayout();
    createConnections();
    resize(1280, 800);
    setWindowState(Qt::WindowMaximized);
    rebuildTree();
    refreshPreview();
    // Fit-to-width is set only after the first preview has been prepared.
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    m_canvas->setFocus();
}

// The tool bar: bands, object tools, editing, arranging, zoom, grid, save and close.
QToolBar *ReportDesigner::createToolBar() {
    // Commands are only collected here, in m_commands, as action and handler pairs.
    // createConnections connects them all under the window's guard.
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("DesignerToolBar"));
    auto *bandButton = new QToolButton(this);
    bandButton->setObjectName(QStringLiteral("ButtonAddBand"));
    bandButton->setText(QStringLiteral("Přidat pás"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    // The group entry adds a whole group, header and footer together, so a group footer is never
    // offered on its own.
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::GroupHeader, BandKind::Data,
                       BandKind::ColumnFooter, BandKind::PageFooter, BandKind::Summary}) {
        const QString caption =
            k == BandKind::GroupHeader ? QStringLiteral("Skupina (záhlaví a zápatí)") : bandKindCaption(k);
        m_commands.emplace_back(bandMenu->addAction(caption), [this, k] { addBand(k); });
    }
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    auto add = [&](const QString &name, const QString &text, std::function<void()> command) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        m_commands.emplace_back(a, std::move(command));
        return a;
    };
    // the objects are placed by a click or a drag on the page
    m_tools = new QActionGroup(this);
    // At most one tool is checked, and clicking the checked one unchecks it. toolToggled turns
    // that into no tool on the canvas.
    m_tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto tool = [&](const QString &name, const QString &text, ObjKind kind) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setToolTip(text + QStringLiteral(": klepněte nebo táhněte na stránce do pásu"));
        m_tools->addAction(a);
        m_toolActions.emplace_back(a, kind);
    };
    tool(QStringLiteral("ButtonAddText"), QStringLiteral("Text"), ObjKind::Text);
    tool(QStringLiteral("ButtonAddLine"), QStringLiteral("Čára"), ObjKind::Line);
    tool(QStringLiteral("ButtonAddRect"), QStringLiteral("Obdélník"), ObjKind::Rect);
    tool(QStringLiteral("ButtonAddImage"), QStringLiteral("Obrázek"), ObjKind::Image);
    tool(QStringLiteral("ButtonAddBarcode"), QStringLiteral("Čárový kód"), ObjKind::Barcode);
    bar->addSeparator();
    add(QStringLiteral("ButtonRemove"), QStringLiteral("Odebrat"), [this] { removeSelected(); });
    // the Delete key takes only objects away, never a band
    auto *deleteObjects = new QAction(this);
    deleteObjects->setObjectName(QStringLiteral("ActionDelete"));
    deleteObjects->setShortcut(QKeySequence::Delete);
    // This goes straight to the editor's object selection, unlike the Odebrat button, which also
    // removes the designer's current band or group.
    m_commands.emplace_back(deleteObjects, [this] { m_editor->deleteSelection(); });
    addAction(deleteObjects);
    add(QStringLiteral("ButtonUp"), QStringLiteral("Nahoru"), [this] { moveSelected(-1); });
    add(QStringLiteral("ButtonDown"), QStringLiteral("Dolů"), [this] { moveSelected(1); });
    bar->addSeparator();
    m_undoAction = add(QStringLiteral("ButtonUndo"), QStringLiteral("Zpět"), [this] { undo(); });
    m_undoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_redoAction = add(QStringLiteral("ButtonRedo"), QStringLiteral("Znovu"), [this] { redo(); });
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Both start disabled. The undo stack's canUndoChanged and canRedoChanged signals switch them
    // on later.
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    add(QStringLiteral("ButtonCut"), QStringLiteral("Vyjmout"), [this] {
        cut();
    })->setShortcut(QKeySequence::Cut);
    add(QStringLiteral("ButtonCopy"), QStringLiteral("Kopírovat"), [this] {
        copy();
    })->setShortcut(QKeySequence::Copy);
    add(QStringLiteral("ButtonPaste"), QStringLiteral("Vložit"), [this] {
        paste();
    })->setShortcut(QKeySequence::Paste);
    auto *arrangeButton = new QToolButton(this);
    arrangeButton->setObjectName(QStringLiteral("ButtonArrange"));
    arrangeButton->setText(QStringLiteral("Zarovnat"));
    arrangeButton->setPopupMode(QToolButton::InstantPopup);
    auto *arrangeMenu = new QMenu(arrangeButton);
    const std::pair<Arrange, const char *> arrangements[] = {{Arrange::Left, "Zarovnat vlevo"},
                                                             {Arrange::Right, "Zarovnat vpravo"},
                                                             {Arrange::Top, "Zarovnat nahoru"},
                                                             {Arrange::Bottom, "Zarovnat dolů"},
                                                             {Arrange::SameWidth, "Stejná šířka"},
                                                             {Arrange::SameHeight, "Stejná výška"},
                                                             {Arrange::DistributeH, "Rozmístit vodorovně"},
                                                             {Arrange::DistributeV, "Rozmístit svisle"}};
    // Each arrangement acts on the editor's selection through PageEditor::arrange.
    for (const auto &[how, caption] : arrangements)
        m_commands.emplace_back(arrangeMenu->addAction(QString::fromUtf8(caption)),
                                [this, how = how] { m_editor->arrange(how); });
    arrangeButton->setMenu(arrangeMenu);
    bar->addWidget(arrangeButton);
    bar->addSeparator();
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("ComboZoom"));
    m_zoom->setAccessibleName(QStringLiteral("Zvětšení"));
    // The item data is the percentage. "Na šířku" stores 0, which setZoom reads as fit to the
    // viewport's width. Index 2 is 100 %.
    for (int z : {50, 75, 100, 150, 200, 300, 400})
        m_zoom->addItem(QStringLiteral("%1 %").arg(z), double(z));
    m_zoom->addItem(QStringLiteral("Na šířku"), 0.0);
    m_zoom->setCurrentIndex(2);
    bar->addWidget(m_zoom);
    m_grid = new QComboBox(this);
    m_grid->setObjectName(QStringLiteral("ComboGrid"));
    m_grid->setAccessibleName(QStringLiteral("Mřížka"));
    // The item data is the grid step in mm, and 0 means no grid. The combo starts on 2.5 mm.
    m_grid->addItem(QStringLiteral("Bez mřížky"), 0.0);
    m_grid->addItem(QStringLiteral("Mřížka 1 mm"), 1.0);
    m_grid->addItem(QStringLiteral("Mřížka 2,5 mm"), 2.5);
    m_grid->addItem(QStringLiteral("Mřížka 5 mm"), 5.0);
    m_grid->setCurrentIndex(2);
    bar->addWidget(m_grid);
    m_snapObjects = bar->addAction(QStringLiteral("Přichytávat k objektům"));
    m_snapObjects->setObjectName(QStringLiteral("ButtonSnapObjects"));
    m_snapObjects->setCheckable(true);
    // The action starts from the editor's own snapping state.
    m_snapObjects->setChecked(m_editor->snapToObjects());
    bar->addSeparator();
    add(QStringLiteral("ButtonSave"), QStringLiteral("Uložit"), [this] {
        save();
    })->setShortcut(QKeySequence::Save);
    // Close goes through reject, so the questions about unsaved XML and template changes still
    // come up.
    add(QStringLiteral("ButtonClose"), QStringLiteral("Zavřít"), [this] { reject(); });

    return bar;
}

// The tool bar above; beside the page (its canvas, the live preview, the XML source) the tree
// of bands and objects with the columns and variables, and the property panel; the status line.
void ReportDesigner::createLayout() {
    QToolBar *bar = createToolBar();
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeBands"));
    m_tree->setHeaderLabel(QStringLiteral("Pásy a objekty"));
    m_tree->setAccessibleName(QStringLiteral("Pásy a objekty"));
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_propsArea = new QScrollArea(this);
    m_propsArea->setObjectName(QStringLiteral("PanelProperties"));
    m_propsArea->setWidgetResizable(true);

    m_fields = new FieldList(this);
    m_fields->setObjectName(QStringLiteral("ListFields"));
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_fields->setToolTip(QStringLiteral("Přetažením sloupce na pás vznikne text s jeho hodnotou"));
    m_fields->setAccessibleName(QStringLiteral("Sloupce a proměnné"));
    // Field items read as [ds."NAME"]. A name seen before (compared in upper case) gets its table
    // as a prefix when the table is known. For example, a second ID from table B becomes
    // [ds."B.ID"], while the first ID keeps its bare name.
    const QString ds = m_report.templ().dataSetName;
    if (const RowSet *rows = m_report.data()) {
        QSet<QString> seen;
        for (int i = 0; i < rows->fields.size(); ++i) {
            const QString f = rows->fields.at(i);
            const QString table = rows->tables.value(i);
            const bool dup = seen.contains(f.toUpper());
            seen.insert(f.toUpper());
            const QString name = dup && !table.isEmpty() ? table + QLatin1Char('.') + f : f;
            m_fields->addItem(QStringLiteral("[%1.\"%2\"]").arg(ds, name));
        }
    }
    for (const QString &v : m_report.variableNames())
        m_fields->addItem(QStringLiteral("[%1]").arg(v));
    // Built-in variables, listed after the data set's columns and the report's own variables.
    for (const char *v : {"[Page#]", "[TotalPages#]", "[Date]", "[Time]", "[Line#]"})
        m_fields->addItem(QString::fromLatin1(v));
    m_insertField = new QPushButton(QStringLiteral("Vložit do textu"), this);
    m_insertField->setObjectName(QStringLiteral("ButtonInsertField"));
    auto *fieldsLabel = new QLabel(QStringLiteral("Sloupce a proměnné"), this);
    fieldsLabel->setBuddy(m_fields);

    // The preview draws into m_printer. Each updatePreview emits paintRequested, which
    // paintPreview answers.
    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("LivePreview"));
    m_xml = new QPlainTextEdit(this);
    m_xml->setObjectName(QStringLiteral("EditXml"));
    m_xml->setAccessibleName(QStringLiteral("XML šablony"));
    m_xml->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_applyXml = new QPushButton(QStringLiteral("Použít XML"), this);
    m_applyXml->setObjectName(QStringLiteral("ButtonApplyXml"));
    m_xmlPage = new QWidget(this);
    auto *xmlLayout = new QVBoxLayout(m_xmlPage);
    xmlLayout->addWidget(m_xml, 1);
    xmlLayout->addWidget(m_applyXml, 0, Qt::AlignRight);
    m_canvasArea = new QScrollArea(this);
    m_canvasArea->setObjectName(QStringLiteral("CanvasArea"));
    m_canvasArea->setWidget(m_canvas);
    m_canvasArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_canvasArea->setBackgroundRole(QPalette::Dark);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->addTab(m_canvasArea, QStringLiteral("Stránka"));
    m_tabs->addTab(m_preview, QStringLiteral("Náhled"));
    m_tabs->addTab(m_xmlPage, QStringLiteral("XML"));
    // The tab shown before a change is remembered here, so that leaving the XML tab can be
    // checked.
    m_lastTab = m_canvasArea;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setWordWrap(true);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_tree, 3);
    leftLayout->addWidget(fieldsLabel);
    leftLayout->addWidget(m_fields, 2);
    leftLayout->addWidget(m_insertField);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_propsArea);
    // Only the middle part (the tabs) takes extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 860, 320});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    // Single-shot timer. changed restarts it on every edit, so the preview is prepared once typing
    // pauses for 250 ms.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(250);
}

void ReportDesigner::createConnections() {
    for (const auto &[action, command] : m_commands)
        connectGuarded(action, &QAction::triggered, this, command);
    for (const auto &[action, kind] : m_toolActions)
        connectGuarded(action, &QAction::toggled, this,
                       [this, kind = kind](bool on) { toolToggled(kind, on); });
    // After an object is placed, the tool button is unchecked. The blocker keeps that
    // toggled(false) from reaching toolToggled.
    connectGuarded(m_canvas, &PageCanvas::toolUsed, this, [this] {
        if (QAction *a = m_tools->checkedAction()) {
            const QSignalBlocker block(a);
            a->setChecked(false);
        }
    });
    // Plain connections: they only pass a bool on to setEnabled.
    connect(m_editor->undoStack(), &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(m_editor->undoStack(), &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);
    connectGuarded(m_editor->undoStack(), &QUndoStack::undoTextChanged, this,
                   [this](const QString &t) { m_undoAction->setToolTip(QStringLiteral("Zpět: ") + t); });
    connectGuarded(m_editor->undoStack(), &QUndoStack::redoTextChanged, this,
                   [this](const QString &t) { m_redoAction->setToolTip(QStringLiteral("Znovu: ") + t); });
    connectGuarded(m_zoom, &QComboBox::activated, this,
                   [this] { setZoom(m_zoom->currentData().toDouble()); });
    connectGuarded(m_grid, &QComboBox::activated, this,
                   [this] { setGrid(m_grid->currentData().toDouble()); });
    connectGuarded(m_snapObjects, &QAction::toggled, this,
                   [this](bool on) { m_editor->setSnapToObjects(on); });
    connectGuarded(m_tree, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem *item, QTreeWidgetItem *) { treeItemChanged(item); });
    connectGuarded(m_tree, &QTreeWidget::itemSelectionChanged, this, &ReportDesigner::takeTreeSelection);
    connectGuarded(m_insertField, &QPushButton::clicked, this, [this] {
        if (auto *item = m_fields->currentItem()) insertField(item->text());
    });
    connectGuarded(m_fields, &QListWidget::itemDoubleClicked, this,
                   [this](QListWidgetItem *item) { insertField(item->text()); });
    connectGuarded(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportDesigner::paintPreview);
    connectGuarded(m_applyXml, &QPushButton::clicked, this, [this] { applyXml(m_xml->toPlainText()); });
    // When the XML tab is left with unapplied edits, keepXmlEdits asks first. "Zpět", a closed box
    // or a failed apply puts the XML tab back, with signals blocked so this handler does not run
    // again. Entering the XML tab rebuilds the text from the template, except when the file was
    // unreadable: its raw text then stays.
    connectGuarded(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *now = m_tabs->widget(index);
        if (m_lastTab == m_xmlPage && now != m_xmlPage && !keepXmlEdits()) {
            // back to the XML view with the text as it was typed
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentWidget(m_xmlPage);
            return;
        }
        m_lastTab = now;
        // setModified(false) makes the text just generated count as unchanged for keepXmlEdits.
        if (now == m_xmlPage && !m_unreadable) {
            m_xml->setPlainText(QString::fromUtf8(saveTemplate(m_report.templ())));
            m_xml->document()->setModified(false);
        }
    });
    // A click on a band selects the band itself, with no object.
    connectGuarded(m_canvas, &PageCanvas::bandClicked, this, [this](const BandRef &band) {
        m_hasSelection = true;
        m_band = band;
        m_object = -1;
        m_canvas->setCurrentBand(band);
        showSelection();
    });
    connectGuarded(m_editor, &PageEditor::selectionChanged, this, [this] {
        // m_syncing is set while the designer pushes its own selection into the editor, so that
        // echo is ignored. An emptied selection keeps the current band but drops the object.
        if (m_syncing) return;
        const QList<ObjRef> &sel = m_editor->selection();
        if (!sel.isEmpty()) {
            m_hasSelection = true;
            m_band = sel.front().band;
            m_object = sel.front().index;
        } else {
            m_object = -1;
        }
        showSelection();
    });
    connectGuarded(m_editor, &PageEditor::changed, this, [this] {
        // An edit coming from the property panel skips the rebuild. rebuildTree reaches
        // buildProperties, which would replace the panel and delete the very widget whose signal
        // is running.
        if (!m_fromPanel) rebuildTree();
        m_refresh->start();
        setWindowModified(isModified());
    });

    connectGuarded(m_refresh, &QTimer::timeout, this, &ReportDesigner::refreshPreview);
}

// Switching a tool on brings the page tab forward and gives the canvas the focus. Switching it off
// clears the canvas tool only if the canvas still holds this kind. When another tool is chosen,
// the previous one's uncheck then leaves the new tool in place.
void ReportDesigner::toolToggled(ObjKind kind, bool on) {
    if (on) {
        m_tabs->setCurrentIndex(0);
        m_canvas->setTool(kind);
        m_canvas->setFocus();
    } else if (m_canvas->tool() == kind) {
        m_canvas->setTool(std::nullopt);
    }
}

void ReportDesigner::treeItemChanged(QTreeWidgetItem *item) {
    if (!item) return;
    // The page row means no selection: the page's own properties.
    m_hasSelection = !item->data(0, RolePage).toBool();
    m_band = BandRef{BandKind(item->data(0, RoleKind).toInt()), item->data(0, RoleGroup).toInt()};
    m_object = item->data(0, RoleObject).toInt();
    // While showSelection sets the tree, nothing is pushed back to the canvas or the editor. Only
    // the panel is rebuilt.
    if (!m_syncing) {
        m_canvas->setCurrentBand(m_hasSelection && m_object < 0 ? std::optional(m_band) : std::nullopt);
        takeTreeSelection();
    }
    buildProperties();
}

void ReportDesigner::paintPreview(QPrinter *printer) {
    QPainter painter(printer);
    // Pages are drawn over the whole paper in device pixels. refreshPreview sets full-page mode to
    // match. With no prepared pages nothing is drawn.
    const QRectF r = printer->paperRect(QPrinter::DevicePixel);
    for (int p = 0; p < m_prepared.pageCount(); ++p) {
        if (p > 0) printer->newPage();
        renderPage(painter, m_prepared, p, QRectF(0, 0, r.width(), r.height()));
    }
}

ReportDesigner::~ReportDesigner() {
    // The printer has no Qt parent, so the designer deletes it.
    delete m_printer;
}

void ReportDesigner::rebuildTree() {
    // Signals are blocked so that clearing and refilling the tree does not overwrite the
    // designer's selection through currentItemChanged.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    QTreeWidgetItem *current = nullptr;
    auto *page = new QTreeWidgetItem(m_tree, {QStringLiteral("Stránka")});
    page->setData(0, RolePage, true);
    page->setData(0, RoleObject, -1);
    if (!m_hasSelection) current = page;
    Template &t = m_report.templ();
    auto addBandItem = [&](const BandRef &ref, const QString &caption) {
        Band *b = resolve(t, ref);
        if (!b) return;
        auto *item = new QTreeWidgetItem(m_tree, {caption});
        item->setData(0, RoleKind, int(ref.kind));
        item->setData(0, RoleGroup, ref.group);
        item->setData(0, RoleObject, -1);
        if (m_hasSelection && ref == m_band && m_object < 0) current = item;
        for (int i = 0; i < int(b->objects.size()); ++i) {
            auto *child = new QTreeWidgetItem(item, {objectCaption(b->objects[size_t(i)])});
            child->setData(0, RoleKind, int(ref.kind));
            child->setData(0, RoleGroup, ref.group);
            child->setData(0, RoleObject, i);
            if (m_hasSelection && ref == m_band && m_object == i) current = child;
        }
        item->setExpanded(true);
    };
    // Rows follow the nesting of the printed bands: title, page header, group headers from outer
    // to inner, data, group footers from inner to outer, then column footer, page footer and
    // summary. A band that is absent gets no row.
    addBandItem({BandKind::Title}, bandKindCaption(BandKind::Title));
    addBandItem({BandKind::PageHeader}, bandKindCaption(BandKind::PageHeader));
    for (int g = 0; g < int(t.groups.size()); ++g)
        addBandItem({BandKind::GroupHeader, g},
                    QStringLiteral("Záhlaví skupiny %1: %2").arg(g + 1).arg(t.groups[size_t(g)].condition));
    addBandItem({BandKind::Data}, bandKindCaption(BandKind::Data));
    for (int g = int(t.groups.size()) - 1; g >= 0; --g)
        addBandItem({BandKind::GroupFooter, g}, QStringLiteral("Zápatí skupiny %1").arg(g + 1));
    addBandItem({BandKind::ColumnFooter}, bandKindCaption(BandKind::ColumnFooter));
    addBandItem({BandKind::PageFooter}, bandKindCaption(BandKind::PageFooter));
    addBandItem({BandKind::Summary}, bandKindCaption(BandKind::Summary));
    Q_UNUSED(current);
    // The current row and the selected rows are marked by showSelection, which also rebuilds the
    // property panel.
    showSelection();
}

void ReportDesigner::showSelection() {
    // m_syncing stays on for the whole method, so the selection handlers ignore the changes it
    // makes.
    m_syncing = true;
    {
        const QSignalBlocker block(m_tree);
        m_tree->clearSelection();
        QTreeWidgetItem *current = nullptr;
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QTreeWidgetItem *item = *it;
            if (item->data(0, RolePage).toBool()) {
                if (!m_hasSelection) current = item;
                continue;
            }
            const BandRef band{BandKind(item->data(0, RoleKind).toInt()), item->data(0, RoleGroup).toInt()};
            const int object = item->data(0, RoleObject).toInt();
            if (m_hasSelection && band == m_band && object == m_object) current = item;
            // Tree selection mirrors the editor's selected objects. The current row is the
            // designer's band or object.
            if (object >= 0 && m_editor->isSelected({band, object})) item->setSelected(true);
        }
        if (current) {
            // NoUpdate makes the row current without clearing the selection just made.
            m_tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
            current->setSelected(true);
            m_tree->scrollToItem(current);
        }
    }
    // The band is marked on the canvas only when a band itself, not one of its objects, is
    // selected.
    m_canvas->setCurrentBand(m_hasSelection && m_object < 0 ? std::optional(m_band) : std::nullopt);
    if (!m_editor->selection().isEmpty()) {
        const QPoint c = m_canvas->objectCentre(m_editor->selection().front());
        // The canvas scrolls to the first selected object only when its centre is out of view,
        // keeping margins of 120×60 pixels.
        if (!m_canvas->visibleRegion().contains(c)) m_canvasArea->ensureVisible(c.x(), c.y(), 120, 60);
    }
    buildProperties();
    m_syncing = false;
}

// Passes the tree's selected object rows to the editor. Band and page rows are skipped.
void ReportDesigner::takeTreeSelection() {
    if (m_syncing) return;
    QList<ObjRef> refs;
    for (QTreeWidgetItem *item : m_tree->selectedItems()) {
        const int object = item->data(0, RoleObject).toInt();
        if (item->data(0, RolePage).toBool() || object < 0) continue;
        refs << ObjRef{BandRef{BandKind(item->data(0, RoleKind).toInt()), item->data(0, RoleGroup).toInt()},
                       object};
    }
    // the current object first: the others are aligned to it
    const ObjRef primary{m_band, m_object};
    // For example, with rows 1, 3 and 5 selected and object 3 current, the editor gets 3, 1, 5.
    if (m_hasSelection && refs.contains(primary)) {
        refs.removeAll(primary);
        refs.prepend(primary);
    }
    m_syncing = true;
    m_editor->setSelection(refs);
    m_syncing = false;
}

// Rewrites the captions of object rows in place, without rebuilding the tree, so the property
// panel being typed into survives. Band and page rows keep their text.
void ReportDesigner::refreshCaptions() {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const int object = (*it)->data(0, RoleObject).toInt();
        if ((*it)->data(0, RolePage).toBool() || object < 0) continue;
        const ObjRef ref{
            BandRef{BandKind((*it)->data(0, RoleKind).toInt()), (*it)->data(0, RoleGroup).toInt()}, object};
        if (const Obj *o = m_editor->object(ref)) (*it)->setText(0, objectCaption(*o));
    }
}

// Chooses where paste puts objects: the selected band if it still exists, else the data band when
// the template has one, else the first band the editor lists. With none, paste does nothing.
std::optional<BandRef> ReportDesigner::targetBand() {
    if (m_hasSelection && resolve(m_report.templ(), m_band)) return m_band;
    if (m_report.templ().data) return BandRef{BandKind::Data};
    const std::vector<BandBox> bands = m_editor->bands();
    if (!bands.empty()) return bands.front().ref;
    return std::nullopt;
}

Obj *ReportDesigner::selectedObject() {
    Band *b = selectedBand();
    // m_object is checked against the band's size, because edits and undo can leave it pointing
    // past the end.
    if (!b || m_object < 0 || m_object >= int(b->objects.size())) return nullptr;
    return &b->objects[size_t(m_object)];
}

Band *ReportDesigner::selectedBand() {
    return m_hasSelection ? resolve(m_report.templ(), m_band) : nullptr;
}

// Each call builds a new panel. setWidget deletes the old one along with its widgets, and
// holdConnection later drops their dead connections.
void ReportDesigner::buildProperties() {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("Properties"));
    auto *form = new QFormLayout(panel);
    // Cleared first, so that insertField only writes into a text editor that belongs to the
    // current panel.
    m_textEditor = nullptr;
    Obj *o = selectedObject();
    Band *b = selectedBand();
    // An object comes before its band. A stale index with a live band shows the band's properties.
    if (!m_hasSelection)
        addPageProperties(form);
    else if (o)
        addObjectProperties(form, o);
    else if (b)
        addBandProperties(form, b);
    m_propsArea->setWidget(panel);
    m_props = panel;
}

// Each change writes the value through the setter, then commits it through changed.
void ReportDesigner::bindMm(QFormLayout *form, const QString &label, const QString &name, double value,
                            std::function<void(double)> set) {
    QDoubleSpinBox *b = mmBox(value);
    b->setObjectName(name);
    form->addRow(label, b);
    connectGuarded(b, &QDoubleSpinBox::valueChanged, this, [this, set](double v) {
        set(v);
        changed();
    });
}

void ReportDesigner::bindCheck(QFormLayout *form, const QString &label, const QString &name, bool value,
                               std::function<void(bool)> set) {
    auto *c = new QCheckBox(label);
    c->setObjectName(name);
    c->setChecked(value);
    form->addRow(QString(), c);
    connectGuarded(c, &QCheckBox::toggled, this, [this, set](bool v) {
        set(v);
        changed();
    });
}

// textEdited fires only for the user's typing, not for setText. rebuild asks changed to refresh
// the object captions, and edits that do not show in a caption pass false.
QLineEdit *ReportDesigner::bindText(QFormLayout *form, const QString &label, const QString &name,
                                    const QString &value, std::function<void(QString)> set, bool rebuild) {
    auto *e = new QLineEdit(value);
    e->setObjectName(name);
    form->addRow(label, e);
    connectGuarded(e, &QLineEdit::textEdited, this, [this, set, rebuild](const QString &v) {
        set(v);
        changed(rebuild);
    });
    return e;
}

// The setters hold a reference to the current template. The panel is rebuilt after applyXml
// replaces it.
void ReportDesigner::addPageProperties(QFormLayout *form) {
    Template &t = m_report.templ();
    form->addRow(new QLabel(QStringLiteral("<b>Stránka</b>")));
    bindMm(form, QStringLiteral("Šířka"), QStringLiteral("PageWidth"), t.pageWidth,
           [&t](double v) { t.pageWidth = v; });
    bindMm(form, QStringLiteral("Výška"), QStringLiteral("PageHeight"), t.pageHeight,
           [&t](double v) { t.pageHeight = v; });
    bindCheck(form, QStringLiteral("Na šířku"), QStringLiteral("PageLandscape"), t.landscape,
              [&t](bool v) { t.landscape = v; });
    bindMm(form, QStringLiteral("Okraj vlevo"), QStringLiteral("MarginLeft"), t.marginLeft,
           [&t](double v) { t.marginLeft = v; });
    bindMm(form, QStringLiteral("Okraj nahoře"), QStringLiteral("MarginTop"), t.marginTop,
           [&t](double v) { t.marginTop = v; });
    bindMm(form, QStringLiteral("Okraj vpravo"), QStringLiteral("MarginRight"), t.marginRight,
           [&t](double v) { t.marginRight = v; });
    bindMm(form, QStringLiteral("Okraj dole"), QStringLiteral("MarginBottom"), t.marginBottom,
           [&t](double v) { t.marginBottom = v; });
}

void ReportDesigner::addObjectProperties(QFormLayout *form, Obj *o) {
    form->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(objectCaption(*o).toHtmlEscaped())));
    bindText(form, QStringLiteral("Jméno"), QStringLiteral("PropName"), o->name,
             [o](const QString &v) { o->name = v; });
    addGeometryProperties(form, o);
    if (o->kind == ObjKind::Text || o->kind == ObjKind::Barcode) addTextEditor(form, o);
    if (o->kind == ObjKind::Text) {
        addFontProperties(form, o);
        addTextLayoutProperties(form, o);
    }
    if (o->kind == ObjKind::Barcode) addBarcodeProperties(form, o);
    if (o->kind == ObjKind::Image)
        bindText(form, QStringLiteral("Soubor"), QStringLiteral("PropFile"), o->text,
                 [o](const QString &v) { o->text = v; });
    if (o->kind == ObjKind::Line || o->kind == ObjKind::Rect) addLineWidthProperty(form, o);
}

void ReportDesigner::addGeometryProperties(QFormLayout *form, Obj *o) {
    // A line's rectangle holds its two end points, so each one is set separately. For other
    // objects X and Y move the rectangle without changing its size.
    if (o->kind == ObjKind::Line) {
        bindMm(form, QStringLiteral("X1"), QStringLiteral("PropX"), o->rect.left(),
               [o](double v) { o->rect.setLeft(v); });
        bindMm(form, QStringLiteral("Y1"), QStringLiteral("PropY"), o->rect.top(),
               [o](double v) { o->rect.setTop(v); });
        bindMm(form, QStringLiteral("X2"), QStringLiteral("PropX2"), o->rect.right(),
               [o](double v) { o->rect.setRight(v); });
        bindMm(form, QStringLiteral("Y2"), QStringLiteral("PropY2"), o->rect.bottom(),
               [o](double v) { o->rect.setBottom(v); });
    } else {
        bindMm(form, QStringLiteral("X"), QStringLiteral("PropX"), o->rect.x(),
               [o](double v) { o->rect.moveLeft(v); });
        bindMm(form, QStringLiteral("Y"), QStringLiteral("PropY"), o->rect.y(),
               [o](double v) { o->rect.moveTop(v); });
        bindMm(form, QStringLiteral("Šířka"), QStringLiteral("PropW"), o->rect.width(),
               [o](double v) { o->rect.setWidth(v); });
        bindMm(form, QStringLiteral("Výška"), QStringLiteral("PropH"), o->rect.height(),
               [o](double v) { o->rect.setHeight(v); });
    }
}

// Every keystroke commits. The current tree row's caption is updated directly, since changed does
// not refresh captions here.
void ReportDesigner::addTextEditor(QFormLayout *form, Obj *o) {
    m_textEditor = new QPlainTextEdit(o->text);
    m_textEditor->setObjectName(QStringLiteral("PropText"));
    m_textEditor->setAccessibleName(QStringLiteral("Text nebo výraz"));
    m_textEditor->setMaximumHeight(90);
    form->addRow(QStringLiteral("Text / výraz"), m_textEditor);
    connectGuarded(m_textEditor, &QPlainTextEdit::textChanged, this, [this, o] {
        o->text = m_textEditor->toPlainText();
        changed();
        if (QTreeWidgetItem *item = m_tree->currentItem()) item->setText(0, objectCaption(*o));
    });
}

void ReportDesigner::addFontProperties(QFormLayout *form, Obj *o) {
    // the families are read once: the panel is built anew for every selection
    static const QStringList families = [] {
        QStringList f{QStringLiteral("Tahoma"), QStringLiteral("Arial"), QStringLiteral("Times New Roman")};
        for (const QString &family : QFontDatabase::families())
            if (!f.contains(family)) f << family;
        return f;
    }();
    auto *font = new QComboBox;
    font->addItems(families);
    font->setObjectName(QStringLiteral("PropFont"));
    font->setEditable(true);
    font->setCurrentText(o->fontFamily);
    form->addRow(QStringLiteral("Písmo"), font);
    connectGuarded(font, &QComboBox::currentTextChanged, this, [this, o](const QString &f) {
        o->fontFamily = f;
        changed();
    });
    auto *size = new QDoubleSpinBox;
    size->setObjectName(QStringLiteral("PropFontSize"));
    size->setRange(4, 72);
    size->setDecimals(1);
    size->setValue(o->fontSize);
    form->addRow(QStringLiteral("Velikost (pt)"), size);
    connectGuarded(size, &QDoubleSpinBox::valueChanged, this, [this, o](double v) {
        o->fontSize = v;
        changed();
    });
    bindCheck(form, QStringLiteral("Tučné"), QStringLiteral("PropBold"), o->bold,
              [o](bool v) { o->bold = v; });
    bindCheck(form, QStringLiteral("Kurzíva"), QStringLiteral("PropItalic"), o->italic,
              [o](bool v) { o->italic = v; });
}

void ReportDesigner::addTextLayoutProperties(QFormLayout *form, Obj *o) {
    auto *align = new QComboBox;
    align->setObjectName(QStringLiteral("PropAlign"));
    align->addItems({QStringLiteral("vlevo"), QStringLiteral("na střed"), QStringLiteral("vpravo")});
    // Only the horizontal part is shown. Writing it back keeps the vertical bits: for example,
    // AlignRight|AlignVCenter set to "na střed" becomes AlignHCenter|AlignVCenter.
    const Qt::Alignment h = o->align & Qt::AlignHorizontal_Mask;
    align->setCurrentIndex(h == Qt::AlignHCenter ? 1 : h == Qt::AlignRight ? 2 : 0);
    form->addRow(QStringLiteral("Zarovnání"), align);
    connectGuarded(align, &QComboBox::currentIndexChanged, this, [this, o](int i) {
        const Qt::Alignment hs[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        o->align = (o->align & Qt::AlignVertical_Mask) | hs[i];
        changed();
    });
    auto *format = new QComboBox;
    format->setObjectName(QStringLiteral("PropFormat"));
    format->setEditable(true);
    // Preset formats. The first, empty entry means no format, and the box is editable for any
    // other.
    format->addItems({QString(), QStringLiteral("### ###.00"), QStringLiteral("### ###.####"),
                      QStringLiteral("### ### ##0.00"), QStringLiteral("d.M.yyyy")});
    format->setCurrentText(o->format);
    form->addRow(QStringLiteral("Formát"), format);
    connectGuarded(format, &QComboBox::currentTextChanged, this, [this, o](const QString &f) {
        o->format = f;
        changed();
    });
    bindCheck(form, QStringLiteral("Zalamovat řádky"), QStringLiteral("PropWrap"), o->wrap,
              [o](bool v) { o->wrap = v; });
    bindCheck(form, QStringLiteral("Může růst"), QStringLiteral("PropCanGrow"), o->canGrow,
              [o](bool v) { o->canGrow = v; });
    bindText(
        form, QStringLiteral("Rámeček (l t r b)"), QStringLiteral("PropFrame"), o->frame,
        [o](const QString &v) { o->frame = v; }, false);
}

void ReportDesigner::addBarcodeProperties(QFormLayout *form, Obj *o) {
    auto *kind = new QComboBox;
    kind->setObjectName(QStringLiteral("PropBarcodeType"));
    kind->addItems({QStringLiteral("ean13"), QStringLiteral("ean8"), QStringLiteral("code128")});
    kind->setCurrentText(o->barcodeType);
    form->addRow(QStringLiteral("Druh kódu"), kind);
    connectGuarded(kind, &QComboBox::currentTextChanged, this, [this, o](const QString &k) {
        o->barcodeType = k;
        changed();
    });
    bindCheck(form, QStringLiteral("Zobrazit číslice"), QStringLiteral("PropShowText"), o->showText,
              [o](bool v) { o->showText = v; });
}

void ReportDesigner::addLineWidthProperty(QFormLayout *form, Obj *o) {
    auto *w = new QDoubleSpinBox;
    w->setObjectName(QStringLiteral("PropLineWidth"));
    // Line width from 0.05 to 5 mm, in steps of 0.1.
    w->setRange(0.05, 5);
    w->setSingleStep(0.1);
    w->setValue(o->lineWidth);
    form->addRow(QStringLiteral("Tloušťka (mm)"), w);
    connectGuarded(w, &QDoubleSpinBox::valueChanged, this, [this, o](double v) {
        o->lineWidth = v;
        changed();
    });
}

void ReportDesigner::addBandProperties(QFormLayout *form, Band *b) {
    form->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(bandKindCaption(b->kind))));
    bindMm(form, QStringLiteral("Výška"), QStringLiteral("PropBandHeight"), b->height,
           [b](double v) { b->height = v; });
    bindCheck(form, QStringLiteral("Může růst"), QStringLiteral("PropBandCanGrow"), b->canGrow,
              [b](bool v) { b->canGrow = v; });
    if (b->kind == BandKind::GroupFooter)
        bindCheck(form, QStringLiteral("Držet s posledním řádkem skupiny"),
                  QStringLiteral("PropKeepTogether"), b->keepTogether, [b](bool v) { b->keepTogether = v; });
    // Header and footer share one group, so both panels edit the condition of the group at
    // m_band.group.
    if (b->kind == BandKind::GroupHeader || b->kind == BandKind::GroupFooter) {
        Group &g = m_report.templ().groups[size_t(m_band.group)];
        bindText(
            form, QStringLiteral("Podmínka skupiny"), QStringLiteral("PropCondition"), g.condition,
            [&g](const QString &v) { g.condition = v; }, false);
    }
}

void ReportDesigner::changed(bool rebuild) {
    // typing into one property of one object is one step of the history
    const QObject *from = sender();
    // The key ties a step to one widget on one object. For example, object 2 in a band of kind 3
    // with group -1 hashes 2*64 + 3*8 − 1 = 151 together with the widget's name. The mask keeps
    // the result non-negative. A call not made by a named widget gets -1.
    const int key =
        from && !from->objectName().isEmpty()
            ? int((qHash(from->objectName()) ^ qHash(m_object * 64 + int(m_band.kind) * 8 + m_band.group)) &
                  0x3fffffff)
            : -1;
    // m_fromPanel tells the editor's changed handler to skip the tree rebuild during this commit.
    m_fromPanel = true;
    m_editor->commit(QStringLiteral("Úprava vlastnosti"), key);
    m_fromPanel = false;
    if (rebuild) refreshCaptions();
    m_canvas->update();
}

void ReportDesigner::refreshPreview() {
    try {
        // If prepare fails, the preview shows nothing and the status line shows the error.
        m_prepared = m_report.prepare();
        m_error.clear();
        m_status->setText(QStringLiteral("Stran: %1").arg(m_prepared.pageCount()));
    } catch (const ReportError &e) {
        m_prepared = PreparedReport();
        m_error = e.message();
        m_status->setText(m_error);
    }
    // Without prepared pages, the printer takes the template's page size, so the preview still has
    // a page size.
    const QSizeF size = m_prepared.pageCount() ? m_prepared.pageSize : m_report.templ().pageSize();
    m_printer->setPageSize(QPageSize(size, QPageSize::Millimeter));
    // Full-page mode makes paperRect, which paintPreview draws into, cover the whole sheet.
    m_printer->setFullPage(true);
    m_preview->updatePreview();
}

void ReportDesigner::select(const BandRef &band, int object) {
    m_hasSelection = true;
    m_band = band;
    m_object = object;
    // The editor's selection is set while syncing, so its selectionChanged does not reset the
    // designer's fields. The tree rebuild then shows the selection and the panel.
    m_syncing = true;
    m_editor->setSelection(object >= 0 ? QList<ObjRef>{ObjRef{band, object}} : QList<ObjRef>{});
    m_syncing = false;
    rebuildTree();
}

void ReportDesigner::addBand(BandKind kind) {
    Template &t = m_report.templ();
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) {
        Group g;
        // A new group's condition defaults to the data set's first column. For example, data set Q
        // with a first field ID gives Q."ID". Without a data band or fields it is "SLOUPEC".
        g.condition = t.data ? QStringLiteral("%1.\"%2\"")
                                   .arg(t.dataSetName, m_report.data() && !m_report.data()->fields.isEmpty()
                                                           ? m_report.data()->fields.first()
                                                           : QStringLiteral("SLOUPEC"))
                             : QStringLiteral("SLOUPEC");
        g.header = Band{BandKind::GroupHeader, 6, false, false, {}};
        // Only the footer starts with keep-together on. The new group is appended last, so it
        // becomes the innermost group.
        g.footer = Band{BandKind::GroupFooter, 6, false, true, {}};
        t.groups.push_back(g);
        select({BandKind::GroupHeader, int(t.groups.size()) - 1});
    } else {
        std::optional<Band> *slot = slotOf(t, {kind});
        // A band that already exists is kept and only selected. A new data band is 6 mm tall, any
        // other 10 mm.
        if (!slot->has_value()) *slot = Band{kind, kind == BandKind::Data ? 6.0 : 10.0, false, false, {}};
        select({kind});
    }
    m_editor->commit(QStringLiteral("Nový pás"));
}

void ReportDesigner::addObject(ObjKind kind) {
    Band *b = selectedBand();
    if (!b) {
        m_status->setText(QStringLiteral("Nejprve vyberte pás, do kterého objekt patří."));
        return;
    }
    Obj o;
    o.kind = kind;
    o.rect =
        kind == ObjKind::Line
            ? QRectF(QPointF(0, 1), QPointF(m_report.templ().pageSize().width() -
                                                m_report.templ().marginLeft - m_report.templ().marginRight,
                                            1))
            : QRectF(0, 0, kind == ObjKind::Barcode ? 40 : 30, kind == ObjKind::Barcode ? 15 : 5);
    if (kind == ObjKind::Text) o.text = QStringLiteral("Text");
    if (kind == ObjKind::Barcode) {
        o.barcodeType = QStringLiteral("ean13");
        o.text = QStringLiteral("8590000000000");
    }
    b->objects.push_back(o);
    select(m_band, int(b->objects.size()) - 1);
    m_editor->commit(QStringLiteral("Nový objekt"));
}

void ReportDesigner::removeSelected() {
    Template &t = m_report.templ();
    // Objects selected in the editor take precedence. Otherwise the designer's current item is
    // removed: one object, a whole group (header and footer together) or a band slot emptied.
    if (!m_editor->selection().isEmpty()) {
        m_editor->deleteSelection();
        return;
    }
    if (!m_hasSelection) return;
    if (m_object >= 0) {
        Band *b = selectedBand();
        if (!b) return;
        b->objects.erase(b->objects.begin() + m_object);
        m_object = -1;
    } else if (m_band.group >= 0) {
        t.groups.erase(t.groups.begin() + m_band.group);
        // With the band or group gone, the selection falls back to the page.
        m_hasSelection = false;
    } else {
        slotOf(t, m_band)->reset();
        m_hasSelection = false;
    }
    m_editor->commit(QStringLiteral("Odebrání"));
}

void ReportDesigner::moveSelected(int delta) {
    Template &t = m_report.templ();
    if (!m_hasSelection) return;
    // An object swaps places with its neighbour in the band, and the editor's selection follows
    // it. Bands other than group bands do not move.
    if (m_object >= 0) {
        Band *b = selectedBand();
        const int to = m_object + delta;
        if (!b || to < 0 || to >= int(b->objects.size())) return;
        std::swap(b->objects[size_t(m_object)], b->objects[size_t(to)]);
        m_object = to;
        m_syncing = true;
        m_editor->setSelection({ObjRef{m_band, to}});
        m_syncing = false;
    } else if (m_band.group >= 0) {
        // a group moves outwards (up) or inwards (down) in the nesting
        const int to = m_band.group + delta;
        if (to < 0 || to >= int(t.groups.size())) return;
        std::swap(t.groups[size_t(m_band.group)], t.groups[size_t(to)]);
        m_band.group = to;
    } else {
        return;
    }
    m_editor->commit(QStringLiteral("Změna pořadí"));
}

void ReportDesigner::insertField(const QString &expression) {
    // Inserted at the cursor of the panel's text editor. That editor exists only while a text or
    // barcode object is shown.
    if (m_textEditor)
        m_textEditor->insertPlainText(expression);
    else
        m_status->setText(QStringLiteral("Vyberte textový objekt nebo čárový kód."));
}

bool ReportDesigner::applyXml(const QString &xml) {
    try {
        // The template is replaced only after a successful parse. On failure the old template
        // stays and the error goes to the status line.
        Template t = parseTemplate(xml.toUtf8(), m_path);
        m_report.setTemplate(t);
        m_hasSelection = false;
        // A text that parses clears the unreadable state, so save may write again. The commit
        // makes the whole replacement one undo step.
        m_unreadable = false;
        m_syncing = true;
        m_editor->setSelection({});
        m_syncing = false;
        m_editor->commit(QStringLiteral("Úprava XML"));
        m_xml->document()->setModified(false);
        rebuildTree();
        return true;
    } catch (const ReportError &e) {
        m_error = e.message();
        m_status->setText(m_error);
        return false;
    }
}

bool ReportDesigner::save() {
    // A file that could not be read is never overwritten until its XML has been applied.
    if (m_unreadable) {
        showErrorBox(this,
                     QStringLiteral("Šablonu %1 se nepodařilo přečíst, proto se nepřepíše. Opravte její "
                                    "text na kartě XML a použijte jej tlačítkem „Použít XML“.")
                         .arg(m_path));
        return false;
    }
    try {
        // The folder is created first, so a template can be saved to a path that does not exist
        // yet. setClean marks this state as the saved one.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        writeTemplate(m_report.templ(), m_path);
        m_editor->undoStack()->setClean();
        setWindowModified(false);
        m_status->setText(QStringLiteral("Uloženo do %1").arg(m_path));
        return true;
    } catch (const ReportError &e) {
        m_error = e.message();
        showErrorBox(this, m_error);
        return false;
    }
}

bool ReportDesigner::keepXmlEdits() {
    // Returns true when the XML tab may be left: nothing changed, the text applied, or "Zahodit".
    // "Zpět" (3), a closed box (0) or a failed apply keeps the user on the tab.
    if (!m_xml->document()->isModified()) return true;
    const int answer = Dotaz(QStringLiteral("Návrh sestavy"))
                           .ask(this, QStringLiteral("Text XML byl změněn. Použít jej?"),
                                {QStringLiteral("Použít"), QStringLiteral("Zahodit"), QStringLiteral("Zpět")},
                                MsgIcon::Question);
    if (answer == 1) return applyXml(m_xml->toPlainText());
    if (answer == 2) {
        m_xml->document()->setModified(false);
        return true;
    }
    return false;
}

void ReportDesigner::reject() {
    // Unapplied XML edits are settled before the question about unsaved template changes.
    if (m_tabs->currentWidget() == m_xmlPage && !keepXmlEdits()) return;
    if (isModified()) {
        const int answer =
            Dotaz(QStringLiteral("Návrh sestavy"))
                .ask(this, QStringLiteral("Šablona byla změněna. Uložit změny?"),
                     {QStringLiteral("Uložit"), QStringLiteral("Neukládat"), QStringLiteral("Zpět")},
                     MsgIcon::Question);
        // "Uložit" closes only if save succeeds. "Neukládat" (2) closes without saving.
        if (answer == 1 && !save()) return;
        if (answer == 3 || answer == 0) return;
    }
    QDialog::reject();
}

} // namespace rpt

namespace rpt {

bool ReportDesigner::isModified() const {
    // Tied to the undo stack's clean state, so undoing back to the saved point counts as
    // unmodified.
    return !m_editor->undoStack()->isClean();
}

void ReportDesigner::openUnreadable(const QString &reason) {
    // The raw file text goes into the XML tab (empty if the file cannot be opened). m_unreadable
    // blocks save and stops the XML tab from regenerating this text.
    m_unreadable = true;
    QFile f(m_path);
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    m_tabs->setCurrentWidget(m_xmlPage);
    m_xml->setPlainText(text);
    m_xml->document()->setModified(false);
    m_status->setText(reason + QStringLiteral(" Soubor se nepřepíše, dokud jeho text neopravíte."));
}

void ReportDesigner::copy() {
    const QByteArray xml = m_editor->copySelection();
    if (xml.isEmpty()) {
        m_status->setText(QStringLiteral("Vyberte objekty, které se mají zkopírovat."));
        return;
    }
    // Written both in the template format and as plain text. The clipboard takes ownership of the
    // MIME object.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kClipboardFormat), xml);
    mime->setText(QString::fromUtf8(xml));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void ReportDesigner::cut() {
    // Nothing is deleted unless there was something to copy.
    if (m_editor->selection().isEmpty()) {
        m_status->setText(QStringLiteral("Vyberte objekty, které se mají vyjmout."));
        return;
    }
    copy();
    m_editor->deleteSelection();
}

bool ReportDesigner::paste() {
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(kClipboardFormat);
    // The template format comes first. Otherwise the clipboard's plain text is tried as template
    // XML, and the editor decides whether it holds objects.
    const QByteArray xml = !mime                     ? QByteArray()
                           : mime->hasFormat(format) ? mime->data(format)
                                                     : mime->text().toUtf8();
    const std::optional<BandRef> band = targetBand();
    if (!band) {
        m_status->setText(QStringLiteral("Šablona nemá pás, do kterého by se objekty vložily."));
        return false;
    }
    if (!m_editor->paste(xml, *band)) {
        m_status->setText(QStringLiteral("Ve schránce nejsou objekty šablony."));
        return false;
    }
    return true;
}

void ReportDesigner::undo() {
    m_editor->undoStack()->undo();
}

void ReportDesigner::redo() {
    m_editor->undoStack()->redo();
}

void ReportDesigner::setZoom(double percent) {
    // 0 means fit to the viewport's width. The combo is set to match, for calls that do not come
    // from it.
    m_canvas->setZoom(percent > 0 ? percent : m_canvas->zoomForWidth(m_canvasArea->viewport()->width()));
    const int index = m_zoom->findData(percent > 0 ? percent : 0.0);
    if (index >= 0) m_zoom->setCurrentIndex(index);
}

void ReportDesigner::setGrid(double mm) {
    // 0 switches the grid off and keeps the previous step for later.
    m_editor->setGridOn(mm > 0);
    if (mm > 0) m_editor->setGridStep(mm);
    m_canvas->invalidate();
    const int index = m_grid->findData(mm);
    if (index >= 0) m_grid->setCurrentIndex(index);
}

} // namespace rpt
