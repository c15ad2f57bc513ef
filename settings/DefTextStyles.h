// The built-in named text styles (headings, title, body, emphasis, quote, link ...) that the
// style-sheet menu offers, created on first use and on the manager's restore command.
#pragma once

#include <QString>
#include <QtGlobal>

class _CAppSettings;
class _CNamedTextStyle;
class _CNamedTextStyles;

class _CDefTextStyles
{
public:
    // Adds the fourteen built-in styles in ascending id order, each replacing the style of
    // the same id (which so moves to the end); styles from id 300 on stay as they are.
    static void createDefTextStyles(_CNamedTextStyles& xStyles);
    // Removes the style with the id of xStyle when there is one, then appends xStyle.
    static void addReplacing(_CNamedTextStyles& xStyles, const _CNamedTextStyle& xStyle);
    // The caption of a built-in style from its language text; empty for another id.
    static QString nameOfDefStyleItem(const _CAppSettings& xOpt, qint64 nId);
};
