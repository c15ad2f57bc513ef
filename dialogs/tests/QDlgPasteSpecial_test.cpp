// Paste-special dialog over the application clipboard (in-process data under offscreen):
// no data, unusable data, image plus text, the exact rich-text format name, accepting by
// double click, and the remembered storage choice.
#include "dialogs/QDlgPasteSpecial.h"

#include "DialogsTestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Fills the application clipboard, builds a dialog on it and checks which formats are offered,
// which one is preselected and what accept() stores. The clipboard has to be set before the dialog
// is constructed. The format ends up in the dialog's m_sFormat, while the storage choice goes to
// the static s_bImgAsAttachment, which outlives the dialog; SetUp therefore clears it, and the
// order of dialogs inside a test matters.
class QDlgPasteSpecialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        QDlgPasteSpecial::s_bImgAsAttachment = false;
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    // The clipboard takes ownership of the data, so callers allocate a new object each time and
    // never delete it.
    static void setClipboard(QMimeData* p) { QApplication::clipboard()->setMimeData(p); }
    // Lists the format captions and marks the checked one with an asterisk. The list is empty both
    // without a "Formats" box and with a box that has no buttons, so tests that care check the box
    // separately.
    static QStringList offered(QDlgPasteSpecial& d)
    {
        QStringList v;
        if (auto* pBox = d.findChild<QGroupBox*>(QStringLiteral("Formats")))
            for (auto* p : pBox->findChildren<QRadioButton*>())
                v << p->text() + (p->isChecked() ? QStringLiteral("*") : QString());
        return v;
    }
    static QPushButton* ok(QDlgPasteSpecial& d)
    {
        for (auto* p : d.findChildren<QPushButton*>())
            if (p->text() == QLatin1String("OK"))
                return p;
        return nullptr;
    }
};

TEST_F(QDlgPasteSpecialTest, NoDataAndUnusableData)
{
    QApplication::clipboard()->clear();
    {
        QDlgPasteSpecial d(7, nullptr);
        EXPECT_EQ(d.opener(), 7);
        EXPECT_EQ(d.findChild<QGroupBox*>(QStringLiteral("Formats")), nullptr);
        // An empty clipboard gives no format box but leaves OK enabled; data of an unknown type,
        // further down, gives an empty box and disables OK.
        EXPECT_TRUE(ok(d)->isEnabled());
        // Set after construction, to show that accepting without an image resets the flag to
        // false.
        QDlgPasteSpecial::s_bImgAsAttachment = true;
        d.accept();
        EXPECT_TRUE(d.m_sFormat.isEmpty());
        EXPECT_FALSE(QDlgPasteSpecial::s_bImgAsAttachment);
    }
    auto* pData = new QMimeData;
    pData->setData(QStringLiteral("application/x-unknown"), "bytes");
    setClipboard(pData);
    QDlgPasteSpecial d(0, nullptr);
    ASSERT_TRUE(d.findChild<QGroupBox*>(QStringLiteral("Formats")));
    EXPECT_TRUE(offered(d).isEmpty());
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("NoClipData")));
    EXPECT_FALSE(ok(d)->isEnabled());
}

TEST_F(QDlgPasteSpecialTest, ImageAndTextAndTheStorageChoice)
{
    // The first round stores true and then accepts text, which resets the flag, so the second
    // round starts from false and stores false.
    for (bool bAttach : {true, false}) {
        auto* pData = new QMimeData;
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(Qt::red);
        pData->setImageData(img);
        pData->setText(QStringLiteral("words"));
        setClipboard(pData);
        QDlgPasteSpecial d(0, nullptr);
        // With both kinds present the image comes first and is preselected.
        EXPECT_EQ(offered(d),
                  QStringList({QStringLiteral("Image data (PNG)*"), QStringLiteral("Plain text (TEXT)")}));
        ASSERT_TRUE(d.findChild<QGroupBox*>(QStringLiteral("ImgStorage")));
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("Attachment"))->isChecked(),
                  QDlgPasteSpecial::s_bImgAsAttachment);
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("PasteRtf")), nullptr);
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("PasteImage"))->focusPolicy(), Qt::StrongFocus);
        // The storage buttons are exclusive among themselves only; checking one leaves the image
        // format checked, so accept() still reports "img".
        d.findChild<QRadioButton*>(bAttach ? QStringLiteral("Attachment") : QStringLiteral("Base64"))
            ->setChecked(true);
        d.accept();
        EXPECT_EQ(d.m_sFormat, QStringLiteral("img"));
        EXPECT_EQ(QDlgPasteSpecial::s_bImgAsAttachment, bAttach);
        // The next dialog starts with that choice.
        QDlgPasteSpecial d2(0, nullptr);
        EXPECT_EQ(d2.findChild<QRadioButton*>(QStringLiteral("Attachment"))->isChecked(), bAttach);
        EXPECT_EQ(d2.findChild<QRadioButton*>(QStringLiteral("Base64"))->isChecked(), !bAttach);
        if (bAttach) {
            // Another format accepted: the next image starts on Base64.
            d2.findChild<QRadioButton*>(QStringLiteral("PasteText"))->setChecked(true);
            // Accepting text clears the flag, although this dialog was opened with "Attachment"
            // checked.
            d2.accept();
            EXPECT_EQ(d2.m_sFormat, QStringLiteral("txt"));
            EXPECT_FALSE(QDlgPasteSpecial::s_bImgAsAttachment);
        }
    }
}

TEST_F(QDlgPasteSpecialTest, RichTextOnlyUnderTheExactFormatName)
{
    auto* pData = new QMimeData;
    // Neither of these two common MIME names is enough for the rich-text entry; only
    // s_pszRtfFormat below is.
    pData->setData(QStringLiteral("text/rtf"), "{\\rtf1 x}");
    pData->setData(QStringLiteral("application/rtf"), "{\\rtf1 x}");
    setClipboard(pData);
    {
        QDlgPasteSpecial d(0, nullptr);
        EXPECT_TRUE(offered(d).isEmpty());
    }
    pData = new QMimeData;
    pData->setData(QString::fromLatin1(QDlgPasteSpecial::s_pszRtfFormat), "{\\rtf1 x}");
    pData->setHtml(QStringLiteral("<b>x</b>"));
    // Plain text is offered although setText() is not called, because QMimeData also reports text
    // when it holds URLs.
    pData->setUrls({QUrl(QStringLiteral("https://example.org/"))});
    setClipboard(pData);
    QDlgPasteSpecial d(0, nullptr);
    EXPECT_EQ(offered(d),
              QStringList({QStringLiteral("Hyperlink (URL)*"), QStringLiteral("Web content (HTML)"),
                           QStringLiteral("Rich text format (RTF)"), QStringLiteral("Plain text (TEXT)")}));
    // Compared with a fresh button and not a constant, since the default focus policy can differ
    // by platform. The other formats checked here use StrongFocus.
    EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("PasteRtf"))->focusPolicy(),
              QRadioButton().focusPolicy());
    EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("PasteUrl"))->focusPolicy(), Qt::StrongFocus);
    d.findChild<QRadioButton*>(QStringLiteral("PasteRtf"))->setChecked(true);
    d.accept();
    EXPECT_EQ(d.m_sFormat, QStringLiteral("rtf"));
}

TEST_F(QDlgPasteSpecialTest, DoubleClickAccepts)
{
    auto* pData = new QMimeData;
    // The pixels stay unset, as only the presence of an image matters.
    pData->setImageData(QImage(4, 4, QImage::Format_RGB32));
    pData->setHtml(QStringLiteral("<i>y</i>"));
    setClipboard(pData);
    QDlgPasteSpecial d(0, nullptr);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // On a storage choice: accepted with the checked format.
    auto* pAttach = d.findChild<QRadioButton*>(QStringLiteral("Attachment"));
    QTest::mouseDClick(pAttach, Qt::LeftButton, Qt::NoModifier, pAttach->rect().center());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_sFormat, QStringLiteral("img"));

    QDlgPasteSpecial d2(0, nullptr);
    d2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d2));
    auto* pHtml = d2.findChild<QRadioButton*>(QStringLiteral("PasteHtml"));
    // The image is preselected, so the click first checks the HTML button and the double click
    // then accepts that format.
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, pHtml->rect().center());
    QTest::mouseDClick(pHtml, Qt::LeftButton, Qt::NoModifier, pHtml->rect().center());
    EXPECT_EQ(d2.result(), QDialog::Accepted);
    EXPECT_EQ(d2.m_sFormat, QStringLiteral("html"));
    // Holds whatever the first dialog stored, because accepting HTML resets the flag.
    EXPECT_FALSE(QDlgPasteSpecial::s_bImgAsAttachment);
}

} // namespace
