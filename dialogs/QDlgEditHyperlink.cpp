// The hyperlink editor dialog.
#include "dialogs/QDlgEditHyperlink.h"

#include "core/AppUrlScheme.h"
#include "core/LocalFile.h"
#include "core/PredCollectors.h"
#include "core/Url.h"
#include "dialogs/DialogParts_p.h"
#include "dialogs/QDlgBrowseBookmark.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgMakeUrl.h"
#include "dialogs/QDlgPickEntries.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/RelaPathVar.h"
#include "settings/AppSettings.h"
#include "settings/TreeViewDispAttr.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiChoices.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QJSValue>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using dialog_parts::button;
using dialog_parts::msg;
using dialog_parts::sameDbFile;

// Replaces a flag for as long as the guard lives.
class _CTempFlag
{
public:
    // The old value is saved in the initializer list, which runs before the body overwrites the
    // flag. pFlag must not be null and must outlive the guard.
    _CTempFlag(bool* pFlag, bool bValue) : m_pFlag(pFlag), m_bSaved(*pFlag) { *pFlag = bValue; }
    // Writes the saved value back whatever the flag holds by now, so a change made to it during
    // the guard's life is lost. Nested guards on one flag unwind in reverse order and end at the
    // first saved value.
    ~_CTempFlag() { *m_pFlag = m_bSaved; }
    // A copy would restore the flag a second time, at the end of its own life, so copying is ruled
    // out.
    _CTempFlag(const _CTempFlag&) = delete;
    _CTempFlag& operator=(const _CTempFlag&) = delete;

private:
    bool* m_pFlag;
    bool m_bSaved;
};

} // namespace

// Builds the widgets, connects them, lays them out, and only then loads the link.
// initWithHyperlink writes to the field, the buttons and the variables list, so it has to come
// after all of them exist. pDb may be null: the link is then classified by its scheme alone, the
// variables list stays empty, and the attachment, bookmark and local file pickers change nothing.
QDlgEditHyperlink::QDlgEditHyperlink(QWidget* pParent, const QString& sHyperlink, _CDbItem* pDb,
                                     const QString& sCurItemPath)
    : QDialogEx(pParent), m_pDb(pDb), m_sInitHyperlink(sHyperlink)
{
    setWindowTitle(msg("Dlg.EditHyperlink.Caption", "Edit hyperlink"));

    auto* pDescr = new QLabel(msg("Dlg.EditHyperlink.Descr", "Hyperlink to"), this);
    m_pUrl = new QLineEdit(this);
    m_pUrl->setObjectName(QStringLiteral("Url"));
    pDescr->setBuddy(m_pUrl);

    m_pBtnInfoItem = button("Dlg.EditHyperlink.InfoItem", "Info item ...|Make hyperlink to an info item",
                            "InfoItem", this);
    m_pBtnAttachment = button("Dlg.EditHyperlink.Attachment",
                              "Attachment ...|Make hyperlink to an attachment file", "Attachment", this);
    m_pBtnBookmark = button("Dlg.EditHyperlink.Bookmark",
                            "Bookmark ...|Make hyperlink to a bookmarked position", "Bookmark", this);
    m_pBtnLocalFile = button("Dlg.EditHyperlink.LocalFile", "Local file ...|Make hyperlink to a local file",
                             "LocalFile", this);
    m_pBtnEdit = button("Dlg.EditHyperlink.Edit", "Edit ...|Manually type in a URL", "Edit", this);

    m_pVarCaption = new QLabel(
        msg("Dlg.EditHyperlink.VarListDescr", "Relative path variables already defined for local file links"),
        this);
    m_pVarCaption->setObjectName(QStringLiteral("VarCaption"));
    m_pVariables = new QPlainTextEdit(this);
    m_pVariables->setObjectName(QStringLiteral("Variables"));
    m_pVariables->setReadOnly(true);
    m_pVariables->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pVariables->setMinimumHeight(40);
    m_pVarCaption->setBuddy(m_pVariables);

    m_pBtnNewVariable = button("Dlg.EditHyperlink.NewVariable",
                               "Define variable ...|Define relative path variables", "NewVariable", this);
    m_pBtnOk = QPushButtonEx::okBtn(this);
    m_pBtnOk->setObjectName(QStringLiteral("OK"));
    m_pBtnOk->setDefault(true);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    pCancel->setObjectName(QStringLiteral("Cancel"));

    // The pickers do not close the dialog. Each one replaces the pending target or URL, and the
    // link is final only once accept has run.
    connect(m_pBtnInfoItem, &QPushButton::clicked, this, &QDlgEditHyperlink::onInfoItem);
    connect(m_pBtnAttachment, &QPushButton::clicked, this, &QDlgEditHyperlink::onAttachment);
    connect(m_pBtnLocalFile, &QPushButton::clicked, this, &QDlgEditHyperlink::onLocalFile);
    connect(m_pBtnEdit, &QPushButton::clicked, this, &QDlgEditHyperlink::onEditUri);
    connect(m_pBtnBookmark, &QPushButton::clicked, this, &QDlgEditHyperlink::onBookmark);
    // textEdited comes before textChanged, so onUpdateBtns decides last on a typed edit.
    connect(m_pUrl, &QLineEdit::textChanged, this, &QDlgEditHyperlink::onUpdateBtns);
    connect(m_pUrl, &QLineEdit::textEdited, this, &QDlgEditHyperlink::onTextEdited);
    connect(m_pBtnNewVariable, &QPushButton::clicked, this, &QDlgEditHyperlink::onNewVariable);
    connect(m_pBtnOk, &QPushButton::clicked, this, &QDlgEditHyperlink::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pPickers = new QHBoxLayout;
    pPickers->addWidget(m_pBtnInfoItem);
    pPickers->addWidget(m_pBtnAttachment);
    pPickers->addWidget(m_pBtnBookmark);
    pPickers->addStretch();
    pPickers->addWidget(m_pBtnLocalFile);
    pPickers->addWidget(m_pBtnEdit);
    auto* pBtns = new QHBoxLayout;
    pBtns->addWidget(m_pBtnNewVariable);
    pBtns->addStretch();
    pBtns->addWidget(m_pBtnOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pDescr);
    pMain->addWidget(m_pUrl);
    pMain->addLayout(pPickers);
    pMain->addWidget(m_pVarCaption);
    pMain->addWidget(_CGuiUtils::blankOverlaid(m_pVariables, this));
    pMain->addLayout(pBtns);
    pMain->addStretch();

    if (m_pDb) {
        // The edited item is the starting place for the pickers, not a target of the link, so
        // m_bTargetResolved stays false here. A link that initWithHyperlink resolves overwrites
        // both paths; one it cannot resolve leaves these defaults, and accept then does not
        // rebuild the link from them.
        m_sTargetDbPath = m_pDb->dbFilePath();
        m_sTargetItemPath = sCurItemPath;
        m_mLastItemPerDb[m_pDb->dbFilePath()] = sCurItemPath;
    }
    resize(_CGuiUtils::sizeOfWidget(this, 0.5, 1.0 / 3, true));
    // The signals are already connected, so the text set in here reaches onUpdateBtns.
    initWithHyperlink(sHyperlink);
    reloadVariables();
}

void QDlgEditHyperlink::initWithHyperlink(const QString& sHyperlink)
{
    m_sUrl = sHyperlink;
    // Stands for a database link until the parsed parts below show a more exact kind.
    m_nKind = KindOther;
    if (m_sUrl.isEmpty())
        m_sUrl = QStringLiteral("http://");
    QString sDisp = m_sUrl;
    const QString sScheme = QUrl(m_sUrl).scheme().toLower();
    const bool bKvx = sScheme == _CAppUrlScheme::s_sKvxScheme;
    if (!bKvx) {
        m_nKind = sScheme == QLatin1String("file") ? KindFile : KindUrl;
    } else {
        _CDbItem::_CKvxHyperlinkInfo x;
        if (m_pDb)
            m_pDb->parseKvxHyperlink(m_sUrl, x);
        // The most exact part decides, so the order of the tests matters: a link with a file name
        // may also name the item that holds the file, and has to count as an attachment, not as an
        // info item. A link with nothing but a label path matches none of the tests and stays
        // KindOther.
        if (x.m_nBkmkId != -1)
            m_nKind = KindBookmark;
        else if (!x.m_sFileName.isEmpty())
            m_nKind = KindAttachment;
        else if (!x.m_sQsfPath.isEmpty() || x.m_nItemId != -1)
            m_nKind = KindInfoItem;
        // A label path counts as naming something here although it gives the link no kind, so such
        // a link still gets a readable display line and may still resolve to an item.
        const bool bNamesNothing = x.m_sQsfPath.isEmpty() && x.m_nItemId == -1 && x.m_sLabelPath.isEmpty() &&
                                   x.m_nBkmkId == -1 && x.m_sFileName.isEmpty();
        if (!bNamesNothing && m_pDb) {
            // The editor's own database stands in only for a link that names none; a
            // named database that cannot be found leaves the link unresolved.
            QString sDbPath = x.dbPathSmart(m_pDb);
            if (sDbPath.isEmpty() && x.dbPath(m_pDb).isEmpty())
                sDbPath = m_pDb->dbFilePath();
            const QString sItemPath = x.qsfPath(m_pDb);
            // Both parts are needed to call the target resolved. With either one missing the
            // defaults from the constructor stay, and accept keeps the link's text as it came.
            if (!sDbPath.isEmpty() && !sItemPath.isEmpty()) {
                m_sTargetDbPath = sDbPath;
                m_sTargetItemPath = sItemPath;
                m_mLastItemPerDb[sDbPath] = sItemPath;
                m_bTargetResolved = true;
            }
            // Database links show a readable description in place of the raw URL; m_sUrl keeps the
            // real link.
            sDisp = x.dispInfo(m_pDb);
        }
    }
    showUrlDispInfo(m_sUrl, sDisp, m_nKind);
    // For a database link the field holds a description, not a URL. If it could be typed in,
    // onTextEdited would store that description as the link. Setting the text from code does not
    // emit textEdited, so m_sUrl survives showUrlDispInfo.
    m_pUrl->setReadOnly(bKvx);
    // The field's text may not have changed: the variables list follows the kind anyway.
    onUpdateBtns();
    // onUpdateBtns has just turned OK off for an unchanged URL or a KindOther link. Turning it on
    // afterwards lets the user confirm the link as it stands, so this line must stay behind that
    // call.
    m_pBtnOk->setEnabled(true);
}

void QDlgEditHyperlink::showUrlDispInfo(const QString& sUrl, const QString& sDispInfo, int nKind)
{
    QString sPrefix;
    if (nKind == KindInfoItem)
        sPrefix = m_pBtnInfoItem->text();
    else if (nKind == KindAttachment)
        sPrefix = m_pBtnAttachment->text();
    else if (nKind == KindBookmark)
        sPrefix = m_pBtnBookmark->text();
    // Strips the dots and blanks that end a button caption: "Info item ..." becomes "Info item",
    // and the field reads "Info item: Title". The other kinds have no prefix and show sDispInfo
    // alone.
    static const QRegularExpression s_xTrail(QStringLiteral("[.\\s]+$"));
    sPrefix.remove(s_xTrail);
    // A changed text emits textChanged and so runs onUpdateBtns at once. Callers therefore set
    // m_nKind and the target members before they call this method.
    m_pUrl->setText(sPrefix.isEmpty() ? sDispInfo : sPrefix + QStringLiteral(": ") + sDispInfo);
    m_pUrl->setToolTip(_CUrl::unescape(sUrl));
}

void QDlgEditHyperlink::bringBack(bool bWasVisible)
{
    // A chooser may have hidden the dialog on some desktops; a dialog never shown stays so.
    if (!bWasVisible)
        return;
    show();
    raise();
    activateWindow();
}

// Lets the user pick an item of any database, then records the target without building a URL;
// accept does that. The members change only after the chooser was accepted with an item, so a
// cancel leaves the current link as it was.
void QDlgEditHyperlink::onInfoItem()
{
    QString sChosenDb, sChosenItem;
    {
        // Both guards are declared before the dialog and so are destroyed after it: the chooser
        // lives wholly under the replaced settings, and they are put back on the early return as
        // well. The inner block ends that before the result is shown.
        _CTempValueChange<_CTreeViewDispAttr> xOutline(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
        _CTempFlag xTooltip(&g_xOpt.m_bNavOutlineTooltipDetailed, true);
        QDlgBrowseOutline d(
            this, nullptr, QStringLiteral("Dlg.BrowseOutline.Hyperlink"),
            msg("Dlg.BrowseOutline.Hyperlink.Caption", "Hyperlink to info item ..."),
            msg("Dlg.BrowseOutline.Hyperlink.Descr", "Please select a target info item to make hyperlink"));
        d.setAllowSelf(true);
        d.setAllowParent(true);
        d.setAllowChildren(true);
        d.setMultiSelect(false);
        d.setReadonly(true);
        // Opens the chooser at the last known target, or at the edited item if the link has not
        // been resolved.
        if (!m_sTargetDbPath.isEmpty()) {
            d.setInitPath(m_sTargetDbPath, m_sTargetItemPath);
            d.setCurDb(m_sTargetDbPath);
        }
        if (d.exec() != QDialog::Accepted || d.chosenInfoItem().isEmpty())
            return;
        sChosenDb = d.chosenDbFile();
        sChosenItem = d.chosenInfoItem();
    }
    // The old URL no longer matches the target. It stays empty until accept builds the new one
    // from the database and item paths.
    m_sUrl.clear();
    m_sTargetDbPath = sChosenDb;
    m_sTargetItemPath = sChosenItem;
    m_nKind = KindInfoItem;
    // Lets accept rebuild the link, which it refuses for a target that is only the constructor's
    // default.
    m_bTargetResolved = true;
    m_mLastItemPerDb[m_sTargetDbPath] = m_sTargetItemPath;

    QString sDisp = QStringLiteral("**ERROR");
    if (_CDbItem* pTarget = g_vDbItems.at(g_vDbItems.indexOf(m_sTargetDbPath))) {
        const QString sTitle = pTarget->getHint(m_sTargetItemPath, QStringLiteral("...."));
        // An item of the editor's own database shows its title alone; one of another database also
        // gets the file name, as in "Title @ other.db".
        if (m_pDb && sameDbFile(m_sTargetDbPath, m_pDb->dbFilePath()))
            sDisp = sTitle;
        else
            sDisp = QStringLiteral("%1 @ %2").arg(sTitle, QFileInfo(m_sTargetDbPath).fileName());
    }
    showUrlDispInfo(m_sUrl, sDisp, KindInfoItem);
    m_pUrl->setReadOnly(true);
}

void QDlgEditHyperlink::onAttachment()
{
    if (!m_pDb)
        return;
    QString sChosen;
    {
        _CTempValueChange<_CTreeViewDispAttr> xOutline(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
        _CTempValueChange<_CTreeViewDispAttr> xFiles(&g_xOpt.m_xRelationAttachment, _CTreeViewDispAttr());
        // The chooser starts at the item last used in this database, which may be the edited item,
        // the target of the loaded link or an earlier pick.
        QDlgSelectAttachments d(this, m_pDb, QStringLiteral("Dlg.SelectAttachment.Hyperlink"),
                                msg("Dlg.SelectAttachment.Hyperlink.Caption", "Hyperlink to ..."),
                                msg("Dlg.SelectAttachment.Hyperlink.Descr",
                                    "Please select a target attachment to make hyperlink"),
                                m_mLastItemPerDb.value(m_pDb->dbFilePath()), false);
        if (d.exec() != QDialog::Accepted || d.chosenAttachments().isEmpty())
            return;
        // One link has one target, so the first chosen file is used and further ones are ignored.
        sChosen = d.chosenAttachments().first();
    }
    m_sUrl.clear();
    m_sTargetDbPath = m_pDb->dbFilePath();
    // The item is the folder part of the attachment's storage path; accept derives it again in the
    // same way.
    m_sTargetItemPath = _CLocalFile::dirOf(sChosen, true);
    m_sTargetAttachmentPath = sChosen;
    m_nKind = KindAttachment;
    m_mLastItemPerDb[m_sTargetDbPath] = m_sTargetItemPath;

    QString sDisp = _CLocalFile::leafOf(sChosen);
    if (!m_sTargetItemPath.isEmpty())
        sDisp += QStringLiteral(" @ ") + m_pDb->getHint(m_sTargetItemPath, QStringLiteral("...."));
    showUrlDispInfo(m_sUrl, sDisp, KindAttachment);
    m_pUrl->setReadOnly(true);
}

void QDlgEditHyperlink::onBookmark()
{
    if (!m_pDb)
        return;
    QDlgBrowseBookmark d(this, m_pDb, msg("Dlg.BrowseBookmark.Hyperlink", "Hyperlink to bookmark"), true);
    if (d.exec() != QDialog::Accepted || d.chosenBookmarkId() == -1)
        return;
    _CBookmarkItem xBookmark;
    // The dialog returns only an id. If the bookmark cannot be read, the current link is kept.
    if (!m_pDb->selectBookmark(d.chosenBookmarkId(), xBookmark))
        return;
    // The name is percent-encoded: a name such as "A&B #1" round-trips and cannot add
    // keys of its own to the link.
    m_sUrl = QStringLiteral("%1://entry?bmid=%2&bmname=%3")
                 .arg(_CAppUrlScheme::s_sKvxScheme, QString::number(xBookmark.m_nID),
                      QString::fromLatin1(QUrl::toPercentEncoding(xBookmark.m_sName)));
    m_nKind = KindBookmark;
    showUrlDispInfo(m_sUrl, xBookmark.m_sName, KindBookmark);
    m_pUrl->setReadOnly(true);
}

void QDlgEditHyperlink::onLocalFile()
{
    // Read before the chooser opens, because afterwards the dialog may already be hidden.
    const bool bVisible = isVisible();
    const QString sFile = _CUiChoices::getOpenFileName(
        QMainWndBase::s_pMainWnd, msg("Dlg.OpenFile.InsertFileLinks", "Hyperlink to local file"),
        g_xOpt.m_sAppPathUserFiles, QStringLiteral("All files (*)"));
    if (!sFile.isEmpty() && m_pDb) {
        // The link comes from the database, which knows the relative path variables; without a
        // database a chosen file changes nothing.
        m_sUrl = m_pDb->makeFileLinkWithRelativePath(sFile);
        m_nKind = KindFile;
        showUrlDispInfo(m_sUrl, m_sUrl, KindFile);
        // The field now shows the URL itself, so it may be edited by hand, even if a database link
        // had locked it before.
        m_pUrl->setReadOnly(false);
    }
    // Also needed after a cancel, since the chooser may have hidden the dialog either way.
    bringBack(bVisible);
}

void QDlgEditHyperlink::onEditUri()
{
    const bool bVisible = isVisible();
    QDlgMakeUrl d(this);
    if (d.exec() == QDialog::Accepted) {
        m_sUrl = d.url();
        m_nKind = KindUrl;
        showUrlDispInfo(m_sUrl, m_sUrl, KindUrl);
        m_pUrl->setReadOnly(false);
    }
    bringBack(bVisible);
}

void QDlgEditHyperlink::reloadVariables()
{
    QStringList vLines;
    if (m_pDb) {
        _CPredQList<_CRelaPathVar> vVars;
        m_pDb->_listRelativePaths(vVars, 1);
        m_pDb->_listRelativePaths(vVars, 2);
        for (const _CRelaPathVar& x : qAsConst(vVars)) {
            // A variable lacking a name or a value is left out. Each other one gives a line with
            // name, tab and value.
            if (!x.m_sKey.isEmpty() && !x.m_sVal.isEmpty())
                vLines << QStringLiteral("%1\t%2").arg(_CRelaPathVar::varName(x.m_sKey), x.m_sVal);
        }
    }
    m_pVariables->setPlainText(vLines.join(QLatin1Char('\n')));
}

void QDlgEditHyperlink::onNewVariable()
{
    if (!QMainWndBase::s_pMainWnd)
        return;
    if (QMainWndBase::s_pMainWnd->runPluginScriptByID(QStringLiteral("p.DefineRelativePath"), QJSValue(),
                                                      false))
        reloadVariables();
}

void QDlgEditHyperlink::onTextEdited(const QString& sTxt)
{
    // The typed text is the link itself; this can happen only while the field shows a raw URL. The
    // kind stays as it was.
    m_sUrl = sTxt;
    m_pBtnOk->setEnabled(!sTxt.isEmpty());
}

// Decides from the kind and the pending target whether OK has something to do. Items and
// attachments are judged by their target path, since their URL is empty until accept; the
// remaining kinds need a URL that differs from the initial one, so picking the very bookmark the
// link already names turns OK off.
void QDlgEditHyperlink::onUpdateBtns()
{
    bool bOk;
    if (m_nKind == KindOther)
        bOk = false;
    else if (m_nKind == KindInfoItem)
        bOk = !m_sTargetItemPath.isEmpty();
    else if (m_nKind == KindAttachment)
        bOk = !m_sTargetAttachmentPath.isEmpty();
    else
        bOk = m_sUrl != m_sInitHyperlink;
    m_pBtnOk->setEnabled(bOk);
    // The variables matter to file links alone, so the list is greyed for the other kinds.
    m_pVarCaption->setEnabled(m_nKind == KindFile);
    m_pVariables->setEnabled(m_nKind == KindFile);
}

// Builds the final URL for a picked attachment or a resolved item and has to do so before the
// dialog closes, as the caller reads url() afterwards. For other kinds m_sUrl is already the
// result. A loaded attachment link that was not replaced has no m_sTargetAttachmentPath and so
// keeps its original text.
void QDlgEditHyperlink::accept()
{
    if (m_pDb && m_nKind == KindAttachment && !m_sTargetAttachmentPath.isEmpty()) {
        m_sUrl = m_pDb->makeHyperlinkOfQsfEntry(QString(), _CLocalFile::dirOf(m_sTargetAttachmentPath, true),
                                                m_pDb->getName(m_sTargetAttachmentPath), QString(), false);
    } else if (m_pDb && m_nKind == KindInfoItem && m_bTargetResolved) {
        if (_CDbItem* pTarget = g_vDbItems.at(g_vDbItems.indexOf(m_sTargetDbPath))) {
            const QString sText = pTarget->getHint(m_sTargetItemPath, QStringLiteral("...."));
            // The database path is left empty when the target lies in the editor's own database,
            // so the link does not name that file.
            const QString sDbPath =
                sameDbFile(m_sTargetDbPath, m_pDb->dbFilePath()) ? QString() : m_sTargetDbPath;
            m_sUrl = m_pDb->makeHyperlinkOfQsfEntry(sDbPath, m_sTargetItemPath, QString(), sText, false);
        }
    }
    QDialog::accept();
}
