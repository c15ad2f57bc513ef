// The plain-text editor of the script text box (its main text and its chat input): the copy
// and cut keys go to the dialog, which copies the whole text when nothing is selected.
#pragma once

#include <QPlainTextEdit>

class QPlainTextEdit2 : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit QPlainTextEdit2(QWidget* pParent = nullptr) : QPlainTextEdit(pParent) {}

protected:
    // Control+C and Control+X (no other modifier) are handed to the parent widget, from
    // which they travel up to the dialog; every other event goes to the base class.
    bool event(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
};
