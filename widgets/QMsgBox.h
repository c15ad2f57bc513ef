// The one message dialog of the program: information, warnings, errors and questions,
// with an optional countdown that keeps the buttons disabled for a while.
#pragma once

#include "widgets/QDialogEx.h"

#include <QString>
#include <QStringList>
#include <QStyle>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButtonEx;
class QScrollArea;

// Name of the dynamic property that carries a button's id.
extern const char* const s_lpszTagBtnRol; // "nBtnID"

// Every message line and every answer is written to the log (and so to the event log and
// any log file): callers must never put a secret (a password, a passcode, a key) into a box.
class QMsgBox : public QDialogEx
{
    Q_OBJECT

public:
    // The values of the standard buttons of Qt's message box.
    enum : int { BtnOK = 0x400, BtnYes = 0x4000, BtnNo = 0x10000, BtnCancel = 0x400000 };

    // A null parent means the main window. countdownMs > 0: buttons stay disabled (and Esc
    // does nothing) for that long.
    explicit QMsgBox(const QString& sMsg, const QString& sTitle = QString(), bool bRichText = false,
                     int nCountdownMs = 0, QWidget* pParent = nullptr);

    // Plain text: the two characters "\" "n" become a line break. An empty message keeps
    // the lines. The lines end with one extra empty line.
    void setMsg(const QString& sMsg);
    QPushButtonEx* addBtn(int nId, const QString& sCaption);
    // The id of the button that closed the box; 0 when none did.
    int btnClicked() const;

    // Shows the box modally; 1 when a button closed it, 0 otherwise.
    int execute(QStyle::StandardPixmap nPixmap = QStyle::SP_MessageBoxInformation);
    int info();
    void warning();
    void critical();
    // Yes, No and (unless withoutCancel) Cancel; the id of the answer, Cancel when closed
    // without a button.
    int confirm();
    void withoutCancel() { m_bWithCancel = false; }
    void defaultToYes() { m_nDefaultBtn = BtnYes; }
    void defaultToNo() { m_nDefaultBtn = BtnNo; }

    // Side of the icon in pixels: 48 scaled by "App.UI.IconSize.ZoomLevel", truncated.
    static int iconSide();

    static bool isYes(int n) { return n == BtnYes; }
    static bool isNo(int n) { return n == BtnNo; }
    static bool isCancel(int n) { return n == BtnCancel; }

    // Esc and the window's close request do nothing during a countdown.
    void reject() override;

    // Period of the countdown ticks in ms (1000); tests shorten it and move the clock seam,
    // which the countdown reads its elapsed time from.
    static int s_nCountdownTickMs;

    // The message lines (the trailing empty one included); callers may append lines after
    // setMsg, and the box shows them too.
    QStringList m_vMsgLines;

protected:
    void describeShown(_CUiResponder::_CShown& xShown) const override;

private:
    void startCountdown(QPushButtonEx* pBtn);

    QLabel* m_pLabelIcon = nullptr;
    QLabel* m_pLabelMsg = nullptr;
    QScrollArea* m_pScrollMsg = nullptr;
    QHBoxLayout* m_pLayoutBtns = nullptr;
    QAbstractButton* m_pBtnClicked = nullptr;
    QString m_sTitle;
    bool m_bRichText = false;
    int m_nDefaultBtn = BtnCancel;
    bool m_bWithCancel = true;
    int m_nCountdown = 0;
    QString m_sKind; // of the running execute(), for the UI responder's record
};
