// Test helper of the model and search tests: the full-text indexer of the run-time folder
// loaded with the file-type lists and entities its text extraction reads. Header only.
#pragma once

#include "core/HtmlUtils.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QString>
#include <QStringList>

namespace tarnel_test {

// Sets the lists of ignored and text-parsed file types as shipped, the web types and the
// entities file, and loads the indexer; done once a process (the settings stay as set then).
// Whether the indexer's calls are there.
inline bool setUpIndexing()
{
    static const bool s_bLoaded = [] {
        auto fnList = [](const char* pszFile) {
            const QString sPath = tarnel_test::qBuildPath("TARNEL_SOURCE_DIR", "/settings/support/specs/") +
                                  QLatin1String(pszFile);
            return _CAppSettings::loadFileTypeList(sPath).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        };
        g_xOpt.m_vExtsIgnored = fnList("filetypes_ignore.txt");
        g_xOpt.m_vExtsParseAsText = fnList("filetypes_parseastext.txt");
        g_xOpt.m_vExtsWebHtml =
            QStringList{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("qrich")};
        g_xOpt.m_vExtsWebRtf = QStringList{QStringLiteral("rtf")};
        g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
        _CHtmlUtils::setEntitiesFilePath(
            tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
        g_xIndexEngine.init();
        return g_xIndexEngine.indexerProc("idx_open") != nullptr;
    }();
    return s_bLoaded;
}

} // namespace tarnel_test
