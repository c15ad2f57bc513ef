// Printing the current document: straight to a printer that has an output file, else
// through a print preview.
#include "dbview/QDbView.h"

#include "core/NamedVar.h"
#include "editors/EditInterface.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/UiResponder.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>

// Both ways of printing end in onPrintPaintRequested, which has the current content editor draw
// itself on the given printer. print() calls it directly or connects it to the preview's
// paintRequested signal, so both give the same pages. Each method looks the editor up afresh and
// gives up when there is none.
QString QDbView::printJobTitle() const
{
    _CEditInterface* p = curContentEditor();
    if (!p || !m_pDb)
        return QString();
    QString sTitle = p->m_sCurDocName;
    // Such a name gives way to the first hint that is not blank: the document path's, then the
    // current info item's. A hint of two spaces trims to empty and falls through.
    if (isDefNoteFn(sTitle, true)) {
        sTitle = m_pDb->getHint(p->m_sCurDocPath, QString()).trimmed();
        if (sTitle.isEmpty())
            sTitle = m_pDb->getHint(curInfoItem(), QString()).trimmed();
        if (sTitle.isEmpty())
            sTitle = QStringLiteral("....");
    }
    return sTitle;
}

bool QDbView::print(QPrinter* pPrinter)
{
    if (!curContentEditor() || !pPrinter)
        return false;
    if (!pPrinter->outputFileName().isEmpty()) {
        onPrintPaintRequested(pPrinter);
        return true;
    }
    QPrintPreviewDialog xDlg(pPrinter, QMainWndBase::s_pMainWnd);
    xDlg.setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.PrintPreview.Caption"), QStringLiteral("Print preview")) +
        QStringLiteral(": ") + printJobTitle());
    xDlg.setSizeGripEnabled(true);
    xDlg.resize(_CGuiUtils::sizeOfWidget(this, 1.0, 1.0, false));
    // The preview emits this again when page settings change, so one print() can run the slot
    // several times.
    connect(&xDlg, &QPrintPreviewDialog::paintRequested, this, &QDbView::onPrintPaintRequested);
    (void)_CUiResponder::execDialog(&xDlg);
    // True even when the user closes the preview without printing, since the dialog's result is
    // dropped.
    return true;
}

void QDbView::onPrintPaintRequested(QPrinter* pPrinter)
{
    _CEditInterface* p = curContentEditor();
    if (!p || !m_pDb || !pPrinter)
        return;
    QElapsedTimer t;
    t.start();
    QString sLabel = m_pDb->getHint(p->m_sCurDocPath, QStringLiteral("...."));
    if (!isDefNoteFn(p->m_sCurDocName, true))
        sLabel += QLatin1Char('/') + p->m_sCurDocName;
    qInfo() << "paintRequested:" << sLabel;
    p->printOut(pPrinter);
    qInfo() << "paintRequested:" << sLabel << "[Done]" << _CNamedVar<qint64>("nMsecs", t.elapsed());
}
