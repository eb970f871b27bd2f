/*
 * Turns a plain Enter or keypad Enter into a move to the next field in tab order, for widgets
 * inside the window given to the constructor. The filter is installed on the whole application, so
 * each key press is first checked against that window. Buttons, multi-line editors and an open
 * combo list keep their own Enter, and a date field must take its text before the focus moves.
 */
#include "platform/enterastab.h"

#include "platform/dateedit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

EnterAsTab::EnterAsTab(QWidget *window) : QObject(window) {
    qApp->installEventFilter(this);
}

bool EnterAsTab::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto *w = qobject_cast<QWidget *>(watched);
    auto *window = qobject_cast<QWidget *>(parent());
    // Events of other windows, or of the window itself, pass on untouched.
    if (!w || !window || w == window || !window->isAncestorOf(w)) return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    // Only the keypad modifier is tolerated, so Ctrl+Enter or Shift+Enter behave as usual.
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) ||
        (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QTextEdit *>(w) ||
        qobject_cast<QPlainTextEdit *>(w))
        return false;
    // Covers the line edit inside an editable combo box, whose parent is the combo.
    if (auto *combo = qobject_cast<QComboBox *>(w->parentWidget()); combo && combo->view()->isVisible())
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view()->isVisible()) return false;
    // the next field in tab order; a composite field (date edit, editable combo box) counts as one
    QWidget *owner = w;
    while (owner->parentWidget() && owner->parentWidget() != window &&
           owner->parentWidget()->focusProxy() == owner)
        owner = owner->parentWidget();
    // a date field takes what was typed first; a date it refuses keeps the focus
    if (auto *date = qobject_cast<DateEdit *>(owner); date && !date->acceptTyped()) return true;
    // Walks the focus chain from the owner and skips its own children, so a composite field is not
    // entered again. Enter is swallowed even when no field qualifies.
    for (QWidget *next = owner->nextInFocusChain(); next && next != owner; next = next->nextInFocusChain()) {
        if (owner->isAncestorOf(next) || next->window() != owner->window() || !next->isVisible() ||
            !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus))
            continue;
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    return true;
}
