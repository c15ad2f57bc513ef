// A test tool (not installed): opens one HTML note in the HTML editor as the program does
// and prints what the page shows as one JSON object.
//
//   kvx-pageprobe --run DIR NOTE.html [FILE...]
//
// A database is made in TMPDIR with one item whose HTML note is NOTE.html and whose
// attachments are the FILEs; the note is opened by its entry URL with DIR's support files,
// and after post-initialisation (at most 30 s) the tool prints "loaded", "bodyVisible",
// "text", "title", "images" (each image's natural width) and "html" (the saved form).
#include "../tests/HtmlEditTestEnv.h"

#include "htmledit/QHtmlEditQwk.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWebFrame>
#include <QWebSettings>

#include <cstdio>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: kvx-pageprobe --run DIR NOTE.html [FILE...]\n");
    return 2;
}

QByteArray fileBytes(const QString& sPath, bool& bOk)
{
    QFile f(sPath);
    bOk = f.open(QIODevice::ReadOnly);
    return bOk ? f.readAll() : QByteArray();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication xApp(argc, argv);
    const QStringList vArgs = QCoreApplication::arguments().mid(1);
    if (vArgs.size() < 3 || vArgs.at(0) != QLatin1String("--run"))
        return usage();
    const QString sRunDir = QDir(vArgs.at(1)).absolutePath();
    if (!QFileInfo(sRunDir).isDir()) {
        std::fprintf(stderr, "kvx-pageprobe: no such folder: %s\n", qPrintable(sRunDir));
        return 2;
    }
    // The log goes to stderr only; stdout carries the one JSON object.
    htmledit_test::resetSettingsFor(sRunDir);
    QHtmlEditQwk::initWebKitSettings(QWebSettings::globalSettings());

    QTemporaryDir xTmp;
    htmledit_test::_CDbPtr pDb = htmledit_test::createDb(xTmp.filePath(QStringLiteral("probe.kvx")));
    if (!pDb) {
        std::fprintf(stderr, "kvx-pageprobe: cannot create the database\n");
        return 1;
    }
    const QString sItem = htmledit_test::makeItem(*pDb, QStringLiteral("probe"), QStringLiteral("Probe"));
    const QString sNote = g_xOpt.getDefNoteFn(QStringLiteral("html"));
    for (int i = 2; i < vArgs.size(); ++i) {
        bool bOk = false;
        const QByteArray x = fileBytes(vArgs.at(i), bOk);
        const QString sName = i == 2 ? sNote : QFileInfo(vArgs.at(i)).fileName();
        if (!bOk || !htmledit_test::putFile(*pDb, sItem + QLatin1Char('/') + sName, x)) {
            std::fprintf(stderr, "kvx-pageprobe: cannot store %s\n", qPrintable(vArgs.at(i)));
            return 1;
        }
    }

    QJsonObject o;
    {
        QHtmlEditQwk xEdit(nullptr, pDb.get(), _CEditInterface::HtmlEdit);
        xEdit.resize(1024, 768);
        xEdit.show();
        xEdit.setCurDocPath(sItem, sNote);
        xEdit.loadUrl(pDb->makeUrlForQsfFileToOpenInplace(sItem + QLatin1Char('/') + sNote));
        const bool bInit = QTest::qWaitFor(
            [&]() { return xEdit._property(QStringLiteral("bInitCompleted")).toBool(); }, 30000);
        // Images that never arrive leave their width at 0; the probe reports that.
        (void)QTest::qWaitFor(
            [&]() {
                return xEdit.page()
                    ->mainFrame()
                    ->evaluateJavaScript(QStringLiteral(
                        "Array.prototype.every.call(document.images, function(i){return i.complete;})"))
                    .toBool();
            },
            5000);
        QWebFrame* pFrame = xEdit.page()->mainFrame();
        auto js = [pFrame](const char* psz) { return pFrame->evaluateJavaScript(QLatin1String(psz)); };
        o.insert(QStringLiteral("loaded"), bInit && xEdit.isDomLoaded());
        o.insert(QStringLiteral("bodyVisible"),
                 js("!!document.body && getComputedStyle(document.body).display !== 'none'").toBool());
        o.insert(QStringLiteral("text"), js("document.body ? document.body.innerText : ''").toString());
        o.insert(QStringLiteral("title"), js("document.title").toString());
        QJsonArray vImages;
        for (const QVariant& v :
             js("Array.prototype.map.call(document.images, function(i){return i.naturalWidth;})").toList())
            vImages.append(v.toInt());
        o.insert(QStringLiteral("images"), vImages);
        o.insert(QStringLiteral("html"), xEdit.toHtmlText());
    }
    const QByteArray xJson = QJsonDocument(o).toJson(QJsonDocument::Compact);
    std::fwrite(xJson.constData(), 1, size_t(xJson.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
