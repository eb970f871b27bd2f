/*
 * Gives the widget the focus moved to, but only when it stays in the same window and the loss was
 * not caused by window activation or a popup.
 */
#include "platform/focusexit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

QWidget *focusMovedWithin(const QWidget *window, const QEvent *event) {
    if (event->type() != QEvent::FocusOut) return nullptr;
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return nullptr;
    QWidget *to = QApplication::focusWidget();
    return to && to->window() == window ? to : nullptr;
}
