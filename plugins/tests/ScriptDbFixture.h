// The fixture of the script database object's tests: database files in a scratch folder,
// made and closed from C++, and scripts run against them with the file's path in P.
#pragma once

#include "ScriptFixture.h"

#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace plugins_test {

class ScriptDbTest : public ::testing::Test
{
protected:
    void TearDown() override { g_vDbItems.clear(); }

    QString path(const char* pszName) const { return QString::fromStdString(m_xDir.file(pszName)); }

    // A new database file (committed and closed), optionally protected; its path.
    QString makeDb(const char* pszName, const QString& sPasswd = QString()) const
    {
        const QString s = path(pszName);
        _CDbItem x;
        int nErr = 0;
        EXPECT_TRUE(x.create(s, 0, sPasswd, true, nErr)) << nErr;
        EXPECT_TRUE(x.commitChanges(nErr)) << nErr;
        x.close();
        return s;
    }

    // The database opened as a view would hold it (in the open list, not closed by scripts).
    _CDbItem* openInView(const QString& sPath, const QString& sPasswd = QString()) const
    {
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(sPath, false, 0, sPasswd, nErr);
        EXPECT_TRUE(p) << nErr;
        if (p)
            p->m_bMounted = true;
        return p;
    }

    // Runs the code with "var P = <path of pszDb>; var D = <data root>;" in front.
    _CScriptRun run(const QString& sCode, const QString& sDbPath,
                    const _CScriptFixture::Answers& vAnswers = _CScriptFixture::Answers()) const
    {
        return _CScriptFixture::evaluate(prefix(sDbPath) + sCode, QJSValue(), nullptr, vAnswers);
    }
    static QString prefix(const QString& sDbPath)
    {
        return QStringLiteral("var P = %1; var D = '%2';\n").arg(quoted(sDbPath), _CDbLayout::sDataRoot);
    }
    static QString quoted(const QString& s)
    {
        QString x = s;
        x.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + x + QLatin1Char('\'');
    }
    // Each case's code runs in its own engine after the prefix; a failure names the code.
    void expectCases(const QString& sDbPath, std::initializer_list<_CScriptFixture::_CCase> vCases) const
    {
        _CScriptFixture::expectResults(prefix(sDbPath), vCases);
    }

    tarnel_test::TempDir m_xDir;
};

} // namespace plugins_test
