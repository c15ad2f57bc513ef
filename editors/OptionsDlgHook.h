// The road from the style-sheet manager to the options dialog, which lives in a later
// folder: one function the program installs at start-up. Tests install a recorder.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class _COptionsDlgHook
{
public:
    // Runs the options dialog listing the commands of sPrefix with sCmdId current; true
    // when it was accepted.
    using Opener = std::function<bool(QWidget* pParent, const QString& sPrefix, const QString& sCmdId)>;

    // An empty function uninstalls.
    static void install(Opener fnOpener);
    static bool isInstalled();
    // False (with a warning in the log) when nothing is installed.
    static bool open(QWidget* pParent, const QString& sPrefix, const QString& sCmdId);
};
