// A main window with real database views for the plugin object's tests: tabs over database
// files opened like the program opens them, the current tab, the busy refusal of closing,
// and a search results pane. Documented in docs/test-seams.md.
#pragma once

#include "ScriptDbFixture.h"

#include "dbview/QDbView.h"
#include "search/QDbSearchResPane.h"

#include <QList>
#include <QStringList>

namespace plugins_test {

class _CViewsMainWnd : public _CTestMainWnd
{
public:
    _CViewsMainWnd();
    ~_CViewsMainWnd() override;

    QWidget* dbView(int iPos = -1) const override;
    int countOfDbViews() const override { return m_vViews.size(); }
    int posOfDb() const override { return m_vViews.isEmpty() ? -1 : m_iCurrent; }
    int posOfDb(const QString& sDbPath) const override;
    QWidget* openMountDb(const QString& sPath, bool bReadonly) override;
    // Refused while busy; closes without committing (bNoConfirm is recorded).
    bool closeDb(int iPos, bool bNoConfirm) override;
    void closeAllDbs() override;
    QWidget* searchResPane() const override { return m_pResPane; }
    void showResultsPane(bool bVisible, bool bClear) override;
    void showEventLogView(bool b) override { m_vCalls << QStringLiteral("eventlog:%1").arg(b); }
    void showRemindPane(bool b) override { m_vCalls << QStringLiteral("remind:%1").arg(b); }
    void showSearchForm(bool b) override { m_vCalls << QStringLiteral("searchform:%1").arg(b); }
    // As the program's window: the paste plug-in with the clipboard's content.
    bool pasteMimeData(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData) override;
    int watchClipnestCacheDir(bool b) override
    {
        m_vCalls << QStringLiteral("watch:%1").arg(b);
        return 1;
    }

    QList<QDbView*> m_vViews;
    QDbSearchResPane* m_pResPane = nullptr;
    QStringList m_vCalls; // "close:<pos>:<bNoConfirm>", "results:<visible>:<clear>", ...
};

// Database files in a scratch folder and a window with views over them.
class ScriptViewsTest : public ScriptDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A new database with top-level items A and B (titled so); its path.
    QString makeItemsDb(const char* pszName) const;
    // Runs the code on a bare engine; its string result.
    static QString eval(const QString& sCode);

    std::unique_ptr<_CViewsMainWnd> m_pWnd;
};

} // namespace plugins_test
