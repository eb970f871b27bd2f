#pragma once
// A date field as the operators know it: Tab and Shift+Tab leave the field as Enter does; the
// day, month and year are reached with the arrow keys or typed.

#include <QDateEdit>

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr) : QDateEdit(parent) {
        setCalendarPopup(true);
        setDisplayFormat(QStringLiteral("d.M.yyyy"));
    }

protected:
    // the date edit would walk its sections; the field is left instead
    bool focusNextPrevChild(bool next) override { return QAbstractSpinBox::focusNextPrevChild(next); }
};
