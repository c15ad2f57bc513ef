// Opening the attachments of the current item: in place, outside with a chosen program or
// one of the open-with menu, the item's preferred content and its image gallery.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dialogs/QDlgOpenAttachWith.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/FileIconUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

namespace {
// Shared by the warnings below. The text is looked up by sKey with sDefault passed along as its
// wording, and vLines, such as the file or program concerned, are listed beneath it.
void warnWithLines(const QString& sKey, const QString& sDefault, const QStringList& vLines)
{
    QMsgBox xBox(g_xOpt.msgOf(sKey, sDefault));
    xBox.m_vMsgLines << vLines;
    xBox.warning();
}

// openAttachmentWith() and onOpenAttachmentWith() both end here when openQsfFileWith() returns
// false, so the two ways of picking a program report a failure alike.
void warnOpenWithFailed(const QString& sQsfFn, const QString& sProgram)
{
    warnWithLines(QStringLiteral("Prompt.Failure.OpenAttachmentWith"),
                  QStringLiteral("Failed to open the attachment file with the specified program."),
                  {_CLocalFile::leafOf(sQsfFn), sProgram});
}
} // namespace

// Gives an empty string when there is no relation list, so callers can ask without testing the
// pointer themselves.
QString QDbView::curAttachment() const
{
    return m_pRelationList ? m_pRelationList->curQsfFn() : QString();
}

void QDbView::onOpenAttachment(const QString& sQsfFn)
{
    if (!m_pDb)
        return;
    // The result of the lookup is dropped because the checks below go by the fields of xInfo
    // alone.
    _CDbItem::_CShortcutInfo xInfo;
    (void)m_pDb->retrieveShortcutInfo(sQsfFn, xInfo);
    const QString sExt = xInfo.m_sExt.toLower();
    const bool bInside = g_xOpt.m_vExtsHtmlViewable.contains(sExt) ||
                         g_xOpt.m_vExtsRichViewable.contains(sExt) || g_xOpt.m_vExtsTextDocs.contains(sExt);
    // On a read-only database two kinds still pass: a shortcut to a URL, and a file whose
    // extension is in one of the three lists above. A shortcut to a local program with an unlisted
    // extension, for example, stops here with the warning.
    if (isReadonly() && !(xInfo.m_bShortcut && xInfo.m_bUrl) && !bInside) {
        warnWithLines(
            QStringLiteral("Prompt.Warn.OpenAttachmentOnLocked"),
            QStringLiteral("Cannot open the attachment externally as the database is locked as readonly."),
            {_CLocalFile::leafOf(sQsfFn)});
        return;
    }
    // Cleared before the attempt, since a flag left over from an earlier opening would silence the
    // failure warning below.
    m_bOutsideOpenDeclined = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool bOk = openQsfFileAuto(sQsfFn, QString(), _TOutsideOpen::UsersChoice);
    // Restored before the warning, otherwise the message box would come up under the wait cursor.
    // Qt stacks override cursors, so the one set above needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (!bOk && !m_bOutsideOpenDeclined)
        warnWithLines(QStringLiteral("Prompt.Failure.OpenAttachment"),
                      QStringLiteral("Failed to open the attachment file."), {_CLocalFile::leafOf(sQsfFn)});
}

void QDbView::openAttachmentInplace()
{
    const QString sQsfFn = curAttachment();
    if (sQsfFn.isEmpty())
        return;
    if (!openQsfFileInplace(sQsfFn, 0, QString()))
        warnWithLines(QStringLiteral("Prompt.Failure.OpenAttachmentInplace"),
                      QStringLiteral("Failed to open the attachment file inplace."),
                      {_CLocalFile::leafOf(sQsfFn)});
}

void QDbView::openAttachmentWith()
{
    const QString sQsfFn = curAttachment();
    if (sQsfFn.isEmpty())
        return;
    QDlgOpenAttachWith xDlg(QMainWndBase::s_pMainWnd);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    const QString sProgram = xDlg.programPath();
    // isFile() is false for a missing path, an empty one and a folder alike, so all three end in
    // this message.
    if (!QFileInfo(sProgram).isFile()) {
        QMsgBox xBox(QStringLiteral("The program file does not exist."));
        xBox.m_vMsgLines << sProgram;
        xBox.critical();
        return;
    }
    if (!openQsfFileWith(sQsfFn, sProgram))
        warnOpenWithFailed(sQsfFn, sProgram);
}

// Fills pMenu with one action per configured program and returns their number. With no programs it
// adds a disabled placeholder, so the menu is not blank, and returns 0.
int QDbView::prepareOpenWithMenu(QMenu* pMenu)
{
    const QStringList& vPrograms = g_xOpt.m_vRelationAttachmentOpenWithPrograms;
    if (vPrograms.isEmpty()) {
        pMenu->addAction(g_xOpt.msgOf(QStringLiteral("Menu.Action.Empty"), QStringLiteral("( Empty )")))
            ->setEnabled(false);
        return 0;
    }
    // Worked out once, as it depends on the view and not on the program. The two counts together
    // demand a selection of exactly one row that is an attachment: an attachment plus another kind
    // of row gives 1 and 2, which disables the entries.
    const bool bEnabled = !(QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->isBusy()) &&
                          !isReadonly() && hasCurInfoItem() && m_pRelationList &&
                          m_pRelationList->countOfSelectedItems(QDbRelationList::_Attachment) == 1 &&
                          m_pRelationList->selectedItems().size() == 1;
    int n = 0;
    for (const QString& sProgram : vPrograms) {
        const QString sName = QFileInfo(sProgram).baseName();
        // Qt reads a single & in an action's text as the mnemonic mark; doubled, a program called
        // R&D shows as R&D. The status tip further down uses the plain name.
        auto* pAction = new QAction(QString(sName).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        if (g_xOpt.m_bAppUIShowMenuIcons)
            pAction->setIcon(_CFileIconUtils::getFileIconByLocalPath(sProgram));
        pAction->setStatusTip(g_xOpt
                                  .msgOf(QStringLiteral("Info.Hint.OpenWith"),
                                         QStringLiteral("Open attachment with: %sAppName% (%sAppFilePath%)"))
                                  .replace(QStringLiteral("%sAppName%"), sName)
                                  .replace(QStringLiteral("%sAppFilePath%"), sProgram));
        pAction->setEnabled(bEnabled);
        // All these actions share one slot, so the program path travels in the action's data and
        // is read back there through sender().
        pAction->setData(sProgram);
        connect(pAction, &QAction::triggered, this, &QDbView::onOpenAttachmentWith);
        pMenu->addAction(pAction);
        ++n;
    }
    return n;
}

void QDbView::onOpenAttachmentWith()
{
    // sender() is null when the slot is called directly instead of through a signal; without an
    // action there is no program to start.
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    const QString sProgram = pAction->data().toString();
    const QString sQsfFn = curAttachment();
    // The menu lists a program without checking that it exists, so a path that has gone stale is
    // caught here.
    if (!QFileInfo(sProgram).isFile()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.ProgramNotFound"),
                                  QStringLiteral("The program file not found.")));
        xBox.m_vMsgLines << sProgram;
        xBox.critical();
        return;
    }
    if (!openQsfFileWith(sQsfFn, sProgram))
        warnOpenWithFailed(sQsfFn, sProgram);
}

bool QDbView::openAutoSelect(const QString& sQsfPath)
{
    // An empty argument stands for the current item; the gallery method below follows the same
    // rule.
    const QString sItem = sQsfPath.isEmpty() ? curInfoItem() : sQsfPath;
    if (sItem.isEmpty() || !m_pDb)
        return false;
    const QString sName =
        _CDbTableOps::detectPreferredFile(*m_pDb, sItem, g_xOpt.m_sFileTypesContentAutoLoad);
    // Finding no preferred file is not treated as a failure: the item goes to
    // prepareForNewItemContent(), whose result becomes the result here, and no warning is shown.
    if (sName.isEmpty())
        return prepareForNewItemContent(sItem, QString());
    // The detected name is relative to the item, so the two are joined into a full path first.
    const bool bOk = openQsfFileInplace(_CLocalFile::concatenate(sItem, sName), 0, QString());
    if (!bOk)
        warnWithLines(QStringLiteral("Prompt.Failure.AutoOpenItemContent"),
                      QStringLiteral("Failed to open the item content."), {sName});
    return bOk;
}

bool QDbView::openImageGallery(const QString& sQsfPath)
{
    const QString sItem = sQsfPath.isEmpty() ? curInfoItem() : sQsfPath;
    if (sItem.isEmpty())
        return false;
    // The second argument selects the other overload, so this is not a recursive call.
    if (!openImageGallery(sItem, false))
        QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.LoadImageGallery"),
                             QStringLiteral("No image files available in the attachments list.")))
            .warning();
    return true;
}

void QDbView::openAttachmentExternally()
{
    const QString sQsfFn = curAttachment();
    if (!sQsfFn.isEmpty())
        (void)openQsfFileExternally(sQsfFn, _TOutsideOpen::UsersChoice);
}
