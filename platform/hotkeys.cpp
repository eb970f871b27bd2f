/*
 * Sends key presses to handlers through an event filter on the application object, so the keys
 * work whichever widget has the focus. setActive installs or removes the filter. handlerFor
 * matches a key against the registered combinations. eventFilter swallows a matched key and runs
 * its handler under the window's guard. One file-wide counter of open Pause scopes silences every
 * HotKeys object at once while it is above zero.
 */
#include "platform/hotkeys.h"

#include "platform/guard.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
// Shared by every HotKeys object; eventFilter ignores all keys while it is above zero.
int pauses = 0; // open HotKeys::Pause scopes
} // namespace

HotKeys::HotKeys(const WindowGuard &guard, QObject *parent) : QObject(parent), m_guard(guard) {}

HotKeys::~HotKeys() {
    setActive(false);
}

void HotKeys::add(QKeyCombination key, std::function<void()> handler) {
    m_keys.emplace_back(key, std::move(handler));
}

void HotKeys::setActive(bool active) {
    // A call that repeats the current state does nothing. Without an application object there is
    // nothing to install on, so the flag stays as it was.
    if (active == m_active || !QCoreApplication::instance()) return;
    m_active = active;
    if (active)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool HotKeys::isListening() const {
    return m_active && pauses == 0;
}

HotKeys::Pause::Pause() {
    ++pauses;
}

HotKeys::Pause::~Pause() {
    --pauses;
}

const std::function<void()> *HotKeys::handlerFor(QKeyCombination key) const {
    // The first registered match wins, in the order of add. Both sides drop KeypadModifier and
    // treat Enter as Return. For example, the keypad's Enter (Key_Enter plus KeypadModifier)
    // matches a registration of plain Key_Return.
    for (const auto &[k, h] : m_keys) {
        // the keypad's Enter counts as Enter
        const Qt::KeyboardModifiers mods = key.keyboardModifiers() & ~Qt::KeypadModifier;
        Qt::Key code = key.key();
        if (code == Qt::Key_Enter) code = Qt::Key_Return;
        Qt::Key wanted = k.key() == Qt::Key_Enter ? Qt::Key_Return : k.key();
        if (code == wanted && mods == (k.keyboardModifiers() & ~Qt::KeypadModifier)) return &h;
    }
    return nullptr;
}

bool HotKeys::eventFilter(QObject *watched, QEvent *event) {
    if (pauses == 0 && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (const auto *h = handlerFor(ke->keyCombination())) {
            // The handler runs only on the KeyPress, so each key press runs it once, not twice.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // keep the key from menu short-cuts: it comes back as KeyPress
                return true;
            }
            m_guard.guard(*h);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
