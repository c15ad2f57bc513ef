// The global script function textbox: reads its options and drives the text box.
#include "plugins/GlobalScriptable.h"

#include "plugins/JSCallback.h"
#include "plugins/QDlgTextBox.h"
#include "plugins/QPlainTextEdit2.h"
#include "widgets/GuiUtils.h"
#include "widgets/JSValue.h"
#include "widgets/QMainWndBase.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// One option read by its alias names: given when not undefined; null then means the
// option's "null" value.
struct _COption
{
    QJSValue v;
    bool given() const { return !v.isUndefined(); }
    bool isNull() const { return v.isNull(); }
    // Three answers are possible: key absent, key present but null, or a real value. With
    // flag(false, true) a script can switch an option on by writing null, as for bWordwrap; with
    // flag(false, false) null switches it off.
    bool flag(bool bAbsent, bool bNull) const { return !given() ? bAbsent : (isNull() ? bNull : v.toBool()); }
    QString text(const QString& sAbsent = QString()) const
    {
        return !given() ? sAbsent : (isNull() ? QString() : v.toString());
    }
};

} // namespace

// All options are read first. Then the box is destroyed, or fetched and adjusted; a box already on
// screen answers at once, and a hidden one is shown in the requested modality. Only the
// application-modal way waits for the user.
QJSValue _CGlobalScriptable::textbox(const QJSValue& p)
{
    const _CJSValue x(p);
    auto opt = [&x](const char* pszNames) { return _COption{x.property(QLatin1String(pszNames))}; };

    const _COption xFindReplace = opt("bFindReplace, bFindBar, bFind");
    const _COption xFontSize = opt("bFontSize, bFont");
    const _COption xWordwrap = opt("bWordwrap, bWrap");
    const _COption xNoEsc = opt("bNoEsc, bDisableEsc");
    const _COption xModality = opt("sModality, sModal");
    const _COption xSyntax = opt("sSyntax, sFileType, sExt, sSuffix");
    const _COption xWidth = opt("nWidth, w");
    const _COption xHeight = opt("nHeight, h");
    const QString sBtnOK = opt("sBtnOK").text();
    const QString sBtnCancel = opt("sBtnCancel").text();
    const QString sTag = opt("sTag, sID, sName").text();
    const _COption xTitle = opt("sTitle, sCaption");
    const _COption xDescr = opt("sDescr, sHint, sSubTitle");
    const _COption xDefTxt = opt("sDefTxt, sDefText, sInitTxt, sInitText, sTxt");
    const _COption xAppend = opt("sAppend");
    const bool bRich = opt("bRich").flag(false, false);
    // Read-only is the default, for null too; a script must pass a false value to get an editable
    // box.
    const bool bReadonly = opt("bReadonly, bRO").flag(true, true);
    const bool bDestroy = opt("bDestroy, bClose, bRemove").flag(false, false);
    const bool bClear = opt("bClear, bClean, bReset").flag(false, false);
    const bool bFetchChatInput = opt("bFetchChatInput, bFetchChatText, bFetchChatMsg").flag(false, false);
    const bool bFetchChatHistory =
        opt("bFetchChatHistory, bFetchChatLogs, bFetchChatLog, bFetchChatList").flag(false, false);
    const QJSValue xPoppingUp =
        opt("xPoppingUp, xPopup, xShowUp, xShow, xCallback, xInit, xStart, xLuanch").v;
    const QJSValue xCanReject = opt("xCanReject, xCanCancel, xCanExit, xCanQuit, xCanEsc").v;
    const QJSValue vBtns = opt("vBtns, vCustomBtns, vExtraBtns").v;
    const _COption xChat =
        opt("bEnableChat, bEnableChatBox, bEnableChatInput, bEnableChatEdit, bChatBox, bChat");
    const QJSValue xChatTrigger = opt("xChatTrigger, xChatFollowUp, xChatNext, xChatRequest, xChatReq").v;

    // Destroying wins over every other option. Without a tag there is no box to look up, so
    // nothing happens.
    if (bDestroy) {
        if (!sTag.isEmpty())
            QDlgTextBox::destroyTextBox(sTag);
        return QJSValue();
    }
    // A guarded pointer, because the box can be deleted while script callbacks or its modal loop
    // run; it then reads as null instead of dangling.
    QPointer<QDlgTextBox> pBox =
        QDlgTextBox::getTextBox(QMainWndBase::s_pMainWnd, sTag, bRich, bReadonly, sBtnOK, sBtnCancel, true);
    if (!pBox)
        return QJSValue();

    // A box fetched by its tag may carry settings from an earlier call. Options the script leaves
    // out are therefore not touched.
    if (xWordwrap.given())
        pBox->setWordwrap(xWordwrap.flag(false, true));
    if (xFindReplace.given())
        pBox->enableFindReplace(xFindReplace.flag(false, true));
    if (xFontSize.given())
        pBox->enableFontSize(xFontSize.flag(false, false));
    if (xSyntax.given())
        pBox->setSyntaxExt(xSyntax.text());
    if (xNoEsc.given())
        pBox->m_bEscDisabled = xNoEsc.flag(false, true);
    // Percentages, so 60 is passed on as 0.6. Both sides are needed, and a null, zero or negative
    // one leaves the size alone.
    if (xWidth.given() && xHeight.given() && !xHeight.isNull()) {
        const int nWidth = xWidth.v.toInt();
        const int nHeight = xHeight.v.toInt();
        if (nWidth > 0 && nHeight > 0)
            pBox->resize(_CGuiUtils::sizeOfWidget(pBox, nWidth / 100.0, nHeight / 100.0, false));
    }
    // Unlike the options around it, the title is set on each call: leaving it out brings back the
    // script's title.
    pBox->setWindowTitle(xTitle.given() ? xTitle.text() : getScriptTitle());
    if (xDescr.given())
        pBox->setDescrText(xDescr.text());
    // The order of clear, set and append matters: bClear with sAppend leaves just the appended
    // text, and sDefTxt with sAppend gives both, one after the other.
    if (bClear)
        pBox->setPlainText(QString());
    if (xDefTxt.given())
        pBox->setPlainText(xDefTxt.text());
    if (xAppend.given())
        pBox->appendPlainText(xAppend.text());
    if (xChat.given())
        pBox->enableChatInput(xChat.flag(false, false), xChatTrigger);
    if (vBtns.isArray()) {
        const quint32 n = vBtns.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < n; ++i) {
            const QJSValue xBtn = vBtns.property(i);
            // Gaps in the array are skipped. A button also needs a caption and a callable action;
            // otherwise it is left out without an error.
            if (xBtn.isUndefined())
                continue;
            const _CJSValue b(xBtn);
            const QJSValue xCap = b.property(QStringLiteral("sCaption, sText, sCap, sTxt, sTitle"));
            const QString sCaption = (xCap.isUndefined() || xCap.isNull()) ? QString() : xCap.toString();
            const QJSValue xAction = b.property(QStringLiteral("xAction, xAct, xClick, onClick"));
            const bool bDef = b.property(QStringLiteral("bDefBtn, bBtnDef, bDef")).toBool();
            if (!sCaption.isEmpty() && xAction.isCallable())
                pBox->addButton(sCaption, xAction, bDef);
        }
    }
    // connect() needs a plain pointer to deduce its types. Passing the box as context as well ends
    // each connection together with the box.
    QDlgTextBox* const pRaw = pBox;
    if (xCanReject.isCallable()) {
        QObject::connect(pRaw, &QDlgTextBox::canReject, pRaw,
                         [xFn = _CJSCallback(xCanReject)](bool& bOK) mutable {
                             const QJSValue r = xFn.call();
                             // The answer goes back through the signal's reference argument. A
                             // function that returns nothing allows closing; only a false value it
                             // really returns keeps the box open.
                             bOK = (r.isUndefined() || r.isNull()) ? true : r.toBool();
                         });
    }
    if (xPoppingUp.isCallable()) {
        QObject::connect(pRaw, &QDlgTextBox::poppingUp, pRaw,
                         [xFn = _CJSCallback(xPoppingUp)]() mutable { xFn.call(); });
    }

    // The box is still open from an earlier call. Its settings are updated by now, so the call
    // only answers and neither shows it again nor waits. With both fetch flags set, the chat input
    // wins.
    if (pBox->isVisible()) {
        if (bFetchChatInput) {
            // A box that never had a chat input has nothing to fetch.
            if (!pBox->m_pChatInput)
                return QJSValue();
            // Copied before clearing: each fetch takes the input away, so polling does not deliver
            // the same message twice.
            const QString s = pBox->m_pChatInput->toPlainText();
            pBox->m_pChatInput->clear();
            return QJSValue(s);
        }
        if (bFetchChatHistory)
            return QJSValue(pBox->getPlainText());
        return QJSValue();
    }

    // The words must match as a whole, in any case. A missing or unknown word matches neither
    // pattern and ends in the application-modal branch.
    const QString sModality = xModality.text();
    static const QRegularExpression s_reNonModal(QStringLiteral("^(NonModal|modeless|none)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_reWindow(QStringLiteral("^(WindowModal|window|win)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (s_reNonModal.match(sModality).hasMatch()) {
        pBox->setWindowModality(Qt::NonModal);
        pBox->show();
        return QJSValue();
    }
    if (s_reWindow.match(sModality).hasMatch()) {
        pBox->setWindowModality(Qt::WindowModal);
        // open() returns at once, like show() above, so neither way can hand the final text to the
        // script from this call.
        pBox->open();
        return QJSValue();
    }
    pBox->setWindowModality(Qt::ApplicationModal);
    const int nResult = pBox->exec();
    // The pointer is tested first, since the box may have been destroyed during exec(). A
    // read-only box without an OK caption gives undefined even when accepted.
    if (pBox && nResult == QDialog::Accepted && (!bReadonly || !sBtnOK.isEmpty()))
        return QJSValue(pBox->getPlainText());
    return QJSValue();
}
