/*
 * Small stateless helpers: clean-up of typed or scanned codes, half-away-from-zero rounding, SQL
 * date text, a once-a-day flag kept in an IniFile, and opening files or starting programs. File
 * paths are joined by PathInFolder, which AlreadyDoneToday and RunProgram use and which RunProgram
 * combines with ProgramFolder. Cp1250Text tests each character with Cp1250Storable.
 */
#include "common/helpers.h"

#include "common/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QUrl>
#include <cmath>

QString MapKeyboardDigits(const QString &text) {
    static const struct {
        char16_t from;
        char16_t to;
    } table[] = {
        {u'!', u'1'}, {u'+', u'1'}, {u'@', u'2'}, {u'ě', u'2'}, {u'#', u'3'}, {u'š', u'3'}, {u'$', u'4'},
        {u'č', u'4'}, {u'%', u'5'}, {u'ř', u'5'}, {u'^', u'6'}, {u'ž', u'6'}, {u'&', u'7'}, {u'ý', u'7'},
        {u'*', u'8'}, {u'á', u'8'}, {u'(', u'9'}, {u'í', u'9'}, {u')', u'0'}, {u'é', u'0'}, {u'~', u'°'},
    };
    // The cut comes before the mapping, so at most 255 characters are scanned. Each character
    // takes the first table entry whose source matches, and characters without an entry stay as
    // they are.
    QString out = text.left(255);
    for (QChar &ch : out) {
        for (const auto &m : table) {
            if (ch.unicode() == m.from) {
                ch = QChar(m.to);
                break;
            }
        }
    }
    return out;
}

double RoundHalfAwayFromZero(double x) {
    // The half is added with the sign of x and the sum is truncated toward zero: 2.5 gives
    // trunc(3.0) = 3, -2.5 gives trunc(-3.0) = -3, and 2.4 gives trunc(2.9) = 2.
    const long double s = x < 0 ? -1.0L : 1.0L;
    const long double sum = static_cast<long double>(x) + s * 0.5L;
    return static_cast<double>(truncl(sum));
}

double RoundDecimals(qint16 n, double x) {
    long double p = 1.0L;
    // p is 10^|n|, built by repeated multiplication; a negative n inverts it, so n = -1 rounds to
    // tens.
    for (int i = 0; i < std::abs(static_cast<int>(n)); ++i)
        p *= 10.0L;
    if (n < 0) p = 1.0L / p;
    // the product is held as a double on purpose: the result follows the binary value
    volatile double product = static_cast<double>(static_cast<long double>(x) * p);
    // Example with n = 1 and x = 2.25: the product 22.5 rounds to 23, and dividing back gives 2.3.
    const double whole = RoundHalfAwayFromZero(product);
    return static_cast<double>(static_cast<long double>(whole) / p);
}

QString DateToSqlText(const QDate &d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

bool AlreadyDoneToday(const QString &name, const QString &folder, const QDate &today) {
    const QString path = PathInFolder(folder, name + QStringLiteral(".ini"));
    const QString todayText = today.toString(QStringLiteral("yyyyMMdd"));
    IniFile ini(path);
    // The stored date is read before today's date is written; reading it afterwards would always
    // compare today with itself. A missing file or key gives the date 999 days back, which never
    // equals today's text, so the first call of a day returns false.
    const QString stored = ini.value(QStringLiteral("Dnes"), QStringLiteral("Datum"),
                                     today.addDays(-999).toString(QStringLiteral("yyyyMMdd")));
    ini.setValue(QStringLiteral("Dnes"), QStringLiteral("Datum"), todayText);
    ini.save(); // a file that cannot be written only means the flag is not kept
    return stored == todayText;
}

QString NthToken(const QString &text, QChar d, int n) {
    if (n < 0) return {};
    int field = 0;
    int start = 0;
    // The loop runs one step past the end so that the last field is closed at i == size. Example:
    // "a;b;;c" split at ';' gives "a", "b", "" and "c" for n = 0 to 3, and an empty text for n =
    // 4.
    for (int i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == d) {
            if (field == n) return text.mid(start, i - start);
            ++field;
            start = i + 1;
        }
    }
    return {};
}

QString LeftChars(const QString &text, int n) {
    return n <= 0 ? QString() : text.left(n);
}

QString ReplaceChar(const QString &text, QChar c, const QString &r) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch == c)
            out += r;
        else
            out += ch;
    }
    return out;
}

QString ReplaceText(const QString &text, const QString &s, const QString &r) {
    if (s.isEmpty()) return text;
    QString out = text;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = out.indexOf(s, from, Qt::CaseInsensitive);
        if (at < 0) break;
        out.replace(at, s.size(), r);
        // The search resumes after the inserted r, so a replacement that contains s is not matched
        // again: s = "a" and r = "aa" on "ab" give "aab" and stop.
        from = at + r.size();
    }
    return out;
}

QString ProgramFolder() {
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) dir = QDir::currentPath();
    return QDir::toNativeSeparators(dir + QLatin1Char('/'));
}

QString PathInFolder(const QString &folder, const QString &relative) {
    QString rel = relative;
    // Backslashes become slashes and leading slashes are dropped, so "\fr3\pri1.fr3" under
    // "/opt/app" gives "/opt/app/fr3/pri1.fr3". With an empty folder, the relative part is
    // returned alone.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return QDir::toNativeSeparators(base + rel);
}

bool ShellOpen(const QString &file) {
    const QUrl url(file);
    // A one-letter scheme is not taken as an address, so "C:/x" is checked as a file. A plain path
    // has no scheme and must exist.
    const bool isAddress = url.isValid() && url.scheme().size() > 1;
    if (!isAddress && !QFileInfo::exists(file)) return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {file});
}

bool RunProgram(const QString &commandLine, bool hidden, bool wait) {
    Q_UNUSED(hidden) // no console windows to hide on this platform
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty()) return false;
    QString program = args.takeFirst();
    // A relative program is looked for in the program's own folder first, then on the search path.
    // If neither has it, nothing is started and the result is false.
    if (!QFileInfo(program).isAbsolute()) {
        const QString local = PathInFolder(ProgramFolder(), program);
        if (QFileInfo(local).isExecutable())
            program = local;
        else if (const QString found = QStandardPaths::findExecutable(program); !found.isEmpty())
            program = found;
        else
            return false;
    }
    if (!wait) return QProcess::startDetached(program, args);
    QProcess p;
    // The child writes to this process's output. Both waits have no time limit and the exit code
    // is not read, so a program that started gives true.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForStarted(-1)) return false;
    p.waitForFinished(-1);
    return true;
}

bool Cp1250Storable(QChar ch) {
    if (ch.unicode() < 0x80) return true;
    // A fresh encoder for each call starts with no error state left over from an earlier
    // character.
    QStringEncoder encoder("windows-1250");
    const QByteArray bytes = encoder.encode(QStringView(&ch, 1));
    return !encoder.hasError() && !bytes.isEmpty();
}

QString Cp1250Text(const QString &text) {
    // Each character is tested on its own, so every character cp1250 lacks becomes a single "?".
    QString out = text;
    for (QChar &ch : out)
        if (!Cp1250Storable(ch)) ch = QLatin1Char('?');
    return out;
}
