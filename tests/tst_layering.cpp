// The layering of the sources, read from their #include lines: common/ stands alone, platform/
// builds on common/ only, a subsystem builds on common/ and platform/ and reaches another
// subsystem only through the headers that one lists in its published.txt; nothing but app/
// includes app/.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The folders treated as subsystems; both checks below walk only these and the fixed common/,
// platform/ and app/ folders.
const QStringList kSubsystems{QStringLiteral("receipt"), QStringLiteral("masterdata"),
                              QStringLiteral("catalogue"), QStringLiteral("reports")};

QSet<QString> published(const QString &root, const QString &subsystem) {
    QSet<QString> out;
    QFile f(root + QLatin1Char('/') + subsystem + QStringLiteral("/published.txt"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        out << subsystem + QLatin1Char('/') + line.section(QLatin1Char(' '), 0, 0);
    }
    return out;
}

// "file: #include target (rule)" for every include that breaks the layering.
QStringList violations(const QString &root) {
    // Only quoted includes match, so <...> includes of Qt or std never count; spaces are allowed
    // around '#', as in "  #  include", and each line is matched on its own.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList out;
    // app/ is walked as well, but no rule below fires for it, so app/ may include anything.
    for (const QString &folder :
         QStringList{QStringLiteral("common"), QStringLiteral("platform"), QStringLiteral("app")} +
             kSubsystems) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The reported path is relative to the root; plantedViolationsAreFound checks that a
            // message starts with it.
            const QString file = QDir(root).relativeFilePath(path);
            QFile f(path);
            // An unreadable file is reported as a violation instead of being passed over.
            if (!f.open(QIODevice::ReadOnly)) {
                out << file + QStringLiteral(": cannot be read");
                continue;
            }
            for (const QByteArray &raw : f.readAll().split('\n')) {
                const auto m = include.match(QString::fromUtf8(raw));
                if (!m.hasMatch()) continue;
                const QString target = m.captured(1);
                const QString to = target.section(QLatin1Char('/'), 0, 0);
                // An include without a slash names a file beside it and is never checked. For such
                // a target, to is the whole name.
                if (!target.contains(QLatin1Char('/'))) continue; // a file beside it
                // The first matching rule wins and an empty rule means allowed. For example,
                // masterdata/x.cpp including "receipt/prij1.h" reaches the last rule because
                // receipt/published.txt lists only receipt/nabadre.h. A subsystem's own folder,
                // common/ and platform/ always pass.
                QString rule;
                if (folder == QLatin1String("common") && to != QLatin1String("common"))
                    rule = QStringLiteral("common/ includes only common/");
                else if (folder == QLatin1String("platform") && to != QLatin1String("common") &&
                         to != QLatin1String("platform"))
                    rule = QStringLiteral("platform/ includes only common/ and platform/");
                else if (kSubsystems.contains(folder) && to == QLatin1String("app"))
                    rule = QStringLiteral("a subsystem does not include app/");
                else if (kSubsystems.contains(folder) && kSubsystems.contains(to) && to != folder &&
                         !published(root, to).contains(target))
                    rule = QStringLiteral("not published by %1/published.txt").arg(to);
                if (!rule.isEmpty())
                    out << QStringLiteral("%1: #include \"%2\" (%3)").arg(file, target, rule);
            }
        }
    }
    return out;
}

// A class of the program's windows: its name, its bases and the files it is written in.
struct WindowClass {
    QString name;
    // Base names without their access and virtual keywords: "public QDialog, public WindowGuard"
    // gives QDialog and WindowGuard.
    QStringList bases;
    QString header, source; // relative to the root; source empty when there is none
    bool isBase = false;    // another window class derives from it (a window family's shape)
};

// An unreadable file reads as an empty string, so the callers treat it like an empty file.
QString readText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every window of the sources: a class derived from QDialog or QMainWindow, directly or through
// another window class, and every panel (a class derived from QWidget, or from a window or
// panel) of the subsystems and app/. The widgets of platform/ (a date field, a canvas) are not
// windows.
QList<WindowClass> windowClasses(const QString &root) {
    // Matches "class Name [final] : bases {". Forward declarations and classes without a base list
    // never match, so they can never be windows.
    static const QRegularExpression declaration(
        QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?:\\s*([^{;]+)\\{"));
    static const QRegularExpression access(QStringLiteral("\\b(public|protected|private|virtual)\\b"));
    QList<WindowClass> all;
    // Only headers are read, and common/ is not among the folders.
    for (const QString &folder :
         QStringList{QStringLiteral("app"), QStringLiteral("platform")} + kSubsystems) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = readText(path);
            for (auto m = declaration.globalMatch(text); m.hasNext();) {
                const auto d = m.next();
                WindowClass c;
                c.name = d.captured(1);
                for (QString base : d.captured(2).split(QLatin1Char(','))) {
                    base.remove(access);
                    c.bases << base.trimmed();
                }
                c.header = QDir(root).relativeFilePath(path);
                // The source is the header's path with ".h" replaced by ".cpp"; a class written in
                // a differently named .cpp keeps an empty source.
                const QString source = path.chopped(2) + QStringLiteral(".cpp");
                if (QFile::exists(source)) c.source = QDir(root).relativeFilePath(source);
                all << c;
            }
        }
    }
    QSet<QString> windows{QStringLiteral("QDialog"), QStringLiteral("QMainWindow")};
    QSet<QString> panels{QStringLiteral("QWidget")};
    // Repeats whole passes until one adds nothing, so a class listed before its base is still
    // found on a later pass, for example TFadre before MasterWindow.
    for (bool grew = true; grew;) {
        grew = false;
        for (const WindowClass &c : std::as_const(all)) {
            if (windows.contains(c.name)) continue;
            // A platform/ class counts only through a dialog or main window base, so a platform/
            // QWidget such as a date field stays out. A subsystem class derived from a platform/
            // dialog still counts, since every window found is also added to panels.
            const bool panelFolder = !c.header.startsWith(QLatin1String("platform/"));
            for (const QString &b : c.bases) {
                if (windows.contains(b) || (panelFolder && panels.contains(b))) {
                    windows << c.name;
                    panels << c.name;
                    grew = true;
                    break;
                }
            }
        }
    }
    QList<WindowClass> out;
    for (const WindowClass &c : std::as_const(all))
        if (windows.contains(c.name) && !c.name.startsWith(QLatin1Char('Q'))) out << c;
    // Marks every class that another window lists as a base. For example, TFadre : MasterWindow
    // marks MasterWindow, which then skips the constructor check.
    for (WindowClass &c : out)
        for (const WindowClass &d : std::as_const(out))
            if (d.bases.contains(c.name)) c.isBase = true;
    return out;
}

// The text of a call from its opening parenthesis: the arguments split at their top-level
// commas. Empty when the call does not close.
QStringList callArguments(const QString &text, qsizetype open) {
    // open must index the '(' itself. Only commas at depth 1 split, so "connect(a, &B::c, this,
    // [this] { f(x, y); })" gives four arguments with the lambda whole. Any of ( { [ raises the
    // depth and any of ) } ] lowers it.
    QStringList args;
    int depth = 0;
    QString current;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('(') || ch == QLatin1Char('{') || ch == QLatin1Char('[')) {
            // The outermost bracket is not part of any argument; nested ones are kept in the text.
            if (depth++ == 0) continue;
        } else if (ch == QLatin1Char(')') || ch == QLatin1Char('}') || ch == QLatin1Char(']')) {
            // Returning to depth 0 closes the call, and the last argument is added here.
            if (--depth == 0) {
                args << current.trimmed();
                return args;
            }
        } else if (ch == QLatin1Char(',') && depth == 1) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    // The text ended before the call closed; callers take an empty list to mean the call could not
    // be parsed.
    return {};
}

int lineOf(const QString &text, qsizetype at) {
    return int(text.left(at).count(QLatin1Char('\n'))) + 1;
}

// "file:line: what" for every window that leaves the shape: the guard (WindowGuard among its
// bases or its base window's), the constructor calling createLayout() and then
// createConnections() (a window family's base excepted: its windows do), no widget in a public
// part of the class, and no signal connected past the guard: a raw connect() may only reach a
// member function of a Qt class (accept, setText, setEnabled...), every handler of the window
// goes through connectGuarded, its ListGrid or its HotKeys.
QStringList windowShapeViolations(const QString &root) {
    // The lookbehind keeps out connectGuarded( (no '(' follows "connect"), m_edit->disconnect( (a
    // word character precedes it) and Foo::connect(; QObject::connect( is matched from its start.
    static const QRegularExpression rawConnect(QStringLiteral("(?<![\\w:])(?:QObject::)?connect\\("));
    static const QRegularExpression deferred(
        QStringLiteral("(?<![\\w:])(?:QTimer::singleShot|\\w+(?:\\.|->)addAction)\\("));
    // The last argument must be a pointer to a member of a 'Q'-named class, such as
    // &QDialog::accept or &QLineEdit::setText.
    static const QRegularExpression qtMember(QStringLiteral("^&Q[A-Za-z]+::\\w+$"));
    static const QRegularExpression section(QStringLiteral("^\\s*(public|protected|private)\\s*:"));
    // Any line in the public part declaring a pointer to a capitalised type counts, such as "
    // QTableView *DBGrid1;"; a line like "TFx();" has no '*' and passes.
    static const QRegularExpression widgetMember(QStringLiteral("^\\s*[A-Z]\\w*\\s*\\*\\s*\\w+\\s*(,|;|=)"));
    const QList<WindowClass> windows = windowClasses(root);
    QSet<QString> guarded;
    for (const WindowClass &c : windows)
        if (c.bases.contains(QStringLiteral("WindowGuard"))) guarded << c.name;
    // Spreads the guard to every window that derives, at any depth, from a guarded window:
    // MasterWindow lists WindowGuard, and TFadre : MasterWindow is then guarded too.
    for (bool grew = true; grew;) {
        grew = false;
        for (const WindowClass &c : windows)
            for (const QString &b : c.bases)
                if (guarded.contains(b) && !guarded.contains(c.name)) {
                    guarded << c.name;
                    grew = true;
                }
    }
    QStringList out;
    // A file shared by several windows is scanned for connects only once, so its hits are not
    // reported twice.
    QSet<QString> scanned;
    for (const WindowClass &c : windows) {
        if (!guarded.contains(c.name))
            out << QStringLiteral("%1: %2 has no WindowGuard").arg(c.header, c.name);
        // the class body: public parts hold no widgets
        const QString header = readText(root + QLatin1Char('/') + c.header);
        const qsizetype start = header.indexOf(
            QRegularExpression(QStringLiteral("\\bclass\\s+%1\\s*(?:final\\s*)?:").arg(c.name)));
        // The class body must close with "};" at the start of a line.
        const qsizetype end = header.indexOf(QStringLiteral("\n};"), start);
        // Members before the first access label are private, as in any class.
        QString part = QStringLiteral("private");
        int line = lineOf(header, start);
        for (const QString &l : header.mid(start, end - start).split(QLatin1Char('\n'))) {
            if (const auto m = section.match(l); m.hasMatch())
                part = m.captured(1);
            else if (part == QLatin1String("public") && widgetMember.match(l).hasMatch())
                out << QStringLiteral("%1:%2: %3 keeps a pointer in public: %4")
                           .arg(c.header)
                           .arg(line)
                           .arg(c.name, l.trimmed());
            ++line;
        }
        const QString source = c.source.isEmpty() ? QString() : readText(root + QLatin1Char('/') + c.source);
        // A family's base is exempt, since the windows derived from it run the layout and
        // connection calls.
        if (!c.isBase) {
            // The constructor body runs to the first "}" at the start of a line. If no constructor
            // is found, the body is empty and the window is reported.
            const qsizetype ctor = source.indexOf(QStringLiteral("%1::%1(").arg(c.name));
            const qsizetype ctorEnd = source.indexOf(QStringLiteral("\n}"), ctor);
            const QString body = ctor < 0 ? QString() : source.mid(ctor, ctorEnd - ctor);
            const qsizetype layout = body.indexOf(QStringLiteral("createLayout("));
            const qsizetype connections = body.indexOf(QStringLiteral("createConnections("));
            // A missing createConnections() has index -1, below any layout index, so it is
            // reported too, as is calling it before createLayout().
            if (layout < 0 || connections < layout)
                out << QStringLiteral("%1: the constructor of %2 does not call createLayout() and then "
                                      "createConnections()")
                           .arg(c.source.isEmpty() ? c.header : c.source, c.name);
        }
        for (const QString &file : {c.header, c.source}) {
            if (file.isEmpty() || scanned.contains(file)) continue;
            scanned << file;
            const QString text = readText(root + QLatin1Char('/') + file);
            for (auto m = rawConnect.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                // capturedEnd() - 1 is the index of the '(' that the pattern ends on, as
                // callArguments needs.
                const QStringList args = callArguments(text, hit.capturedEnd() - 1);
                if (!args.isEmpty() && qtMember.match(args.last()).hasMatch()) continue;
                // The line is where the call starts. The planted constructor takes four lines and
                // "void TFx::createConnections() {" the fifth, so the connect reports as tx.cpp:6
                // even when it spans two lines.
                out << QStringLiteral("%1:%2: a signal connected past the guard: %3")
                           .arg(file)
                           .arg(lineOf(text, hit.capturedStart()))
                           .arg(args.isEmpty() ? hit.captured()
                                               : args.join(QStringLiteral(", ")).simplified());
            }
            // a handler run later (a timer) or by a menu item made with its handler: the same,
            // unless the handler enters the guard itself
            for (auto m = deferred.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                const QStringList args = callArguments(text, hit.capturedEnd() - 1);
                // Fewer than three arguments means no handler is passed, as in addAction(text)
                // inside emplace_back. A handler that wraps its body in guard( passes, so the
                // planted timer case reports only its first singleShot.
                if (args.size() < 3 || qtMember.match(args.last()).hasMatch() ||
                    args.last().contains(QStringLiteral("guard(")))
                    continue;
                out << QStringLiteral("%1:%2: a handler run past the guard: %3")
                           .arg(file)
                           .arg(lineOf(text, hit.capturedStart()))
                           .arg(args.join(QStringLiteral(", ")).simplified());
            }
        }
    }
    return out;
}

// "file: statement" for every SQL statement text in a window's source (a .cpp whose header
// declares a window, also one derived from a window family's base): windows hand their
// statements to core classes.
QStringList statementsInWindows(const QString &root) {
    // Catches a string literal that opens with an SQL keyword followed by whitespace, in any case:
    // "DROP TABLE ..." and "\" select * from seznam\"" both match.
    static const QRegularExpression sql(
        QStringLiteral("\"\\s*(select|insert|update|delete|drop|create|call|alter|start transaction)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // A set, so a .cpp shared by two window classes is read once. Windows declared in platform/
    // are exempt.
    QSet<QString> sources;
    for (const WindowClass &c : windowClasses(root))
        if (!c.source.isEmpty() && !c.header.startsWith(QLatin1String("platform/"))) sources << c.source;
    // QSet has no fixed order, so the files are sorted; plantedStatementInAWindowIsFound relies on
    // masterdata/ coming before reports/.
    QStringList ordered(sources.cbegin(), sources.cend());
    ordered.sort();
    for (const QString &file : std::as_const(ordered)) {
        // Lines are numbered from 1 to match the lineOf() convention used above.
        int line = 0;
        for (const QString &raw : readText(root + QLatin1Char('/') + file).split(QLatin1Char('\n'))) {
            ++line;
            if (const auto m = sql.match(raw); m.hasMatch())
                out << QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(raw.trimmed());
        }
    }
    return out;
}

// Creates the missing parent folders first. A failed QVERIFY returns only from this helper: the
// failure is recorded and the calling slot keeps running.
void write(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void theSourcesKeepTheLayers() {
        // All violations go into the failure message, one per line.
        const QStringList found = violations(QStringLiteral(PRIJEM_SOURCE_DIR));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void noWindowSendsStatements() {
        const QStringList found = statementsInWindows(QStringLiteral(PRIJEM_SOURCE_DIR));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The statement in StockReport's source is not reported, because StockReport derives from
    // nothing. TFadre counts through MasterWindow, which is declared in another header and has no
    // .cpp of its own.
    void plantedStatementInAWindowIsFound() {
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("reports/sest1.h")), "class TFsest1 : public QDialog {};\n");
        write(dir.filePath(QStringLiteral("reports/sest1.cpp")),
              "void f() { db.exec(QStringLiteral(\"DROP TABLE IF EXISTS tmp\")); }\n");
        write(dir.filePath(QStringLiteral("reports/stock.h")), "class StockReport {};\n");
        write(dir.filePath(QStringLiteral("reports/stock.cpp")),
              "auto s = QStringLiteral(\" select * from seznam\");\n");
        // a window of a family, derived from the family's base in another file
        write(dir.filePath(QStringLiteral("masterdata/masterwindow.h")),
              "class MasterWindow : public QDialog, public WindowGuard {\n};\n");
        write(dir.filePath(QStringLiteral("masterdata/adre.h")),
              "class TFadre : public MasterWindow {\n};\n");
        write(dir.filePath(QStringLiteral("masterdata/adre.cpp")),
              "\n\nauto s = QStringLiteral(\"delete from adresar where id = \") + id;\n");
        const QStringList found = statementsInWindows(dir.path());
        QCOMPARE(found.size(), 2); // the windows, not the core class beside them
        QVERIFY2(found[0].startsWith(QStringLiteral("masterdata/adre.cpp:3:")), qPrintable(found[0]));
        QVERIFY2(found[1].startsWith(QStringLiteral("reports/sest1.cpp:1:")), qPrintable(found[1]));
    }

    // Every window and panel: its guard, createLayout/createConnections, private widgets, and
    // no handler connected past the guard.
    void everyWindowHasTheShape() {
        const QString root = QStringLiteral(PRIJEM_SOURCE_DIR);
        const QStringList found = windowShapeViolations(root);
        for (const QString &f : found) // each on its own: the test's message is cut short
            qWarning().noquote() << f;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 windows out of shape").arg(found.size())));
        QStringList names;
        for (const WindowClass &c : windowClasses(root))
            names << c.name;
        // the finder sees the windows of every kind: the main window, a dialog, a family's base
        // and its windows, a panel, and the dialogs of platform/
        for (const char *name : {"TForm1", "TFprijem", "MasterWindow", "TFadre", "ReportWindow", "TFsest5",
                                 "TFseznam", "ItemCardPanel", "SearchDialog", "ReportDesigner"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        QVERIFY2(!names.contains(QStringLiteral("DateEdit")), "a field of platform/ is no window");
    }

    void plantedShapeViolationsAreFound_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("found"); // a part of the one violation, empty: none
        // The shape in its simplest form: a guard among the bases, the only widget in a private
        // part, and a constructor that calls createLayout() before createConnections().
        const QByteArray shaped("class TFx : public QDialog, public WindowGuard {\npublic:\n    TFx();\n"
                                "private:\n    QPushButton *m_ok;\n};\n");
        const QByteArray ctor("TFx::TFx() : QDialog(nullptr), WindowGuard(this, nullptr) {\n"
                              "    createLayout();\n    createConnections();\n}\n");
        // No violation: both raw connects end in a Qt member, connectGuarded is not matched, and
        // disconnect( is kept out by the lookbehind.
        QTest::newRow("the shape")
            << shaped
            << ctor + "void TFx::createConnections() {\n"
                      "    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);\n"
                      "    connectGuarded(m_add, &QPushButton::clicked, this, [this] {\n"
                      "        add();\n    });\n"
                      "    connect(m_a, &QLineEdit::textChanged, m_b, &QLineEdit::setText);\n"
                      "    m_edit->disconnect(this);\n}\n"
            << QString();
        QTest::newRow("a lambda past the guard")
            << shaped
            << ctor + "void TFx::createConnections() {\n"
                      "    connect(m_add, &QPushButton::clicked, this, [this] { add(); });\n}\n"
            << "tx.cpp:6: a signal connected past the guard";
        // A multi-line QObject::connect to the window's own member is parsed across lines and
        // reported at the line where it starts.
        QTest::newRow("a handler of its own past the guard")
            << shaped
            << ctor + "void TFx::createConnections() {\n"
                      "    QObject::connect(m_add, &QPushButton::clicked, this,\n"
                      "                     &TFx::ButtonPridatClick);\n}\n"
            << "tx.cpp:6: a signal connected past the guard";
        QTest::newRow("a timer past the guard")
            << shaped
            << ctor + "void TFx::show() {\n"
                      "    QTimer::singleShot(0, this, [this] { refresh(); });\n"
                      "    QTimer::singleShot(0, this, [this] { guard([this] { refresh(); }); });\n}\n"
            << "tx.cpp:6: a handler run past the guard";
        // The three-argument addAction with a lambda is reported; the one-argument addAction
        // inside emplace_back is skipped.
        QTest::newRow("a menu item past the guard")
            << shaped
            << ctor + "void TFx::createLayout() {\n"
                      "    menu->addAction(QStringLiteral(\"Přidat\"), this, [this] { add(); });\n"
                      "    m_commands.emplace_back(menu->addAction(QStringLiteral(\"Odebrat\")), [this] { "
                      "remove(); });\n}\n"
            << "tx.cpp:6: a handler run past the guard";
        // The constructor's WindowGuard(this, nullptr) call does not count: the guard is found
        // only among the bases.
        QTest::newRow("no guard") << QByteArray("class TFx : public QDialog {\npublic:\n    TFx();\n};\n")
                                  << ctor << "TFx has no WindowGuard";
        QTest::newRow("connections before the layout")
            << shaped
            << QByteArray("TFx::TFx() : QDialog(nullptr), WindowGuard(this, nullptr) {\n"
                          "    createConnections();\n    createLayout();\n}\n")
            << "does not call createLayout() and then createConnections()";
        QTest::newRow("a public widget")
            << QByteArray("class TFx : public QDialog, public WindowGuard {\npublic:\n    TFx();\n"
                          "    QTableView *DBGrid1;\n};\n")
            << ctor << "tx.h:4: TFx keeps a pointer in public";
    }
    void plantedShapeViolationsAreFound() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, source);
        QFETCH(QString, found);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("receipt/tx.h")), header);
        write(dir.filePath(QStringLiteral("receipt/tx.cpp")), source);
        // A test row expects either no violation or exactly one that contains the text in found.
        const QStringList violations = windowShapeViolations(dir.path());
        if (found.isEmpty()) {
            QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        } else {
            QVERIFY2(violations.size() == 1 && violations[0].contains(found),
                     qPrintable(violations.join(QLatin1Char('\n'))));
        }
    }

    void plantedViolationsAreFound_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("subsystem includes app")
            << "receipt/x.cpp" << QByteArray("#include \"app/prij0.h\"\n") << false;
        QTest::newRow("window of another subsystem")
            << "masterdata/x.cpp" << QByteArray("#include \"receipt/prij1.h\"\n") << false;
        QTest::newRow("published picker")
            << "masterdata/x.cpp" << QByteArray("#include \"receipt/nabadre.h\"\n") << true;
        QTest::newRow("common includes platform")
            << "common/x.h" << QByteArray("#pragma once\n#include \"platform/busy.h\"\n") << false;
        QTest::newRow("platform includes a subsystem")
            << "platform/report/x.cpp" << QByteArray("  #  include \"receipt/nabadre.h\"\n") << false;
        QTest::newRow("app includes everything")
            << "app/x.cpp" << QByteArray("#include \"receipt/prij1.h\"\n") << true;
        QTest::newRow("own folder and platform")
            << "reports/x.cpp" << QByteArray("#include \"reports/y.h\"\n#include \"platform/busy.h\"\n")
            << true;
    }
    void plantedViolationsAreFound() {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        // The '#' line is skipped, so only receipt/nabadre.h is published to the other subsystems.
        write(dir.filePath(QStringLiteral("receipt/published.txt")),
              "# picker\nnabadre.h  the address picker\n");
        write(dir.filePath(QStringLiteral("receipt/nabadre.h")), "#pragma once\n");
        write(dir.filePath(file), text);
        const QStringList found = violations(dir.path());
        QCOMPARE(found.isEmpty(), allowed);
        // A refused include must give exactly one violation, which names the planted file.
        if (!allowed) QVERIFY2(found.size() == 1 && found[0].startsWith(file), qPrintable(found.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
