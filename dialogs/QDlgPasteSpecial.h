// The paste-special dialog: which of five formats the clipboard offers now (image,
// hyperlink, web content, rich text, plain text), and for an image whether it is stored as
// Base64 data or as an attachment file. Nothing opens it yet; an opener reads m_sFormat
// and s_bImgAsAttachment after an accepted exec().
#pragma once

#include "widgets/QDialogEx.h"

class QGroupBox;
class QPushButtonEx;
class QRadioButton;

class QDlgPasteSpecial : public QDialogEx
{
    Q_OBJECT

public:
    // Reads the clipboard once, here. nOpener is kept for the opener and never read.
    QDlgPasteSpecial(int nOpener, QWidget* pParent);

    // The MIME format under which rich text is offered (and only that one).
    static const char* const s_pszRtfFormat;

    int opener() const { return m_nOpener; }

    // "html", "rtf", "txt", "img" or "url"; empty until accepted with an option checked.
    QString m_sFormat;
    // The storage choice of the last accepted dialog, for the life of the process.
    static bool s_bImgAsAttachment;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

private:
    QPushButtonEx* m_pOk = nullptr;
    QRadioButton* m_pHtml = nullptr;       // "PasteHtml"
    QRadioButton* m_pRtf = nullptr;        // "PasteRtf"
    QRadioButton* m_pText = nullptr;       // "PasteText"
    QRadioButton* m_pImage = nullptr;      // "PasteImage"
    QRadioButton* m_pUrl = nullptr;        // "PasteUrl"
    QGroupBox* m_pImgStorage = nullptr;    // "ImgStorage"
    QRadioButton* m_pBase64 = nullptr;     // "Base64"
    QRadioButton* m_pAttachment = nullptr; // "Attachment"
    int m_nOpener;
};
