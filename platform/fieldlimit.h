#pragma once
// A text field that takes only what its database column can store: at most `maxChars`
// characters, and only characters of the cp1250 code page. Typing stops at the limit; a pasted
// or scanned longer text is cut; a character the database cannot store is left out. Each time a
// note next to the field says what happened, and the field keeps it as its "limitNote" property.

#include <QObject>
#include <QString>

class QLineEdit;

class FieldLimit : public QObject {
    Q_OBJECT
public:
    // Limits the field for as long as it lives; maxChars <= 0 checks the characters only.
    static FieldLimit *apply(QLineEdit *edit, int maxChars);
    void setMaxChars(int maxChars) { m_max = maxChars; }
    int maxChars() const { return m_max; }

    // Whether the cp1250 code page has this character.
    static bool storable(QChar ch);
    // Shows a note next to the field and keeps it as the field's "limitNote" property.
    static void showNote(QLineEdit *edit, const QString &note);

private:
    FieldLimit(QLineEdit *edit, int maxChars);
    void edited(const QString &text);

    QLineEdit *m_edit;
    int m_max;
};
