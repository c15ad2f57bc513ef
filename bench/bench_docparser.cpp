// Text extraction for the full-text index: _CIndexEngine::parse through the shipped
// document parser plug-in on 1,000 small HTML notes (cache off), against 1,000 runs by id
// of an empty plug-in on engines made the same way. Prints the time per document and the
// ratio (aim: at most 1.5); run offscreen (QT_QPA_PLATFORM=offscreen).
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "model/IndexEngine.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Plug-in runs by id as the program's main window does them.
class BenchMainWnd : public QMainWndBase
{
public:
    bool runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& vArg,
                             bool bQuiet) override
    {
        return _CPluginRun::runPluginScriptByID(xEngine, sID, vArg, bQuiet);
    }
};

constexpr int kDocs = 1000;
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication xApp(argc, argv);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt.m_bParserCacheParsedDocuments = false;
    _CHtmlUtils::setEntitiesFilePath(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    BenchMainWnd xWnd;

    _CPluginItems::s_vItems._loadEntries(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/plugins"));
    _CPluginItem xParser;
    if (!_CPluginItems::getPluginItem(QStringLiteral("p.DocParser"), xParser)) {
        std::fprintf(stderr, "p.DocParser not found in %s/plugins\n",
                     tarnel_test::buildPath("TARNEL_RUNTIME_DIR").c_str());
        return 1;
    }
    QTemporaryDir xDir;
    const QString sEmpty = xDir.filePath("empty.js");
    QFile xFile(sEmpty);
    if (!xFile.open(QIODevice::WriteOnly) || xFile.write("//sValidation=kvxjs\n//sID=p.Empty\n") < 0)
        return 1;
    xFile.close();
    _CPluginItem xItem;
    xItem.m_sFilePath = sEmpty;
    xItem.m_sID = QStringLiteral("p.Empty");
    _CPluginItems::s_vItems.push_back(xItem);

    _CIndexEngine xEngine;
    xEngine.setParserRunner(&_CPluginRun::runDocParser);
    std::vector<QByteArray> vNotes;
    for (int i = 0; i < kDocs; ++i)
        vNotes.push_back(
            QStringLiteral("<html><head><title>Note %1</title><style>p{margin:0}</style></head>"
                           "<body><h1>Heading %1</h1><p>Some words &amp; more words in note %1.</p>"
                           "<ul><li>one</li><li>two</li></ul></body></html>")
                .arg(i)
                .toUtf8());

    // Both halves make a fresh engine per document and run one plug-in by id on it.
    const auto fnEmpty = [](int) {
        QJSEngine e;
        _CPluginRun::runPluginScriptByID(e, QStringLiteral("p.Empty"), e.newObject(), true);
    };
    const auto fnParse = [&](int i) {
        const QString s = xEngine.parse(vNotes[size_t(i)], QString(), QStringLiteral("/v/d/%1/n.html").arg(i),
                                        QStringLiteral("html"), 0, QString());
        if (s.isEmpty())
            std::fprintf(stderr, "no text for note %d\n", i);
    };
    for (int i = 0; i < 20; ++i) { // warm-up
        fnEmpty(i);
        fnParse(i);
    }
    qint64 nEmpty = 0, nParse = 0;
    for (int nRound = 0; nRound < 10; ++nRound) { // interleaved rounds of 100
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kDocs / 10; ++i)
            fnEmpty(i);
        nEmpty += t.nsecsElapsed();
        t.restart();
        for (int i = nRound * (kDocs / 10); i < (nRound + 1) * (kDocs / 10); ++i)
            fnParse(i);
        nParse += t.nsecsElapsed();
    }
    const double dEmpty = double(nEmpty) / kDocs / 1000.0, dParse = double(nParse) / kDocs / 1000.0;
    std::printf("empty plug-in run by id: %.0f us per run\n", dEmpty);
    std::printf("parse through p.DocParser: %.0f us per document\n", dParse);
    std::printf("ratio %.2f (aim: at most 1.5)\n", dParse / dEmpty);
    return 0;
}
