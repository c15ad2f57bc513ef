// The script SQL objects on SQLite files: statements, bound text and bytes that Python's
// sqlite3 reads back equal, connections that go with the run, errors and enumeration texts.
#include "PythonHelper.h"
#include "ScriptFixture.h"

#include "plugins/SqlDatabaseScriptable.h"
#include "plugins/SqlQueryScriptable.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;
using plugins_test::runPython;

using plugins_test::jsString;

// The script pushes one result after another into r and joins them with '|', so the expected list
// is positional: a push added to the script needs an entry at the same place below. A pushed value
// must not contain '|' itself; the two bound values are joined with ';' and form one entry.
TEST(SqlObjects, StatementsBindingAndValuesAgreeWithPython)
{
    QTemporaryDir xDir;
    // Two readers need this path: the script writes the file and Python opens it after the run, so
    // xDir has to live until the end of the test.
    const QString sDb = xDir.path() + "/t.sqlite";
    // The first INSERT binds by position, the second by name and by zero-based index, so
    // bindValue(1, ...) fills :b. The SELECT starts at pos() -1, the first next() moves it to 0,
    // and it is back at -1 once next() has returned false after two rows. rec.setValue changes the
    // record only: s.value(1) still gives the stored text.
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var db=CSqlDatabase.addDatabase('QSQLITE', 'c1'), r=[];"
            "db.setDatabaseName(%1); r.push(db.open(), db.isOpen(), db.connectionName(), db.driverName());"
            "r.push(typeof db.exec('CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, b BLOB)'));"
            "var q=db.prepare('INSERT INTO t (s, b) VALUES (?, ?)');"
            "q.addBindValue(\"it's \\\"quoted\\\"; DROP TABLE t; --\"); q.addBindValue(new "
            "CByteArray('00ff10806162', 'hex'));"
            "r.push(q.exec(), q.numRowsAffected());"
            "var p=new CSqlQuery(); p.init(db, 'INSERT INTO t (s, b) VALUES (:s, :b)'); p.bindValue(':s', "
            "'second'); p.bindValue(1, new CByteArray());"
            "r.push(p.exec(), [p.boundValue(':s'), p.boundValue(1).size()].join(';'));"
            "var s=db.exec('SELECT id, s, b FROM t ORDER BY id');"
            "r.push(s.pos(), s.isSelect(), s.next(), s.pos(), s.value(1), s.value('b').toStr('hex'), "
            "s.value(2) instanceof Object, s.isNull(2));"
            "var rec=s.record(); rec.setValue('s', 'changed'); r.push(rec.value(1), s.value(1), rec.count(), "
            "rec.fieldName(2));"
            "r.push(s.next(), s.value(1), s.next(), s.pos());"
            "var u=db.exec('UPDATE t SET s=s'); r.push(u.next(), u.numRowsAffected(), String(u.driver()));"
            "r.push(String(db.exec('SELEKT 1')), db.lastError().sType, db.tables('').join(), "
            "db.tables('views').length);"
            "var e=db.prepare('SELECT nothere FROM t'); r.push(String(e));"
            "r.join('|')")
            .arg(jsString(sDb)));
    ASSERT_FALSE(x.bError) << x.sResult.toStdString();
    // split keeps empty parts, so a result that turns into an empty text still takes up its place
    // and the later entries stay aligned.
    const QStringList v = x.sResult.split(QLatin1Char('|'));
    EXPECT_EQ(v, (QStringList{"true",
                              "true",
                              "c1",
                              "QSQLITE",
                              "object",
                              "true",
                              "1",
                              "true",
                              "second;0",
                              "-1",
                              "true",
                              "true",
                              "0",
                              "it's \"quoted\"; DROP TABLE t; --",
                              "00ff10806162",
                              "true",
                              "false",
                              "changed",
                              "it's \"quoted\"; DROP TABLE t; --",
                              "3",
                              "b",
                              "true",
                              "second",
                              "false",
                              "-1",
                              "false",
                              "2",
                              "undefined",
                              "undefined",
                              "Sql statement syntax error",
                              "t",
                              "0",
                              "undefined"}))
        << x.sResult.toStdString();
    // 'SELEKT 1' has 8 characters and its first word is no known kind of statement, hence "other".
    EXPECT_EQ(x.logLines("execSqlQuery: other, 8 characters [Failed]").size(), 1);
    // The connection the script added has left Qt's list by the time evaluate() returns, even
    // though x is still alive.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("c1")));

    // repr() keeps text, bytes and NULL apart. The hex text 00ff10806162 comes back as four
    // escaped bytes followed by "ab", since 0x61 and 0x62 print as letters. The empty CByteArray
    // of the second row arrives as None, so it was stored as NULL.
    const auto r = runPython(
        QStringLiteral("import sys, sqlite3\nc=sqlite3.connect(sys.argv[1])\n"
                       "for row in c.execute('SELECT s, b FROM t ORDER BY id'): print(repr(row))\n"),
        {sDb});
    EXPECT_EQ(r.sOut.toStdString(),
              "('it\\'s \"quoted\"; DROP TABLE t; --', b'\\x00\\xff\\x10\\x80ab')\n('second', None)\n")
        << r.sErr.toStdString();
}

// Statements hold data (values, passwords of attached databases): the log names each
// statement's kind and length only, on success and on failure.
TEST(SqlObjects, TheLogNamesTheStatementsKindAndLengthNotItsText)
{
    QTemporaryDir xDir;
    const QString sDb = xDir.path() + "/t.sqlite";
    const QString sInsert = QStringLiteral("INSERT INTO t (s) VALUES ('secret-one')");
    // Leading blanks and a lower-case keyword must still be logged as SELECT, while the length
    // counts the text as given, blanks included: 46. SQLite resolves column names when it prepares
    // a statement, so the unknown column makes this one fail without being run.
    const QString sBadSelect = QStringLiteral("  select nothere FROM t WHERE s = 'secret-two'");
    // SQLite's syntax error message quotes the word it stopped at, here "secret", so logging the
    // driver's message on failure would trip the last check of this test.
    const QString sBad = QStringLiteral("secret-three");
    // The four-argument arg() fills %1 to %4 in a single pass, so a percent sign inside one of the
    // texts cannot be taken for a placeholder, as it could be with chained calls.
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var db=CSqlDatabase.addDatabase('QSQLITE', 'logc'); db.setDatabaseName(%1); db.open();"
            "db.exec('CREATE TABLE t (s TEXT)'); db.exec(%2); db.prepare(%3); db.exec(%4); 'done'")
            .arg(jsString(sDb), jsString(sInsert), jsString(sBadSelect), jsString(sBad)));
    ASSERT_FALSE(x.bError) << x.sResult.toStdString();
    const struct
    {
        QString sLine;
    } vExpected[] = {
        {QStringLiteral("execSqlQuery: CREATE, 23 characters [OK]")}, // CREATE TABLE t (s TEXT)
        {QStringLiteral("execSqlQuery: INSERT, %1 characters [OK]").arg(sInsert.size())},
        {QStringLiteral("prepareSqlQuery: SELECT, %1 characters [Failed]").arg(sBadSelect.size())},
        {QStringLiteral("execSqlQuery: other, %1 characters [Failed]").arg(sBad.size())},
    };
    // Exactly one line is expected per statement, so logging a statement twice fails as well.
    for (const auto& c : vExpected)
        EXPECT_EQ(x.logLines(c.sLine).size(), 1) << c.sLine.toStdString();
    // The INSERT that succeeds, the prepare that fails and the exec that fails all carry the word
    // "secret", so one search of the log covers the three paths.
    EXPECT_TRUE(x.logLines(QStringLiteral("secret")).isEmpty())
        << x.logLines(QStringLiteral("secret")).join('\n').toStdString();
}

// The script ends with a throw and its results travel out in the error text, as "Error: " followed
// by the joined entries. One run thus checks both the results and the clean-up after a failure.
TEST(SqlObjects, ConnectionsGoWithTheRun)
{
    QTemporaryDir xDir;
    {
        // The handle gets a block of its own because Qt warns that a connection is still in use if
        // it is removed while a QSqlDatabase handle to it exists. The connection stays registered
        // under its name after the block.
        QSqlDatabase x = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        x.setDatabaseName(xDir.path() + "/o.sqlite");
    }
    // A blank name counts as the default connection, so the second and third addDatabase find it
    // taken and give undefined. removeDatabase takes away the run's own clone but leaves
    // 'outside', which the run did not add. An object made by new CSqlDatabase() is not valid:
    // open() gives false, its database name is empty, and exec() and driver() give undefined.
    const _CScriptRun x = _CScriptFixture::evaluate(QStringLiteral(
        "var r=[];"
        "var a=CSqlDatabase.addDatabase('QSQLITE'); r.push(a.connectionName(), a.isDefaultConnection());"
        "r.push(String(CSqlDatabase.addDatabase('QSQLITE')), String(CSqlDatabase.addDatabase('QSQLITE', '   "
        "')));"
        "r.push(String(CSqlDatabase.addDatabase('')), String(CSqlDatabase.addDatabase('QNOSUCH', 'n')));"
        "var c=CSqlDatabase.cloneDatabase(a, 'clone'), o=CSqlDatabase.database('outside', false);"
        "r.push(c.connectionName(), o.databaseName().split('/').pop(), String(CSqlDatabase.database('', "
        "false)));"
        "CSqlDatabase.removeDatabase('outside'); CSqlDatabase.removeDatabase('clone');"
        "r.push(CSqlDatabase.contains('outside'), CSqlDatabase.contains('clone'), "
        "CSqlDatabase.contains(CSqlDatabase.getDefaultConnectionName()));"
        "var n=new CSqlDatabase(); r.push(n.open(), n.isValid(), n.databaseName(), String(n.exec('SELECT "
        "1')), String(n.driver()));"
        "CSqlDatabase.addDatabase('QSQLITE', 'thrown'); throw new Error(r.join('|'));"));
    EXPECT_TRUE(x.bError);
    EXPECT_EQ(
        x.sResult,
        QStringLiteral(
            "Error: qt_sql_default_connection|true|undefined|undefined|undefined|undefined|clone|o.sqlite|"
            "undefined|true|false|true|false|false||undefined|undefined"));
    // One line is for the repeated default name, the other for the name made of three blanks.
    EXPECT_EQ(x.logLines("Sql connection already exists.").size(), 2);
    EXPECT_EQ(x.logLines("No Sql driver specified.").size(), 1);
    EXPECT_EQ(x.logLines("Sql driver not available. sDriver=QNOSUCH").size(), 1);
    EXPECT_EQ(x.logLines("Invalid Sql connection:").size(), 1);
    // the run's own connections are gone, also after the throw; the one it found stays
    EXPECT_FALSE(QSqlDatabase::contains(QString::fromLatin1(QSqlDatabase::defaultConnection)));
    // 'thrown' was added right before the throw and not kept in a script variable, so its removal
    // does not depend on one.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("thrown")));
    EXPECT_TRUE(QSqlDatabase::contains(QStringLiteral("outside")));
    // Qt's list of connections belongs to the whole process; without this the entry would still be
    // there for the tests that follow.
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
}

// An unknown policy or required status leaves the setting as it was: after 'int64', 'float' still
// reads LowPrecisionInt64. A lookup falls back to a default instead, so tables('what') lists the
// plain tables. An unnamed field is not added to a record, whose count() stays 0, and a query's
// driver() is undefined until next() has reached a row.
TEST(SqlObjects, ErrorsAndEnumerationTexts)
{
    QTemporaryDir xDir;
    // The order of the cases matters: the batch case inserts three rows, and the driver case after
    // it reads them back (first a = 1, last b = 'z', one step back a = 2). IF NOT EXISTS lets the
    // setup run again on the same file.
    _CScriptFixture::expectResults(
        QStringLiteral("var db=CSqlDatabase.addDatabase('QSQLITE','e'); db.setDatabaseName(%1); db.open();"
                       "db.exec('CREATE TABLE IF NOT EXISTS t (a INTEGER, b TEXT)'); db.exec('CREATE VIEW IF "
                       "NOT EXISTS v AS SELECT a FROM t');\n")
            .arg(jsString(xDir.path() + "/e.sqlite")),
        {
            {"var q=new CSqlQuery(); q.init(db, 'SELECT'); var e=q.lastError(); [e.iType, e.sType, typeof "
             "e.sText, typeof e.sNativeErrorCode].join('|')",
             "2|Sql statement syntax error|string|string"},
            {"String(db.lastError())", "undefined"},
            {"var r=[]; db.setNumericalPrecisionPolicy('STRING'); r.push(db.numericalPrecisionPolicy());"
             "db.setNumericalPrecisionPolicy('int64'); r.push(db.numericalPrecisionPolicy());"
             "db.setNumericalPrecisionPolicy('float'); r.push(db.numericalPrecisionPolicy()); r.join()",
             "HighPrecision,LowPrecisionInt64,LowPrecisionInt64"},
            {"[db.tables('views').join(), db.tables('').join(), db.tables('system tables').join(), "
             "db.tables('what').join(),"
             " db.tables('alltables').indexOf('sqlite_master') >= 0].join('|')",
             "v|t|t|t|true"},
            {"var q=db.prepare('INSERT INTO t VALUES (?, ?)'); q.addBindValue([1,2,3]); "
             "q.addBindValue(['x','y','z'], 'nonsense');"
             "var b=q.execBatch(), c=db.exec('SELECT count(*) FROM t'); [b, c.next(), c.value(0)].join()",
             "true,true,3"},
            {"var q=db.exec('SELECT a, b FROM t ORDER BY a'); var d0=String(q.driver()); q.next(); var "
             "d=q.driver();"
             "[d0, d.isValid(), d.beginTransaction(), d.hasFeature(' transactions '), d.hasFeature('blob'), "
             "d.hasFeature('Transaction'),"
             " d.escapeIdentifier('x', 'field'), d.escapeIdentifier('x', 'TableName'), "
             "JSON.stringify(d.escapeIdentifier('x', 'column')),"
             " q.first(), q.value(0), q.last(), q.value('b'), q.seek(-1, true), q.value(0)].join('|')",
             "undefined|true|false|true|true|false|\"x\"|\"x\"|\"\"|true|1|true|z|true|2"},
            {"var dd=db.driver(); [dd.beginTransaction(), dd.rollbackTransaction(), db.transaction(), "
             "db.commit()].join()",
             "true,true,true,true"},
            {"var f=new CSqlField(), r=new CSqlRecord(); r.append(f); var n=[r.count()]; f.setName('a'); "
             "f.setType('QString');"
             " f.setRequiredStatus('not required'); n.push(f.requiredStatus()); f.setRequiredStatus('opt'); "
             "n.push(f.requiredStatus());"
             " f.setRequiredStatus('unknown'); n.push(f.requiredStatus(), f.type()); f.setType('nosuch'); "
             "n.push(JSON.stringify(f.type()));"
             " f.setType('QString'); f.setValue(new CByteArray('hi')); n.push(f.value().toStr()); "
             "r.append(f); n.push(r.count(), r.field(0).name(),"
             " String(r.field(5)), r.indexOf('a')); r.setValue('a', 7); var v1=r.value(0); r.setValue(0, 7); "
             "n.push(v1 === r.value(0)); n.join('|')",
             "0|Required|Optional|Optional|QString|\"\"|hi|1|a|undefined|0|true"},
            {"var q=db.exec('SELECT a FROM t'); [String(q.boundValues()), db.record('t').field(1).name(), "
             "String(db.record('none'))].join('|')",
             "undefined|b|undefined"},
        });
    // The bad values are repeated in a run whose log can be read; the cases above compare results
    // only.
    const _CScriptRun x = _CScriptFixture::evaluate(
        "CSqlDatabase.addDatabase('QSQLITE','w').setNumericalPrecisionPolicy('float');"
        "new CSqlField().setRequiredStatus('unknown'); 1");
    EXPECT_EQ(x.logLines("Bad parameter for numericalPrecisionPolicy: float").size(), 1);
    EXPECT_EQ(x.logLines("CSqlFieldScriptable::setRequiredStatus(): Bad parameter: unknown").size(), 1);
}

TEST(SqlObjects, TextsOfTypesAndModes)
{
    using D = _CSqlDatabaseScriptable;
    // Case is ignored, and the two words together give InOut when joined by '&', '+', '-' or
    // nothing. A blank does not join them: "in out" is taken as In, like empty and unknown text.
    const struct
    {
        const char* psz;
        QSql::ParamType n;
    } vParams[] = {{"in", QSql::In},        {"OUT", QSql::Out},       {"in&out", QSql::InOut},
                   {"OUT+IN", QSql::InOut}, {"InOut", QSql::InOut},   {"in-out", QSql::InOut},
                   {"in out", QSql::In},    {"Binary", QSql::Binary}, {"", QSql::In},
                   {"x", QSql::In}};
    for (const auto& c : vParams)
        EXPECT_EQ(_CSqlQueryScriptable::paramTypeFromString(QString::fromLatin1(c.psz)), c.n) << c.psz;
    // Here case does count: "views" gives Views, but "Views" falls back to Tables. "system tables"
    // with a blank is not recognised either, and in "systemtables views" the system tables win.
    const struct
    {
        const char* psz;
        QSql::TableType n;
    } vTables[] = {{"", QSql::Tables},
                   {"views", QSql::Views},
                   {"system tables", QSql::Tables},
                   {"systables", QSql::SystemTables},
                   {"systemtables views", QSql::SystemTables},
                   {"alltables", QSql::AllTables},
                   {"Views", QSql::Tables},
                   {"x", QSql::Tables}};
    for (const auto& c : vTables)
        EXPECT_EQ(D::tableTypeFromString(QString::fromLatin1(c.psz)), c.n) << c.psz;
    // The second argument is returned for unknown text. In the first two checks it differs from
    // the expected value, so they cannot pass by falling back. In the third the leading blank
    // makes " int32" unknown, and HighPrecision comes back.
    EXPECT_EQ(D::numericalPrecisionPolicyFromString("STRING", QSql::LowPrecisionInt32), QSql::HighPrecision);
    EXPECT_EQ(D::numericalPrecisionPolicyFromString("Double", QSql::HighPrecision), QSql::LowPrecisionDouble);
    EXPECT_EQ(D::numericalPrecisionPolicyFromString(" int32", QSql::HighPrecision), QSql::HighPrecision);
    // 7 combines the three low-precision flags 1, 2 and 4 and equals no single enumerator, so it
    // has no text.
    EXPECT_EQ(D::numericalPrecisionPolicyToString(QSql::NumericalPrecisionPolicy(7)), QString());
}

TEST(SqlObjects, NoSecretReachesTheLog)
{
    QTemporaryDir xDir;
    // The secrets enter in three ways: as password, in the connect options and as a bound value.
    // The last expression returns the password, which shows that it was stored and that the script
    // ran to its end.
    const _CScriptRun x =
        _CScriptFixture::evaluate(QStringLiteral("var db=CSqlDatabase.addDatabase('QSQLITE','s'); "
                                                 "db.setDatabaseName(%1); db.setPassword('pw-SECRET-1');"
                                                 "db.setConnectOptions('QSQLITE_BUSY_TIMEOUT=10;opt-SECRET-2'"
                                                 "); db.open(); db.exec('CREATE TABLE t (a)');"
                                                 "var q=db.prepare('INSERT INTO t VALUES (?)'); "
                                                 "q.addBindValue('val-SECRET-3'); q.exec(); db.password()")
                                      .arg(jsString(xDir.path() + "/s.sqlite")));
    EXPECT_EQ(x.sResult, QStringLiteral("pw-SECRET-1"));
    // The search uses the marker that the secrets share; the number behind it tells which of them
    // was logged.
    EXPECT_TRUE(x.logLines("SECRET").isEmpty()) << x.logLines("SECRET").join('\n').toStdString();
}
