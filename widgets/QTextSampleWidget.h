// Preview of a display attribute (font, colours, background image) with a one-line
// description and optional buttons to change it or revert to the defaults.
#pragma once

#include "settings/WidgetDispAttr.h"

#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButtonEx;
class QVBoxLayout;

class QTextSampleWidget : public QFrame
{
    Q_OBJECT

public:
    QTextSampleWidget(QWidget* pParent, const QString& sSampleText);

    // Sets the global flag (the widget edits the application-wide UI look) and adds the
    // row of Defaults, Font, Text colour, Back colour and Image/Wallpaper buttons.
    void addButtons(bool bGlobal);
    void setTextFont(const QFont& xFont);
    void setDisplayAttr(const _CWidgetDispAttr& xAttr);

    void _updatePreviewLabel();
    void _setPreviewText(const _CWidgetDispAttr& xAttr);

    QLabel* previewLabel() const { return m_pLabelPreview; }
    bool isGlobal() const { return m_bGlobal; }

    // The Font button opens the HTML font dialog instead of the common one.
    bool m_bFontForHtml = false;
    // The attribute previewed and edited; owners read it back.
    _CWidgetDispAttr m_xDispAttr;

    // The UI look every widget without the global flag inherits.
    static _CWidgetDispAttr s_xDefUIDispAttr;

signals:
    void revertToUIDefaults();
    void globalDispAttrChanged();

private slots:
    void onDefaults();
    void onFont();
    void onFgColor();
    void onBgColor();
    void onBgImage();

private:
    // The dark-mode notice; true when shown (then the button does not edit).
    bool showDarkModeNotice();
    void afterEdit();
    void reactivateParent();

    QLabel* m_pLabelPreview = nullptr; // owned (child)
    QString m_sSampleText;
    bool m_bGlobal = false;
    QVBoxLayout* m_pLayout = nullptr;
};
