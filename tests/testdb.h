#pragma once
// The throwaway database of the test run (started by scripts/test.sh) and small fixtures.

#include "common/database.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace testdb {
ConnectionSettings settings();
// The servers of the tests: on a cluster (PRIJEM_TEST_PORTS, "port port port") every node,
// else the one server.
QList<int> serverPorts();
// The server of workstation `workstation` (0, 1, ...): on a cluster the nodes in turn.
ConnectionSettings settings(int workstation);
// Empties every table and drops the scratch tables.
void clean(Db &db);

struct Receipt {
    qint64 cislo;
    QString stredisko = QStringLiteral("777");
    QDate datum = QDate(2014, 5, 6);
    QString ico = QStringLiteral("12345678");
    QString nazev = QStringLiteral("Dodavatel");
    std::optional<QDateTime> zauct;
};
void insertReceipt(Db &db, const Receipt &r);
void insertLine(Db &db, qint64 cislo, const QString &jkpov, double mnoz, double nc,
                const QString &stredisko = QStringLiteral("777"));
void insertCentre(Db &db, const QString &code);

// The retry rule of saves on a clock of its own that only the pauses move: the rule's
// decisions without real waiting, the same every run. `drawn` is what each random draw gives
// (clamped below its bound). While the object lives, every save of the process follows it.
class PausedRetry {
public:
    explicit PausedRetry(qint64 drawn = 0);
    ~PausedRetry();
    PausedRetry(const PausedRetry &) = delete;
    PausedRetry &operator=(const PausedRetry &) = delete;
    ConflictRetry rule() const;
    qint64 now() const { return *m_now; }
    // moves the clock, as if an attempt had taken that long
    void advance(qint64 ms) { *m_now += ms; }
    const QList<qint64> &pauses() const { return *m_pauses; }

private:
    std::shared_ptr<qint64> m_now = std::make_shared<qint64>(0);
    std::shared_ptr<QList<qint64>> m_pauses = std::make_shared<QList<qint64>>();
    qint64 m_drawn;
};

// One catalogue row; the defaults make an active piece item of centre 777.
struct Item {
    QString jkpov;
    QString nazev; // empty: "Zboží " + jkpov
    QString stredisko = QStringLiteral("777");
    QString ean;
    int fofr = 0;
    int dph = 21;
    QString aktivni = QStringLiteral("A");
    double pnc = 10.5, pc = 14, pcsd = 16.94;
    double zustatek = 0, nczust = 0, stav = 0;
    QString povaha = QStringLiteral("K"); // K pieces, V weighed, P work
};
void insertItem(Db &db, const Item &item);

// A program folder with prodej.ini made of these lines (none: no prodej.ini at all); without a
// testovatVerzi line, "testovatVerzi=N" is added: no update check at start.
QString makeProgramFolder(QTemporaryDir &dir, const QStringList &iniLines, bool withIni = true);
// prodej.ini lines that point at the test server.
QStringList serverIni();

// The program copied into a program folder, and run there as a command without a display.
void installProgram(const QString &folder);
struct CommandRun {
    int exitCode = -1; // -1: it did not finish within two minutes
    QString out, err;
};
CommandRun runProgram(const QString &folder, const QStringList &args);

} // namespace testdb
