// What the index and search benchmarks share: a log that keeps only critical lines, and
// the start with default settings, the text kinds the indexer reads, the run folder's
// indexer and entity table, and the storage library.
#pragma once

#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QStringList>

#include <cstdio>

namespace index_bench {

inline void quietHandler(QtMsgType nType, const QMessageLogContext&, const QString& sMsg)
{
    if (nType >= QtCriticalMsg)
        std::fprintf(stderr, "%s\n", sMsg.toLocal8Bit().constData());
}

// False when the storage library cannot be loaded.
inline bool startIndexBench()
{
    qInstallMessageHandler(quietHandler);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt.m_vExtsWebHtml =
        QStringList{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("qrich")};
    g_xOpt.m_vExtsWebRtf = QStringList{QStringLiteral("rtf")};
    g_xOpt.m_vExtsParseAsText = QStringList{QStringLiteral("txt"), QStringLiteral("md")};
    g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    _CHtmlUtils::setEntitiesFilePath(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
    if (!g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true))
        return false;
    g_xIndexEngine.init();
    return true;
}

} // namespace index_bench
