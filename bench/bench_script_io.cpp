// Script data objects, part two: the zip object's addEntry of 64 MiB against zlib's
// compress2 at level 9 on the same bytes; a synchronous script GET of 64 MiB from a local
// server against a plain QNetworkAccessManager GET of it; and SQL inserts and reads of N and
// 10 N rows through the script objects. Prints the figures; run offscreen.
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "plugins/PluginContext.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>

namespace {

double msOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Evaluates the code as a plug-in run and gives the time it took.
double timeScript(const QString& sCode)
{
    // A new engine for each call keeps the scripts' globals apart, so both SQL runs can declare
    // db, q and n afresh.
    QJSEngine xEngine;
    // The context is attached before the timer starts, so setting it up is not part of the figure.
    _CPluginContext::setContext(&xEngine, QJSValue(), nullptr);
    QElapsedTimer t;
    t.start();
    const QJSValue x = xEngine.evaluate(sCode);
    const double d = msOf(t);
    // An error only goes to stderr and the time is still returned, so a figure that follows such a
    // message covers just the part that ran before the error.
    if (x.isError())
        std::fprintf(stderr, "script error: %s\n", qPrintable(x.toString()));
    // Runs while the engine still exists, and after the time was taken, so cleaning up is not
    // counted.
    if (_CPluginContext* p = _CPluginContext::context(&xEngine))
        p->cleanUp();
    return d;
}

// The fixed seed gives the same bytes in every run, with the unsigned product wrapping at 32 bits.
// The first step turns 12345 into 3554416254; shifted right by 16 that is 54236, and 54236 % 23 is
// 2, so the first byte is 'c'. The letters run from 'a' to 'w'.
QByteArray sampleBytes(int n)
{
    QByteArray x(n, Qt::Uninitialized);
    quint32 s = 12345;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        // text-like data: compressible but not trivially
        x[i] = char('a' + ((s >> 16) % 23));
    }
    return x;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication is constructed, which picks the platform then; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    (void)g_xZipDll.setLibrary(QStringLiteral("/usr/lib/x86_64-linux-gnu/libminizip.so.1"), true);
    QTemporaryDir xDir;
    const QString d = xDir.path();

    // ---- zip ----
    const int nZip = 64 * 1048576;
    const QByteArray xData = sampleBytes(nZip);
    {
        // The inner block destroys the QFile, which flushes and closes it before the script reads
        // src.bin.
        QFile f(d + "/src.bin");
        f.open(QIODevice::WriteOnly);
        f.write(xData);
    }
    QElapsedTimer t;
    t.start();
    // compressBound gives the worst-case size, so compress2 cannot run out of room. nOut carries
    // the buffer's capacity in and the compressed size out.
    uLongf nOut = compressBound(uLong(xData.size()));
    QByteArray xOut(int(nOut), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(xOut.data()), &nOut, reinterpret_cast<const Bytef*>(xData.constData()),
              uLong(xData.size()), 9);
    const double dZlib = msOf(t);
    const double dZip = timeScript(
        QStringLiteral("var z=new CZip(); z.open('%1/out.zip', false); z.addEntry('%1/src.bin'); z.close();")
            .arg(d));
    std::printf("zip addEntry 64 MiB: %.0f ms, compress2 level 9: %.0f ms, ratio %.2f (limit 1.2)\n", dZip,
                dZlib, dZip / dZlib);

    // ---- HTTP ----
    QProcess xServer;
    xServer.start(
        QStringLiteral("python3"),
        {tarnel_test::qBuildPath("BENCH_PLUGINS_TESTS_DIR", "/http_test_server.py"), d + "/req.log"});
    // The server's first output line is read as its port; the wait ends after 30 seconds at the
    // latest.
    xServer.waitForReadyRead(30000);
    const int nPort = xServer.readLine().trimmed().toInt();
    const QString sUrl = QStringLiteral("http://127.0.0.1:%1/big?n=%2").arg(nPort).arg(64 * 1048576);
    double dPlain = 0;
    {
        QNetworkAccessManager xMan;
        t.restart();
        QNetworkReply* p = xMan.get(QNetworkRequest(QUrl(sUrl)));
        QByteArray x;
        QObject::connect(p, &QNetworkReply::readyRead, [&] { x += p->readAll(); });
        QEventLoop xLoop;
        QObject::connect(p, &QNetworkReply::finished, &xLoop, &QEventLoop::quit);
        xLoop.exec();
        // Picks up whatever arrived after the last readyRead.
        x += p->readAll();
        dPlain = msOf(t);
        p->deleteLater();
    }
    const double dScript = timeScript(
        QStringLiteral("var x=new XMLHttpRequest(); x.open('GET', '%1', false); x.send();").arg(sUrl));
    std::printf(
        "synchronous GET 64 MiB: %.0f ms, plain QNetworkAccessManager: %.0f ms, ratio %.2f (limit 2)\n",
        dScript, dPlain, dScript / dPlain);
    // Closing the server's standard input is the only signal it gets to stop before the wait of up
    // to 10 seconds.
    xServer.closeWriteChannel();
    xServer.waitForFinished(10000);

    // ---- SQL ----
    const auto sql = [&](int nRows, const QString& sName) {
        // One transaction spans all inserts, so SQLite commits once and not per row. The first arg
        // fills %1 with the row count, then the two-string arg fills %2 and %3: for "a", the
        // connection is named a and the file is a.sqlite in the temporary directory.
        return timeScript(
            QStringLiteral("var db=CSqlDatabase.addDatabase('QSQLITE','%2'); "
                           "db.setDatabaseName('%3/%2.sqlite'); db.open();"
                           "db.exec('CREATE TABLE t (id INTEGER, s TEXT, b BLOB)'); db.transaction();"
                           "var q=db.prepare('INSERT INTO t VALUES (?, ?, ?)'); var b=new "
                           "CByteArray('0123456789abcdef');"
                           "for (var i=0; i<%1; ++i) { q.addBindValue(i); q.addBindValue('row '+i); "
                           "q.addBindValue(b); q.exec(); }"
                           "db.commit(); var s=db.exec('SELECT id, s, b FROM t'); var n=0; while (s.next()) "
                           "{ s.value(0); s.value(1); s.value(2); ++n; }")
                .arg(nRows)
                .arg(sName, d));
    };
    // Different names give each run its own file; in a shared one the second CREATE TABLE t would
    // fail.
    const double d1 = sql(2000, "a"), d10 = sql(20000, "b");
    std::printf("SQL insert and read 2,000 rows: %.0f ms, 20,000 rows: %.0f ms, ratio %.2f (limit 12)\n", d1,
                d10, d10 / d1);
    // The limits are only printed beside the ratios; a ratio above its limit does not change the
    // exit code.
    return 0;
}
