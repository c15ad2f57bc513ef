// The page that covers the main window while the screen is locked and asks for the
// screen-lock passcode.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButtonEx;

class QLockScreen : public QWidget
{
    Q_OBJECT

public:
    explicit QLockScreen(QWidget* pParent = nullptr);

    QLineEdit* m_pEditPasscode = nullptr;  // object name "Passcode"
    QPushButtonEx* m_pBtnUnlock = nullptr; // object name "Unlock"

signals:
    void unlockScreen();

public slots:
    void onPasscodeChanged(const QString& sText);
    void onUnlock();
    void onShow();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
