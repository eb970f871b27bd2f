// Master data edited through the scratch tables, against the database: values round-tripped
// exactly, kept ids, one transaction per save, card numbers, in-place cell edits.
#include "masterdata/masteredit.h"
#include "testdb.h"

#include <QtTest>

namespace {
// A text as long as the column, with what SQL text must survive.
QString fullLength(const QString &start, int length) {
    // The pattern of accented letters, percent sign, underscore, quotes and backslash is repeated
    // until the text reaches the length, then cut to it. For example, "PSC:" with length 6 gives
    // "PSC:ěš".
    QString s = start;
    while (s.size() < length)
        s += QStringLiteral("ěščřžýáíéůú%_'\\\"");
    return s.left(length);
}

// Any table other than adresar and strediska gets the customer cards. "07" is the PC number that
// the scratch table names carry, for example tmp07sez.
std::unique_ptr<MasterEdit> editorFor(Db &db, const QString &table) {
    if (table == QLatin1String("adresar")) return std::make_unique<AddressBook>(db, QStringLiteral("07"));
    if (table == QLatin1String("strediska")) return std::make_unique<Centres>(db, QStringLiteral("07"));
    return std::make_unique<CustomerCards>(db, QStringLiteral("07"));
}
} // namespace

class TestMasterEdit : public QObject {
    Q_OBJECT
    Db db{QStringLiteral("master")};

    int count(const QString &table) {
        return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

private slots:
    void initTestCase() { db.open(testdb::settings()); }
    void init() { testdb::clean(db); }

    // Every edited text column filled to its full length with quotes, backslashes, "%" and
    // Czech letters: saved as new, read back, corrected, kept id.
    void valuesRoundTripExactly_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("address book")
            << "adresar" << QStringList{"ICO", "NAZEVPODNI", "SIDLO",      "ULICECISLO",
                                        "PSC", "POSTA",      "KOD_PLATCE", "EMAILOBJ"};
        QTest::newRow("centres") << "strediska"
                                 << QStringList{"STREDISKO", "ICO",   "DIC",  "FIRMA", "ADR2", "ADR3",
                                                "ADR4",      "BANKA", "UCET", "OBRE",  "RU1",  "RU2",
                                                "RU3",       "RU4",   "RU5",  "RU6"};
        QTest::newRow("customer cards") << "zakarty" << QStringList{"ICO", "NAZEVPODNI"};
    }
    void valuesRoundTripExactly() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        auto edit = editorFor(db, table);
        edit->startNew();
        QVERIFY(edit->editing());
        // A new record starts with id 0. The id is given only by save().
        QCOMPARE(edit->record().value(QStringLiteral("id")).toInt(), 0);
        QHash<QString, QString> values;
        for (const QString &c : columns) {
            // The limit is read from the editor, so each text exactly fills its column. A limit of
            // 0 would give an empty text, which the next line rejects.
            values[c] = fullLength(c + QLatin1Char(':'), edit->textLimit(c));
            QVERIFY2(edit->textLimit(c) > 0, qPrintable(c));
            QVERIFY(edit->record().setValue(c, values[c]));
        }
        const qint64 id = edit->save(columns);
        QVERIFY(id > 0);
        // A successful save ends editing.
        QVERIFY(!edit->editing());
        const RowSet row = db.select(QStringLiteral("select * from %1 where id = %2").arg(table).arg(id));
        QCOMPARE(row.rowCount(), 1);
        for (const QString &c : columns)
            QCOMPARE(row.value(0, c).toString(), values[c]);
        // corrected: the same id, the new value, the rest as it was
        edit->startCorrect(id);
        QCOMPARE(edit->record().value(columns[1]).toString(), values[columns[1]]);
        QVERIFY(edit->record().setValue(columns[1], QStringLiteral("Nové 5%'\\\\")));
        QCOMPARE(edit->save(columns), id);
        QCOMPARE(count(table), 1);
        const RowSet after = db.select(QStringLiteral("select * from %1 where id = %2").arg(table).arg(id));
        QCOMPARE(after.value(0, columns[1]).toString(), QStringLiteral("Nové 5%'\\\\"));
        QCOMPARE(after.value(0, columns[0]).toString(), values[columns[0]]);
    }

    void textLongerThanItsColumnSavesNothing_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("address book") << "adresar"
                                      << "PSC";
        QTest::newRow("centres: a till line") << "strediska"
                                              << "RU3";
        QTest::newRow("customer cards") << "zakarty"
                                        << "NAZEVPODNI";
    }
    void textLongerThanItsColumnSavesNothing() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        auto edit = editorFor(db, table);
        edit->startNew();
        // One character over the limit is enough to be refused.
        const QString tooLong(edit->textLimit(column) + 1, QLatin1Char('x'));
        edit->record().setValue(column, tooLong);
        try {
            edit->save({column});
            QFAIL("a text longer than its column must not be saved");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("Nic nebylo uloženo")), qPrintable(e.text()));
            QVERIFY(e.text().contains(column));
        }
        // Nothing is saved, and the record stays in editing so the text can be corrected.
        QCOMPARE(count(table), 0);
        QVERIFY(edit->editing()); // the panel stays for a correction of the text
    }

    // The server refuses the insert of a correction: the delete before it is rolled back, the
    // row stays as it was, and the save succeeds on the next try.
    void refusedInsertLosesNothing() {
        db.exec(
            QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI) values (5, '12345678', 'Mlékárna')"));
        AddressBook book(db, QStringLiteral("07"));
        book.startCorrect(5);
        book.record().setValue(QStringLiteral("NAZEVPODNI"), QStringLiteral("Mlékárna Zlín"));
        // This trigger makes the server refuse every insert into adresar, including the one the
        // correction makes after its delete.
        db.exec(QStringLiteral("create trigger odmitni before insert on adresar for each row "
                               "signal sqlstate '45000' set message_text = 'vkládání zakázáno'"));
        QVERIFY_THROWS_EXCEPTION(DbError, book.save({QStringLiteral("NAZEVPODNI")}));
        // The failed save left no transaction open. The delete was rolled back, so the row keeps
        // its old name.
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select NAZEVPODNI from adresar where id = 5")).toString(),
                 QStringLiteral("Mlékárna"));
        db.exec(QStringLiteral("drop trigger odmitni"));
        // Once the trigger is gone, the same record saves without being set again, under the same
        // id 5.
        QCOMPARE(book.save({QStringLiteral("NAZEVPODNI")}), 5);
        QCOMPARE(db.scalar(QStringLiteral("select NAZEVPODNI from adresar where id = 5")).toString(),
                 QStringLiteral("Mlékárna Zlín"));
    }

    void cardNumbers_data() {
        QTest::addColumn<int>("nextId");
        QTest::addColumn<QStringList>("numbers");
        // The number is "209" plus the id zero-padded to five digits: id 99998 gives "20999998".
        QTest::newRow("the first cards") << 1 << QStringList{"20900001", "20900002"};
        QTest::newRow("ids near 99999") << 99998 << QStringList{"20999998", "20999999"};
    }
    void cardNumbers() {
        QFETCH(int, nextId);
        QFETCH(QStringList, numbers);
        // on a cluster every server hands out ids of its own, a step apart
        if (db.scalar(QStringLiteral("select @@auto_increment_increment")).toInt() != 1)
            QSKIP("the ids of a cluster are not consecutive");
        // Sets the id that the first new card will get, so the expected numbers follow from
        // nextId.
        db.exec(QStringLiteral("alter table zakarty auto_increment = %1").arg(nextId));
        CustomerCards cards(db, QStringLiteral("07"));
        QStringList got;
        for (int i = 0; i < numbers.size(); ++i) {
            cards.startNew();
            cards.record().setValue(QStringLiteral("NAZEVPODNI"), QStringLiteral("Zákazník %1").arg(i));
            const qint64 id = cards.save({QStringLiteral("NAZEVPODNI")});
            // The ids must be consecutive from nextId, which the skip above ensures.
            QCOMPARE(id, qint64(nextId + i));
            got << db.scalar(QStringLiteral("select CISLOKARTY from zakarty where id = %1").arg(id))
                       .toString();
        }
        QCOMPARE(got, numbers);
        // the template of a new card: valid, created at the moment of "Přidat"
        const RowSet first =
            db.select(QStringLiteral("select PLATI, DATUMZAL from zakarty order by id limit 1"));
        QCOMPARE(first.value(0, QStringLiteral("PLATI")).toString(), QStringLiteral("A"));
        // DATUMZAL must lie within two minutes of the test host's clock, a margin for the clock
        // difference between server and host.
        QVERIFY(qAbs(first.value(0, QStringLiteral("DATUMZAL"))
                         .toDateTime()
                         .secsTo(QDateTime::currentDateTime())) < 120);
    }

    // A correction writes only what the panel edits: what the tills wrote meanwhile stays; a card
    // without a number is numbered by its own id, no other row is touched.
    void cardCorrectionKeepsWhatOthersWrote() {
        // Card 7 has no number and card 8 has its own. Both have fixed dates and sums that must
        // survive.
        db.exec(QStringLiteral(
            "insert into zakarty (id, CISLOKARTY, ICO, NAZEVPODNI, SLEVA, DATUMZAL, PLATI, SUMAKC) "
            "values (7, '', '1', 'Bez čísla', 0, '2015-01-01 10:00:00', 'A', 100), "
            "(8, '20900008', '2', 'Jiný', 0, '2015-01-01', 'A', 5)"));
        db.exec(QStringLiteral("alter table zakarty auto_increment = 50"));
        // The last inserted row is marked "X". It must keep that mark, which proves the blank card
        // is numbered by its own id and not through LAST_INSERT_ID.
        db.exec(QStringLiteral(
            "insert into zakarty (id, NAZEVPODNI) values (0, 'posledni vlozena')")); // LAST_INSERT_ID
        const int last = db.scalar(QStringLiteral("select LAST_INSERT_ID()")).toInt();
        db.exec(QStringLiteral("update zakarty set CISLOKARTY = 'X' where id = %1").arg(last));
        CustomerCards cards(db, QStringLiteral("07"));
        cards.startCorrect(7);
        // Written between startCorrect and save, as a till would. Since SUMAKC is not among the
        // saved columns, 100 + 25 = 125 must remain.
        db.exec(QStringLiteral("update zakarty set SUMAKC = SUMAKC + 25 where id = 7")); // a till, meanwhile
        cards.record().setValue(QStringLiteral("SLEVA"), 5.0);
        cards.record().setValue(QStringLiteral("PLATI"), QStringLiteral("N"));
        // CISLOKARTY is not in the list, yet the blank card must leave with the number 20900007,
        // made from its id 7.
        QCOMPARE(cards.save({QStringLiteral("ICO"), QStringLiteral("NAZEVPODNI"), QStringLiteral("SLEVA"),
                             QStringLiteral("PLATI")}),
                 7);
        const RowSet r =
            db.select(QStringLiteral("select CISLOKARTY, SLEVA, PLATI, SUMAKC, DATUMZAL from zakarty "
                                     "where id = 7"));
        QCOMPARE(r.value(0, QStringLiteral("CISLOKARTY")).toString(), QStringLiteral("20900007"));
        QCOMPARE(r.value(0, QStringLiteral("SLEVA")).toDouble(), 5.0);
        QCOMPARE(r.value(0, QStringLiteral("PLATI")).toString(), QStringLiteral("N"));
        QCOMPARE(r.value(0, QStringLiteral("SUMAKC")).toDouble(), 125.0);
        QCOMPARE(r.value(0, QStringLiteral("DATUMZAL")).toDateTime(),
                 QDateTime(QDate(2015, 1, 1), QTime(10, 0)));
        QCOMPARE(
            db.scalar(QStringLiteral("select CISLOKARTY from zakarty where id = %1").arg(last)).toString(),
            QStringLiteral("X"));
        QCOMPARE(db.scalar(QStringLiteral("select CISLOKARTY from zakarty where id = 8")).toString(),
                 QStringLiteral("20900008"));
    }

    void cellEdits() {
        db.exec(
            QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI, PSC) values (3, '1', 'A', '760 01')"));
        AddressBook book(db, QStringLiteral("07"));
        // The quote, backslash and percent sign must be stored literally.
        book.updateCell(3, QStringLiteral("NAZEVPODNI"), QStringLiteral("O'Brien \\ 50%"));
        QCOMPARE(db.scalar(QStringLiteral("select NAZEVPODNI from adresar where id = 3")).toString(),
                 QStringLiteral("O'Brien \\ 50%"));
        // Eleven characters that PSC refuses. The update throws and the stored "760 01" stays.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 book.updateCell(3, QStringLiteral("PSC"), QStringLiteral("12345678901")));
        QCOMPARE(db.scalar(QStringLiteral("select PSC from adresar where id = 3")).toString(),
                 QStringLiteral("760 01"));
    }

    void deletedAddressAndEmptyCentres() {
        db.exec(
            QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI) values (3, '1', 'A'), (4, '2', 'B')"));
        AddressBook book(db, QStringLiteral("07"));
        book.remove(3);
        // Only the undeleted partner, id 4, is left in the list.
        QCOMPARE(book.readList().rowCount(), 1);
        Centres centres(db, QStringLiteral("07"));
        QCOMPARE(centres.readList().rowCount(), 0); // no centres: an empty list, no error
        centres.startNew();
        // Closing during a new entry must still drop the scratch table tmp07sez.
        centres.close();
        QCOMPARE(db.select(QStringLiteral("show tables like 'tmp07sez'")).rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMasterEdit)
#include "tst_masteredit.moc"
