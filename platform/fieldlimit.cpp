/*
 * Rewrites a line edit's text after each user edit. Characters outside cp1250 are dropped first,
 * then text beyond the limit is cut. A Czech note is shown and stored as a property only when one
 * of these happened. apply reuses a limiter already on the field instead of stacking a second one.
 */
#include "platform/fieldlimit.h"

#include "common/helpers.h"

#include <QLineEdit>
#include <QToolTip>

FieldLimit *FieldLimit::apply(QLineEdit *edit, int maxChars) {
    if (auto *existing = edit->findChild<FieldLimit *>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->setMaxChars(maxChars);
        return existing;
    }
    return new FieldLimit(edit, maxChars);
}

FieldLimit::FieldLimit(QLineEdit *edit, int maxChars) : QObject(edit), m_edit(edit), m_max(maxChars) {
    connect(edit, &QLineEdit::textEdited, this, &FieldLimit::edited);
}

bool FieldLimit::storable(QChar ch) {
    return Cp1250Storable(ch);
}

void FieldLimit::edited(const QString &text) {
    int cursor = m_edit->cursorPosition();
    QString kept;
    QString refused;
    kept.reserve(text.size());
    // Each dropped character before the cursor moves the cursor one place left, so it stays after
    // the same kept text. A refused character is listed once, however often it occurs.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (storable(text.at(i))) {
            kept += text.at(i);
        } else {
            if (!refused.contains(text.at(i))) refused += text.at(i);
            if (i < cursor) --cursor;
        }
    }
    bool cut = false;
    if (m_max > 0 && kept.size() > m_max) {
        // what was just typed or pasted stands before the cursor: that is what goes
        const qsizetype excess = kept.size() - m_max;
        // Example: limit 5, kept "abcdefg" with the cursor at 4. Excess is 2 and from is 2, so
        // "cd" goes and the cursor lands at 2. When the cursor stands nearer the start than the
        // excess, the tail is cut instead.
        const qsizetype from = cursor >= excess ? cursor - excess : kept.size() - excess;
        kept.remove(from, excess);
        cursor = int(std::min<qsizetype>(from, kept.size()));
        cut = true;
    }
    // textEdited is emitted only for user edits, so the setText below does not call this again.
    if (refused.isEmpty() && !cut) return;
    m_edit->setText(kept);
    m_edit->setCursorPosition(cursor);
    QStringList notes;
    if (refused.size() == 1)
        notes << QStringLiteral("Znak „%1“ nelze v databázi uložit, byl vynechán.").arg(refused);
    else if (!refused.isEmpty())
        notes << QStringLiteral("Znaky „%1“ nelze v databázi uložit, byly vynechány.").arg(refused);
    if (cut) notes << QStringLiteral("Pole pojme nejvýše %1 znaků, text byl zkrácen.").arg(m_max);
    showNote(m_edit, notes.join(QLatin1Char('\n')));
}

void FieldLimit::showNote(QLineEdit *edit, const QString &note) {
    edit->setProperty("limitNote", note);
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), note, edit);
}
