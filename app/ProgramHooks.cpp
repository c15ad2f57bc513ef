#include "app/ProgramHooks.h"

#include "dialogs/QDlgOptions.h"
#include "editors/OptionsDlgHook.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "model/IndexEngine.h"
#include "plugins/PluginRun.h"
#include "plugins/QDlgTextBox.h"
#include "widgets/EventLogViewer.h"

#include <QTextDocument>

namespace {
// The event log viewer's colouring: one highlighter per document, given the syntax again
// (the theme may have changed its styles) and run over the whole text.
void highlightLog(QTextDocument* pDoc, const QString& sSyntaxTag)
{
    auto* p = pDoc->findChild<QCodeSyntaxHighlighter*>(QString(), Qt::FindDirectChildrenOnly);
    if (!p)
        p = new QCodeSyntaxHighlighter(pDoc, sSyntaxTag);
    else
        (void)p->setFileType(sSyntaxTag, QString(), 0);
    p->rehighlight();
}
} // namespace

void _CProgramHooks::install()
{
    g_xIndexEngine.setParserRunner(&_CPluginRun::runDocParser);
    _COptionsDlgHook::install([](QWidget* pParent, const QString& sPrefix, const QString& sId) {
        QDlgOptions xDlg(pParent, sPrefix, sId);
        return xDlg.exec() == QDialog::Accepted;
    });
    QDlgTextBox::installAsDialogsTextBox();
    QEventLogViewer::setHighlighterHook(&highlightLog);
}
