/*
 * Shows every message box through one routine. If a responder is installed, showBox hands the
 * request to it. Otherwise it builds a modal QMessageBox with at most three accept-role buttons
 * and returns the position of the clicked button, counted from 1. Dotaz and showErrorBox only fill
 * in a MessageRequest: the window's caption or the fixed error caption, the text, the buttons and
 * the icon.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// A function-local static, so the responder exists from its first use and setResponder and showBox
// share the same one.
Messages::Responder &responder() {
    static Messages::Responder r;
    return r;
}

int showBox(QWidget *parent, const MessageRequest &req) {
    // An empty std::function tests false, so with no responder installed a real box is shown.
    if (responder()) return responder()(req);
    QMessageBox box(parent);
    box.setObjectName(req.error ? QStringLiteral("ErrorBox") : QStringLiteral("dotaz"));
    box.setWindowTitle(req.caption);
    // Carriage returns become line feeds, so "a\r\nb" is shown as "a", an empty line, then "b".
    box.setText(QString(req.text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (req.icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QList<QAbstractButton *> buttons;
    // Buttons past the third are dropped. Each button gets the object name Button1 to Button3 in
    // order.
    for (int i = 0; i < req.buttons.size() && i < 3; ++i) {
        QPushButton *b = box.addButton(req.buttons.at(i), QMessageBox::AcceptRole);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        buttons << b;
    }
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.exec();
    const int index = int(buttons.indexOf(box.clickedButton()));
    // A box closed without one of these buttons gives index -1, which returns 0. The first button
    // returns 1.
    return index < 0 ? 0 : index + 1;
}
} // namespace

namespace Messages {
void setResponder(Responder r) {
    responder() = std::move(r);
}
} // namespace Messages

int Dotaz::ask(QWidget *parent, const QString &text, const QStringList &buttons, MsgIcon icon) const {
    MessageRequest req;
    req.caption = m_caption;
    req.text = text;
    // An empty button list still gets a single "OK".
    req.buttons = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    req.icon = icon;
    return showBox(parent, req);
}

void showErrorBox(QWidget *parent, const QString &text) {
    MessageRequest req;
    req.caption = kErrorBoxCaption;
    req.text = text;
    req.buttons = {QStringLiteral("OK")};
    req.icon = MsgIcon::Stop;
    req.error = true;
    showBox(parent, req);
}
