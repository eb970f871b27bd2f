#include "app/importcommand.h"
#include "app/prij0.h"
#include "app/printcommand.h"
#include "app/reportcommand.h"
#include "app/setup.h"
#include "catalogue/seznam.h"
#include "common/helpers.h"
#include "receipt/nabadre.h"
#include "receipt/nabcen.h"
#include "receipt/prij1.h"

#include <QApplication>

namespace {
// Commands for automation run without windows; without a display, on the offscreen platform.
int runCommand(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // only the command's own messages reach stderr
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type == QtFatalMsg || type == QtCriticalMsg) fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (isImportCommand(arguments)) return importCommand(arguments);
    return isReportCommand(arguments) ? reportCommand(arguments) : printReceiptCommand(arguments);
}
} // namespace

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // the C library would read the time zone file again for every date-time the lists convert
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    if (isPrintCommand(arguments) || isReportCommand(arguments) || isImportCommand(arguments))
        return runCommand(argc, argv);

    QApplication app(argc, argv);
    setUpApplication(app);

    // the four windows that live for the whole run
    TForm1 form1(ProgramFolder());
    TFprijem fprijem(&form1, form1.context());
    TFnabadre fnabadre(&form1);
    TFnabcen fnabcen(&form1, form1.context());
    fprijem.setAddressPicker(&fnabadre);
    fprijem.setItemPicker(&fnabcen);
    fprijem.setCardWindow([&form1](QWidget *owner, const QString &itemCode) {
        TFseznam::showWindow(owner, form1.context(),
                             itemCode.isEmpty() ? CatalogueMode::NewItem : CatalogueMode::CorrectItem,
                             itemCode);
    });
    fprijem.setNewCardWindow([&form1](QWidget *owner, const QHash<QString, QVariant> &draft) {
        return TFseznam::newItem(owner, form1.context(), draft);
    });
    form1.setReceiptEditor(&fprijem);
    form1.show();
    return app.exec();
}
