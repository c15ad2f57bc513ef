// The fixture of the metadata tests: a fresh database in a scratch folder, item folders
// under the data root, reopening (also read-only) and the log of the operations.
#pragma once

#include "core/LocalFile.h"
#include "model/DbLayout.h"
#include "model/tests/ModelTestEnv.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace model_test {
inline QString itemPath(const QString& sName)
{
    return _CDbLayout::sDataRoot + sName + QLatin1Char('/');
}

// An icon filled with one colour at the 16, 20 and 32 pixel sizes (the sizes file icons keep).
inline QIcon solidIcon(const QColor& clr)
{
    QIcon x;
    for (int n : {16, 20, 32}) {
        QPixmap p(n, n);
        p.fill(clr);
        x.addPixmap(p);
    }
    return x;
}

class MetaDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadQsf5());
        m_sPath = qs(m_xDir.file("t.kvx"));
        m_pDb = createDb(m_sPath);
        ASSERT_TRUE(m_pDb);
    }

    // An item folder (a path of names joined by "/", below the data root) with an id.
    QString makeItem(const QString& sNames, const QString& sTitle = QString())
    {
        const QString sPath = itemPath(sNames);
        EXPECT_TRUE(m_pDb->getFolder(sPath, true)) << sNames.toStdString();
        if (!sTitle.isEmpty()) {
            EXPECT_TRUE(m_pDb->setHint(sPath, sTitle));
        }
        return sPath;
    }
    QString makeFile(const QString& sFolder, const QString& sName, const QByteArray& xBytes)
    {
        const QString sPath = _CLocalFile::concatenate(sFolder, sName);
        EXPECT_GE(m_pDb->importFileFromMem(sPath, xBytes.constData(), xBytes.size(), false), 0);
        return sPath;
    }

    // Commits, closes and opens the database again.
    void reopen(bool bReadonly = false)
    {
        int nErr = 0;
        ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
        m_pDb.reset();
        m_pDb = openDb(m_sPath, bReadonly, &nErr);
        ASSERT_TRUE(m_pDb) << nErr;
    }

    QString local(const char* pszName) const { return qs(m_xDir.file(pszName)); }

    tarnel_test::TempDir m_xDir;
    QString m_sPath;
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace model_test
