// UI macros: named values computed from the theme's colours and fonts (%Name% or ${Name}
// in style sheets and CSS), their table and the expansion of texts that use them.
#pragma once

#include "core/DeferCppObjDeletionList.h"
#include "core/DeferFileDeletion.h"

#include <QMap>
#include <QString>

class _CAppSettings;

class _CUiMacros
{
public:
    _CUiMacros() = default;
    _CUiMacros(const _CUiMacros&) = delete;
    _CUiMacros& operator=(const _CUiMacros&) = delete;

    // Rebuilds the table from the settings (always the same set of names, empty values
    // included), writes the dump file when "App.Tweak.DumpAppQssToFile" is on, and
    // returns the number of macros.
    int update(const _CAppSettings& xOpt);

    // Replaces every %name% and ${name} reference, wherever it stands, by the macro's value;
    // an unknown name is dropped with the warning "Undefined macro:", an empty value is
    // dropped. With bCleanUp, comments go first and afterwards declarations left without a
    // value, empty urls, incomplete gradients and valueless borders are removed.
    QString apply(const QString& sText, bool bCleanUp) const;

    const QMap<QString, QString>& macros() const { return m_mUiMacros; }
    // The dump file: "<program base name><major version>_macros.txt" in the home folder.
    static QString dumpFilePath(const _CAppSettings& xOpt);
    // The dump text: one "name = value" line per macro, names padded to one width.
    QString dumpText() const;

private:
    QString dropDownIconFile(const _CAppSettings& xOpt);

    QMap<QString, QString> m_mUiMacros; // name (exact case) to value, in name order
    QString m_sLastIconColor;           // the drop-down icon's last recolouring
    QString m_sLastIconFile;
    // Recoloured icon files written so far; deleted with the next one and at exit.
    _CDeferCppObjDeletionList<_CDeferFileDeletion> m_vIconFiles;
};

// The program's one table (made on first use).
_CUiMacros& uiMacros();
