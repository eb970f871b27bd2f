#pragma once
// A date field as the operators know it. The date has three parts, day, month and year, shown
// as "5.3.2026". On entering the field the day is selected; digits are typed into the part
// under the cursor, which moves on by itself when the part is full ("05032026"); a separator
// ("." "," "/" "-", the keypad's decimal key) moves to the next part; Left and Right walk the
// parts, Up and Down step the part's value, F4 or Alt+Down open a calendar. A year of one or
// two digits is in this century ("5.3.26"). A part left untyped keeps what it showed.
//
// Tab, Shift+Tab and Enter leave the field with what was typed; a date that does not exist
// ("31.2.2026") or is not whole is refused: the field keeps the focus, the wrong part is
// selected and a note beside the field says why (kept as the "dateNote" property). A field left
// by the mouse with such a text shows its last date again, with the note.

#include <QDate>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <array>
#include <optional>

class QFrame;

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The date typed when its parts make one, else the last date the field took.
    QDate date() const;
    void setDate(const QDate &date);

    // The part the keys go to (DaySection, MonthSection or YearSection).
    void setCurrentSection(QDateTimeEdit::Section section);

    // Takes what was typed, as leaving the field does: true when the field holds a date (then
    // shown in full), false when it was refused (the note shown, the focus kept).
    bool acceptTyped();

    // A date as typed: three parts separated by "." "," "/" "-" or spaces ("5.3.2026",
    // "05.03.26"), eight or six digits ("05032026", "050326"), or "2026-03-05". A year of one
    // or two digits is in this century; years 1900 to 2099 are taken.
    struct Reading {
        std::optional<QDate> date;
        QString note; // why there is none
        int part = 0; // the part at fault: 0 day, 1 month, 2 year
    };
    static Reading read(const QString &text);
    static Reading readParts(const QString &day, const QString &month, const QString &year);

signals:
    // The field took another date: left, Enter, Up/Down, the calendar or setDate.
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void typeDigit(QChar digit);
    void nextPartBySeparator();
    void backspace();
    void step(int by);
    void paste();
    void showParts(const QDate &date);
    void take(const QDate &date);
    void selectPart(int part);
    void render();
    int partAt(int cursor) const;
    void showNote(const QString &note);
    void openCalendar();
    std::optional<QDate> typedDate() const;

    QDate m_date;                   // the last date taken
    std::array<QString, 3> m_parts; // day, month, year as shown
    int m_part = 0;                 // the part the keys go to
    bool m_fresh = true;            // the next digit replaces the part
    bool m_autoAdvanced = false;    // moved on by a full part: a separator now is swallowed
    bool m_edited = false;          // typed since the date was last taken
    QFrame *m_popup = nullptr;
};
