// The HTML pieces of the database tooltips: the marked text preview and the icon list.
#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>

// (text, icon) rows of a tooltip list, in order.
using _CIconList = QList<QPair<QString, QIcon>>;

// A text of the language file by key, with its built-in default.
QString _tooltipMsg(const char* pszKey, const char* pszDefault);
// The text with the HTML special characters escaped.
QString _tooltipEsc(const QString& s);
// The text cut to "App.Tweak.TooltipTextMaxLen" characters ("..." at the end when cut);
// empty when that setting is below 6.
QString _cutTextPreview(const QString& sText);
// "<div>" blocks of the text's lines. With sWords (split at white space and "|", matched
// literally and case-insensitively) only the lines holding one, each match wrapped in the
// marking span; every text is HTML-escaped. Stops after twice the preview length.
QString _htmlOfTextPreview(const QString& sText, const QString& sWords);
// The rows (at most 32, then a "... ..." row) under an optional bold caption; rows with
// an empty text or no pixmap are skipped. Empty for an empty list.
QString _htmlOfIconList(const QString& sCaption, const _CIconList& vIcons);
// The pixmap as PNG in base64 (its background colours prepared first).
QString _pngBase64(const QPixmap& xPixmap);
