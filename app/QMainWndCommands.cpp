// The main window's command half: the plug-in actions. The action table, the menus, the
// tool bars and the command handlers sit in QMainWndActions.cpp, QMainWndMenus.cpp,
// QMainWndToolbars.cpp, QMainWndUiState.cpp and QMainWndViewCmds.cpp.
#include "app/QMainWnd.h"

void QMainWnd::createPluginActions()
{
    // The plug-in actions come with the plug-in commands.
}
