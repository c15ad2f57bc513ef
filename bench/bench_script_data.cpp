// Script data objects: reading and writing a 10 MB and a 100 MB XML document the way the
// script XML objects do (string to UTF-8, tree, text, string) against one QXmlStreamReader
// plus QXmlStreamWriter pass over the same text; and the script database object's outline
// walk over 10,000 and 100,000 items. Prints the figures; run offscreen.
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "plugins/PluginContext.h"
#include "plugins/XmlDocument.h"
#include "plugins/XmlText.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// About nBytes of XML: records with attributes, escaped text and a nested part.
QString makeXml(int nBytes)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n");
    s.reserve(nBytes + 4096);
    int i = 0;
    while (s.size() < nBytes) {
        s += QStringLiteral("\t<item id=\"%1\" kind=\"k%2\" note=\"a &amp; b &lt; c\">\n"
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

// The script objects' road: UTF-8, read into the tree, write, back to a string.
double timeOurs(const QString& sXml, int nRounds)
{
    std::vector<double> v;
    for (int r = 0; r < nRounds; ++r) {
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
    xEngine.evaluate(QStringLiteral("var n = 0; var x = new CDbItem(); x.open('%1'); function f(p, l) { ++n; }")
                         .arg(sDb));
    std::vector<double> v;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        const QJSValue x = xEngine.evaluate(QStringLiteral("n = 0; x.traverseOutline('%1', false, f) && n")
                                                .arg(_CDbLayout::sDataRoot));
        v.push_back(msOf(t));
        if (x.toInt() != nExpected)
            std::printf("walk saw %d items, not %d\n", x.toInt(), nExpected);
    }
    _CPluginContext::context(&xEngine)->cleanUp();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    if (!g_xQsfDll.setLibrary(QStringLiteral(TARNEL_RUNTIME_DIR "/qsf5.so"), true))
        return 1;

    const QString s10 = makeXml(10 * 1024 * 1024);
    const QString s100 = makeXml(100 * 1024 * 1024);
    const double dOurs10 = timeOurs(s10, 5);
    const double dFirst10 = s_dFirstRound;
    const long nFaults10[2] = {s_nFirstFaults, s_nLastFaults};
    const double dQt10 = timeQt(s10, 5);
    const double dOurs100 = timeOurs(s100, 3);
    std::printf("first rounds (fresh memory), 10 MB: %.1f ms, %ld page faults (last round %ld)\n", dFirst10,
                nFaults10[0], nFaults10[1]);
    std::printf("first rounds (fresh memory), 100 MB: %.1f ms, %ld page faults (last round %ld); ratio %.2f\n",
                s_dFirstRound, s_nFirstFaults, s_nLastFaults, s_dFirstRound / dFirst10);
    std::printf("XML 10 MB, read and write (script objects' road): %.1f ms\n", dOurs10);
    std::printf("XML 10 MB, QXmlStreamReader + QXmlStreamWriter:   %.1f ms\n", dQt10);
    std::printf("ratio ours/Qt:                                    %.2f (limit 3.00)\n", dOurs10 / dQt10);
    std::printf("XML 100 MB, read and write:                       %.1f ms\n", dOurs100);
    std::printf("ratio 100 MB / 10 MB:                             %.2f (limit 12.00)\n", dOurs100 / dOurs10);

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
