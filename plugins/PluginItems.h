// The plug-in catalogue: every valid script of the plug-in folders, read once at start-up,
// sorted, placed into menus and tool bars by category and enabled by the run-time status.
#pragma once

#include "plugins/PluginItem.h"

#include <QString>
#include <QStringList>

#include <vector>

class QMenu;
class QToolBar;

// Plug-in files are "*.js" files (any case) of each folder, not its sub-folders; only the
// first 2048 characters are read for the "//s" header lines (key=value, a key's first line
// wins), and "//sValidation" must be exactly "kvxjs".
class _CPluginItems : public std::vector<_CPluginItem>
{
public:
    // Appends the plug-ins of every folder of App.Path.PluginFiles and sorts; the number of
    // entries. Ids used by several entries are logged once each.
    static int loadEntries();
    // Appends the valid plug-ins of one folder (missing folders and bad files are skipped).
    void _loadEntries(const QString& sDir);
    // Reads one plug-in file; false when it is no valid plug-in.
    static bool _loadEntry(const QString& sPath, _CPluginItem& xItem);

    void sortByCaption();
    void sortByPosition();

    // Adds the actions of the entries in the ";"-separated categories; the number added.
    int _addToMenu(QMenu* pMenu, const QString& sCategories) const;
    int _addToToolBar(QToolBar* pToolBar, const QString& sCategories) const;
    // Enables each entry's action when every condition word is among the status words.
    void _setEnabled(const QStringList& vStatus) const;

    // Copies the entry at that catalogue index; false when out of range.
    static bool getPluginItem(int iIndex, _CPluginItem& xItem);
    // Copies the first entry whose id equals sID ignoring case; false for an empty or
    // unknown id.
    static bool getPluginItem(const QString& sID, _CPluginItem& xItem);

    // The process-wide catalogue.
    static _CPluginItems s_vItems;

private:
    template <typename Fn> int _addTo(const QString& sCategories, bool bNeedAction, Fn fnAdd) const;
};
