// Display attributes of a window or pane: a character format plus a background image.
#pragma once

#include "settings/TextCharFormat.h"

#include <QString>

class _CWidgetDispAttr : public _CTextCharFormat
{
public:
    // Blank attributes: nothing set, colours invalid, no image.
    _CWidgetDispAttr();
    _CWidgetDispAttr(const _CWidgetDispAttr&) = default;
    _CWidgetDispAttr& operator=(const _CWidgetDispAttr&) = default;

    // The format's declarations, then, with an image, the three background declarations
    // (url with one leading "/" and forward slashes).
    QString toQssString() const override;

    QString m_sBackgroundImgFn; // empty = no image
};

// Plain form: the format keys under sPrefix and sPrefix + ".Background.ImgFn" (always).
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CWidgetDispAttr& xAttr);
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CWidgetDispAttr& xAttr,
            const _CWidgetDispAttr& xDef);
