/*
 * Runs the one print path shared by every window: the report is cleared, the template is loaded,
 * and the rows and variables are set. Then either the designer opens or the report is prepared and
 * shown in a modal preview. designerRequested picks the branch, and overrideDesignerSwitch can fix
 * the answer in place of the program arguments. A template that fails to load stops printing, but
 * in designer mode the error message is kept and the designer opens with an empty report.
 */
#include "platform/report/output.h"

#include "platform/messagebox.h"
#include "platform/report/designer.h"

#include <QCoreApplication>

namespace rpt {

namespace {
// A function-local static, so the override lasts for the whole program; nullopt means the
// arguments decide.
std::optional<bool> &designerOverride() {
    static std::optional<bool> v;
    return v;
}
} // namespace

bool designerRequested() {
    // A set override wins; otherwise only the second program argument counts, and a missing one
    // does not match.
    if (designerOverride()) return *designerOverride();
    return QCoreApplication::arguments().value(1) == QLatin1String("/ES");
}

void overrideDesignerSwitch(std::optional<bool> on) {
    designerOverride() = on;
}

void runReportOutput(QWidget *parent, Report &report, const OutputRequest &request) {
    // Cleared first, so nothing from an earlier template is left if this load throws.
    report.clear();
    const bool design = designerRequested();
    std::optional<QString> unreadable;
    try {
        report.loadFromFile(request.templatePath);
    } catch (const ReportError &e) {
        // printing stops here; the designer opens the file so that it can be mended
        if (!design) throw;
        unreadable = e.message();
        // Cleared again, so the designer starts empty and not half-loaded.
        report.clear();
    }
    // Data and variables are set in both modes, also after a failed load.
    report.setData(request.data);
    for (auto it = request.variables.cbegin(); it != request.variables.cend(); ++it)
        report.setVariable(it.key(), it.value());
    if (design) {
        if (unreadable)
            showErrorBox(parent,
                         *unreadable + QStringLiteral("\n\nNávrhář šablonu otevře bez pásů a její text ukáže "
                                                      "na kartě XML. Soubor se nepřepíše, dokud text "
                                                      "neopravíte a nepoužijete tlačítkem „Použít XML“."));
        ReportDesigner designer(report, request.templatePath, parent);
        if (unreadable) designer.openUnreadable(*unreadable);
        designer.exec();
        return;
    }
    // prepare may throw ReportError, which goes to the caller; the preview opens only when it
    // returns.
    const PreparedReport prepared = report.prepare();
    ReportPreview preview(prepared, request.preview, parent);
    preview.exec();
}

void runReportOutput(QWidget *parent, const OutputRequest &request) {
    Report report;
    runReportOutput(parent, report, request);
}

} // namespace rpt
