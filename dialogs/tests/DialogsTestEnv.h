// Shared helpers of the dialog tests: the storage library of the run-time folder, scratch
// databases, and a guard that restores the settings a test changes.
#pragma once

#include "model/DbItem.h"
#include "widgets/QMainWndBase.h"

#include <QList>

#include <QString>

#include <memory>

namespace dialogs_test {
// Loads qsf5.so of the run-time folder (once); false when it is missing.
bool loadQsf5();
// A new database at the path, open read-write; null on failure.
std::unique_ptr<_CDbItem> createDb(const QString& sPath);
// Every setting back at its default.
void resetSettings();
// Writes bytes to a new file; false on failure.
bool writeFile(const QString& sPath, const QByteArray& xBytes);

// The data root of a new database, and the path of an item folder under it.
inline const QString s_sRoot = QStringLiteral("/Viduruvid/data/");
inline QString item(const char* psz)
{
    return s_sRoot + QString::fromLatin1(psz);
}

// A bare main window over open databases: one tab per database, in order, a current tab,
// and per tab the current item of its (stand-in) view. Installs the tab lookup while it
// lives.
class TestMainWnd : public QMainWndBase
{
public:
    explicit TestMainWnd(const QList<_CDbItem*>& vDbs, int iCurrent = 0);
    ~TestMainWnd() override;
    QWidget* dbView(int iPos = -1) const override;
    int posOfDb(const QString& sDbPath) const override;
    QStringList getMountedDbs() const override;
    QString curInfoItemOfView(int iPos = -1) const override;

    QList<_CDbItem*> m_vDbs;
    QStringList m_vCurItems; // per tab
    int m_iCurrent;

private:
    QWidget* m_pView;
};
} // namespace dialogs_test
