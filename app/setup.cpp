#include "app/setup.h"

#include "platform/a11y.h"

#include <QApplication>
#include <QFont>

void setUpApplication(QApplication &app) {
    QApplication::setApplicationName(QStringLiteral("prijem"));
    QApplication::setOrganizationName(QStringLiteral("prodejna"));
    // no display name: the platform would append it to every window's title
    installAccessibilityIds(app);
    // The windows are laid out in pixels for an 11-pixel sans-serif face (column widths,
    // window sizes); Liberation Sans has the metrics of the usual office font.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}
