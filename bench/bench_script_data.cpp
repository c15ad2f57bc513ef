// Script data objects: reading and writing a 10 MB and a 100 MB XML document the way the
// script XML objects do (string to UTF-8, tree, text, string) against one QXmlStreamReader
// plus QXmlStreamWriter pass over the same text; and the script database object's outline
// walk over 10,000 and 100,000 items. Prints the figures; run offscreen.
//
// The size ratio compares each size in a fresh process of its own, first round against
// first round (the median of each process's rounds is printed beside it). In one process
// the rounds of the 10 MB text reuse heap memory the previous round freed, while every
// buffer of the 100 MB text lies above the allocator's mapping threshold and comes back
// from the kernel page by page in every round; the goal is about how the work grows with
// the size, so both sizes are measured on memory in the same state: fresh, as a script
// that reads one large document meets it.
// "--xml MB ROUNDS" is that child run (one line of figures); "--count xml MB" reads and
// writes once inside the counted scope, for instruction counts under callgrind
// (bench/count-ratio.sh).
#include "bench/InstrCount.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "plugins/PluginContext.h"
#include "plugins/XmlDocument.h"
#include "plugins/XmlText.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// About nBytes of XML: records with attributes, escaped text and a nested part.
QString makeXml(int nBytes)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n");
    s.reserve(nBytes + 4096);
    int i = 0;
    while (s.size() < nBytes) {
        s += QStringLiteral(
                 "\t<item id=\"%1\" kind=\"k%2\" note=\"a &amp; b &lt; c\">\n"
                 "\t\t<title>Item number %1 &#233;t&#233;</title>\n"
                 "\t\t<body>Some text of the item, with &quot;quotes&quot; and more words to read.</body>\n"
                 "\t\t<tags><tag>x</tag><tag>y%2</tag></tags>\n"
                 "\t</item>\n")
                 .arg(i)
                 .arg(i % 7);
        ++i;
    }
    s += QStringLiteral("</catalog>\n");
    return s;
}

double msOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

long minorFaults()
{
    rusage x{};
    getrusage(RUSAGE_SELF, &x);
    return x.ru_minflt;
}

// The first round of the last timeOurs call and its page faults: later rounds of a small
// text reuse the memory the previous round freed, while buffers above the allocator's
// mapping threshold (32 MB) come fresh from the kernel in every round.
double s_dFirstRound = 0;
long s_nFirstFaults = 0, s_nLastFaults = 0;

// The script objects' road: UTF-8, read into the tree, write, back to a string. With
// bCounted the first round runs inside the counted scope.
double timeOurs(const QString& sXml, int nRounds, bool bCounted = false)
{
    std::vector<double> v;
    for (int r = 0; r < nRounds; ++r) {
        std::unique_ptr<_CCountedScope> pCount(bCounted && r == 0 ? new _CCountedScope : nullptr);
        const long nFaults = minorFaults();
        QElapsedTimer t;
        t.start();
        _CXmlDocument xDoc;
        if (!readDocument(xDoc, xmlBytesOf(sXml)))
            std::printf("reading stopped early\n");
        const QString sOut = QString::fromUtf8(writeDocument(xDoc, QByteArray(), "\n", true));
        v.push_back(msOf(t));
        s_nLastFaults = minorFaults() - nFaults;
        if (r == 0) {
            s_dFirstRound = v.back();
            s_nFirstFaults = s_nLastFaults;
        }
        if (sOut.size() < sXml.size() / 2)
            std::printf("short output\n");
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One pass of Qt's stream reader copying every token to Qt's stream writer.
double timeQt(const QString& sXml, int nRounds)
{
    std::vector<double> v;
    for (int r = 0; r < nRounds; ++r) {
        QElapsedTimer t;
        t.start();
        QString sOut;
        QXmlStreamReader xIn(sXml);
        QXmlStreamWriter xOut(&sOut);
        while (!xIn.atEnd()) {
            xIn.readNext();
            xOut.writeCurrentToken(xIn);
        }
        v.push_back(msOf(t));
        if (xIn.hasError())
            std::printf("Qt reader error: %s\n", qPrintable(xIn.errorString()));
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A database of nItems item folders (parents of 99 children each), committed and closed.
bool makeOutline(const QString& sPath, int nItems)
{
    _CDbItem x;
    int nErr = 0;
    if (!x.create(sPath, 0, QString(), true, nErr))
        return false;
    for (int p = 0; p < nItems / 100; ++p) {
        const QString sParent = _CDbLayout::sDataRoot + QStringLiteral("p%1/").arg(p);
        if (!x.getFolder(sParent, false))
            return false;
        for (int c = 0; c < 99; ++c)
            if (!x.getFolder(sParent + QStringLiteral("c%1/").arg(c), false))
                return false;
    }
    return x.commitChanges(nErr);
}

double timeWalk(const QString& sDb, int nExpected)
{
    QJSEngine xEngine;
    _CPluginContext::setContext(&xEngine, QJSValue(), nullptr);
    xEngine.evaluate(
        QStringLiteral("var n = 0; var x = new CDbItem(); x.open('%1'); function f(p, l) { ++n; }").arg(sDb));
    std::vector<double> v;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        const QJSValue x = xEngine.evaluate(
            QStringLiteral("n = 0; x.traverseOutline('%1', false, f) && n").arg(_CDbLayout::sDataRoot));
        v.push_back(msOf(t));
        if (x.toInt() != nExpected)
            std::printf("walk saw %d items, not %d\n", x.toInt(), nExpected);
    }
    _CPluginContext::context(&xEngine)->cleanUp();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The figures of one size measured in a fresh process of this program (--xml).
struct _CXmlRun
{
    double dFirst = 0, dMedian = 0, dQt = 0;
    long nFirstFaults = 0, nLastFaults = 0;
    bool bOk = false;
};

_CXmlRun runXmlChild(int nMb, int nRounds)
{
    _CXmlRun x;
    QProcess xProc;
    xProc.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--xml"), QString::number(nMb), QString::number(nRounds)});
    if (!xProc.waitForFinished(600000) || xProc.exitCode() != 0)
        return x;
    const QByteArray sLine = xProc.readAllStandardOutput().trimmed();
    x.bOk = std::sscanf(sLine.constData(), "%lf %lf %lf %ld %ld", &x.dFirst, &x.dMedian, &x.dQt,
                        &x.nFirstFaults, &x.nLastFaults) == 5;
    return x;
}

// The child run: first round, median, Qt's pass and the page faults of the first and last
// rounds, on one line.
int xmlChild(int nMb, int nRounds)
{
    const QString sXml = makeXml(nMb * 1024 * 1024);
    const double dMedian = timeOurs(sXml, nRounds);
    const double dFirst = s_dFirstRound;
    const long nFirst = s_nFirstFaults, nLast = s_nLastFaults;
    const double dQt = nMb <= 10 ? timeQt(sXml, nRounds) : 0.0; // the ratio to Qt is taken at 10 MB
    std::printf("%.3f %.3f %.3f %ld %ld\n", dFirst, dMedian, dQt, nFirst, nLast);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication xApp(argc, argv);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true))
        return 1;

    if (argc == 4 && std::string(argv[1]) == "--xml")
        return xmlChild(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--count" && std::string(argv[2]) == "xml") {
        const QString sXml = makeXml(std::atoi(argv[3]) * 1024 * 1024);
        timeOurs(sXml, 1, true);
        return 0;
    }

    // Each size in its own fresh process, twice, alternating; the faster first round of
    // each size is kept.
    _CXmlRun x10, x100;
    for (int i = 0; i < 2; ++i) {
        const _CXmlRun a = runXmlChild(10, 5), b = runXmlChild(100, 3);
        if (!a.bOk || !b.bOk) {
            std::printf("an XML run failed\n");
            return 1;
        }
        if (!x10.bOk || a.dFirst < x10.dFirst)
            x10 = a;
        if (!x100.bOk || b.dFirst < x100.dFirst)
            x100 = b;
    }
    std::printf("XML 10 MB, read and write (script objects' road): first round %.1f ms, median %.1f ms, "
                "%ld page faults (last round %ld)\n",
                x10.dFirst, x10.dMedian, x10.nFirstFaults, x10.nLastFaults);
    std::printf("XML 10 MB, QXmlStreamReader + QXmlStreamWriter:   %.1f ms (median)\n", x10.dQt);
    std::printf("ratio ours/Qt (medians):                          %.2f (limit 3.00)\n",
                x10.dMedian / x10.dQt);
    std::printf("XML 100 MB, read and write:                       first round %.1f ms, median %.1f ms, "
                "%ld page faults (last round %ld)\n",
                x100.dFirst, x100.dMedian, x100.nFirstFaults, x100.nLastFaults);
    std::printf("ratio 100 MB / 10 MB, fresh processes, first rounds: %.2f (limit 12.00)\n",
                x100.dFirst / x10.dFirst);
    std::printf("ratio 100 MB / 10 MB, medians in each process:       %.2f (warm heap against fresh pages)\n",
                x100.dMedian / x10.dMedian);

    QTemporaryDir xDir;
    const QString sSmall = xDir.filePath(QStringLiteral("small.kvx"));
    const QString sLarge = xDir.filePath(QStringLiteral("large.kvx"));
    if (!makeOutline(sSmall, 10000) || !makeOutline(sLarge, 100000))
        return 1;
    const double dSmall = timeWalk(sSmall, 10000);
    const double dLarge = timeWalk(sLarge, 100000);
    std::printf("traverseOutline 10,000 items:  %.1f ms\n", dSmall);
    std::printf("traverseOutline 100,000 items: %.1f ms\n", dLarge);
    std::printf("ratio 100,000 / 10,000:        %.2f (limit 12.00)\n", dLarge / dSmall);
    g_vDbItems.clear();
    return 0;
}
