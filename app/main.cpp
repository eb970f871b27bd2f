#include "app/importcommand.h"
#include "app/prij0.h"
#include "app/printcommand.h"
#include "app/reportcommand.h"
#include "app/setup.h"
#include "catalogue/seznam.h"
#include "common/helpers.h"
#include "platform/messagebox.h"
#include "receipt/nabadre.h"
#include "receipt/nabcen.h"
#include "receipt/prij1.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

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
// For the tests that run the whole program as a process (nobody there to press a button):
// PRIJEM_TEST_ANSWER=N answers every message box with its N-th button and writes the box's
// text to stderr; PRIJEM_TEST_MENU=NAME triggers the menu item of that object name once the
// event loop runs. Without the variables nothing changes.
void installTestHooks() {
    const QString answer = qEnvironmentVariable("PRIJEM_TEST_ANSWER");
    if (answer.isEmpty()) return;
    const int button = answer.toInt();
    Messages::setResponder([button](const MessageRequest &r) {
        fprintf(stderr, "%s: %s\n", r.error ? "chyba" : "dotaz",
                QString(r.text).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
        return button;
    });
}

void triggerTestMenuItem(QWidget &window) {
    const QString name = qEnvironmentVariable("PRIJEM_TEST_MENU");
    if (name.isEmpty()) return;
    QTimer::singleShot(0, &window, [&window, name] {
        if (auto *item = window.findChild<QAction *>(name)) item->trigger();
    });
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
    installTestHooks();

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
    // the start-up check handed over to the updater before the event loop began, or
    // prodej.ini was refused: nothing runs the loop would wait for
    if (form1.closingForUpdate()) return 0;
    if (form1.configRefused()) return 1;
    triggerTestMenuItem(form1);
    return app.exec();
}
