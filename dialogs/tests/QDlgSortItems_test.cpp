// The sort dialogs: the untouched defaults, the case box following the key, and each
// opening starting from the defaults.
#include "dialogs/QDlgSortItems.h"

#include "DialogsTestEnv.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs one scenario against any sort dialog class whose widgets carry the expected object names,
// so the info-item and label-item dialogs are held to the same behaviour. It accepts one dialog
// untouched to pin the defaults, changes every choice in a second, and opens a third to see that
// nothing carried over.
template <typename Dlg> void checkTwin(const char* pszTitle)
{
    dialogs_test::resetSettings();
    {
        Dlg d(nullptr);
        EXPECT_EQ(d.windowTitle(), QString::fromLatin1(pszTitle));
        d.accept();
        EXPECT_EQ(d.sortKey(), 0);
        EXPECT_EQ(d.sortOrder(), Qt::AscendingOrder);
        EXPECT_EQ(d.caseSensitivity(), Qt::CaseInsensitive);
        EXPECT_FALSE(d.isRecursive());
    }
    Dlg d(nullptr);
    // Because Dlg is a template parameter, the call needs the template keyword to parse as a
    // member template.
    auto* pCase = d.template findChild<QCheckBox*>(QStringLiteral("Case"));
    // The box is ticked before the key changes. The second key disables it but leaves the tick,
    // and that is why caseSensitivity() still reports CaseSensitive after accept().
    pCase->click();
    d.template findChild<QRadioButton*>(QStringLiteral("BySecondKey"))->click();
    EXPECT_FALSE(pCase->isEnabled());
    EXPECT_TRUE(pCase->isChecked());
    d.template findChild<QRadioButton*>(QStringLiteral("Descending"))->click();
    d.template findChild<QCheckBox*>(QStringLiteral("Recursive"))->click();
    d.accept();
    EXPECT_EQ(d.sortKey(), 1);
    EXPECT_EQ(d.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(d.caseSensitivity(), Qt::CaseSensitive);
    EXPECT_TRUE(d.isRecursive());
    // Going back to the name key enables the case box again, even after the dialog was accepted.
    d.template findChild<QRadioButton*>(QStringLiteral("ByName"))->click();
    EXPECT_TRUE(pCase->isEnabled());
    // A new opening starts from the defaults again.
    Dlg d2(nullptr);
    EXPECT_FALSE(d2.template findChild<QCheckBox*>(QStringLiteral("Case"))->isChecked());
    EXPECT_TRUE(d2.template findChild<QRadioButton*>(QStringLiteral("ByName"))->isChecked());
}

TEST(QDlgSortItems, DefaultsAndTheCaseBoxFollowingTheKey)
{
    checkTwin<QDlgSortInfoItems>("Sort child info items");
    checkTwin<QDlgSortLabelItems>("Sort child label items");
}

} // namespace
