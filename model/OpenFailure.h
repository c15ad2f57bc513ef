// The words that tell the user why a database file could not be opened, by the open's error
// code: the one table of every command that opens a database file for the user.
#pragma once

#include <QString>

struct _COpenFailure
{
    QString sMsg;  // the box's message
    QString sInfo; // the paragraph under the file's path

    // -23 an authentication method that is not supported, -5 a file another process holds,
    // -20 a wrong password; any other code "Failed to open the database." with the reason
    // the code names (_CDbItem::openErrorText, when it names one) and " (ErrCode: <code>)";
    // the paragraph sends the user to the manual, or for a newer program's file
    // (_CDbItem::kErrNewerFormat) to that program.
    // Texts are the language file's, these English words their defaults.
    static _COpenFailure of(int nErr);
    // The paragraph that sends the user to the manual's troubleshooting.
    static QString troubleshooting();
};
