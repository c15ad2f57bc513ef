// Push buttons of the program: at most 32 pixels high, texts from message keys, and the
// standard OK, Cancel, Close and Browse buttons. The white variant differs only by its
// class name, which style sheets select.
#pragma once

#include <QPushButton>

class QPushButtonEx : public QPushButton
{
    Q_OBJECT

public:
    explicit QPushButtonEx(QWidget* pParent = nullptr, bool bAutoDefault = false);
    QPushButtonEx(const QString& sText, QWidget* pParent, bool bAutoDefault = false);
    // Text and tool tip from the language text of sKey ("text|tool tip"), else sDef.
    QPushButtonEx(const QString& sKey, const QString& sDef, QWidget* pParent, bool bAutoDefault = false);

    void _init(bool bAutoDefault);

    // New buttons owned by pParent; an empty text takes the standard one.
    static QPushButtonEx* okBtn(QWidget* pParent, const QString& sText = QString());
    static QPushButtonEx* cancelBtn(QWidget* pParent, const QString& sText = QString());
    static QPushButtonEx* closeBtn(QWidget* pParent, const QString& sText = QString());
    static QPushButtonEx* browseBtn(QWidget* pParent, const QString& sText = QString());
};

class QPushButtonWhite : public QPushButtonEx
{
    Q_OBJECT

public:
    explicit QPushButtonWhite(QWidget* pParent = nullptr) : QPushButtonEx(pParent, false) {}
    QPushButtonWhite(const QString& sText, QWidget* pParent) : QPushButtonEx(sText, pParent, false) {}
};
