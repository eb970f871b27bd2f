#include "common/database.h"
#include "common/rowset.h"
#include "common/scratchrecord.h"
#include "common/sqltext.h"
#include "testdb.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif

class TestDatabase : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("test")};

private slots:
    void initTestCase() { db.open(testdb::settings()); }

    // Rows are read from the client library's buffer, whole or as they arrive (a long result):
    // every value must come out as the driver itself gives it (name, type and value), NULLs of
    // every type included.
    void rowsReadAsTheDriverReadsThem_data() {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole result") << false;
        QTest::newRow("as it arrives") << true;
    }
    void rowsReadAsTheDriverReadsThem() {
        QFETCH(bool, streamed);
        db.exec(QStringLiteral("DROP TABLE IF EXISTS t_values"));
        db.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE t_values (id INT, big BIGINT, ubig BIGINT UNSIGNED, small SMALLINT, "
            "tiny TINYINT, un INT UNSIGNED, d DOUBLE, f FLOAT, dec2 DECIMAL(12,2), txt VARCHAR(40), "
            "c CHAR(3), dt DATE, dtt DATETIME, tm TIME, bin VARBINARY(8), b BIT(10), yr YEAR, "
            "med MEDIUMINT, e ENUM('a','b'), memo TEXT, raw BLOB, ts TIMESTAMP NULL, utiny TINYINT "
            "UNSIGNED, bincode VARCHAR(10) COLLATE cp1250_bin)"));
        db.exec(QStringLiteral(
            "INSERT INTO t_values VALUES "
            "(1, 2157770001, 18446744073709551615, -32768, -5, 4294967295, -0.25, 1.5, 12345678.91, "
            "'Žluťoučký kůň O''Brien \\\\', 'ks', '2014-05-06', '2026-12-12 23:59:59', '12:30:00', 'ab', "
            "b'1000000001', 2026, -8388608, 'b', 'Poznámka', x'00ff', '2026-03-05 10:11:12', 255, 'Kód'), "
            "(2, -1, 0, 0, 0, 0, 1e-05, 0, -0.01, '', '', '2000-01-01', '2000-01-01 00:00:00', '-838:59:59', "
            "'', b'0', 0, 0, 'a', '', '', '2000-01-01 00:00:00', 0, ''), "
            "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, "
            "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        // each row once more right after it (a text shared with the row before), and the empty
        // texts again after a row of NULLs
        db.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS t_copies"));
        db.exec(
            QStringLiteral("CREATE TEMPORARY TABLE t_copies AS SELECT * FROM t_values WHERE id IS NOT NULL"));
        db.exec(QStringLiteral("INSERT INTO t_values SELECT * FROM t_copies"));
        db.exec(QStringLiteral("DELETE FROM t_copies WHERE id = 1"));
        db.exec(QStringLiteral("UPDATE t_copies SET id = 4"));
        db.exec(QStringLiteral("INSERT INTO t_values SELECT * FROM t_copies"));
        db.exec(QStringLiteral("INSERT INTO t_values (id) VALUES (3)"));
        const QString sql =
            QStringLiteral("select t.*, t.id + 1 as next from t_values t order by id is null, id");
        const RowSet rows = streamed ? db.selectStreamed(sql) : db.select(sql);
        QVERIFY(rows.readFromClientBuffer);
        QSqlQuery q(db.handle());
        QVERIFY(q.exec(sql));
        const QSqlRecord record = q.record();
        QCOMPARE(rows.fields.size(), record.count());
        for (int i = 0; i < record.count(); ++i) {
            QCOMPARE(rows.fields[i], record.fieldName(i));
            QCOMPARE(rows.tables[i], record.field(i).tableName());
            QVERIFY2(rows.types[size_t(i)] == record.field(i).metaType().id(), qPrintable(rows.fields[i]));
        }
        int r = 0;
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant driver = q.value(i);
                const QVariant ours = rows.rows[size_t(r)][size_t(i)];
                const QString where = QStringLiteral("row %1, %2").arg(r).arg(rows.fields[i]);
                QVERIFY2(ours.metaType() == driver.metaType(),
                         qPrintable(where + ": " + ours.metaType().name()));
                QVERIFY2(ours.isNull() == driver.isNull(), qPrintable(where));
                QVERIFY2(ours == driver,
                         qPrintable(where + ": " + ours.toString() + " / " + driver.toString()));
            }
            ++r;
        }
        QCOMPARE(r, 7); // ids 1, 1, 2, 2, 3, 4, NULL
        QCOMPARE(rows.rowCount(), 7);
        QCOMPARE(rows.value(0, QStringLiteral("big")).toLongLong(), 2157770001LL);
        QCOMPARE(rows.value(1, QStringLiteral("txt")).toString(), QStringLiteral("Žluťoučký kůň O'Brien \\"));
        QCOMPARE(rows.value(2, QStringLiteral("d")).toDouble(), 1e-05);
        for (int row : {2, 3, 5}) { // empty, not NULL
            QVERIFY(!rows.value(row, QStringLiteral("txt")).isNull());
            QCOMPARE(rows.value(row, QStringLiteral("txt")).toString(), QString());
        }
        QVERIFY(rows.value(4, QStringLiteral("txt")).isNull());
    }

    // The memory of a long result, freed, stays in the process for the next one: it is not given
    // back to the system (and faulted in again page by page when the next list is read).
    void longResultMemoryStays() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("a sanitizer's allocator stands in for glibc's here");
#elif defined(__GLIBC__)
        const QString sql = QStringLiteral("select seq, concat('Zboží ', seq) as nazev, seq * 1.5 as cena "
                                           "from seq_1_to_100000");
        std::optional<RowSet> rows = db.selectStreamed(sql);
        QCOMPARE(rows->rowCount(), 100000);
        const struct mallinfo2 used = mallinfo2();
        rows.reset();
        const struct mallinfo2 freed = mallinfo2();
        QVERIFY2(
            freed.arena + freed.hblkhd >= used.arena + used.hblkhd,
            qPrintable(QStringLiteral("%1 MB given back")
                           .arg(double(used.arena + used.hblkhd - freed.arena - freed.hblkhd) / 1048576)));
        QVERIFY(freed.fordblks >= used.fordblks + 10 * 1024 * 1024); // the rows' memory, free for reuse
#else
        QSKIP("the heap's limits are set for glibc only");
#endif
    }

    // A long result's errors: a statement refused before its first row, and one that breaks off
    // after thousands of rows (its last row's subquery has two rows) throw with the server's
    // code; the connection goes on.
    void streamedErrors() {
        try {
            db.selectStreamed(QStringLiteral("select * from chybi_tabulka"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), 1146);
        }
        try {
            db.selectStreamed(QStringLiteral("select seq, IF(seq = 5000, (select TABLE_NAME from "
                                             "information_schema.TABLES limit 2), seq) as v "
                                             "from seq_1_to_5000"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), 1242); // Subquery returns more than 1 row
        }
        QCOMPARE(db.selectStreamed(QStringLiteral("select seq from seq_1_to_3")).rowCount(), 3);
        QCOMPARE(db.scalar(QStringLiteral("select 7")).toInt(), 7);
    }
    void init() {
        testdb::clean(db);
    }

    void quotedValuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien");
        QTest::newRow("backslashes") << QStringLiteral("C:\\new\\");
        QTest::newRow("trailing backslash") << QStringLiteral("konec\\");
        QTest::newRow("backslash quote") << QStringLiteral("a\\'b");
        QTest::newRow("double quotes") << QStringLiteral("\"Pekárna\"");
        QTest::newRow("injection") << QStringLiteral("x'); DROP TABLE prijem; --");
        QTest::newRow("semicolon") << QStringLiteral("a;b");
        QTest::newRow("czech") << QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy");
        QTest::newRow("percent underscore") << QStringLiteral("50%_sleva");
    }
    void quotedValuesRoundTrip() {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("sql.log"));
        StatementLog::setFile(log);
        db.exec(QStringLiteral("INSERT INTO adresar SET id = 0, ICO = '1', NAZEVPODNI = ") + quoted(value));
        const RowSet rs =
            db.select(QStringLiteral("select NAZEVPODNI from adresar where NAZEVPODNI = ") + quoted(value));
        StatementLog::setFile({});
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.rows[0][0].toString(), value);
        QVERIFY(db.scalar(QStringLiteral("select count(*) from prijem")).isValid()); // still there
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QCOMPARE(text.count(QStringLiteral("\n;\n")), 2); // exactly the two statements were sent
        QVERIFY(!text.contains(QStringLiteral("CHYBA")));
    }

    void sqlValueReadsBackTheSame_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("date") << QVariant(QDate(2014, 2, 28));
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 12, 1), QTime(23, 59, 58)));
        QTest::newRow("decimal") << QVariant(1234.125);
        QTest::newRow("negative") << QVariant(-0.5);
        QTest::newRow("beyond 32 bits") << QVariant(qint64(2147770001));
        QTest::newRow("text with quote and backslash") << QVariant(QStringLiteral("O'B\\rien\\"));
        QTest::newRow("number as text stays text") << QVariant(QStringLiteral("007"));
    }
    void sqlValueReadsBackTheSame() {
        QFETCH(QVariant, value);
        const QVariant got = db.scalar(QStringLiteral("select ") + sqlValue(value));
        if (value.isNull()) {
            QVERIFY(got.isNull());
        } else if (value.metaType().id() == QMetaType::QDate) {
            QCOMPARE(QDate::fromString(got.toString(), Qt::ISODate), value.toDate());
        } else if (value.metaType().id() == QMetaType::QDateTime) {
            QCOMPARE(QDateTime::fromString(got.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     value.toDateTime());
        } else if (value.metaType().id() == QMetaType::QString) {
            QCOMPARE(got.toString(), value.toString());
        } else {
            QCOMPARE(got.toDouble(), value.toDouble());
        }
    }

    // Each pattern against names that differ from it only where a wildcard would match.
    void likePatternMatchesTheValueItself_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        const auto contains = int(Like::Contains);
        QTest::newRow("percent") << QStringLiteral("50%") << contains << QStringList{"Sleva 50% dnes"};
        QTest::newRow("underscore") << QStringLiteral("a_b") << contains << QStringList{"xa_bx"};
        QTest::newRow("backslash") << QStringLiteral("C:\\new") << contains << QStringList{"C:\\new\\"};
        QTest::newRow("quote") << QStringLiteral("O'B") << contains << QStringList{"Pekárna O'Brien"};
        QTest::newRow("starts with") << QStringLiteral("Pekárna O'") << int(Like::StartsWith)
                                     << QStringList{"Pekárna O'Brien"};
        QTest::newRow("not only at the start")
            << QStringLiteral("Brien") << int(Like::StartsWith) << QStringList{};
        QTest::newRow("ends with") << QStringLiteral("0% dnes") << int(Like::EndsWith)
                                   << QStringList{"Sleva 50% dnes"};
        QTest::newRow("exact") << QStringLiteral("a_b") << int(Like::Exact) << QStringList{};
        QTest::newRow("czech letters, any case")
            << QStringLiteral("pekárna o'") << contains << QStringList{"Pekárna O'Brien"};
    }
    void likePatternMatchesTheValueItself() {
        QFETCH(QString, value);
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        const QStringList names{"Sleva 50% dnes", "Sleva 50 dnes", "xa_bx",           "xaxbx",
                                "C:\\new\\",      "C:Xnew",        "Pekárna O'Brien", "Pekárna OBrien"};
        for (const QString &n : names)
            db.exec(QStringLiteral("INSERT INTO adresar SET id = 0, ICO = '1', NAZEVPODNI = ") + quoted(n));
        const RowSet rs = db.select(QStringLiteral("select NAZEVPODNI from adresar where NAZEVPODNI LIKE ") +
                                    likePattern(value, Like(mode)) + QStringLiteral(" order by id"));
        QStringList got;
        for (const auto &row : rs.rows)
            got << row[0].toString();
        QCOMPARE(got, expected);
    }

    void scratchRecordEditsOneRow() {
        ScratchRecord r(db, QStringLiteral("tmp99adr"));
        r.create(SqlText{QStringLiteral("CREATE TABLE tmp99adr"),
                         QStringLiteral(" select * from adresar LIMIT 0,0")},
                 SqlText{QStringLiteral("INSERT into tmp99adr"), QStringLiteral("(`id`,`ICO`,`NAZEVPODNI`)"),
                         QStringLiteral(" VALUES (0,\"\",\"\")")});
        QVERIFY(r.hasRow());
        QCOMPARE(r.value(QStringLiteral("id")).toInt(), 0);
        const QVariant sidlo = r.value(QStringLiteral("SIDLO")); // the layout's default
        QVERIFY(!r.setValue(QStringLiteral("NENI"), 1));         // unknown column
        QVERIFY(r.setValue(QStringLiteral("SIDLO"), QStringLiteral("Brno")));
        QVERIFY(r.setValue(QStringLiteral("ICO"), QStringLiteral("12345678")));
        QVERIFY(r.setValue(QStringLiteral("NAZEVPODNI"), QStringLiteral("Pekárna O'Brien \\")));
        r.post({QStringLiteral("ICO"), QStringLiteral("NAZEVPODNI")});
        r.read();
        QCOMPARE(r.value(QStringLiteral("NAZEVPODNI")).toString(), QStringLiteral("Pekárna O'Brien \\"));
        QCOMPARE(r.value(QStringLiteral("SIDLO")), sidlo); // set but not posted
        r.writeBack({QStringLiteral("INSERT into adresar SELECT * from tmp99adr")});
        QCOMPARE(db.scalar(QStringLiteral("select ICO from adresar")).toString(), QStringLiteral("12345678"));
        r.drop();
        QVERIFY(!r.hasRow());
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp99adr'")).rowCount(), 0);
    }

    void scratchRecordWriteBackFailingIsRolledBack() {
        ScratchRecord r(db, QStringLiteral("tmp99pri"));
        r.create(SqlText{QStringLiteral("CREATE TABLE tmp99pri ENGINE=MyISAM"),
                         QStringLiteral(" select * from prijem LIMIT 0,0")},
                 SqlText{QStringLiteral("INSERT INTO tmp99pri SET CISLODOKLA = 5, STREDISKO = '777'")});
        // the second insert repeats the key: nothing of the first may stay
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 r.writeBack({QStringLiteral("insert into prijem select * from tmp99pri"),
                                              QStringLiteral("insert into prijem select * from tmp99pri")}));
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
        r.read(); // the scratch row is kept for another try
        QCOMPARE(r.value(QStringLiteral("CISLODOKLA")).toLongLong(), 5);
        r.drop();
    }

    void splitScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << QStringLiteral("START TRANSACTION;\nDELETE from x;\nCOMMIT;")
                               << QStringList{QStringLiteral("START TRANSACTION"),
                                              QStringLiteral("DELETE from x"), QStringLiteral("COMMIT")};
        QTest::newRow("semicolon in literal")
            << QStringLiteral("insert into t set a='x;y';select 1")
            << QStringList{QStringLiteral("insert into t set a='x;y'"), QStringLiteral("select 1")};
        QTest::newRow("doubled quote")
            << QStringLiteral("select 'O''B;r';select 2")
            << QStringList{QStringLiteral("select 'O''B;r'"), QStringLiteral("select 2")};
        QTest::newRow("escaped quote")
            << QStringLiteral("select 'a\\';b';select 3")
            << QStringList{QStringLiteral("select 'a\\';b'"), QStringLiteral("select 3")};
        QTest::newRow("double-quoted")
            << QStringLiteral("select \"a;b\"") << QStringList{QStringLiteral("select \"a;b\"")};
        QTest::newRow("comment") << QStringLiteral("select 1; -- a; b\nselect 2;")
                                 << QStringList{QStringLiteral("select 1"), QStringLiteral("select 2")};
        QTest::newRow("empty statements")
            << QStringLiteral(";;select 1;;") << QStringList{QStringLiteral("select 1")};
    }
    void splitScript() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(::splitScript(script), statements);
    }

    void scriptFailingHalfWayIsRolledBack() {
        const QString script = QStringLiteral(
            "START TRANSACTION;\n"
            "insert into prijem (CISLODOKLA, STREDISKO, NAZEVPODNI) values (1, '777', 'a;b');\n"
            "insert into neni_tabulka values (1);\n"
            "insert into prijem (CISLODOKLA, STREDISKO) values (2, '777');\n"
            "COMMIT;");
        try {
            db.runScript(script);
            QFAIL("the script should have failed");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("neni_tabulka")), qPrintable(e.text()));
            QCOMPARE(e.code(), 1146);
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
        // the connection is usable and not inside a transaction any more
        db.exec(QStringLiteral("insert into prijem (CISLODOKLA, STREDISKO) values (3, '777')"));
        Db other(QStringLiteral("other"));
        other.open(testdb::settings());
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 1);
    }

    void scriptCommits() {
        db.runScript(QStringLiteral(
            "START TRANSACTION;insert into prijem (CISLODOKLA, STREDISKO) values (5, 'a;b');COMMIT;"));
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select STREDISKO from prijem where CISLODOKLA = 5")).toString(),
                 QStringLiteral("a;b"));
    }

    // A script that is one transaction runs again after a conflict (a deadlock, or a cluster's
    // certification failure): invisibly while the conflict goes away, with the server's text
    // when it lasts beyond the time limit. A script that is not one transaction is never run
    // twice. The rule's clock moves with its pauses only: no waiting, the same count every run
    // (52 attempts fit in 15 s of pauses 5, 10, ... 320 ms).
    // The errors a save tries again: the conflicts, also a cluster's abort that strikes while a
    // table's triggers are opened; never a duplicate, a lost connection or a lock wait given up.
    void errorsTakenAsConflicts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("deadlock, certification") << 1213 << true;
        QTest::newRow("abort while the triggers open") << 1711 << true;
        QTest::newRow("abort while a named trigger opens") << 1710 << true;
        QTest::newRow("duplicate key") << 1062 << false;
        QTest::newRow("syntax error") << 1064 << false;
        QTest::newRow("lock wait given up") << 1205 << false;
        QTest::newRow("connection lost") << 2013 << false;
        QTest::newRow("no code") << 0 << false;
    }
    void errorsTakenAsConflicts() {
        QFETCH(int, code);
        QFETCH(bool, conflict);
        QCOMPARE(DbError(QStringLiteral("x"), code).conflict(), conflict);
        // the trigger's interrupted reading, by its text whatever the code the client got
        QVERIFY(DbError(QStringLiteral("Unknown trigger has an error in its body: 'Query was empty'"), code)
                    .conflict());
    }

    // A cluster node that aborts a transaction while a table's triggers are being read keeps a
    // copy of the table whose trigger "has an error in its body" although the trigger is sound,
    // and hands it to every later write of any connection. Here such a copy is made by a trigger
    // file broken on disk while the table is opened, and mended at once: the connection that
    // met the error closes the tables' copies before its next statement outside a transaction,
    // and that statement succeeds; a save retried after it is not refused again.
    void interruptedTriggerCopyIsClosed() {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS test_trigger_copy"));
        const auto drop =
            qScopeGuard([&] { db.exec(QStringLiteral("DROP TABLE IF EXISTS test_trigger_copy")); });
        db.exec(QStringLiteral("CREATE TABLE test_trigger_copy (a INT NOT NULL) ENGINE=InnoDB"));
        db.exec(
            QStringLiteral("CREATE TRIGGER test_trigger_copy_ins AFTER INSERT ON test_trigger_copy FOR EACH "
                           "ROW SET @test_trigger_copy = NEW.a"));
        QFile file(QDir(db.scalar(QStringLiteral("select @@datadir")).toString())
                       .filePath(db.scalar(QStringLiteral("select database()")).toString() +
                                 QStringLiteral("/test_trigger_copy.TRG")));
        if (!file.open(QIODevice::ReadOnly)) QSKIP("the server's data folder cannot be read here");
        const QByteArray sound = file.readAll();
        file.close();
        QVERIFY(sound.contains("NEW.a"));
        auto write = [&](const QByteArray &text) {
            QFile out(file.fileName());
            return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
        };
        if (!write(QByteArray(sound).replace("NEW.a", "NEW.a + + )")))
            QSKIP("the server's data folder cannot be written here");
        const auto mend = qScopeGuard([&] { write(sound); });
        Db other(QStringLiteral("test_trigger_other"));
        other.open(testdb::settings());
        other.exec(QStringLiteral("FLUSH LOCAL TABLES test_trigger_copy")); // opened afresh, from the file
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 other.exec(QStringLiteral("INSERT INTO test_trigger_copy VALUES (1)")));
        QVERIFY(write(sound));
        // the copy is kept although the trigger is sound again: another connection meets it too
        try {
            db.exec(QStringLiteral("INSERT INTO test_trigger_copy VALUES (2)"));
            QFAIL("the kept copy of the table was not met");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QLatin1String("has an error in its body")), qPrintable(e.text()));
            QVERIFY(e.conflict());
        }
        // the save is tried again, as after any conflict: the copy of the table it wrote is
        // closed first, and no other (the tills' table is left alone)
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("sql.log"));
        StatementLog::setFile(log);
        const auto logOff = qScopeGuard([] { StatementLog::setFile({}); });
        int attempts = 0;
        const testdb::PausedRetry paused;
        retryOnConflict([&] {
            ++attempts;
            db.exec(QStringLiteral("START TRANSACTION"));
            db.exec(QStringLiteral("INSERT INTO test_trigger_copy VALUES (3)"));
            db.exec(QStringLiteral("COMMIT"));
        });
        QCOMPARE(attempts, 1);
        StatementLog::setFile({});
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString statements = QString::fromUtf8(written.readAll());
        QVERIFY2(statements.contains(QLatin1String("FLUSH LOCAL TABLES `test_trigger_copy`\n")),
                 qPrintable(statements));
        QVERIFY2(!statements.contains(QLatin1String("uctenkynakl")), qPrintable(statements));
        QCOMPARE(db.scalar(QStringLiteral("select @test_trigger_copy")).toInt(), 3);
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(a) from test_trigger_copy")).toString(),
                 QStringLiteral("3"));
    }

    void scriptConflicts_data() {
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("rows");     // prijem rows afterwards
        QTest::addColumn<int>("attempts"); // refusals met
        QTest::newRow("one conflict") << true << 1 << 1 << 1;
        QTest::newRow("twenty conflicts") << true << 20 << 1 << 20;
        QTest::newRow("conflicts for as long as the limit") << true << 51 << 1 << 51;
        QTest::newRow("conflicts without end") << true << 100 << 0 << 52;
        QTest::newRow("not a transaction") << false << 1 << 0 << 1;
    }
    void scriptConflicts() {
        QFETCH(bool, transaction);
        QFETCH(int, refusals);
        QFETCH(int, rows);
        QFETCH(int, attempts);
        const testdb::PausedRetry paused;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS test_refusals"));
        db.exec(QStringLiteral("CREATE TABLE test_refusals (n INT) ENGINE=MyISAM")); // no rollback resets it
        db.exec(QStringLiteral("INSERT INTO test_refusals VALUES (%1)").arg(refusals));
        db.exec(QStringLiteral(
            "CREATE TRIGGER test_refuse BEFORE INSERT ON prijem FOR EACH ROW BEGIN "
            "UPDATE test_refusals SET n = n - 1 WHERE n > 0; IF ROW_COUNT() > 0 THEN SIGNAL SQLSTATE '40001' "
            "SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock; try restarting "
            "transaction'; END IF; END"));
        const auto cleanup = qScopeGuard([&] {
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS test_refuse"));
            db.exec(QStringLiteral("DROP TABLE IF EXISTS test_refusals"));
        });
        const QString insert =
            QStringLiteral("insert into prijem (CISLODOKLA, STREDISKO) values (7, '777');");
        const QString script =
            transaction ? QStringLiteral("START TRANSACTION;\n") + insert + QStringLiteral("\nCOMMIT;")
                        : insert;
        bool refused = false;
        try {
            db.runScript(script);
        } catch (const DbError &e) {
            refused = true;
            QVERIFY(e.conflict());
            QVERIFY2(e.text().contains(QStringLiteral("Sdělení serveru: Deadlock found")) ||
                         (!transaction && e.text().startsWith(QStringLiteral("Deadlock found"))),
                     qPrintable(e.text()));
        }
        QCOMPARE(refused, rows == 0);
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from prijem")).toInt(), rows);
        QCOMPARE(refusals - db.scalar(QStringLiteral("select n from test_refusals")).toInt(), attempts);
        QVERIFY(paused.now() <= 15000);
    }

    // The rule itself: other errors are not repeated, and a chosen error may be.
    void retryRule() {
        const testdb::PausedRetry paused;
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, retryOnConflict([&] {
                                     ++calls;
                                     throw DbError(QStringLiteral("Table 'x' doesn't exist"), 1146);
                                 }));
        QCOMPARE(calls, 1);
        QVERIFY(paused.pauses().isEmpty());
        calls = 0;
        retryOnConflict(
            [&] {
                if (++calls < 3) throw DbError(QStringLiteral("Duplicate entry"), 1062);
            },
            [](const DbError &e) { return e.duplicateKey(); });
        QCOMPARE(calls, 3);
    }

    // The pauses double from 5 ms up to 320 ms; a random part of each, at most a half, is left
    // out. Drawn here: nothing left out, and the most.
    void retryPauses_data() {
        QTest::addColumn<qint64>("drawn");
        QTest::addColumn<QList<qint64>>("pauses");
        QTest::newRow("whole pauses") << qint64(0) << QList<qint64>{5, 10, 20, 40, 80, 160, 320, 320, 320};
        QTest::newRow("halved pauses") << qint64(1000) << QList<qint64>{3, 5, 10, 20, 40, 80, 160, 160, 160};
    }
    void retryPauses() {
        QFETCH(qint64, drawn);
        QFETCH(QList<qint64>, pauses);
        const testdb::PausedRetry paused(drawn);
        const ConflictRetry rule = paused.rule();
        QList<qint64> got;
        for (int refused = 1; refused <= pauses.size(); ++refused)
            got << rule.pause(refused);
        QCOMPARE(got, pauses);
        QCOMPARE(rule.pause(1000), pauses.last()); // no overflow however long it lasts
        // the random part is drawn below half the pause, plus one
        QList<qint64> bounds;
        ConflictRetry watched = rule;
        watched.random = [&](qint64 bound) {
            bounds << bound;
            return qint64(0);
        };
        watched.pause(1);
        watched.pause(7);
        QCOMPARE(bounds, (QList<qint64>{3, 161}));
        // the program's own rule: pauses within the same bounds, whatever is drawn
        const ConflictRetry standard = ConflictRetry::standard();
        QCOMPARE(standard.limitMs, qint64(15000));
        for (int i = 0; i < 200; ++i) {
            const qint64 p = standard.pause(1 + i % 9);
            const qint64 ceiling = std::min<qint64>(qint64(5) << (i % 9), 320);
            QVERIFY2(p >= ceiling - ceiling / 2 && p <= ceiling, qPrintable(QString::number(p)));
        }
    }

    // How long a conflict may last: attempts go on while the next would start within 15 s of
    // the first, and at least three are made; the time the attempts themselves take counts.
    // The refusal is Czech, carries the server's text and its code, and says how long and how
    // many times.
    void retryLastsAsLongAsTheLimit_data() {
        QTest::addColumn<qint64>("attemptMs");  // how long each attempt takes
        QTest::addColumn<qint64>("conflictMs"); // how long the conflict lasts (-1: for ever)
        QTest::addColumn<int>("calls");         // attempts made
        QTest::addColumn<bool>("saved");
        QTest::newRow("a short burst") << qint64(0) << qint64(100) << 6 << true;       // 5+10+20+40+80
        QTest::newRow("fourteen seconds") << qint64(0) << qint64(14000) << 50 << true; // 315+44*320
        QTest::newRow("without end") << qint64(0) << qint64(-1) << 52 << false;
        QTest::newRow("slow attempts") << qint64(1000) << qint64(-1) << 13 << false; // 12 s + 315 + 6*320
        QTest::newRow("slow attempts, the conflict goes") << qint64(1000) << qint64(9000) << 9 << true;
        // an attempt that waited for a lock as long as the server lets it (50 s)
        QTest::newRow("lock waits") << qint64(50000) << qint64(-1) << 3 << false;
        QTest::newRow("a lock wait, then the conflict goes") << qint64(50000) << qint64(60000) << 2 << true;
    }
    void retryLastsAsLongAsTheLimit() {
        QFETCH(qint64, attemptMs);
        QFETCH(qint64, conflictMs);
        QFETCH(int, calls);
        QFETCH(bool, saved);
        testdb::PausedRetry paused;
        int made = 0;
        const qint64 started = paused.now();
        auto attempt = [&] {
            ++made;
            paused.advance(attemptMs);
            if (conflictMs < 0 || paused.now() - started <= conflictMs)
                throw DbError(
                    QStringLiteral("Deadlock found when trying to get lock; try restarting transaction"),
                    1213, QStringLiteral("COMMIT"));
        };
        try {
            retryOnConflict(attempt);
            QVERIFY(saved);
        } catch (const DbError &e) {
            QVERIFY(!saved);
            QCOMPARE(e.code(), 1213);
            QCOMPARE(e.statement(), QStringLiteral("COMMIT"));
            QVERIFY2(e.text().startsWith(QStringLiteral("Databáze odmítala uložení ")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("(%1 pokusů)").arg(calls)), qPrintable(e.text()));
            QVERIFY2(
                e.text().endsWith(QStringLiteral(
                    "Sdělení serveru: Deadlock found when trying to get lock; try restarting transaction")),
                qPrintable(e.text()));
        }
        QCOMPARE(made, calls);
        QVERIFY(paused.now() - started <= std::max<qint64>(15000 + attemptMs, 3 * (attemptMs + 320)));
    }

    // A transaction script run inside a save that is being retried runs once: the save repeats
    // with all it has to do, and the pauses are not piled up.
    void retryInsideARetryRunsOnce() {
        const testdb::PausedRetry paused;
        int outer = 0, inner = 0;
        retryOnConflict([&] {
            ++outer;
            retryOnConflict([&] {
                ++inner;
                if (outer < 3) throw DbError(QStringLiteral("Deadlock found"), 1213);
            });
        });
        QCOMPARE(outer, 3);
        QCOMPARE(inner, 3);
        QCOMPARE(paused.pauses(), (QList<qint64>{5, 10}));
        // and outside any attempt the rule applies again
        int alone = 0;
        retryOnConflict([&] {
            if (++alone < 2) throw DbError(QStringLiteral("Deadlock found"), 1213);
        });
        QCOMPARE(alone, 2);
    }

    void sessionIgnoresServerGlobalMode() {
        Db admin(QStringLiteral("admin"));
        admin.open(testdb::settings());
        const QString saved = admin.scalar(QStringLiteral("select @@GLOBAL.sql_mode")).toString();
        admin.exec(
            QStringLiteral("SET GLOBAL sql_mode = 'ANSI_QUOTES,ONLY_FULL_GROUP_BY,NO_AUTO_VALUE_ON_ZERO,"
                           "NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES'"));
        auto restore =
            qScopeGuard([&] { admin.exec(QStringLiteral("SET GLOBAL sql_mode = ") + quoted(saved)); });
        Db fresh(QStringLiteral("fresh"));
        fresh.open(testdb::settings());
        QCOMPARE(fresh.scalar(QStringLiteral("select \"A\"")).toString(), QStringLiteral("A"));
        fresh.exec(QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI) values (0, '1', ") +
                   quoted(QStringLiteral("C:\\new\\")) + QStringLiteral(")"));
        fresh.exec(QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI) values (0, '1', 'b')"));
        const RowSet ids = fresh.select(QStringLiteral("select id, NAZEVPODNI from adresar order by id"));
        QCOMPARE(ids.rowCount(), 2);
        QVERIFY(ids.rows[0][0].toInt() > 0); // id 0 means "give me the next one"
        QVERIFY(ids.rows[1][0].toInt() > ids.rows[0][0].toInt());
        QCOMPARE(ids.rows[0][1].toString(), QStringLiteral("C:\\new\\"));
        // a loose GROUP BY as the reports write them
        fresh.select(QStringLiteral("select ICO, NAZEVPODNI, count(*) from adresar group by ICO"));
    }

    void connectionErrorsCarryServerText() {
        Db bad(QStringLiteral("bad"));
        ConnectionSettings s = testdb::settings();
        s.password = QStringLiteral("spatne");
        s.user = QStringLiteral("nikdo");
        try {
            bad.open(s);
            QFAIL("login should fail");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("Access denied")), qPrintable(e.text()));
        }
        s = testdb::settings();
        s.port = 1; // nothing listens there
        try {
            bad.open(s);
            QFAIL("connect should fail");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("connect"), Qt::CaseInsensitive), qPrintable(e.text()));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, bad.exec(QStringLiteral("select 1")));
    }

    void lostConnectionIsReopenedForTheNextStatement() {
        Db lost(QStringLiteral("lost"));
        lost.open(testdb::settings());
        lost.exec(QStringLiteral("START TRANSACTION"));
        QVERIFY(lost.inTransaction());
        const qint64 id = lost.scalar(QStringLiteral("select connection_id()")).toLongLong();
        db.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        try {
            lost.exec(QStringLiteral("insert into prijem (CISLODOKLA, STREDISKO) values (7, '777')"));
            QFAIL("the statement on a killed connection should fail");
        } catch (const DbError &e) {
            QVERIFY2(e.code() == 2006 || e.code() == 2013, qPrintable(e.text()));
        }
        QVERIFY(!lost.inTransaction());
        QCOMPARE(lost.scalar(QStringLiteral("select count(*) from prijem")).toInt(), 0);
        QVERIFY(lost.scalar(QStringLiteral("select connection_id()")).toLongLong() != id);
        QVERIFY(!lost.scalar(QStringLiteral("select @@SESSION.sql_mode"))
                     .toString()
                     .contains(QStringLiteral("ONLY_FULL_GROUP_BY")));
        QCOMPARE(lost.scalar(QStringLiteral("select @@SESSION.sql_mode")).toString(),
                 QStringLiteral("STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"));
        // a closed connection is not reopened behind the caller's back
        lost.close();
        QVERIFY_THROWS_EXCEPTION(DbError, lost.exec(QStringLiteral("select 1")));
    }

    void statementLog() {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("sql.log"));
        StatementLog::setFile(log);
        db.exec(QStringLiteral("select 1\n from dual"));
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("select * from neni")));
        StatementLog::setFile({});
        db.exec(QStringLiteral("select 2")); // not logged any more
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList entries =
            QString::fromUtf8(f.readAll()).split(QStringLiteral("\n;\n"), Qt::SkipEmptyParts);
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].contains(QStringLiteral("| OK\nselect 1\n from dual")));
        QVERIFY(QRegularExpression(
                    QStringLiteral(
                        "^-- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\| \\d+\\.\\d{3} ms \\| "))
                    .match(entries[0])
                    .hasMatch());
        QVERIFY(entries[1].contains(QStringLiteral("CHYBA: ")));
        QVERIFY(entries[1].contains(QStringLiteral("neni")));
    }

    void stockProcedure() {
        // item A: two cards, one partly issued; delivered 2, sold 3; item B without movement
        db.exec(QStringLiteral(
            "insert into seznam (id, STREDISKO, JKPOV, STAV, ZUSTATEK, nczust) values "
            "(0, '777', 'A', 99, 99, 99), (0, '777', 'B', 5, 5, 5), (0, '101', 'A', 1, 1, 1)"));
        db.exec(QStringLiteral(
            "insert into prirad (id, CISLODOKLA, STREDISKO, JKPOV, MNOZ, NC, ZUSTATEK) values "
            "(0, 1, '777', 'A', 10, 1.25, 5), (0, 2, '777', 'A', 3, 2, 3), (0, 3, '101', 'A', 7, 1, 7)"));
        db.exec(QStringLiteral(
            "insert into dlrad (CISLODOKLA, STREDISKO, JKPOV, MNOZ) values (9, '777', 'A', 2)"));
        db.exec(QStringLiteral(
            "insert into uctenkynakl (CISLODOKLA, STREDISKO, JKPOV, MNOZ) values (8, '777', 'A', 3)"));
        db.exec(QStringLiteral("call seznam_stav()"));
        db.exec(QStringLiteral("call seznam_stav()")); // repeatedly callable
        const RowSet rs = db.select(QStringLiteral(
            "select STREDISKO, JKPOV, STAV, ZUSTATEK, nczust from seznam order by STREDISKO desc, JKPOV"));
        QCOMPARE(rs.rowCount(), 3);
        QCOMPARE(rs.rows[0][2].toDouble(), 8.0);   // 13 received - 2 delivered - 3 sold
        QCOMPARE(rs.rows[0][3].toDouble(), 8.0);   // 5 + 3 left on the cards
        QCOMPARE(rs.rows[0][4].toDouble(), 12.25); // 5 * 1.25 + 3 * 2
        QCOMPARE(rs.rows[1][2].toDouble(), 0.0);
        QCOMPARE(rs.rows[1][3].toDouble(), 0.0);
        QCOMPARE(rs.rows[1][4].toDouble(), 0.0);
        QCOMPARE(rs.rows[2][2].toDouble(), 7.0); // centres kept apart
    }

    void cp1250OnlyTextIsRefusedNotMangled() {
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.exec(QStringLiteral("insert into adresar (id, NAZEVPODNI) values (0, ") +
                                         quoted(QStringLiteral("Москва")) + QStringLiteral(")")));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from adresar")).toInt(), 0);
    }

    // A long list sorts by the Czech collation as a short one does (its keys come from two
    // threads), NULLs first, equal texts in their previous order.
    void longListSortsByCzechCollation() {
        RowSet rows;
        rows.fields = {QStringLiteral("n"), QStringLiteral("NAZEV")};
        rows.types = {QMetaType::Int, QMetaType::QString};
        const QStringList words{QStringLiteral("čaj"),     QStringLiteral("Chléb"), QStringLiteral("cukr"),
                                QStringLiteral("hrách"),   QStringLiteral("šunka"), QStringLiteral("sýr"),
                                QStringLiteral("Žampion"), QStringLiteral("zelí"),  QStringLiteral("řepa"),
                                QStringLiteral("rýže")};
        for (int i = 0; i < 30000; ++i) {
            const QVariant name = i % 997 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                               : QVariant(words[i % 10] + QString::number(i % 3000));
            rows.rows.push_back({i, name});
        }
        RecordModel model;
        model.setRowSet(rows);
        model.sortByField(QStringLiteral("NAZEV"));
        QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        int previous = -1;
        QString previousName;
        bool seenText = false;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QVariant v = model.value(r, QStringLiteral("NAZEV"));
            const int n = model.value(r, QStringLiteral("n")).toInt();
            if (v.isNull()) {
                QVERIFY2(!seenText, "a NULL after a text");
            } else {
                const QString name = v.toString();
                if (seenText) {
                    const int c = collator.compare(previousName, name);
                    QVERIFY2(c < 0 || (c == 0 && previous < n), qPrintable(previousName + " / " + name));
                }
                seenText = true;
                previousName = name;
            }
            previous = n;
        }
    }
};

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
