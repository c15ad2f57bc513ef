// The words of a failed open by its error code, as every command that opens a database for
// the user shows them.
#include "model/OpenFailure.h"

#include <gtest/gtest.h>

// Looks up a table of error codes with _COpenFailure::of and compares both texts of the result,
// the message and the paragraph that goes with it, word for word. A null pszInfo stands for the
// manual's paragraph, which is held once in sManual and compared with troubleshooting() at the
// end. A change of wording in the model therefore has to be made here as well.
TEST(OpenFailure, WordsByErrorCode)
{
    const QString sManual =
        QStringLiteral("Please consult the online User's Manual for troubleshooting solutions.");
    struct Case
    {
        int nErr;
        const char* pszMsg;
        const char* pszInfo; // null: the manual's paragraph
    };
    // Codes -23, -5 and -20 have a message of their own without the number. The others start with
    // the general sentence and end with the number, with a reason between them where one is known:
    // -6 has one, -1 has none.
    const Case vCases[] = {
        {-23, "Authentication method not supported.", nullptr},
        {-5, "The database cannot be accessed because it is being used by another process.",
         "Please press Alt+Tab or Command+Tab to switch over to the process."},
        {-20, "Incorrect database password.",
         "If you forgot your database password, please try first to list out all your passwords ever "
         "used on the computer and then try them one by one."},
        {-6,
         "Failed to open the database. Permission denied: the database file may not be written. (ErrCode: "
         "-6)",
         nullptr},
        {-1, "Failed to open the database. (ErrCode: -1)", nullptr},
        {-30,
         "Failed to open the database. The file holds no valid database header (it is empty, cut short "
         "or damaged at its start). (ErrCode: -30)",
         nullptr},
        {-34,
         "Failed to open the database. The file was made by a newer version of the program, in a format "
         "this version cannot read. (ErrCode: -34)",
         "The file is left unchanged. Open it with the newer version of the program that made it."},
    };
    for (const Case& c : vCases) {
        const _COpenFailure x = _COpenFailure::of(c.nErr);
        EXPECT_EQ(x.sMsg, QString::fromUtf8(c.pszMsg)) << c.nErr;
        // The code is streamed into the failure text because the loop would otherwise not tell
        // which row failed.
        EXPECT_EQ(x.sInfo, c.pszInfo ? QString::fromUtf8(c.pszInfo) : sManual) << c.nErr;
    }
    EXPECT_EQ(_COpenFailure::troubleshooting(), sManual);
}
