// The program's one-line search field: an embedded clear button and a delay timer, with
// one signal for the text to search, whether typed, delayed or confirmed with Enter.
#pragma once

#include <QLineEdit>

class QMenu;
class QTimer;
class QToolButton;
class QToolButtonTransparent;

class QLineEditQueryInput : public QLineEdit
{
    Q_OBJECT

public:
    explicit QLineEditQueryInput(QWidget* pParent = nullptr);

    // Gives the clear button its icon again ("Btn.Clear.Text" at the common icon size).
    void refreshInterface();
    void setClearButtonVisible(bool bVisible);
    // Only with a menu button (none is created here): the button opens the menu.
    void setPopMenu(QMenu* pMenu);

    QToolButtonTransparent* clearButton() const { return m_pBtnClear; }
    // The delay timer (for tests: whether a delayed search is pending).
    QTimer* delayTimer() const { return m_pTimerDelay; }

    // Milliseconds: > 0 search that long after the last change; 0 on every change;
    // < 0 only on Enter. Owners set it directly.
    int m_nSearchDelay = 0;

signals:
    void search(const QString& sText);

public slots:
    void onTextChanged(const QString& sText);
    void onTimeout();
    void onEnterPressed();
    // Clears the text and searches for the empty text at once, whatever the delay.
    void onClearText();

private:
    QTimer* m_pTimerDelay = nullptr;               // owned (child)
    QToolButton* m_pBtnMenu = nullptr;             // optional; none by default
    QToolButtonTransparent* m_pBtnClear = nullptr; // owned (child)
    bool m_bClearButtonVisible = true;
};
