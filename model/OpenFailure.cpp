// The open-failure table.
#include "model/OpenFailure.h"

#include "model/DbItem.h"
#include "settings/AppSettings.h"

// Maps the error code of a failed database open to two texts, a message and the paragraph that
// goes with it. The sentences are looked up in the application settings by key, with an English
// default passed along; only the reason in the general case comes from the database item. No code
// is treated as success, so a caller should ask only after an open has failed.
QString _COpenFailure::troubleshooting()
{
    return g_xOpt.msgOf(
        QStringLiteral("Prompt.Info.ForTroubleshooting"),
        QStringLiteral("Please consult the online User's Manual for troubleshooting solutions."));
}

_COpenFailure _COpenFailure::of(int nErr)
{
    switch (nErr) {
    case -23:
        return {g_xOpt.msgOf(QStringLiteral("Prompt.Failure.AuthUnsupported"),
                             QStringLiteral("Authentication method not supported.")),
                troubleshooting()};
    case -5:
        return {
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.DbFileLocked"),
                         QStringLiteral(
                             "The database cannot be accessed because it is being used by another process.")),
            g_xOpt.msgOf(
                QStringLiteral("Prompt.Info.DbFileLocked"),
                QStringLiteral("Please press Alt+Tab or Command+Tab to switch over to the process."))};
    case -20:
        return {g_xOpt.msgOf(QStringLiteral("Prompt.Warn.IncorrectPasswd"),
                             QStringLiteral("Incorrect database password.")),
                g_xOpt.msgOf(QStringLiteral("Prompt.Info.WrongPasswd"),
                             QStringLiteral(
                                 "If you forgot your database password, please try first to list out all "
                                 "your passwords ever used on the computer and then try them one by one."))};
    // The newer-format code is tested inside this branch so that it gets the same message, with
    // reason and code; only its paragraph differs.
    default: {
        // The words say which check failed; the code stays for the manual.
        const QString sWhy = _CDbItem::openErrorText(nErr);
        // The reason brings its own leading blank, so without one the default text reads "Failed
        // to open the database. (ErrCode: -7)" for a code of -7. The arg() call binds to the last
        // literal alone, so a %1 in the translated sentence or the reason is not replaced.
        const QString sMsg = g_xOpt.msgOf(QStringLiteral("Prompt.Failure.OpenDb"),
                                          QStringLiteral("Failed to open the database.")) +
                             (sWhy.isEmpty() ? QString() : QLatin1Char(' ') + sWhy) +
                             QStringLiteral(" (ErrCode: %1)").arg(nErr);
        // A newer program's file is not damaged: nothing sends the user to a repair.
        if (nErr == _CDbItem::kErrNewerFormat)
            return {sMsg, g_xOpt.msgOf(QStringLiteral("Prompt.Info.DbNewerFormat"),
                                       QStringLiteral("The file is left unchanged. Open it with the newer "
                                                      "version of the program that made it."))};
        return {sMsg, troubleshooting()};
    }
    }
}
