// The query the main window runs without questions, for the thread search of its views and
// for scripts: one road, which the window's runQuery and the plugin object's runQuery both
// take.
#pragma once

#include <vector>

class QMainWndBase;
class _CQueryItem;
struct _CQueryResult2;

// Searches the tabs of xWnd with xQuery. iDbPos: a tab index (at or beyond the tab count:
// the current tab), -1 the current tab, -2 every tab, any other negative number none; tabs
// that are not database views are left out. With bListOut the rows are listed in the
// window's results pane under one update titled with the query's text, else they are
// appended to vOut. A database whose index the query needs and cannot be opened is warned
// about and skipped; a database whose run the user cancels keeps the rows it found and the
// next one is still searched. False, with nothing run, without tabs or a results pane, or
// when listing is asked while the pane is updating; otherwise true once a database was
// queried.
bool runWindowQuery(QMainWndBase& xWnd, int iDbPos, const _CQueryItem& xQuery,
                    std::vector<_CQueryResult2>& vOut, bool bListOut);
