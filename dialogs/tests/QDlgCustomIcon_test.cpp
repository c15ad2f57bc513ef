// Custom icon dialog on a real database: import (a file that is no image, SVG, scaling
// checked on the exported BMP headers, Esc through the progress hook), export names and
// overwrites, delete with and without the prompt, replace, caption edits, filter, sorts,
// the button states and accepting by double click.
#include "dialogs/QDlgCustomIcon.h"

#include "DialogsTestEnv.h"
#include "core/LocalFile.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/ProgressHook.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiResponder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Each test works on its own temporary folder, database and reset settings. The helpers find the
// dialog's widgets by object name, so a renamed widget makes findChild() return null, and callers
// here dereference the result unchecked.
class QDlgCustomIconTest : public ::testing::Test
{
protected:
    // The settings are reset before anything else because the dialog stores folders in g_xOpt, and
    // a folder kept from an earlier test would spoil the path checks. QImage::save() creates no
    // folders, so "img" has to exist before png() is called.
    void SetUp() override
    {
        dialogs_test::resetSettings();
        m_sDir = QString::fromStdString(m_xDir.path());
        m_pDb = dialogs_test::createDb(m_sDir + QStringLiteral("/icons.kvx"));
        ASSERT_TRUE(m_pDb);
        QDir(m_sDir).mkdir(QStringLiteral("img"));
        QDir(m_sDir).mkdir(QStringLiteral("out"));
    }
    // Writes a one-colour test image and returns its full path. The base name matters, since the
    // dialog turns it into the caption of an imported icon. A subfolder in pszName must exist
    // beforehand. The check is an EXPECT because an ASSERT can't be used in a function that
    // returns a value.
    QString png(const char* pszName, int nWidth, int nHeight, QColor c = Qt::red)
    {
        QImage img(nWidth, nHeight, QImage::Format_ARGB32);
        img.fill(c);
        img.setPixelColor(0, 0, Qt::white); // the corner colour becomes transparent when loaded
        const QString s = m_sDir + QStringLiteral("/img/") + QLatin1String(pszName);
        EXPECT_TRUE(img.save(s, "PNG"));
        return s;
    }
    static QListWidget* list(QDlgCustomIcon& d) { return d.findChild<QListWidget*>(QStringLiteral("Icons")); }
    static QPushButtonEx* button(QDlgCustomIcon& d, const char* pszName)
    {
        return d.findChild<QPushButtonEx*>(QLatin1String(pszName));
    }
    static QStringList captions(QDlgCustomIcon& d)
    {
        QStringList v;
        for (int i = 0; i < list(d)->count(); ++i)
            v << list(d)->item(i)->text();
        return v;
    }
    // The icon id travels with the row in Qt::UserRole, so it stays right when sorting or deleting
    // moves rows and the row number no longer equals the id.
    static _TIconID idAt(QDlgCustomIcon& d, int i)
    {
        return list(d)->item(i)->data(Qt::UserRole).toLongLong();
    }
    // Width and height from a BMP file's header.
    static QSize bmpSize(const QString& sPath)
    {
        QFile f(sPath);
        if (!f.open(QIODevice::ReadOnly))
            return QSize();
        // 26 bytes are just enough: the width is a 32-bit value at offset 18 and the height one at
        // offset 22, which ends at byte 26. A shorter file or one without the "BM" mark gives an
        // invalid QSize, which equals none of the expected sizes.
        const QByteArray x = f.read(26);
        if (x.size() < 26 || !x.startsWith("BM"))
            return QSize();
        // BMP stores a negative height when its rows run from top to bottom, hence qAbs(). The
        // values are little-endian in the file whatever the machine uses.
        return QSize(qFromLittleEndian<qint32>(x.constData() + 18),
                     qAbs(qFromLittleEndian<qint32>(x.constData() + 22)));
    }
    // Exports the selection into the "out" folder and answers the information box.
    void exportSelected(QDlgCustomIcon& d)
    {
        // Both answers are queued before the click, because click() returns only after the dialogs
        // it opened are done. Their order is that of the dialogs: first the folder picker, then
        // the information box. The trailing slash is deliberate input: the import test expects the
        // remembered folder without it.
        _CUiResponder::push(_CUiResponder::_CAnswer::files({m_sDir + QStringLiteral("/out/")}));
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        button(d, "Export")->click();
    }

    // Members are destroyed in reverse order, so the database is closed before its folder goes
    // away. Keep m_xDir ahead of m_pDb.
    tarnel_test::TempDir m_xDir;
    QString m_sDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

TEST_F(QDlgCustomIconTest, EmptyDatabase)
{
    QDlgCustomIcon d(nullptr, m_pDb.get());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Custom icons"));
    EXPECT_EQ(list(d)->count(), 0);
    // These four act on selected icons, so an empty list leaves them off, while Import needs no
    // selection.
    for (const char* p : {"Export", "Delete", "Replace", "Apply"})
        EXPECT_FALSE(button(d, p)->isEnabled()) << p;
    EXPECT_TRUE(button(d, "Import")->isEnabled());
    EXPECT_EQ(list(d)->iconSize(), QSize(16, 16));
    d.onFindIcon(QStringLiteral("x"));
    EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("NoMatch"))->isHidden());
    // Clearing the filter doesn't hide the label here, since the list has no row to show with or
    // without a filter.
    d.onFindIcon(QString());
    EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("NoMatch"))->isHidden());
    d.accept();
    // -1 stands for "no icon": accepting without a row must not yield 0, which is a valid icon id.
    EXPECT_EQ(d.selectedIconID(), -1);
}

TEST_F(QDlgCustomIconTest, ImportScalesStoresAsBmpAndExports)
{
    // Neither square nor small: 200 x 50 is stored as 96 x 96, as the exported header shows
    // further down. The 16 x 16 and 24 x 24 images are within that limit and keep their size.
    const QString sWide = png("Wide.png", 200, 50);
    const QString sSmall = png("Small.png", 16, 16, Qt::blue);
    const QString sBad = m_sDir + QStringLiteral("/img/bad.png");
    ASSERT_TRUE(dialogs_test::writeFile(sBad, "not an image"));
    const QString sSvg = m_sDir + QStringLiteral("/img/Arrow.svg");
    ASSERT_TRUE(
        dialogs_test::writeFile(sSvg, "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'><rect "
                                      "width='24' height='24' fill='green'/></svg>"));
    // A second source folder, used to find out which folder is remembered when the chosen files
    // come from two places.
    QDir(m_sDir).mkdir(QStringLiteral("img/last"));
    const QString sLast = png("last/Last.png", 10, 10);

    const _CUiResponder::_CScope xResponder;
    QDlgCustomIcon d(nullptr, m_pDb.get());
    // The unreadable file sits between two good ones, so the result shows that it is skipped and
    // that the import goes on after it.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sWide, sBad, sSmall}));
    button(d, "Import")->click();
    EXPECT_EQ(_CUiResponder::shown().last().sTitle, QStringLiteral("Import custom icons"));
    // value(1) gives an empty string when the line is absent, so a changed dialog fails the
    // comparison instead of stopping the program on a bad index.
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(1),
              QStringLiteral("Images (*.png *.jpeg *.jpg *.gif *.svg *.bmp *.webp);;All files (*)"));
    EXPECT_EQ(captions(d), QStringList({QStringLiteral("Wide"), QStringLiteral("Small")}));
    EXPECT_EQ(g_xOpt.m_sAppPathIconsExtra, m_sDir + QStringLiteral("/img"));
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sSvg, sLast}));
    button(d, "Import")->click();
    EXPECT_EQ(captions(d), QStringList({QStringLiteral("Wide"), QStringLiteral("Small"),
                                        QStringLiteral("Arrow"), QStringLiteral("Last")}));
    // The files came from "img" and then "img/last", and the folder of the last one is kept.
    EXPECT_EQ(g_xOpt.m_sAppPathIconsExtra, m_sDir + QStringLiteral("/img/last"));
    // Row 2 is the SVG. Its caption alone would not prove that the drawing was rendered into an
    // icon.
    EXPECT_FALSE(list(d)->item(2)->icon().isNull());

    // Export all: the files' headers show the stored sizes.
    list(d)->selectAll();
    EXPECT_TRUE(button(d, "Export")->isEnabled());
    EXPECT_FALSE(button(d, "Replace")->isEnabled()); // several selected
    exportSelected(d);
    // Export remembers its folder in a different setting from Import, so the two don't overwrite
    // each other.
    EXPECT_EQ(g_xOpt.m_sAppPathUserFiles, m_sDir + QStringLiteral("/out"));
    EXPECT_EQ(bmpSize(m_sDir + QStringLiteral("/out/Wide.bmp")), QSize(96, 96));
    EXPECT_EQ(bmpSize(m_sDir + QStringLiteral("/out/Small.bmp")), QSize(16, 16));
    EXPECT_EQ(bmpSize(m_sDir + QStringLiteral("/out/Arrow.bmp")), QSize(24, 24));
    const auto& xInfo = _CUiResponder::shown().last();
    EXPECT_EQ(xInfo.sKind, QStringLiteral("Info"));
    // Just the beginning is compared, as the text continues after this sentence. The folder is
    // looked for separately among the lines.
    EXPECT_TRUE(xInfo.text().startsWith(
        QStringLiteral("4 icon(s) successfully exported as .bmp files in the specified directory.")));
    EXPECT_TRUE(xInfo.vLines.contains(m_sDir + QStringLiteral("/out")));

    // Over existing files: No skips, and with nothing written no information box.
    const int nShown = _CUiResponder::shown().size();
    list(d)->clearSelection();
    // A single row is selected, so one existing file, Wide.bmp, is met and one No is enough.
    list(d)->item(0)->setSelected(true);
    _CUiResponder::push(_CUiResponder::_CAnswer::files({m_sDir + QStringLiteral("/out")}));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    button(d, "Export")->click();
    // The two new entries are the folder picker and the overwrite question. An information box
    // would have made it three.
    ASSERT_EQ(_CUiResponder::shown().size(), nShown + 2);
    EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Question"));
    EXPECT_TRUE(_CUiResponder::shown().last().vLines.contains(m_sDir + QStringLiteral("/out/Wide.bmp")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(QDlgCustomIconTest, ExportNames)
{
    const QString sImg = png("a.png", 8, 8);
    // The id is chosen so that the fallback name shows its base: without a caption the file is
    // named after the id in hexadecimal, and 26 is 1a, giving "1a.bmp".
    ASSERT_EQ(m_pDb->replaceCustomIcon(26, sImg), 26); // no caption
    const _TIconID nMap = m_pDb->replaceCustomIcon(-1, sImg);
    // The text after the last dot counts as a suffix and is replaced, so "Map 2.5" becomes "Map
    // 2.bmp".
    ASSERT_TRUE(m_pDb->setHint(_CDbItem::getCustomIconPath(nMap, true), QStringLiteral("Map 2.5")));
    const _TIconID nEvil = m_pDb->replaceCustomIcon(-1, sImg);
    // A caption that would lead out of the folder if used as a path. With slashes turned into
    // underscores it reads ".._.._up"; dropping the leading dots leaves "_.._up", and cutting at
    // the last dot leaves "_.", so the file is "_..bmp".
    ASSERT_TRUE(m_pDb->setHint(_CDbItem::getCustomIconPath(nEvil, true), QStringLiteral("../../up")));
    const _CUiResponder::_CScope xResponder;
    QDlgCustomIcon d(nullptr, m_pDb.get());
    EXPECT_TRUE(captions(d).contains(QStringLiteral("Untitled")));
    list(d)->selectAll();
    exportSelected(d);
    // The listing covers "out" itself, so a file written elsewhere would be missing here and fail
    // the comparison.
    const QStringList vFiles = QDir(m_sDir + QStringLiteral("/out")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(vFiles,
              QStringList({QStringLiteral("1a.bmp"), QStringLiteral("Map 2.bmp"), QStringLiteral("_..bmp")}));

    // Captions made of nothing but dots end up empty and fall back to the id's name, like the
    // empty caption. Slashes, backslashes and control characters become underscores, leading
    // blanks and dots are dropped, and an existing suffix gives way to the new one.
    struct
    {
        const char* pszCaption;
        const char* pszName;
    } const vCases[] = {
        {"Map 2.5", "Map 2.bmp"},
        {"", "1a.bmp"},
        {".", "1a.bmp"},
        {"..", "1a.bmp"},
        {"a/b\\c", "a_b_c.bmp"},
        {"  .hidden", "hidden.bmp"},
        {"tab\there", "tab_here.bmp"},
        {"x.png", "x.bmp"},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(QDlgCustomIcon::exportFileNameOf(QString::fromUtf8(c.pszCaption), QStringLiteral("1a"),
                                                   QStringLiteral("bmp")),
                  QString::fromUtf8(c.pszName))
            << c.pszCaption;
    // The limit is in UTF-8 bytes, not characters. This letter takes two bytes, so 150 of them
    // need 300; 98 letters are 196 bytes, and ".bmp" brings the name to exactly 200.
    const QString sLong = QDlgCustomIcon::exportFileNameOf(QString(150, QChar(0x00e9)), QStringLiteral("1a"),
                                                           QStringLiteral("bmp"));
    EXPECT_LE(sLong.toUtf8().size(), 200);
    EXPECT_TRUE(sLong.endsWith(QStringLiteral(".bmp")));
    EXPECT_EQ(sLong.size(), 98 + 4);
}

TEST_F(QDlgCustomIconTest, DeleteResetsItemsAndLabels)
{
    const QString sImg = png("a.png", 8, 8);
    // New icons in an empty database are numbered from 0, and the row and id checks below rely on
    // the ids 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m_pDb->replaceCustomIcon(-1, sImg), i);
    const QString sItem = _CDbLayout::sDataRoot + QStringLiteral("item/");
    ASSERT_TRUE(m_pDb->getFolder(sItem, true));
    // The item is given icon 1 and the label below icon 2, so each of the two deletions has one
    // user to reset.
    ASSERT_TRUE(m_pDb->setAppDataAt(sItem, 0, 1));
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("L"), -1).isEmpty());
    _CLabelRoot& xLabels = *_CDbTableOps::labels(*m_pDb);
    xLabels.itemOf(QStringLiteral("L"))->m_nIconId = 2;

    const _CUiResponder::_CScope xResponder;
    QDlgCustomIcon d(nullptr, m_pDb.get());
    // The signal carries the vector of deleted ids, one emission per deletion, which lets other
    // views drop those icons.
    QSignalSpy xDeleted(&d, &QDlgCustomIcon::customIconDeleted);
    // With the prompt: No keeps everything.
    g_xOpt.m_bAppPromptOnCustomIconsDeletion = true;
    list(d)->item(1)->setSelected(true);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    button(d, "Delete")->click();
    EXPECT_EQ(list(d)->count(), 3);
    EXPECT_EQ(xDeleted.count(), 0);
    // After the No the row is still selected, so the second click acts on the same icon without
    // selecting again.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    button(d, "Delete")->click();
    ASSERT_EQ(xDeleted.count(), 1);
    EXPECT_EQ(xDeleted.at(0).at(0).value<std::vector<_TIconID>>(), std::vector<_TIconID>({1}));
    // An item that used the deleted icon is set to -1, so it doesn't keep an id that no longer has
    // a picture.
    EXPECT_EQ(m_pDb->getAppDataAt(sItem, 0, 0), -1);
    EXPECT_FALSE(m_pDb->exists(_CDbItem::getCustomIconPath(1, true)));
    // Without the prompt: no question.
    g_xOpt.m_bAppPromptOnCustomIconsDeletion = false;
    // The prompt setting was switched while the dialog is open, so it has to be read at the click
    // and not once in the constructor.
    const int nShown = _CUiResponder::shown().size();
    // Rows close up after a deletion: icon 2 has moved from row 2 to row 1 but keeps its id.
    list(d)->clearSelection();
    list(d)->item(1)->setSelected(true); // icon 2
    button(d, "Delete")->click();
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);
    ASSERT_EQ(xDeleted.count(), 2);
    EXPECT_EQ(xDeleted.at(1).at(0).value<std::vector<_TIconID>>(), std::vector<_TIconID>({2}));
    // The reference was taken before the dialog opened, so this checks that the loaded label tree
    // is changed in place and not merely the database.
    EXPECT_EQ(xLabels.itemOf(QStringLiteral("L"))->m_nIconId, -1);
    EXPECT_EQ(list(d)->count(), 1);
    EXPECT_EQ(idAt(d, 0), 0);
}

TEST_F(QDlgCustomIconTest, ReplaceCaptionFilterSortsAndAccept)
{
    // An icon added with -1 takes its caption from the file's base name, unlike the explicit id in
    // ExportNames. The mixed case matters for the sorts below.
    for (const char* p : {"Circle", "arrow", "Box"})
        ASSERT_GE(m_pDb->replaceCustomIcon(-1, png((QByteArray(p) + ".png").constData(), 8, 8)), 0);
    const _CUiResponder::_CScope xResponder;
    QDlgCustomIcon d(nullptr, m_pDb.get());
    EXPECT_EQ(captions(d),
              QStringList({QStringLiteral("Circle"), QStringLiteral("arrow"), QStringLiteral("Box")}));

    // Replace keeps id and caption.
    QSignalSpy xReplaced(&d, &QDlgCustomIcon::customIconReplaced);
    list(d)->setCurrentRow(1);
    EXPECT_TRUE(button(d, "Replace")->isEnabled());
    // The cache key changes when the row receives another icon, so comparing it proves that the
    // list was refreshed and not just the database.
    const qint64 nOldKey = list(d)->item(1)->icon().cacheKey();
    // The file is named unlike the icon, otherwise a caption wrongly taken from the new file would
    // go unnoticed.
    const QString sNew = png("green.png", 8, 8, Qt::green);
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sNew}));
    button(d, "Replace")->click();
    ASSERT_EQ(xReplaced.count(), 1);
    EXPECT_EQ(xReplaced.at(0).at(0).toLongLong(), 1);
    EXPECT_EQ(xReplaced.at(0).at(1).toString(), sNew);
    EXPECT_EQ(list(d)->item(1)->text(), QStringLiteral("arrow"));
    EXPECT_EQ(m_pDb->getCustomIconHint(1, QString()), QStringLiteral("arrow"));
    EXPECT_NE(g_xOpt.m_sAppPathIconsExtra, m_sDir + QStringLiteral("/img")); // Replace does not change it
    EXPECT_NE(list(d)->item(1)->icon().cacheKey(), nOldKey);

    // An emptied caption shows "Untitled" and stores the empty caption.
    list(d)->setCurrentRow(2);
    // Stands in for the in-place editor: the text is set on the item and the slot is called by
    // hand. The slot receives no row, so row 2 is made current first.
    list(d)->item(2)->setText(QString());
    d.onIconLabelTextEdited();
    EXPECT_EQ(list(d)->item(2)->text(), QStringLiteral("Untitled"));
    EXPECT_TRUE(m_pDb->getCustomIconHint(2, QString()).isEmpty());

    // Filter and sorts.
    d.onFindIcon(QStringLiteral("AR"));
    EXPECT_FALSE(list(d)->isRowHidden(1));
    EXPECT_TRUE(list(d)->isRowHidden(0));
    EXPECT_EQ(list(d)->currentRow(), 1);
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("NoMatch"))->isHidden());
    d.onFindIcon(QString());
    EXPECT_FALSE(list(d)->isRowHidden(0));
    EXPECT_EQ(list(d)->currentRow(), 0);
    d.onSortAlphabetDescending();
    EXPECT_EQ(button(d, "Sort")->text(), QStringLiteral("Sort by alphabet, Descending"));
    // The sort is case-sensitive, with capitals before small letters: C, U, a when ascending. The
    // emptied caption takes part as the shown "Untitled", since an empty text would come first in
    // the ascending order.
    EXPECT_EQ(captions(d),
              QStringList({QStringLiteral("arrow"), QStringLiteral("Untitled"), QStringLiteral("Circle")}));
    d.onSortAlphabetAscending();
    EXPECT_EQ(captions(d),
              QStringList({QStringLiteral("Circle"), QStringLiteral("Untitled"), QStringLiteral("arrow")}));
    // A new import goes to the end; the date-added sort restores the database's order.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({png("Aaa.png", 8, 8)}));
    button(d, "Import")->click();
    // "Aaa" would be first in the ascending order just set, so its place at the end shows that an
    // import doesn't sort again.
    EXPECT_EQ(captions(d).last(), QStringLiteral("Aaa"));
    d.onSortByDateAdded();
    EXPECT_EQ(captions(d), QStringList({QStringLiteral("Circle"), QStringLiteral("arrow"),
                                        QStringLiteral("Untitled"), QStringLiteral("Aaa")}));

    // A double click (the list's signal) accepts with the row's id.
    list(d)->setCurrentRow(1);
    // Sent by hand, as no real mouse event is needed to test the connection. After the date sort
    // row 1 is "arrow" again, whose id is 1.
    emit list(d)->itemDoubleClicked(list(d)->item(1));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.selectedIconID(), 1);
}

TEST_F(QDlgCustomIconTest, EscDuringImportKeepsTheIconsDone)
{
    const QStringList vFiles{png("One.png", 8, 8), png("Two.png", 8, 8), png("Three.png", 8, 8)};
    const _CUiResponder::_CScope xResponder;
    QDlgCustomIcon d(nullptr, m_pDb.get());
    // The third progress step reports Esc. It comes before the third file is stored, so two of the
    // three icons remain.
    const _CProgressHook::_CScope xEsc(3, true);
    _CUiResponder::push(_CUiResponder::_CAnswer::files(vFiles));
    button(d, "Import")->click();
    EXPECT_EQ(captions(d), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
    std::vector<_TIconID> vIds;
    // The database is asked as well as the list: a cancelled import keeps what it has stored and
    // does not roll it back.
    m_pDb->selectCustomIcons(vIds);
    EXPECT_EQ(vIds.size(), 2u);
}

} // namespace
