// Reading the plug-in folders into the catalogue, and placing and enabling its actions.
#include "plugins/PluginItems.h"

#include "core/KeyValEntries.h"
#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QMap>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

_CPluginItems _CPluginItems::s_vItems;

namespace {

constexpr int kHeaderChars = 2048;

// Upper-cased, blanks and tabs as separators, split at ";" with empty parts dropped.
QStringList wordList(const QString& sValue)
{
    // Blanks become separators too, so " tools; /Edit" turns into ";TOOLS;;/EDIT" and yields
    // "TOOLS" and "/EDIT". The upper case is what later exact comparisons of categories, platforms
    // and conditions rely on.
    QString s = sValue.toUpper();
    s.replace(QLatin1Char(' '), QLatin1Char(';')).replace(QLatin1Char('\t'), QLatin1Char(';'));
    return s.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString headerValue(const _CKeyValEntries& xHeader, const char* pszKey)
{
    QString s;
    iniGet(xHeader, QLatin1String(pszKey), s, QString());
    return s;
}

} // namespace

bool _CPluginItems::_loadEntry(const QString& sPath, _CPluginItem& xItem)
{
    // The whole file is loaded first and then cut, so a header line beyond the limit is not seen.
    const QString sText = _CTextFile::load(sPath, QString()).left(kHeaderChars);
    if (sText.isEmpty())
        return false;
    const _CKeyValEntries xHeader(sText);
    // The keys include the two slashes because the header lines are comments to the script engine.
    // Up to this test xItem has not been touched, so a rejected file leaves the caller's item as
    // it was.
    if (headerValue(xHeader, "//sValidation") != QLatin1String("kvxjs"))
        return false;

    // Starting from a fresh item keeps a reused one from carrying over old fields, above all its
    // action pointer.
    xItem = _CPluginItem();
    xItem.m_sFilePath = sPath;
    xItem.m_sCaption = headerValue(xHeader, "//sCaption");
    xItem.m_sHint = headerValue(xHeader, "//sHint");
    // Upper-casing here makes the position order independent of case, since the comparison itself
    // is case-sensitive.
    xItem.m_sPosition = headerValue(xHeader, "//sPosition").toUpper();
    xItem.m_vCategories = wordList(headerValue(xHeader, "//sCategory"));
    xItem.m_vPlatforms = wordList(headerValue(xHeader, "//sPlatform"));
    xItem.m_vConditions = wordList(headerValue(xHeader, "//sCondition"));
    xItem.m_sID = headerValue(xHeader, "//sID");
    xItem.m_sRevision = headerValue(xHeader, "//sRevision");
    xItem.m_sAppVerMin = headerValue(xHeader, "//sAppVerMin");
    xItem.m_sAppVerMax = headerValue(xHeader, "//sAppVerMax");
    xItem.m_sShortcutKey = headerValue(xHeader, "//sShortcutKey");
    xItem.m_sAuthor = headerValue(xHeader, "//sAuthor");
    if (xItem.m_sID.isEmpty())
        xItem.m_sID = headerValue(xHeader, "//sLocaleID");
    if (xItem.m_sRevision.isEmpty())
        xItem.m_sRevision = QStringLiteral("1.0.0.0");
    return true;
}

void _CPluginItems::_loadEntries(const QString& sDir)
{
    const QDir xDir(sDir);
    const QStringList vFiles =
        xDir.entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // A missing folder gives an empty list and the loop does nothing. The name order matters
    // beyond this point, because the stable sorts keep it for entries with equal keys.
    for (const QString& sName : vFiles) {
        _CPluginItem xItem;
        if (_loadEntry(_CLocalFile::concatenate(sDir, sName, QStringLiteral("/")), xItem))
            push_back(xItem);
    }
}

int _CPluginItems::loadEntries()
{
    const QStringList vDirs = g_xOpt.getPathToPlugins().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The folders are appended to whatever the catalogue already holds; nothing is cleared, so a
    // second call would list every plug-in again.
    for (const QString& sDir : vDirs)
        s_vItems._loadEntries(sDir);
    // The order of these two stable sorts matters: sorting by position last leaves entries of
    // equal position in caption order. "Zip" and "Copy", both at position "A1", end up as Copy,
    // Zip.
    s_vItems.sortByCaption();
    s_vItems.sortByPosition();

    // The first entry in catalogue order answers a look-up by id; say so once per id.
    QMap<QString, QStringList> mById;
    for (const _CPluginItem& x : s_vItems)
        if (!x.m_sID.isEmpty())
            mById[x.m_sID.toLower()] << x.m_sFilePath;
    // The paths were gathered in catalogue order, so the first is the one getPluginItem returns
    // and the rest are out of reach by id. Lower-casing the key puts ids that differ only in case
    // under one entry, as the look-up does.
    for (auto it = mById.cbegin(); it != mById.cend(); ++it)
        if (it.value().size() > 1)
            qWarning().noquote() << "Duplicate plugin ID:" << it.key() << "used:" << it.value().first()
                                 << "ignored:" << it.value().mid(1).join(QStringLiteral("; "));
    return static_cast<int>(s_vItems.size());
}

void _CPluginItems::sortByCaption()
{
    std::stable_sort(begin(), end(), [](const _CPluginItem& a, const _CPluginItem& b) {
        return a.m_sCaption < b.m_sCaption;
    });
}

void _CPluginItems::sortByPosition()
{
    std::stable_sort(begin(), end(), _compareByPosition);
}

template <typename Fn> int _CPluginItems::_addTo(const QString& sCategories, bool bNeedAction, Fn fnAdd) const
{
    // Entries are added category by category in the order requested, and in catalogue order within
    // each. A plug-in that is in two of the requested categories is added twice and counted twice.
    const QStringList vCategories = sCategories.toUpper().split(QLatin1Char(';'));
    // The loop walks a copy, so an fnAdd that led to a change of the catalogue would not
    // invalidate the iteration. The copied entries still point to the same actions.
    const std::vector<_CPluginItem> vSnapshot(begin(), end());
    int n = 0;
    for (const QString& sRaw : vCategories) {
        const QString sCategory = sRaw.trimmed();
        if (sCategory.isEmpty())
            continue;
        for (const _CPluginItem& x : vSnapshot) {
            if ((bNeedAction && !x.m_pAction) || !x.isForThisPlatform())
                continue;
            // The flags are declared anew for each entry because matchCategory only sets them;
            // otherwise one entry's separators would carry over to all that follow.
            bool bBefore = false, bAfter = false;
            if (!x.matchCategory(sCategory, bBefore, bAfter))
                continue;
            // n is passed before it is counted up, so the first entry added sees 0, which
            // _addToMenu uses for its leading separator.
            fnAdd(x, n, bBefore, bAfter);
            ++n;
        }
    }
    return n;
}

int _CPluginItems::_addToMenu(QMenu* pMenu, const QString& sCategories) const
{
    if (!pMenu)
        return 0;
    return _addTo(sCategories, true, [pMenu](const _CPluginItem& x, int n, bool bBefore, bool bAfter) {
        // the first plug-in of a menu is set apart from the menu's own commands
        if (n == 0 || bBefore)
            pMenu->addSeparator();
        pMenu->addAction(x.m_pAction);
        if (bAfter)
            pMenu->addSeparator();
    });
}

int _CPluginItems::_addToToolBar(QToolBar* pToolBar, const QString& sCategories) const
{
    if (!pToolBar)
        return 0;
    // Actions are not required here: an entry without one still places its separators and is still
    // counted, so the result can exceed the number of buttons added.
    return _addTo(sCategories, false, [pToolBar](const _CPluginItem& x, int, bool bBefore, bool bAfter) {
        if (bBefore)
            pToolBar->addSeparator();
        if (x.m_pAction)
            pToolBar->addAction(x.m_pAction);
        if (bAfter)
            pToolBar->addSeparator();
    });
}

void _CPluginItems::_setEnabled(const QStringList& vStatus) const
{
    for (const _CPluginItem& x : *this) {
        if (!x.m_pAction)
            continue;
        // An entry without conditions stays enabled. The words are compared exactly and were
        // upper-cased at loading, so the status words have to be in upper case as well.
        bool bEnabled = true;
        for (const QString& w : x.m_vConditions) {
            if (!vStatus.contains(w)) {
                bEnabled = false;
                break;
            }
        }
        x.m_pAction->setEnabled(bEnabled);
    }
}

bool _CPluginItems::getPluginItem(int iIndex, _CPluginItem& xItem)
{
    if (iIndex < 0 || iIndex >= static_cast<int>(s_vItems.size()))
        return false;
    xItem = s_vItems[static_cast<size_t>(iIndex)];
    return true;
}

bool _CPluginItems::getPluginItem(const QString& sID, _CPluginItem& xItem)
{
    // Without this test an empty id would match the first entry that has none.
    if (sID.isEmpty())
        return false;
    const QString sLower = sID.toLower();
    // The first match in catalogue order wins, so the sorting decides which of several entries
    // with the same id is used.
    for (const _CPluginItem& x : s_vItems) {
        if (x.m_sID.toLower() == sLower) {
            xItem = x;
            return true;
        }
    }
    return false;
}
