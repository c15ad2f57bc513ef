// The base of every dialog of the program: the themed window frame, no window icon, no
// context-help button, and an exec() that a test's UI responder can answer.
#pragma once

#include "widgets/UiResponder.h"

#include <QDialog>

class QDialogEx : public QDialog
{
    Q_OBJECT

public:
    explicit QDialogEx(QWidget* pParent = nullptr, Qt::WindowFlags nFlags = Qt::WindowFlags());

    // QDialog::exec(), unless a test's UI responder answers for the user (then no modal
    // loop runs). Hides the base's non-virtual exec(), so call it on a QDialogEx. While the
    // program ends without a user (see setProgramEnding) nothing is shown: Rejected.
    int exec();

    // The program is ending on its own (logout, a closed terminal, kill): nobody is there
    // to answer, so from now on every dialog, box, chooser, prompt and menu returns as
    // cancelled at once (a box still logs its lines). GUI thread only.
    static void setProgramEnding(bool bEnding);
    static bool isProgramEnding();

protected:
    // What the UI responder records of this dialog; message boxes add their lines.
    virtual void describeShown(_CUiResponder::_CShown& xShown) const;
};
