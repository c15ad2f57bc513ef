// The names of the UI macros and what each one is made from (generated once from the
// macro tables; UiMacros.cpp computes the values).
#pragma once

namespace uimacros {

// Display attributes and the prefix of their macros.
struct _SPrefix
{
    // Put in front of each suffix of s_vAttrMacros: "NavCalendar" and "FontSize" give the macro
    // NavCalendarFontSize.
    const char* pszPrefix;
    // Must be a key of the map in attrOfKey() (UiMacros.cpp), because update() reads the
    // attributes found for it without another fallback.
    const char* pszKey;
};
// Each row yields 25 macros: 11 single values and the 14 names of the BackColor family. The 12
// rows make 300 names.
constexpr _SPrefix s_vPrefixes[] = {
    {"AppUI", "App.UI"},
    {"NavOutlineTree", "Nav.Outline"},
    {"NavLabelTree", "Nav.Label"},
    {"NavThreadList", "Nav.Thread"},
    {"NavCalendar", "Nav.Calendar"},
    {"NavSavedSearches", "Nav.SavedSearches"},
    {"NavOverview", "Nav.Overview"},
    {"ResultsList", "Results.List"},
    {"RelationList", "Relation.Pane"},
    {"HtmlText", "HtmlEdit.DefTxtFmt"},
    {"RichText", "RichEdit.DefTxtFmt"},
    {"PlainText", "PlainEdit.DefTxtFmt"},
};

// Both enums here are unscoped and share the namespace, so an enumerator name can occur in only
// one of them. update() switches over them without a default branch: a new part needs its own case
// there, or its macros are not entered in the table.
enum _EAttrPart {
    FontFamily,
    FontSize,
    FontSizeMinor,
    FontWeight,
    FontStyle,
    TextDecoration,
    BackImg,
    TextColor,
    TextColorNoAlpha,
    // The one part that enters a whole family of names instead of a single macro.
    BackColorFamily
};
// Macros of one display attribute: prefix + suffix.
struct _SAttrMacro
{
    // Two suffixes may share a part: TextColor and ForeColor give the same value under two names.
    const char* pszSuffix;
    _EAttrPart ePart;
};
// Row order has no effect on the result, since the values end up in a map sorted by name. A name
// that occurred twice would keep the value inserted last.
constexpr _SAttrMacro s_vAttrMacros[] = {
    {"FontFamily", FontFamily},
    {"FontSize", FontSize},
    {"FontSizeMinor", FontSizeMinor},
    {"FontWeight", FontWeight},
    {"FontStyle", FontStyle},
    {"TextDecoration", TextDecoration},
    {"BackImg", BackImg},
    {"TextColor", TextColor},
    {"ForeColor", TextColor},
    {"TextColorNoAlpha", TextColorNoAlpha},
    {"ForeColorNoAlpha", TextColorNoAlpha},
    {"BackColor", BackColorFamily},
};

// A colour family: base name + suffix; variant 0 is the colour itself, 1-3 lighter, 4-6 darker.
struct _SFamilyMacro
{
    // An empty suffix stands for the base name itself, so "AppUIBackColor" is a macro as well as
    // the stem of 13 others.
    const char* pszSuffix;
    // Must stay within 0 to 6: variantOf() uses it, less 1 or less 4, as an index into arrays of
    // three factors.
    int nVariant;
    // True gives the plain "#rrggbb" value; false applies the opacity handed to enterFamily().
    bool bNoAlpha;
};
// Used for the BackColor of every prefix and for AppUISvgIconColor, so one more row here adds 13
// macros.
constexpr _SFamilyMacro s_vFamilyMacros[] = {
    {"", 0, false},
    {"NoAlpha", 0, true},
    {"Lighter", 1, false},
    {"MuchLighter", 2, false},
    {"MuchMuchLighter", 3, false},
    {"LighterNoAlpha", 1, true},
    {"MuchLighterNoAlpha", 2, true},
    {"MuchMuchLighterNoAlpha", 3, true},
    {"Darker", 4, false},
    {"MuchDarker", 5, false},
    {"MuchMuchDarker", 6, false},
    {"DarkerNoAlpha", 4, true},
    {"MuchDarkerNoAlpha", 5, true},
    {"MuchMuchDarkerNoAlpha", 6, true},
};

enum _EOther {
    // The colour setting as it stands, with neither of the two opacities applied.
    SmartColor,
    OpacityFore,
    OpacityBack,
    FamilyFore,
    // Keeps the name defined, so apply() drops a reference to it without the warning for undefined
    // macros.
    AlwaysEmpty,
    TextBoxSize,
    PlainText,
    CurThemeDir,
    BaseThemeDir,
    // dropDownIconFile() names its image key itself, so changing the key in the table row alone
    // has no effect.
    DropDownIcon,
    ImageOfKey,
    // Read straight from the settings field, not through the source text of the row; TextBoxSize
    // works the same way.
    FullWidthFlag
};
// The other macros, in table order; pszSource is the setting or UI element key read.
struct _SOtherMacro
{
    const char* pszName;
    _EOther eKind;
    // For the colour and PlainText kinds this must be a key of the map in textOfKey(); for
    // ImageOfKey it is a key of the button-icon table. The folder kinds and AlwaysEmpty leave it
    // blank.
    const char* pszSource;
};
// The 29 single rows and the 14 names of AppUISvgIconColor add 43 macros to the 300 of the display
// attributes, 343 in all.
constexpr _SOtherMacro s_vOtherMacros[] = {
    {"AppUITooltipForeColor", SmartColor, "App.UI.Tooltip.ForeColor"},
    {"AppUITooltipBackColor", SmartColor, "App.UI.Tooltip.BackColor"},
    {"AppUITooltipHighlightedForeColor", SmartColor, "App.UI.Tooltip.Highlighted.ForeColor"},
    {"AppUITooltipHighlightedBackColor", SmartColor, "App.UI.Tooltip.Highlighted.BackColor"},
    {"AppUISelectionForeColor", OpacityFore, "App.UI.Selection.ForeColor"},
    {"AppUISelectionBackColor", OpacityBack, "App.UI.Selection.BackColor"},
    {"AppUISvgIconColor", FamilyFore, "App.UI.SvgIconColor"},
    {"AppUITreeLineColor", SmartColor, "App.UI.TreeLineColor"},
    {"AppUIDocFmtPickerColor", SmartColor, "App.UI.DocFmtPickerColor"},
    {"DocumentHyperlinkColor", SmartColor, "Document.HyperlinkColor"},
    {"DocumentMatchOccurForeColor", SmartColor, "Document.MatchOccur.ForeColor"},
    {"DocumentMatchOccurBackColor", SmartColor, "Document.MatchOccur.BackColor"},
    {"DocumentHighlightingForeColor", SmartColor, "Document.Highlighting.ForeColor"},
    {"DocumentHighlightingBackColor", SmartColor, "Document.Highlighting.BackColor"},
    {"TextBoxFontFamily", AlwaysEmpty, ""},
    {"TextBoxFontSize", TextBoxSize, "Dlg.TextBox.FontSize"},
    {"TabBgNormal", PlainText, "App.UI.TabNormal.Background"},
    {"TabBgSelected", PlainText, "App.UI.TabSelected.Background"},
    {"TabBgHover", PlainText, "App.UI.TabHover.Background"},
    {"TabFgNormal", PlainText, "App.UI.TabNormal.Foreground"},
    {"TabFgSelected", PlainText, "App.UI.TabSelected.Foreground"},
    {"TabFgHover", PlainText, "App.UI.TabHover.Foreground"},
    {"ThemeDir", CurThemeDir, ""},
    {"CurThemeDir", CurThemeDir, ""},
    {"BaseThemeDir", BaseThemeDir, ""},
    {"DropDownIconFile", DropDownIcon, "Btn.Dropdown"},
    {"MenuBarBackgroundImageFile", ImageOfKey, "Menubar.Background"},
    {"CheckedImageFile", ImageOfKey, "Tree.Indicator.Checked"},
    {"UncheckedImageFile", ImageOfKey, "Tree.Indicator.Unchecked"},
    {"MaxWidthOfImages", FullWidthFlag, "HtmlEdit.ConstrainImgMaxWidth"},
};

} // namespace uimacros
