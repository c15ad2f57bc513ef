// The database of a main-window tab, for the folders below the program: the main window
// installs its lookup at start-up; without it (no main window, tests) there is none.
#pragma once

#include <functional>

class _CDbItem;

class _CMainWndDb
{
public:
    // iPos: a tab position, -1 for the current tab. The lookup returns null when that tab
    // has no database.
    using Lookup = std::function<_CDbItem*(int iPos)>;
    static void install(Lookup fn);
    // The database of the tab, null when there is no main window, no such tab or no lookup.
    static _CDbItem* db(int iPos = -1);
};
