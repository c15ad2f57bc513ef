// The road from the script database object to the outline browser (the dialog in which
// the user picks an info item, built over the outline pane in a later folder): one
// function the program installs at start-up. Without it no browser is shown.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class _CDbItem;

class _COutlineBrowserHook
{
public:
    // What the outline browser is asked to show: the dialog's constructor arguments and
    // its flags as the script database object sets them.
    struct _CRequest
    {
        QWidget* pParent = nullptr;
        _CDbItem* pDb = nullptr; // only this database's outline is shown
        QString sFirstText;      // empty here
        QString sCaption;        // empty: the dialog's own "Dlg.BrowseOutline.Caption"
        QString sDescr;          // shown above the tree
        QString sInitPath;       // the item selected at start
        bool bAllowSelf = true;
        bool bAllowChildren = true;
        bool bMultiSelect = false;
        bool bReadonly = true;
    };

    // Runs the browser modally; true when the user confirmed, sPath then holding the
    // storage path of the current item (empty when none is current).
    using Browser = std::function<bool(const _CRequest& xRequest, QString& sPath)>;

    // An empty function removes the installed browser.
    static void install(Browser fnBrowser);
    static bool isInstalled();
    // False (with a warning) when no browser is installed.
    static bool browse(const _CRequest& xRequest, QString& sPath);
};
