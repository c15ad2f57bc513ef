// The preferred-document choice and backup names.
#include "model/BackupName.h"
#include "model/PreferredFile.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

// Checks two choices of a file name through tables of cases. chooseByPreference takes names in
// folder order and a list in which ">" separates ranks and ";" separates equal extensions: the
// best rank that has a file wins, and within it the first file in the folder. _CBackupName::make
// builds a path from the database, a folder, a date and two flags, and has to avoid the path of
// the database itself.
TEST(PreferredFile, ChoiceByPreferenceList)
{
    const QString sDefault = QStringLiteral("html;qrich;txt;md;rtf>htm;xhtml>png;jpg;jpeg;gif;bmp");
    // With " PNG;.JPG > txt " the ranks become "png", "jpg " and then " txt". So b.png is chosen,
    // while a.txt and c.jpg match nothing because of the blanks. Empty parts, as in ">>;;txt", are
    // passed over.
    struct
    {
        const char* pszFiles; // "|"-separated, in folder order
        const char* pszList;
        const char* pszChosen;
    } const vCases[] = {
        {"b.txt|a.png", nullptr, "b.txt"},
        {"a.png|c.gif", nullptr, "a.png"},
        {"c.gif|a.png", nullptr, "c.gif"},
        {"x.xhtml|y.JPG|z.MD", nullptr, "z.MD"},
        {"x.xhtml|y.jpg", nullptr, "x.xhtml"},
        {"a.doc|b", nullptr, ""},
        {"", nullptr, ""},
        // Trimmed, lower-cased, dots removed; blanks beside ">" stay part of the extension.
        {"a.txt|b.png|c.jpg", " PNG;.JPG > txt ", "b.png"},
        {"a.txt|c.jpg", " PNG;.JPG > txt ", ""},
        {"a.txt", "  ", ""},
        {"a.txt", ">>;;txt", "a.txt"},
    };
    for (const auto& c : vCases) {
        // Skipping empty parts turns "" into an empty list, not a list with one empty name.
        const QStringList vFiles = QString::fromUtf8(c.pszFiles).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        const QString sList = c.pszList ? QString::fromUtf8(c.pszList) : sDefault;
        EXPECT_EQ(_CPreferredFile::chooseByPreference(vFiles, sList), QString::fromUtf8(c.pszChosen))
            << c.pszFiles << " / " << qPrintable(sList);
    }
    EXPECT_EQ(_CPreferredFile::startPages().first(), QStringLiteral("index.html"));
    EXPECT_EQ(_CPreferredFile::startPages().size(), 6);
}

TEST(BackupName, FromTheDateAndTheTwoFlags)
{
    tarnel_test::TempDir xDir;
    const QString sRoot = QString::fromStdString(xDir.path());
    // Just "bak" is made, so "/missing" below is a folder that does not exist and the backup falls
    // back to the database's own folder.
    ASSERT_TRUE(QDir(sRoot).mkpath(QStringLiteral("bak")));
    const QString sDb = sRoot + QStringLiteral("/notes.kvx");
    const QDate d(2024, 3, 7);
    // The month and day are padded to two digits, so 7 March 2024 gives 20240307. Without bExt the
    // ".kvx" is replaced by ".bak", with it ".bak" is added behind. Slashes at the end of the
    // folder, as in "/bak//", do not show in the result.
    struct
    {
        const char* pszFolder;
        bool bDate, bExt;
        const char* pszName;
    } const vCases[] = {
        {"", true, true, "/notes_20240307.kvx.bak"}, {"", false, false, "/notes.bak"},
        {"", false, true, "/notes.kvx.bak"},         {"", true, false, "/notes_20240307.bak"},
        {"/missing", false, false, "/notes.bak"},    {"/bak", true, true, "/bak/notes_20240307.kvx.bak"},
        {"/bak//", false, false, "/bak/notes.bak"},
    };
    for (const auto& c : vCases) {
        // An empty case has to pass an empty folder, not sRoot, to test the default.
        const QString sFolder = *c.pszFolder ? sRoot + QString::fromUtf8(c.pszFolder) : QString();
        EXPECT_EQ(_CBackupName::make(sDb, sFolder, d, c.bDate, c.bExt), sRoot + QString::fromUtf8(c.pszName))
            << c.pszFolder << c.bDate << c.bExt;
    }
}

TEST(BackupName, NeverTheDatabaseFileItself)
{
    tarnel_test::TempDir xDir;
    const QString sDb = QString::fromStdString(xDir.file("old.bak"));
    QFile f(sDb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Replacing the extension of old.bak would give old.bak again and the backup would overwrite
    // its source, so the suffix is added to the whole name: old.bak.bak.
    EXPECT_EQ(_CBackupName::make(sDb, QString(), QDate(2024, 1, 1), false, false),
              sDb + QStringLiteral(".bak"));
    // The date already makes the name differ, so no second suffix is added.
    EXPECT_EQ(_CBackupName::make(sDb, QString(), QDate(2024, 1, 1), true, false),
              QString::fromStdString(xDir.file("old_20240101.bak")));
}
