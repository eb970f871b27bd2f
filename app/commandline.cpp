/*
 * Parses the arguments after the program name into named options, reads them back as dates or as
 * one of a set of words, decides which centre a windowless command works for, and formats values
 * as CSV fields. A CommandOptions is built once from the argument list together with the allowed
 * bare flags and valued options. date() and choice() then read from its map and throw UsageError
 * on wrong input. The calling command turns a UsageError into its text followed by the help.
 */
#include "app/commandline.h"

CommandOptions::CommandOptions(const QStringList &arguments, const QStringList &flags,
                               const QStringList &valued) {
    // Index 0 is the program name and is skipped. A valued option also consumes the next argument,
    // so `--stredisko 12 --check` stores stredisko=12 and check with an empty value. A repeated
    // option keeps its last value, because insert replaces the earlier entry.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        if (!a.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("Nečekaný argument „%1“.").arg(a)};
        const QString name = a.mid(2);
        if (flags.contains(name)) {
            m_values.insert(name, QString());
            continue;
        }
        if (!valued.contains(name)) throw UsageError{QStringLiteral("Neznámý přepínač „%1“.").arg(a)};
        if (i + 1 >= arguments.size())
            throw UsageError{QStringLiteral("Přepínač „%1“ potřebuje hodnotu.").arg(a)};
        m_values.insert(name, arguments[++i]);
    }
}

QDate CommandOptions::date(const QString &name) const {
    if (!has(name)) throw UsageError{QStringLiteral("Chybí --%1 RRRR-MM-DD.").arg(name)};
    const QDate d = QDate::fromString(value(name), Qt::ISODate);
    // Besides being a valid ISO date, the text must be exactly ten characters long, so only the
    // full year-month-day form with dashes is accepted.
    if (!d.isValid() || value(name).size() != 10)
        throw UsageError{
            QStringLiteral("Chybné datum „%1“ u --%2, zadejte RRRR-MM-DD.").arg(value(name), name)};
    return d;
}

int CommandOptions::choice(const QString &name, const QStringList &words, int def) const {
    if (!has(name)) {
        if (def >= 0) return def;
        throw UsageError{QStringLiteral("Chybí --%1 (%2).").arg(name, words.join(QLatin1Char('|')))};
    }
    // The result is the word's position in `words`: with words {a, b}, the value b gives 1. The
    // match is case-sensitive.
    const int i = int(words.indexOf(value(name)));
    if (i < 0)
        throw UsageError{QStringLiteral("Neznámá hodnota „%1“ u --%2 (%3).")
                             .arg(value(name), name, words.join(QLatin1Char('|')))};
    return i;
}

QString commandCentre(const CommandOptions &o, const LogOnConfig &cfg, const QString &fallback) {
    // On a central workstation a missing or empty --stredisko gives `fallback`. Elsewhere the
    // option may be absent or equal to the configured centre, and any other value is a usage
    // error.
    if (cfg.centreSwitchAllowed()) {
        const QString wanted = o.value(QStringLiteral("stredisko"));
        return wanted.isEmpty() ? fallback : wanted;
    }
    if (o.has(QStringLiteral("stredisko")) && o.value(QStringLiteral("stredisko")) != cfg.Stredisko)
        throw UsageError{QStringLiteral("Tato stanice pracuje jen za středisko %1.").arg(cfg.Stredisko)};
    return cfg.Stredisko;
}

QString csvField(const QVariant &v) {
    if (v.isNull()) return {};
    QString text;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The 'g' format with 15 significant digits writes 12.5 as 12.5 with a decimal point,
        // independent of the locale.
        text = QString::number(v.toDouble(), 'g', 15);
        break;
    case QMetaType::QDate:
        text = v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    default:
        text = v.toString();
    }
    // A field containing a comma, quote or newline is wrapped in quotes, and its inner quotes are
    // doubled, so a"b becomes "a""b".
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')))
        text = QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return text;
}
