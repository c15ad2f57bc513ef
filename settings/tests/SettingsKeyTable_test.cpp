// The key table as a whole: every key, its default and text form, exactly the table's
// keys on save, and a load/save round trip of every member.
#include "settings/AppSettings.h"
#include "settings/tests/SettingsKeyTable_data.h"
#include "settings/tests/SettingsTestUtil.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using namespace settings_test;

namespace {

QString keyOf(const _CKeyRow& r)
{
    return QString::fromLatin1(r.pszKey);
}
QString typeOf(const _CKeyRow& r)
{
    return QString::fromLatin1(r.pszType);
}

// A scalar is stored under the key itself. The other types spread over several entries whose names
// start with the key, so they need the branches of the two functions below.
bool isScalar(const QString& sType)
{
    static const QSet<QString> s_vScalars = {"bool",   "int",  "uint", "int64", "double",
                                             "string", "size", "rect", "colour"};
    return s_vScalars.contains(sType);
}

// The keys and texts a save writes for a row at its default.
QMap<QString, QString> expectedDefaultEntries(const _CKeyRow& r)
{
    const QString k = keyOf(r), t = typeOf(r);
    QMap<QString, QString> m;
    if (isScalar(t)) {
        // The home folder differs between users, so the table holds a placeholder that is filled
        // in at run time.
        m.insert(k, QString::fromUtf8(r.pszDefault).replace(QStringLiteral("${HOME}"), QDir::homePath()));
    } else if (t == "disp" || t == "tree") {
        // At its default a format writes no font and no colours, just the image name, and for
        // trees the flag as well. An extra entry here would fail the check for unknown saved keys.
        m.insert(k + ".Background.ImgFn", QString());
        if (t == "tree")
            m.insert(k + ".AlternatingColors", "0");
    } else if (t == "charfmt") {
        // Unlike the pane formats, this type writes both colours even at the default, with
        // "transparent" for a background that is not set.
        m.insert(k + ".Foreground.Color", "#000000");
        m.insert(k + ".Background.Color", "transparent");
    } else if (t == "list" || t == "mru" || t == "map" || t == "styles") {
        // An empty collection still writes its count, and no items.
        m.insert(k + ".Count", "0");
    }
    return m; // "query": checked separately
}

// A value for a row that differs from its default, as the entries that store it.
QMap<QString, QString> otherValueEntries(const _CKeyRow& r)
{
    // The values must already be in the form a save produces, because the round trip compares
    // texts. A colour given as "red", for example, would come back as "#ff0000" and fail.
    const QString k = keyOf(r), t = typeOf(r);
    QMap<QString, QString> m;
    // A flag has just one other value, so it is worked out from the default in the table; the
    // fixed values below merely have to differ from theirs.
    if (t == "bool")
        m.insert(k, QString::fromLatin1(r.pszDefault) == "1" ? "0" : "1");
    else if (t == "int")
        m.insert(k, "4242");
    else if (t == "uint")
        m.insert(k, "4000000000");
    else if (t == "int64")
        m.insert(k, "9007199254740993");
    else if (t == "double")
        m.insert(k, "0.123457");
    else if (t == "string")
        m.insert(k, k == "App.NetworkProxy.Passwd" ? QString() : "v=1; x " + k);
    else if (t == "size")
        m.insert(k, "12,34");
    else if (t == "rect")
        m.insert(k, "1,2,3,4");
    else if (t == "colour")
        m.insert(k, "#123456");
    else if (t == "disp" || t == "tree" || t == "charfmt") {
        m.insert(k + ".FontFamily", "Serif");
        m.insert(k + ".FontSize", "10.5");
        m.insert(k + ".Bold", "1");
        m.insert(k + ".Strikeout", "1");
        m.insert(k + ".Foreground.Color", "#010203");
        m.insert(k + ".Background.Color", "#a0b0c0");
        if (t != "charfmt")
            m.insert(k + ".Background.ImgFn", "/img/x.png");
        if (t == "tree")
            m.insert(k + ".AlternatingColors", "1");
    } else if (t == "list") {
        // The count comes first in meaning: items are numbered from 0 and those at or beyond the
        // count are not part of the list.
        m.insert(k + ".Count", "2");
        m.insert(k + ".Item[0]", "a");
        m.insert(k + ".Item[1]", "b c");
    } else if (t == "map") {
        m.insert(k + ".Count", "2");
        m.insert(k + ".Item[0]", "a=1");
        // An item splits at its first equals sign, so this one is the key "b" with the value
        // "x=2".
        m.insert(k + ".Item[1]", "b=x=2");
    } else if (t == "mru") {
        const QString p = k + ".Item[0]";
        m.insert(k + ".Count", "1");
        m.insert(p + ".DbFilePath", "/d/x.kvx");
        m.insert(p + ".LastQsfPath", "/a/b/");
        m.insert(p + ".NavTabPos", "1");
        m.insert(p + ".OutlineViewWidth", "200");
        m.insert(p + ".LabelTreeViewWidth", "201");
        m.insert(p + ".InfoItemListWidth", "202");
        m.insert(p + ".AttachmentListHeight", "203");
        m.insert(p + ".RelationPaneWidth", "204");
        // The visited list is nested inside the record and has a count of its own, which must not
        // be mixed up with the count of the databases.
        m.insert(p + ".Visited.Count", "1");
        m.insert(p + ".Visited.Item[0]", "/v/");
        m.insert(p + ".DbTabColor", "#00ff00");
    } else if (t == "styles") {
        const QString p = k + ".Item[0]";
        m.insert(k + ".Count", "1");
        m.insert(p + ".ID", "300");
        m.insert(p + ".Name", "Mine");
        m.insert(p + ".FontSize", "12");
        m.insert(p + ".Bold", "1");
        m.insert(p + ".FontStyle", "1");
    } else if (t == "query") {
        // Two members stand for the whole saved search; the others keep their defaults and are not
        // compared.
        m.insert(k + ".Name", "saved q");
        m.insert(k + ".Match.Case", "1");
    }
    return m;
}

} // namespace

TEST(SettingsKeyTable, TableNamesEveryKeyOnceAndNoOther)
{
    QStringList vExpected;
    for (const _CKeyRow& r : s_vKeyTable)
        vExpected << keyOf(r);
    QStringList vActual = _CAppSettings::settingsKeyNames();
    // A set drops duplicates, so it is smaller than the list as soon as one key occurs twice.
    EXPECT_EQ(vActual.size(), QSet<QString>(vActual.begin(), vActual.end()).size()) << "a key is bound twice";
    QStringList vMissing, vExtra;
    // Both directions are searched, and the names collected, so a failure lists every missing and
    // every unexpected key at once.
    for (const QString& k : vExpected)
        if (!vActual.contains(k))
            vMissing << k;
    for (const QString& k : vActual)
        if (!vExpected.contains(k))
            vExtra << k;
    EXPECT_TRUE(vMissing.isEmpty()) << "missing: " << vMissing.join(' ').toStdString();
    EXPECT_TRUE(vExtra.isEmpty()) << "unexpected: " << vExtra.join(' ').toStdString();
}

TEST(SettingsKeyTable, EmptyEntriesGiveEveryDefaultAndSaveWritesExactlyTheTable)
{
    // No entries at all are given, so each member has to take the default of its binding.
    auto pOpt = loadedFrom();
    const _CKeyValEntries xSaved = savedFrom(*pOpt);
    QSet<QString> vExpectedKeys;
    for (const _CKeyRow& r : s_vKeyTable) {
        const QMap<QString, QString> m = expectedDefaultEntries(r);
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            vExpectedKeys.insert(it.key());
            // For an absent key stored gives a marker text and not an empty string, so an entry
            // that should be there with an empty value is told from one that was not written.
            EXPECT_EQ(stored(xSaved, it.key()), it.value()) << "key " << it.key().toStdString();
        }
    }
    // The loop above finds entries that are missing or wrong; this one finds entries the table
    // does not account for.
    for (auto it = xSaved.entries().cbegin(); it != xSaved.entries().cend(); ++it) {
        // expectedDefaultEntries returns nothing for the saved search, so its entries are passed
        // over here and sampled below.
        if (it.key().startsWith("Query.Item.Def."))
            continue;
        EXPECT_TRUE(vExpectedKeys.contains(it.key()))
            << "saved key not in the table: " << it.key().toStdString();
    }
    EXPECT_EQ(stored(xSaved, "Query.Item.Def.Name"), QString());
    EXPECT_EQ(stored(xSaved, "Query.Item.Def.ID"), "-1");
    EXPECT_EQ(stored(xSaved, "Query.Item.Def.Tweak.MergeTitles"), "1");
}

TEST(SettingsKeyTable, EveryKeyRoundTripsThroughLoadAndSave)
{
    // All keys go into one set of entries before loading, so a binding that reads or overwrites
    // the value of another key shows up.
    _CKeyValEntries xIn;
    QMap<QString, QString> mAll;
    for (const _CKeyRow& r : s_vKeyTable) {
        const QMap<QString, QString> m = otherValueEntries(r);
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            iniPut(xIn, it.key(), it.value());
            mAll.insert(it.key(), it.value());
        }
    }
    auto pOpt = loadedFrom(xIn);
    const _CKeyValEntries xOut = savedFrom(*pOpt);
    for (auto it = mAll.cbegin(); it != mAll.cend(); ++it)
        EXPECT_EQ(stored(xOut, it.key()), it.value()) << "key " << it.key().toStdString();

    // A second round gives the same text: nothing drifts.
    auto pOpt2 = loadedFrom(xOut);
    // The second round starts from saved text, so rounding or reformatting that changes a value
    // again on each pass would make the two texts differ.
    EXPECT_EQ(savedFrom(*pOpt2).serialize(), xOut.serialize());
}

TEST(SettingsKeyTable, PresentValuesConvertByTheirType)
{
    struct Case
    {
        const char* key;
        const char* stored;
        const char* saved;
    };
    // The first two cases set the rule: text that is present but does not convert gives 0, while
    // empty text gives the default. The pane size of 0.123457 is below the 0.15 that loading a
    // file holds to, so loadedFrom converts values without repairing them.
    const Case vCases[] = {
        {"App.Tweak.IntervalUpdateUI", "abc", "0"}, // does not convert: 0, not the default
        {"App.Tweak.IntervalUpdateUI", "", "700"},  // empty: the default
        {"App.Tweak.IntervalUpdateUI", " 650 ", "650"},
        {"App.UI.TrayIcon", "2", "1"},   // non-zero is true
        {"App.UI.TrayIcon", "yes", "0"}, // a word is false
        {"App.UI.FrameMaximized", "", "1"},
        {"App.UI.SearchResPaneSize", "0.1234567", "0.123457"},
        {"App.UI.SearchResPaneSize", "", "0.25"},
        {"View.EventLog.Width", "1e-7", "1e-07"},
        {"App.UI.FrameMinSize", "", "600,400"},
        {"App.UI.Language", "", ""},
        {"App.Path.Languages", "", ""},              // strings: empty stays empty
        {"Nav.Label.DefBackColor", "", "<missing>"}, // colours: empty is no colour, which is not written
        {"Nav.Label.DefBackColor", "red", "#ff0000"},
        {"App.Tweak.SizeLimitOfDbFile", "12345678901", "12345678901"},
        {"Nav.Outline.CalDatePosition", "-1", "0"}, // unsigned: no negative numbers
    };
    // Each case starts from fresh entries with a single key, so no case can affect the next.
    for (const Case& c : vCases) {
        _CKeyValEntries xIn;
        iniPut(xIn, c.key, QString::fromUtf8(c.stored));
        auto pOpt = loadedFrom(xIn);
        EXPECT_EQ(stored(savedFrom(*pOpt), c.key), QString::fromUtf8(c.saved)) << c.key << "=" << c.stored;
    }
}

TEST(SettingsKeyTable, EmptyEntriesSetTheDocumentedMembers)
{
    auto pOpt = loadedFrom();
    EXPECT_EQ(pOpt->m_nAppTweakIntervalUpdateUI, 700);
    EXPECT_EQ(pOpt->m_sAppPathLanguages, "./lang/");
    EXPECT_EQ(pOpt->m_szAppUIFrameMinSize, QSize(600, 400));
    EXPECT_EQ(pOpt->m_rcAppUIFrameGeometry, QRect(-1, -1, 0, 0));
    // Width and height of 0 make the rectangle empty; the position of -1,-1 alone would not.
    EXPECT_TRUE(pOpt->m_rcAppUIFrameGeometry.isEmpty());
    EXPECT_EQ(pOpt->m_nAppUIScreenIndex, -1);
    // 500 times 1024 times 1024.
    EXPECT_EQ(pOpt->m_nAppTweakSizeLimitOfDbFile, Q_INT64_C(524288000));
    EXPECT_EQ(pOpt->m_nViewRelationPaneDisplayMode, 2);
    // Exact comparison works here because 8.0 and 1.0 have exact binary forms.
    EXPECT_EQ(pOpt->m_dContentDefDocumentMargin, 8.0);
    EXPECT_EQ(pOpt->m_dHtmlEditZoomFactor, 1.0);
    EXPECT_EQ(pOpt->m_sAppUITreeLineColor, "gray");
    EXPECT_EQ(pOpt->m_nAppUITreeLinePenStyle, 3);
    EXPECT_EQ(pOpt->m_nAppUIIconSizeBadge, 10);
    EXPECT_EQ(pOpt->m_nAppUIForegroundOpacity, 255);
    EXPECT_EQ(pOpt->m_nAppUIBackgroundOpacity, 100);
    EXPECT_EQ(pOpt->m_clrNavLabelDefBackColor, QColor(230, 230, 230));
    EXPECT_EQ(pOpt->m_sNavCalendarTodayBackColor, "#48b1e9");
    EXPECT_EQ(pOpt->m_sAppPathDbFiles, QDir::homePath());
    EXPECT_FALSE(pOpt->m_xRichEditDefTxtFmt.m_clrForeground.isValid());
    EXPECT_FALSE(pOpt->m_xRelationAttachment.m_bAlternatingColors);
    // This format has a real black, while the one two lines up has no colour at all. An invalid
    // QColor is not equal to black, so the two defaults must not be swapped.
    EXPECT_EQ(pOpt->m_xDlgReplaceFmtFormat.m_clrForeground, QColor(Qt::black));
    EXPECT_EQ(pOpt->m_nLaunchCount, 0u);
    EXPECT_EQ(pOpt->m_nQueryMenuMaxSavedSearches, 32);
    EXPECT_EQ(pOpt->m_nRecentSearchPhrasesMax, 32);
}

TEST(SettingsKeyTable, KeysTheTableDoesNotNameAreDroppedOnSave)
{
    _CKeyValEntries xIn;
    iniPut(xIn, "Some.Old.Key", "1");
    iniPut(xIn, "App.UI.Language", "chs");
    auto pOpt = loadedFrom(xIn);
    const _CKeyValEntries xOut = savedFrom(*pOpt);
    // Saving starts from the members and not from the entries that were read, so a key without a
    // member has no way back into the text.
    EXPECT_FALSE(xOut.entries().contains("Some.Old.Key"));
    EXPECT_EQ(stored(xOut, "App.UI.Language"), "chs");
}

TEST(SettingsKeyTable, LineBreaksInValuesCannotInjectSettingsLines)
{
    auto pOpt = loadedFrom();
    pOpt->m_sAppTweakUriSchemes = "http://\nApp.UI.PasscodeToUnlock=evil\r\nx";
    pOpt->m_vMRUDBs.append(_CMruDbEntry());
    pOpt->m_vMRUDBs[0].m_sDbFilePath = "/a\nMRU.DBs.Count=9";
    // A map item holds key and value in one line, so it needs the same treatment as a plain text.
    pOpt->m_mP.insert("k", "v\nApp.UI.Language=evil");
    const QString sText = savedFrom(*pOpt).serialize();
    // The search text starts with a line feed because the words may well occur inside a value;
    // what must not happen is that they begin a line.
    EXPECT_FALSE(sText.contains("\nApp.UI.PasscodeToUnlock=evil"));
    EXPECT_FALSE(sText.contains("\nMRU.DBs.Count=9"));
    EXPECT_FALSE(sText.contains("\nApp.UI.Language=evil"));
    auto pBack = loadedFrom(_CKeyValEntries(sText));
    // The stored form has to be reversible: the text comes back with every line break in place,
    // not with the breaks removed.
    EXPECT_EQ(pBack->m_sAppTweakUriSchemes, pOpt->m_sAppTweakUriSchemes);
    EXPECT_EQ(pBack->m_sAppUIPasscodeToUnlock, QString());
    // One record was added, so a count of 9 taken from its path would show here.
    ASSERT_EQ(pBack->m_vMRUDBs.size(), 1);
    EXPECT_EQ(pBack->m_vMRUDBs[0].m_sDbFilePath, "/a\nMRU.DBs.Count=9");
    EXPECT_EQ(pBack->m_mP.value("k"), "v\nApp.UI.Language=evil");
    EXPECT_EQ(pBack->m_sAppUILanguage, QString());
}
