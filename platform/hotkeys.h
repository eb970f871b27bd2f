#pragma once
// Application-wide hot keys: while switched on, the keys reach their handlers whichever widget
// of the program has the focus. A window switches them on when shown, off when closed and off
// while a sub-window that uses the same keys is open.

#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <vector>

class WindowGuard;

class HotKeys : public QObject {
    Q_OBJECT
public:
    // Every key's handler runs under the window's guard.
    explicit HotKeys(const WindowGuard &guard, QObject *parent = nullptr);
    ~HotKeys() override;

    void add(QKeyCombination key, std::function<void()> handler);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The keys are switched on and no Pause holds them back.
    bool isListening() const;

    // Holds every window's hot keys back while it lives, e.g. while a grid's context menu, a file
    // dialog or a message of a shared layer is open: the keys then reach that window as any other
    // key. Scopes may nest.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const std::function<void()> *handlerFor(QKeyCombination key) const;
    const WindowGuard &m_guard;
    std::vector<std::pair<QKeyCombination, std::function<void()>>> m_keys;
    bool m_active = false;
};
