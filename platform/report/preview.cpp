/*
 * A modal dialog that shows a prepared report in a QPrintPreviewWidget and drives printing, PDF
 * export, zoom, page set-up, page navigation and text search. The constructor sets the dialog's
 * own QPrinter to the report's page size. createLayout then builds the tool bar, recording each
 * action with its command in m_commands, and createConnections wires those commands to the
 * actions. The preview widget asks for pages through paintRequested, and paint draws every page at
 * the report's own millimetre size. Printing copies the preview printer's layout into a fresh
 * printer, and PDF export hands the report to exportPdf.
 */
#include "platform/report/preview.h"

#include "common/helpers.h"
#include "platform/guard.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace rpt {

// m_printer is created in the initialiser list because createLayout builds the preview widget on
// it. The dialog owns it and deletes it in the destructor.
ReportPreview::ReportPreview(const PreparedReport &report, const PreviewOptions &options, QWidget *parent)
    : QDialog(parent), WindowGuard(this, nullptr), m_report(report), m_options(options),
      m_printer(new QPrinter(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("frxPreview"));
    setWindowTitle(options.title.isEmpty() ? QStringLiteral("Náhled")
                                           : QStringLiteral("Náhled – ") + options.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // a page size is given upright and turned by the orientation: a landscape report's own
    // size given as it stands would be turned a second time, and its pages squeezed
    const bool landscape = report.pageSize.width() > report.pageSize.height();
    // For example, a 297 × 210 mm report is given as 210 × 297 with Landscape orientation, which
    // gives back 297 × 210.
    m_printer->setPageSize(
        QPageSize(landscape ? report.pageSize.transposed() : report.pageSize, QPageSize::Millimeter));
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // With full-page mode the painter's origin is the paper's corner rather than the printable
    // area's, so paint's target rectangle starting at (0, 0) covers the whole sheet.
    m_printer->setFullPage(true);
    m_printer->setDocName(options.title);

    createLayout();
    createConnections();
    // The zoom can only be set once createLayout has made m_view. CustomZoom with factor 1.0 is
    // the 100 % view.
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(1.0);
    setWindowState(Qt::WindowMaximized);
    resize(1000, 800);
}

void ReportPreview::createLayout() {
    m_view = new QPrintPreviewWidget(m_printer, this);
    m_view->setObjectName(QStringLiteral("PreviewPages"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    // add only creates the action and stores it with its command. Nothing is connected until
    // createConnections runs, so an action added after that call would do nothing.
    auto add = [&](const QString &name, const QString &text, const QString &tip,
                   std::function<void()> command) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(tip);
        m_commands.emplace_back(a, std::move(command));
    };
    add(QStringLiteral("ActionPrint"), QStringLiteral("Tisk"), QStringLiteral("Vytisknout sestavu"),
        [this] { printWithDialog(); });
    add(QStringLiteral("ActionPdf"), QStringLiteral("PDF"), QStringLiteral("Uložit jako PDF"),
        [this] { exportPdfFile(); });
    bar->addSeparator();
    add(QStringLiteral("ActionZoomIn"), QStringLiteral("Zvětšit"), QStringLiteral("Zvětšit"),
        [this] { m_view->zoomIn(); });
    add(QStringLiteral("ActionZoomOut"), QStringLiteral("Zmenšit"), QStringLiteral("Zmenšit"),
        [this] { m_view->zoomOut(); });
    add(QStringLiteral("ActionZoom100"), QStringLiteral("100 %"), QStringLiteral("Skutečná velikost"),
        [this] {
            m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
            m_view->setZoomFactor(1.0);
        });
    add(QStringLiteral("ActionFitPage"), QStringLiteral("Celá stránka"), QStringLiteral("Celá stránka"),
        [this] { m_view->fitInView(); });
    add(QStringLiteral("ActionPageSetup"), QStringLiteral("Vzhled stránky"),
        QStringLiteral("Papír a okraje tisku"), [this] { pageSetup(); });
    bar->addSeparator();
    // Page numbers here are 1-based, and goToPage clamps them. "<" on page 1 asks for page 0 and
    // stays on 1, and ">" on the last page stays there.
    add(QStringLiteral("ActionFirst"), QStringLiteral("|<"), QStringLiteral("První stránka"),
        [this] { goToPage(1); });
    add(QStringLiteral("ActionPrev"), QStringLiteral("<"), QStringLiteral("Předchozí stránka"),
        [this] { goToPage(currentPage() - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("LabelPage"));
    bar->addWidget(m_pageLabel);
    add(QStringLiteral("ActionNext"), QStringLiteral(">"), QStringLiteral("Další stránka"),
        [this] { goToPage(currentPage() + 1); });
    add(QStringLiteral("ActionLast"), QStringLiteral(">|"), QStringLiteral("Poslední stránka"),
        [this] { goToPage(m_report.pageCount()); });
    bar->addSeparator();
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("EditFind"));
    m_find->setPlaceholderText(QStringLiteral("Hledat text"));
    m_find->setAccessibleName(QStringLiteral("Hledat text"));
    m_find->setMaximumWidth(180);
    bar->addWidget(m_find);
    add(QStringLiteral("ActionFind"), QStringLiteral("Najít"), QStringLiteral("Najít text v sestavě"),
        [this] { findText(m_find->text()); });
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    bar->addWidget(m_status);
    bar->addSeparator();
    add(QStringLiteral("ActionClose"), QStringLiteral("Zavřít"), QStringLiteral("Zavřít náhled"),
        [this] { accept(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
}

void ReportPreview::createConnections() {
    // paintRequested is answered by paint each time the widget re-renders, for example after
    // pageSetup calls updatePreview.
    connectGuarded(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paint);
    connectGuarded(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);
    for (const auto &[action, command] : m_commands)
        connectGuarded(action, &QAction::triggered, this, command);
    // Pressing Enter in the search box runs the same search as the Find button.
    connectGuarded(m_find, &QLineEdit::returnPressed, this, [this] { findText(m_find->text()); });
}

void ReportPreview::printWithDialog() {
    // The dialog's choices go into a fresh printer, so m_printer is left untouched. Its page size
    // and orientation are copied, so a page set-up made in the preview still applies.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(m_printer->pageLayout().pageSize());
    printer.setPageOrientation(m_printer->pageLayout().orientation());
    printer.setFullPage(true);
    printer.setDocName(m_options.title);
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Tisk"));
    if (dlg.exec() == QDialog::Accepted) printDirect(printer);
}

void ReportPreview::pageSetup() {
    QPageSetupDialog dlg(m_printer, this);
    if (dlg.exec() == QDialog::Accepted) m_view->updatePreview();
}

ReportPreview::~ReportPreview() {
    delete m_printer;
}

// The target's units are device units, computed from the printer's logical resolution. For
// example, 210 mm at 600 dpi is 210 × 600 / 25.4 ≈ 4961.
void ReportPreview::paint(QPrinter *printer) {
    QPainter painter(printer);
    // the page at its own size in millimetres, as the PDF has it, whatever the paper: the texts
    // then keep the measures they were laid out with
    const QRectF target(0, 0, m_report.pageSize.width() * printer->logicalDpiX() / 25.4,
                        m_report.pageSize.height() * printer->logicalDpiY() / 25.4);
    // A new page is started before every page except the first. With zero pages nothing is drawn.
    for (int p = 0; p < m_report.pageCount(); ++p) {
        if (p > 0) printer->newPage();
        renderPage(painter, m_report, p, target);
    }
}

void ReportPreview::printDirect(QPrinter &printer) {
    // While it lives, the guard lowers zlib's default compression level on this thread and then
    // restores the previous setting.
    const QuickPageCompression quick; // the print job is a PDF of the same pages
    paint(&printer);
}

int ReportPreview::currentPage() const {
    return m_view->currentPage();
}

void ReportPreview::goToPage(int page) {
    // std::max(1, …) keeps the upper bound at least 1, so the clamp stays valid for a report with
    // no pages. For example, with 7 pages, goToPage(0) shows page 1 and goToPage(9) shows page 7.
    m_view->setCurrentPage(std::clamp(page, 1, std::max(1, m_report.pageCount())));
    updatePageLabel();
}

void ReportPreview::updatePageLabel() {
    m_pageLabel->setText(QStringLiteral(" %1 / %2 ").arg(currentPage()).arg(m_report.pageCount()));
}

// The scan starts on the page after the current one and ends on the current page, matching
// case-insensitively against each of the page's texts. For example, with 5 pages and page 5
// showing, start is 4 and p runs 0, 1, 2, 3, 4.
bool ReportPreview::findText(const QString &text) {
    if (text.isEmpty() || m_report.pageCount() == 0) return false;
    const int n = m_report.pageCount();
    const int start = currentPage() - 1;
    for (int k = 1; k <= n; ++k) {
        const int p = (start + k) % n;
        for (const QString &t : m_report.pageTexts(p))
            if (t.contains(text, Qt::CaseInsensitive)) {
                goToPage(p + 1);
                m_status->setText(QStringLiteral("Nalezeno na straně %1.").arg(p + 1));
                return true;
            }
    }
    m_status->setText(QStringLiteral("Text „%1“ nebyl nalezen.").arg(text));
    return false;
}

// A fixed name is resolved against the working directory and written without asking. Otherwise the
// dialog suggests "<title>.pdf" there, and cancelling returns an empty string. A ReportError from
// exportPdf leaves this method before the status text changes.
QString ReportPreview::exportPdfFile() {
    QString file;
    if (!m_options.fixedPdfName.isEmpty()) {
        file = QDir::current().absoluteFilePath(m_options.fixedPdfName);
    } else {
        file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Uložit jako PDF"),
            QDir::current().absoluteFilePath(m_options.title + QStringLiteral(".pdf")),
            QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty()) return {};
    }
    exportPdf(m_report, file, m_options.title);
    if (!m_options.fixedPdfName.isEmpty()) ShellOpen(file);
    m_status->setText(QStringLiteral("Uloženo: %1").arg(file));
    return file;
}

} // namespace rpt
