/*
 * Reads the whole file once in the constructor into leading lines and a list of sections holding
 * key and value entries. Lookups are answered from memory, and save rewrites the entire file from
 * that model. A missing or unreadable file leaves no sections; setValue then creates them and save
 * writes a new file. Changes reach the disk only through save.
 */
#include "common/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

IniFile::IniFile(const QString &path) : m_path(path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    m_exists = true;
    QStringDecoder decode("windows-1250");
    const QString text = decode(f.readAll());
    Section *current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // A new section is opened even when an earlier one has the same name; find searches
            // all of them, while setValue changes only the first.
            m_sections.push_back({t.mid(1, t.size() - 2).trimmed(), {}, {}});
            current = &m_sections.back();
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // An entry needs a key before "=" (eq > 0) and must not start with ";". Lines such as "=x"
        // or comments fall to the branches below.
        if (current && eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            QString value = t.mid(eq + 1).trimmed();
            // One pair of matching quotes around a value is removed; save writes the value back
            // without them.
            if (value.size() >= 2 &&
                ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                 (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
                value = value.mid(1, value.size() - 2);
            current->entries.push_back({t.left(eq).trimmed(), value});
        } else if (current) {
            // Other non-blank lines of a section are written back after all of its entries, so
            // their place among the keys is not kept. Blank lines are dropped, and save writes one
            // after each section.
            if (!t.isEmpty()) current->trailing << line;
        } else if (!t.isEmpty()) {
            m_leading << line;
        }
    }
}

const IniFile::Entry *IniFile::find(const QString &section, const QString &key) const {
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (const Entry &e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const {
    return find(section, key) != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const {
    const Entry *e = find(section, key);
    return e ? e->value : def;
}

int IniFile::intValue(const QString &section, const QString &key, int def) const {
    const Entry *e = find(section, key);
    if (!e) return def;
    bool ok = false;
    // Base 10 only: "12.5" or "0x10" give def.
    const int v = e->value.toInt(&ok, 10);
    return ok ? v : def;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (Entry &e : s.entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                return;
            }
        }
        s.entries.push_back({key, value});
        return;
    }
    // An unknown section is added at the end of the file.
    m_sections.push_back({section, {{key, value}}, {}});
}

bool IniFile::save() const {
    QString text;
    for (const QString &l : m_leading)
        text += l + QStringLiteral("\r\n");
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
        for (const QString &l : s.trailing)
            text += l + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    QStringEncoder encode("windows-1250");
    const QByteArray bytes = encode(text);
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
    // content in place.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    return f.commit();
}
