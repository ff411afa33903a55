// The shared database on a PostgreSQL server: the same tables and numbers as the file, chosen by
// the connection file in the server folder, and a backup copy that is an ordinary db.mdb.
#include "SharedDb.h"
#include "store/Engine.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "store/StationRegistry.h"

#include <QFile>
#include <QTest>
#include <functional>

namespace {
const QStringList SharedTables{QStringLiteral("tbl_Setup"), QStringLiteral("tbl_Setup2"), QStringLiteral("tbl_Appt"),
                               QStringLiteral("tbl_Job"),   QStringLiteral("tbl_Help"),   QStringLiteral("tbl_Station"),
                               QStringLiteral("tbl_Claim")};

QString newShared(const TestFolder &dir, bool onServer)
{
    const QString path = onServer ? PgServer::instance()->newDatabase(dir.path()) : dir.file(QStringLiteral("db.mdb"));
    Database db;
    db.create(path);
    Schema::createShared(db);
    return path;
}

// Every record of every shared table with its id, in id order, values as text.
QString dump(Database &db)
{
    QStringList out;
    for (const QString &t : SharedTables) {
        const QStringList fields = db.fieldNames(t);
        QStringList cols;
        for (const QString &f : fields)
            cols << QLatin1Char('"') + f + QLatin1Char('"');
        out << t + QLatin1Char('=') + fields.join(QLatin1Char(','));
        for (const auto &row :
             db.select(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %1").arg(cols.join(QLatin1Char(',')), t)).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}
} // namespace

class ServerEngineTest : public QObject {
    Q_OBJECT
private slots:
    void serverHoldsTheSameTablesAndItsBackupIsAPlainFile()
    {
        TestFolder fileDir, serverDir;
        Database file(newShared(fileDir, false)), server(newShared(serverDir, true));
        for (const QString &t : SharedTables)
            QCOMPARE(server.fieldNames(t), file.fieldNames(t));
        for (const QString &index : {QStringLiteral("CalDate"), QStringLiteral("bRecord")}) {
            QString onServer, onFile;
            QCOMPARE(server.indexColumns(index.toLower(), &onServer), file.indexColumns(index, &onFile));
            QCOMPARE(onServer, onFile);
        }
        QCOMPARE(server.engine().schemaVersion(server), Schema::SharedVersion);
        QVERIFY(!Schema::upgradeShared(server));

        Recordset pages(server, QStringLiteral("tbl_Appt"));
        for (int day = 1; day <= 3; ++day) {
            pages.addNew();
            pages.setField(QStringLiteral("caldate"), QDate(2026, 5, day));
            pages.setField(QStringLiteral("Close"), QStringLiteral("05:00 PM"));
            pages.setField(QStringLiteral("Listno"), 4);
            pages.setField(QStringLiteral("Data"), QStringLiteral("a\tb\rc%1").arg(day));
            pages.setField(QStringLiteral("Clinic"), day == 2);
            pages.update();
        }
        pages.moveFirst();
        pages.deleteRecord(); // an id with a gap, as the copy must keep it
        Recordset setup(server, QStringLiteral("tbl_Setup"));
        setup.addNew();
        setup.setField(QStringLiteral("Mon"), QStringLiteral("O'Brien \"quoted\" ünïcode"));
        setup.update();
        StationRegistry::add(server);

        const QString copy = fileDir.file(QStringLiteral("backup.mdb"));
        server.snapshotTo(copy);
        Database restored(copy);
        QCOMPARE(restored.engine().rowId(), QStringLiteral("rowid"));
        QCOMPARE(restored.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Schema::SharedVersion);
        QCOMPARE(dump(restored), dump(server));
        QCOMPARE(restored.scalar(QStringLiteral("SELECT min(rid) FROM tbl_Appt")).toInt(), 2);

        // A page added to the copy never takes an id the server handed out.
        Recordset again(restored, QStringLiteral("tbl_Appt"));
        again.addNew();
        again.setField(QStringLiteral("caldate"), QDate(2026, 5, 9));
        again.update();
        QCOMPARE(again.lastModified(), 4);
    }

    // Live refresh on the server: the counter moves with every change another station must redraw
    // for, once it is committed, and never for heartbeats.
    void changeCounterMovesWithCommittedChangesNotHeartbeats()
    {
        TestFolder dir;
        const QString path = newShared(dir, true);
        Database station(path), other(path);
        const auto version = [&] { return station.engine().dataVersion(station); };
        qint64 seen = version();
        const qint64 id = StationRegistry::add(other);
        StationRegistry::beat(other, id);
        StationRegistry::remove(other, id);
        QCOMPARE(version(), seen);

        const QString page = QStringLiteral("INSERT INTO \"tbl_Appt\" (caldate, \"Data\") VALUES ('2026-05-04', 'x')");
        other.begin();
        other.execute(page);
        QCOMPARE(version(), seen);
        other.rollback();
        QCOMPARE(version(), seen);
        for (const char *change :
             {"INSERT INTO \"tbl_Appt\" (caldate, \"Data\") VALUES ('2026-05-04', 'x')",
              "UPDATE \"tbl_Appt\" SET \"Data\" = 'y'",
              "INSERT INTO \"tbl_Job\" (\"bDate\", \"bCol\", \"bRow\") VALUES ('2026-05-04', 1, 8)",
              "INSERT INTO \"tbl_Claim\" VALUES ('2026-05-04', 9, 1, 7, 0)", "DELETE FROM \"tbl_Claim\"",
              "INSERT INTO \"tbl_Setup\" (\"Bookno\") VALUES ('1')"}) {
            other.execute(QLatin1String(change));
            QVERIFY2(version() > seen, change);
            seen = version();
        }
        // A transaction of many statements counts once, however many it runs (each count of the
        // same row in one transaction would cost more than the last); and again after a rollback
        // to a savepoint took its count back.
        other.begin();
        for (int i = 0; i < 50; ++i)
            other.execute(QStringLiteral("UPDATE \"tbl_Appt\" SET \"Data\" = ?"), {QString::number(i)});
        other.execute(QStringLiteral("SAVEPOINT s"));
        other.execute(QStringLiteral("DELETE FROM \"tbl_Claim\""));
        other.execute(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
        other.commit();
        QCOMPARE(version(), seen + 1);
        other.begin();
        other.execute(QStringLiteral("SAVEPOINT s"));
        other.execute(QStringLiteral("DELETE FROM \"tbl_Claim\""));
        other.execute(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
        other.execute(QStringLiteral("UPDATE \"tbl_Appt\" SET \"Data\" = 'z'"));
        other.commit();
        QCOMPARE(version(), seen + 2);
    }

    void connectionFileIsPreferredAndChecked()
    {
        TestFolder dir;
        QCOMPARE(Database::sharedIn(dir.path()), dir.file(QStringLiteral("db.mdb")));
        const QString conn = newShared(dir, true);
        QCOMPARE(Database::sharedIn(dir.path()), conn);
        Database db(Database::sharedIn(dir.path()));
        QCOMPARE(db.engine().rowId(), QStringLiteral("rid"));

        const auto openWith = [&](const QString &address, QString *text) {
            QFile f(conn);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return -1;
            f.write(address.toUtf8());
            f.close();
            return errorOf([&] { Database other(conn); }, text);
        };
        QString text;
        QCOMPARE(openWith(QStringLiteral("postgresql://office:secret@db.example/torvane"), &text), ErrNo::CannotOpen);
        QVERIFY2(text.contains(QLatin1String("~/.pgpass")), qPrintable(text));
        QCOMPARE(openWith(QStringLiteral("C:\\server\\db.mdb"), &text), ErrNo::CannotOpen);
        QVERIFY2(text.contains(QLatin1String("postgresql://")), qPrintable(text));
        QUrl missingDb(PgServer::instance()->socketUrl());
        missingDb.setPath(QStringLiteral("/nosuchoffice"));
        QCOMPARE(openWith(missingDb.toString(), &text), ErrNo::CannotOpen);
        QVERIFY2(text.contains(QLatin1String("nosuchoffice")), qPrintable(text));
    }

    void heldRowAndOpenTransactionGive3186()
    {
        TestFolder dir;
        const QString path = newShared(dir, true);
        Database a(path), b(path);
        Recordset ra(a, QStringLiteral("tbl_Appt"));
        ra.addNew();
        ra.setField(QStringLiteral("caldate"), QDate(2026, 5, 1));
        ra.update();

        a.begin();
        a.execute(QStringLiteral("UPDATE \"tbl_Appt\" SET \"Memo\" = 'A'"));
        // Outside a write transaction too, another station's row lock fails at once, not later.
        QCOMPARE(errorOf([&] { b.execute(QStringLiteral("UPDATE \"tbl_Appt\" SET \"Memo\" = 'B'")); }),
                 ErrNo::RecordLocked);
        QCOMPARE(errorOf([&] { b.compact(); }), ErrNo::RecordLocked);
        a.commit();
        b.compact();
        QCOMPARE(b.scalar(QStringLiteral("SELECT \"Memo\" FROM \"tbl_Appt\"")).toString(), QStringLiteral("A"));
    }
};

static testreg::AddOnServer<ServerEngineTest> s_server("ServerEngineTest");

// The station registry on either engine.
class RegistryOnEngineTest : public QObject {
    Q_OBJECT
public:
    explicit RegistryOnEngineTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void removedRowIsWrittenAgainUnderItsId()
    {
        TestFolder dir;
        Database db(newShared(dir, m_onServer));
        const qint64 first = StationRegistry::add(db);
        const qint64 second = StationRegistry::add(db);
        QVERIFY(second > first);
        QCOMPARE(StationRegistry::othersRunning(db, first), 1);
        StationRegistry::remove(db, second);
        QVERIFY(!StationRegistry::running(db, second));
        StationRegistry::beat(db, second);
        QVERIFY(StationRegistry::running(db, second));
        StationRegistry::beat(db, second); // the row is there now: updated, not added twice
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"tbl_Station\"")).toInt(), 2);
    }

private:
    bool m_onServer;
};

class RegistryOnFileTest : public RegistryOnEngineTest {
    Q_OBJECT
public:
    RegistryOnFileTest() : RegistryOnEngineTest(false) {}
};
class RegistryOnServerTest : public RegistryOnEngineTest {
    Q_OBJECT
public:
    RegistryOnServerTest() : RegistryOnEngineTest(true) {}
};
static testreg::AddOnBothEngines<RegistryOnFileTest, RegistryOnServerTest> s_registry("RegistryOnFileTest",
                                                                                      "RegistryOnServerTest");
#include "ServerEngineTest.moc"
