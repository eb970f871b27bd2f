#pragma once
// What the commands without windows share: their options, their errors, the centre a
// workstation may work for, and CSV fields.

#include "common/config.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A wrong use of the command line; its text is shown before the help.
struct UsageError {
    QString text;
};

// A command that cannot be done as asked (no such archive, a refused file).
struct RunError {
    QString text;
    int exitCode = 1;
};

// --name value pairs and bare --flags, after the program name.
class CommandOptions {
public:
    CommandOptions(const QStringList &arguments, const QStringList &flags, const QStringList &valued);
    bool has(const QString &name) const { return m_values.contains(name); }
    QString value(const QString &name) const { return m_values.value(name); }
    QDate date(const QString &name) const;
    // One of the allowed words; `def` when the option is absent (-1: it must be given).
    int choice(const QString &name, const QStringList &words, int def) const;

private:
    QHash<QString, QString> m_values;
};

// The centre a command works for: --stredisko on a central workstation (empty: all, or
// `fallback` where given), else the workstation's own centre.
QString commandCentre(const CommandOptions &o, const LogOnConfig &cfg, const QString &fallback = {});

// One CSV field: numbers with a decimal point, dates in ISO form, quoted where needed.
QString csvField(const QVariant &v);
