/*
 * A line edit that holds a date as three text parts, day, month and year, shown d.M.yyyy and
 * edited part by part. keyPressEvent dispatches: digits go through typeDigit, which moves on when
 * a part is full; separators, arrows and Home/End select parts; Up/Down step the date; paste, copy
 * and the calendar have their own paths. m_date is the last accepted date, and m_edited marks
 * parts not yet taken. acceptTyped, focusOutEvent and date() check such parts with readParts.
 * m_part, m_fresh and m_autoAdvanced tell render what to select and whether the next digit
 * replaces the part.
 */
#include "platform/dateedit.h"

#include "common/helpers.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
const QString kShown = QStringLiteral("d.M.yyyy");
// These bounds limit typed years, the Up/Down steps and the calendar's range.
constexpr int kFirstYear = 1900, kLastYear = 2099;

bool allDigits(const QString &s) {
    for (const QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool isSeparator(QChar c) {
    return c == u'.' || c == u',' || c == u'/' || c == u'-' || c == u' ';
}

// The year part holds four digits; the day and month parts hold two.
int partLength(int part) {
    return part == 2 ? 4 : 2;
}
} // namespace

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The trailing arrow opens the same calendar as F4.
    QAction *calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("ActionKalendar"));
    calendar->setToolTip(QStringLiteral("Kalendář (F4)"));
    connect(calendar, &QAction::triggered, this, &DateEdit::openCalendar);
    // The width fits the sample text plus 40 pixels for the calendar icon.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("28.12.20260")) + 40);
    // The field starts on today's date, so it is never empty after construction.
    take(QDate::currentDate());
    render();
}

QDate DateEdit::date() const {
    const std::optional<QDate> typed = typedDate();
    // Readable typed parts win; unedited or unreadable parts give the last accepted m_date.
    return typed ? *typed : m_date;
}

void DateEdit::setDate(const QDate &date) {
    // An invalid date is ignored and the shown date stays.
    if (!date.isValid()) return;
    m_fresh = true;
    m_autoAdvanced = false;
    take(date);
    render();
}

// Any section other than month or year selects the day.
void DateEdit::setCurrentSection(QDateTimeEdit::Section section) {
    if (section == QDateTimeEdit::MonthSection)
        selectPart(1);
    else if (section == QDateTimeEdit::YearSection)
        selectPart(2);
    else
        selectPart(0);
}

DateEdit::Reading DateEdit::readParts(const QString &day, const QString &month, const QString &year) {
    Reading r;
    // The message text always reads day.month.year, even when the parts came from a year-first
    // text.
    const QString typed = day + QLatin1Char('.') + month + QLatin1Char('.') + year;
    static const char *const names[] = {"den", "měsíc", "rok"};
    const QString *parts[] = {&day, &month, &year};
    // The first part that is empty or holds a non-digit decides. An empty part gives the
    // "incomplete, missing …" note; any other bad part gives "not a date".
    for (int i = 0; i < 3; ++i) {
        if (!parts[i]->isEmpty() && allDigits(*parts[i])) continue;
        r.part = i;
        r.note =
            parts[i]->isEmpty()
                ? QStringLiteral("Datum „%1“ není úplné, chybí %2.").arg(typed, QString::fromUtf8(names[i]))
                : QStringLiteral("„%1“ není datum.").arg(typed);
        return r;
    }
    // More than two digits in the day or month can come from a pasted text; the day is checked
    // first.
    if (day.size() > 2 || month.size() > 2) {
        r.part = day.size() > 2 ? 0 : 1;
        r.note = QStringLiteral("„%1“ není datum.").arg(typed);
        return r;
    }
    int y = year.toInt();
    // A one- or two-digit year lies in the 2000s, so "98" gives 2098 and "5" gives 2005; three
    // digits are refused.
    if (year.size() <= 2) {
        y += 2000; // this century
    } else if (year.size() != 4) {
        r.part = 2;
        r.note = QStringLiteral("Rok „%1“ se zadává dvěma nebo čtyřmi číslicemi.").arg(year);
        return r;
    }
    const int m = month.toInt(), d = day.toInt();
    if (y < kFirstYear || y > kLastYear) {
        r.part = 2;
        r.note = QStringLiteral("Rok %1 je mimo rozsah %2 až %3.").arg(y).arg(kFirstYear).arg(kLastYear);
        return r;
    }
    // For 31.4.2024 the month is valid, so the day part is marked; for 5.13.2024 the month part is
    // marked.
    if (m < 1 || m > 12 || d < 1 || !QDate::isValid(y, m, d)) {
        r.part = m < 1 || m > 12 ? 1 : 0;
        r.note = QStringLiteral("Datum %1 neexistuje.").arg(typed);
        return r;
    }
    r.date = QDate(y, m, d);
    return r;
}

DateEdit::Reading DateEdit::read(const QString &text) {
    const QString t = MapKeyboardDigits(text.trimmed());
    // A run of separators counts as one, so "1. 2. 2024" gives three chunks.
    const QStringList chunks = t.split(QRegularExpression(QStringLiteral("[.,/ -]+")), Qt::SkipEmptyParts);
    if (chunks.size() == 3) {
        // A first chunk of four digits means year first: "2024-03-05" is read as 5.3.2024.
        if (chunks[0].size() == 4 && allDigits(chunks[0])) return readParts(chunks[2], chunks[1], chunks[0]);
        return readParts(chunks[0], chunks[1], chunks[2]);
    }
    // Eight or six digits without separators are read as ddMMyyyy or ddMMyy, so "05032024" and
    // "050324" both give 5.3.2024.
    if (chunks.size() == 1 && allDigits(chunks[0]) && (chunks[0].size() == 8 || chunks[0].size() == 6))
        return readParts(chunks[0].left(2), chunks[0].mid(2, 2), chunks[0].mid(4));
    Reading r;
    r.note = QStringLiteral("„%1“ není datum.").arg(text.trimmed());
    return r;
}

std::optional<QDate> DateEdit::typedDate() const {
    if (!m_edited) return std::nullopt;
    return readParts(m_parts[0], m_parts[1], m_parts[2]).date;
}

void DateEdit::showParts(const QDate &date) {
    // Numbers carry no leading zeros, so 5 March 2024 shows as 5.3.2024; an invalid date leaves
    // every part empty.
    if (date.isValid())
        m_parts = {QString::number(date.day()), QString::number(date.month()), QString::number(date.year())};
    else
        m_parts = {};
}

void DateEdit::take(const QDate &date) {
    // The comparison comes before the assignment, so dateChanged is emitted only for a different
    // value; the note property is cleared every time.
    const bool changed = date != m_date;
    m_date = date;
    m_edited = false;
    showParts(date);
    setProperty("dateNote", QString());
    if (changed) emit dateChanged(date);
}

bool DateEdit::acceptTyped() {
    if (!m_edited) return true;
    const Reading r = readParts(m_parts[0], m_parts[1], m_parts[2]);
    // On refusal the faulty part is selected whole and the note appears, while m_date keeps its
    // old value.
    if (!r.date) {
        m_part = r.part;
        m_fresh = true;
        m_autoAdvanced = false;
        render();
        showNote(r.note);
        return false;
    }
    take(*r.date);
    m_part = 0;
    m_fresh = true;
    m_autoAdvanced = false;
    render();
    return true;
}

void DateEdit::render() {
    // Both dots are always shown, even around empty parts, e.g. "5..2024".
    const QString shown = m_parts[0] + QLatin1Char('.') + m_parts[1] + QLatin1Char('.') + m_parts[2];
    if (text() != shown) setText(shown);
    if (!hasFocus()) return;
    int start = 0;
    // The start is the lengths of the earlier parts plus one per dot: in "5.12.2024" the year
    // starts at 1+1+2+1 = 5.
    for (int i = 0; i < m_part; ++i)
        start += int(m_parts[size_t(i)].size()) + 1;
    const int length = int(m_parts[size_t(m_part)].size());
    // A fresh part is selected, so the next digit replaces it; otherwise the caret goes to the end
    // of the part.
    if (m_fresh && length > 0)
        setSelection(start, length);
    else
        setCursorPosition(start + length);
}

int DateEdit::partAt(int cursor) const {
    int end = 0;
    // A caret just left of a dot belongs to the earlier part. In "5.12.2024", positions 0–1 are
    // the day, 2–4 the month and 5 onward the year.
    for (int i = 0; i < 2; ++i) {
        end += int(m_parts[size_t(i)].size());
        if (cursor <= end) return i;
        ++end; // the dot
    }
    return 2;
}

void DateEdit::selectPart(int part) {
    m_part = std::clamp(part, 0, 2);
    m_fresh = true;
    m_autoAdvanced = false;
    render();
}

void DateEdit::showNote(const QString &note) {
    setProperty("dateNote", note);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), note, this);
}

void DateEdit::typeDigit(QChar digit) {
    QString &part = m_parts[size_t(m_part)];
    // Typing 0 then 5 into a fresh day replaces it with "0" and then fills it to "05"; the month
    // is then selected and m_autoAdvanced is set.
    const int full = partLength(m_part);
    if (m_fresh)
        part = digit;
    else if (part.size() < full)
        part += digit;
    else
        return; // the year is whole: nothing more goes in
    m_fresh = false;
    m_edited = true;
    m_autoAdvanced = false;
    if (part.size() == full && m_part < 2) {
        ++m_part;
        m_fresh = true;
        m_autoAdvanced = true;
    }
    render();
}

void DateEdit::nextPartBySeparator() {
    if (m_autoAdvanced) { // "05." : the day moved on by itself already
        m_autoAdvanced = false;
        return;
    }
    // Otherwise a separator moves on to the next part; on the year it does nothing.
    if (m_part < 2) selectPart(m_part + 1);
}

void DateEdit::backspace() {
    QString &part = m_parts[size_t(m_part)];
    // A fresh part is cleared whole, otherwise its last digit goes. From an empty part the
    // previous part is entered and loses its last digit.
    if (m_fresh) {
        part.clear();
    } else if (!part.isEmpty()) {
        part.chop(1);
    } else if (m_part > 0) {
        --m_part;
        m_parts[size_t(m_part)].chop(1);
    }
    m_fresh = false;
    m_autoAdvanced = false;
    m_edited = true;
    render();
}

void DateEdit::step(int by) {
    // Steps from the typed date when it reads, otherwise from m_date. QDate clamps the day, so
    // 31.1.2024 plus one month gives 29.2.2024.
    QDate d = date();
    if (!d.isValid()) return;
    d = m_part == 0 ? d.addDays(by) : m_part == 1 ? d.addMonths(by) : d.addYears(by);
    // A step that would leave 1900–2099 is ignored.
    if (d.year() < kFirstYear || d.year() > kLastYear) return;
    take(d);
    m_fresh = true;
    m_autoAdvanced = false;
    render();
}

void DateEdit::paste() {
    const Reading r = read(QGuiApplication::clipboard()->text());
    if (!r.date) {
        showNote(r.note);
        return;
    }
    // A pasted date is only shown and marked as edited. It is taken the way typed parts are, by
    // Enter or by leaving the field.
    showParts(*r.date);
    m_edited = true;
    selectPart(0);
}

void DateEdit::openCalendar() {
    if (isReadOnly()) return;
    // The popup is built on the first opening and reused afterwards.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("KalendarPopup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto *calendar = new QCalendarWidget(m_popup);
        calendar->setObjectName(QStringLiteral("Kalendar"));
        calendar->setMinimumDate(QDate(kFirstYear, 1, 1));
        calendar->setMaximumDate(QDate(kLastYear, 12, 31));
        calendar->setFirstDayOfWeek(Qt::Monday);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(calendar);
        // Both a click and an activation close the popup and take the date through setDate, which
        // emits dateChanged only for a different date.
        connect(calendar, &QCalendarWidget::activated, this, [this](const QDate &picked) {
            m_popup->hide();
            setDate(picked);
        });
        connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate &picked) {
            m_popup->hide();
            setDate(picked);
        });
    }
    auto *calendar = m_popup->findChild<QCalendarWidget *>();
    // The calendar opens on date(), which is the typed date when it reads.
    calendar->setSelectedDate(date());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    calendar->setFocus();
}

void DateEdit::keyPressEvent(QKeyEvent *event) {
    // The keypad flag is masked off, so keypad digits and arrows count as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Paste and copy are checked before the modifier test because their shortcuts use Ctrl.
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) paste();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(text());
        return;
    }
    if ((key == Qt::Key_F4 && mods == Qt::NoModifier) || (key == Qt::Key_Down && mods == Qt::AltModifier)) {
        openCalendar();
        return;
    }
    // These keys skip QLineEdit's own editing and reach the window's shortcuts.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event); // hot keys and the window's short-cuts
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // what was typed is taken and the field is left, as by Tab (where the window has no
        // Enter as Tab of its own); a refused date keeps the focus
        if (acceptTyped()) QLineEdit::focusNextPrevChild(true);
        return;
    case Qt::Key_Left:
        selectPart(m_part - 1);
        return;
    case Qt::Key_Right:
        selectPart(m_part + 1);
        return;
    case Qt::Key_Home:
        selectPart(0);
        return;
    case Qt::Key_End:
        selectPart(2);
        return;
    case Qt::Key_Up:
        if (!isReadOnly()) step(1);
        return;
    case Qt::Key_Down:
        if (!isReadOnly()) step(-1);
        return;
    case Qt::Key_Backspace:
        if (!isReadOnly()) backspace();
        return;
    case Qt::Key_Delete:
        if (!isReadOnly()) {
            // Delete empties the current part without marking it fresh, so the next digits are
            // appended.
            m_parts[size_t(m_part)].clear();
            m_fresh = false;
            m_autoAdvanced = false;
            m_edited = true;
            render();
        }
        return;
    default:
        break;
    }
    const QString typed = MapKeyboardDigits(event->text());
    const bool keypadDecimal =
        (event->modifiers() & Qt::KeypadModifier) && (key == Qt::Key_Period || key == Qt::Key_Comma);
    if (typed.size() == 1 && typed.at(0) >= u'0' && typed.at(0) <= u'9') {
        if (!isReadOnly()) typeDigit(typed.at(0));
        return;
    }
    if (keypadDecimal || (typed.size() == 1 && isSeparator(typed.at(0)))) {
        nextPartBySeparator();
        return;
    }
    if (!typed.isEmpty() && typed.at(0).isPrint()) return; // not part of a date
    QWidget::keyPressEvent(event);                         // Esc, function keys: the window's
}

bool DateEdit::focusNextPrevChild(bool next) {
    if (!acceptTyped()) return true; // refused: the field keeps the focus
    return QLineEdit::focusNextPrevChild(next);
}

void DateEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // When focus comes back from another window or from a popup, the part and selection the
    // operator had are kept.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        render(); // where the operator was
        return;
    }
    // Focus by Tab or a shortcut selects the day; focus by the mouse is left to mousePressEvent.
    if (reason != Qt::MouseFocusReason) selectPart(0);
}

void DateEdit::focusOutEvent(QFocusEvent *event) {
    const Qt::FocusReason reason = event->reason();
    // Leaving for another window or for the calendar popup keeps the typed parts pending.
    if (m_edited && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        const Reading r = readParts(m_parts[0], m_parts[1], m_parts[2]);
        if (r.date) {
            take(*r.date);
        } else {
            // left by the mouse or a short-cut: the date stays as it was
            showParts(m_date);
            m_edited = false;
            // The note ends with the date that was kept, in d.M.yyyy.
            showNote(r.note + QStringLiteral(" Zůstává %1.").arg(m_date.toString(kShown)));
        }
        m_part = 0;
        m_fresh = true;
        m_autoAdvanced = false;
        render();
    }
    QLineEdit::focusOutEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent *event) {
    QLineEdit::mousePressEvent(event);
    // A click selects the whole part under the caret.
    selectPart(partAt(cursorPosition()));
}

void DateEdit::mouseMoveEvent(QMouseEvent *event) {
    event->accept(); // no selection by dragging: the parts are selected whole
}

void DateEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click acts as a single press, so no word is selected.
    mousePressEvent(event);
}
