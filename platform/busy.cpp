/*
 * Implements the busy indicators. Tpracuji is a small dialog-framed window that stays on top and
 * holds a centred, wrapping label above a WaitingGradient, whose timer sweeps a highlighted band
 * across it. BusyScope creates, centres and shows such a window and processes events so it is
 * painted before the caller's work; its destructor closes and deletes the window. CursorScope sets
 * the override cursor on construction and restores it on destruction.
 */
#include "platform/busy.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

WaitingGradient::WaitingGradient(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("JvWaitingGradient1"));
    setFixedSize(201, 16);
    m_timer->setInterval(15);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // With the fixed width of 201 the position runs 0, 2, … 250 and then wraps, so one sweep
        // takes about 125 ticks of 15 ms, near 1.9 s.
        m_pos = (m_pos + 2) % (width() + 50);
        update();
    });
    m_timer->start(); // moving from the first moment the window is visible
}

bool WaitingGradient::isRunning() const {
    return m_timer->isActive();
}

void WaitingGradient::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QColor base = palette().color(QPalette::Window);
    const QColor band = palette().color(QPalette::Highlight);
    p.fillRect(rect(), base);
    // The band is drawn from m_pos - 50, so at position 0 it lies wholly left of the widget and
    // slides in from the edge.
    const int x = m_pos - 50;
    QLinearGradient g(x, 0, x + 50, 0);
    g.setColorAt(0, base);
    g.setColorAt(0.5, band);
    g.setColorAt(1, base);
    p.fillRect(QRect(x, 0, 50, height()), g);
}

// A dialog's border without its title bar: the window manager draws the frame, no caption.
Tpracuji::Tpracuji(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("pracuji"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setMinimumSize(130, 32);
    setFixedSize(245, 65); // the client area; a long text wraps within it
    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setFixedWidth(236);
    Label1->setMinimumHeight(31);
    JvWaitingGradient1 = new WaitingGradient(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    layout->addWidget(JvWaitingGradient1, 0, Qt::AlignHCenter);
    setAutoFillBackground(true);
}

BusyScope::BusyScope(QWidget *owner, const QString &text) : m_window(new Tpracuji(owner)) {
    m_window->Label1->setText(text);
    // The window is centred on the available area of the primary screen; with no screen it stays
    // where Qt places it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_window->show();
    m_window->raise();
    // Processing events here lets the window paint before the caller starts its blocking work.
    QApplication::processEvents();
}

BusyScope::~BusyScope() {
    // The window is owned by the scope: it is closed and then deleted, even when the scope ends
    // through an exception.
    m_window->close();
    delete m_window;
}

void BusyScope::setText(const QString &text) {
    m_window->Label1->setText(text);
    // The new text is painted at once, between two steps of the caller's work.
    QApplication::processEvents();
}

CursorScope::CursorScope(Qt::CursorShape shape) {
    QApplication::setOverrideCursor(shape);
}

CursorScope::~CursorScope() {
    QApplication::restoreOverrideCursor();
}
