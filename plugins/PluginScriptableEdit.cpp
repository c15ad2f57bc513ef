// The plugin object's editor operations: each reaches one operation of the content editor
// of a database view through the editor interface.
#include "plugins/PluginScriptable.h"

#include "dbview/QDbView.h"
#include "editors/EditInterface.h"
#include "htmledit/QHtmlEditQwk.h"
#include "widgets/JSValue.h"

#include <QJSEngine>

namespace {
// Keeps one lookup function for the whole process. As a function-local static it is created on
// first use, so installing a lookup does not depend on the order in which other static objects are
// set up. It starts out empty, which is the state editorAt tests for.
_CPluginScriptable::EditorLookup& editorLookup()
{
    static _CPluginScriptable::EditorLookup s_fn;
    return s_fn;
}

// A forwarder that gives writableEditorAt, which is not a member, the short name. Inside the
// class's own methods the same name finds the static member directly, so both ways end in one
// lookup.
_CEditInterface* editorAt(int iDbPos)
{
    return _CPluginScriptable::editorAt(iDbPos);
}

// The editor when it may be changed; null without one or when it is read-only.
_CEditInterface* writableEditorAt(int iDbPos)
{
    _CEditInterface* p = editorAt(iDbPos);
    return (p && !p->isReadonly()) ? p : nullptr;
}

QJSValue sizeValue(QJSEngine* pEngine, const QSize& sz)
{
    // Without an engine no script object can be made, so the result is undefined and not an object
    // with empty fields.
    if (!pEngine)
        return QJSValue();
    QJSValue o = pEngine->newObject();
    o.setProperty(QStringLiteral("width"), sz.width());
    o.setProperty(QStringLiteral("height"), sz.height());
    return o;
}

// A dimension for the editor: a number below 1, undefined and null become "", anything
// else its text.
QString dimensionText(const QJSValue& v)
{
    // Undefined and null are tested explicitly because toString would turn them into the words
    // "undefined" and "null". For numbers, toInt cuts the fraction: 0, -5 and 0.5 become "", while
    // 120 becomes "120". Strings skip the number test, so "50%" passes unchanged.
    if (v.isUndefined() || v.isNull() || (v.isNumber() && v.toInt() < 1))
        return QString();
    return v.toString();
}
} // namespace

// Replaces the lookup for all plugin objects at once, since they share the one static. Installing
// an empty function brings back the way through the database view.
void _CPluginScriptable::installEditorLookup(EditorLookup fn)
{
    editorLookup() = std::move(fn);
}

_CEditInterface* _CPluginScriptable::editorAt(int iDbPos)
{
    // An installed lookup has the last word: if it returns null, the view is not tried. Negative
    // indices are folded into one value, so -7 arrives as -1 and the function has a single
    // negative case to handle.
    if (editorLookup())
        return editorLookup()(qMax(iDbPos, -1));
    QDbView* pView = viewAt(iDbPos);
    return pView ? pView->curContentEditor() : nullptr;
}

// ---- reading ----

QString _CPluginScriptable::getSelText(int iDbPos, bool bRich) const
{
    // Reading needs no write permission, so this and the other getters use editorAt, while the
    // methods that change content go through writableEditorAt.
    _CEditInterface* p = editorAt(iDbPos);
    return p ? (bRich ? p->getSelHtml() : p->getSelText()) : QString();
}

QString _CPluginScriptable::getSelectedText(int iDbPos, bool bRich) const
{
    return getSelText(iDbPos, bRich);
}

// An empty result can mean either that there is no editor or that its document is empty;
// getCurEditorType can help a script tell the two apart.
QString _CPluginScriptable::getTextContent(int iDbPos, bool bRich) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? (bRich ? p->toHtmlText(QString()) : p->toPlainText(QString())) : QString();
}

QString _CPluginScriptable::getSelectedHyperlink(int iDbPos, bool bDetect) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->getSelectedHyperlink(bDetect) : QString();
}

QString _CPluginScriptable::getCurrentHyperlink(int iDbPos, bool bDetect) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->getCurrentHyperlink(bDetect) : QString();
}

QString _CPluginScriptable::getCurDocUri(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->docUrl().toString() : QString();
}

QString _CPluginScriptable::getCurUrl(int iDbPos) const
{
    return getCurDocUri(iDbPos);
}

QString _CPluginScriptable::getCurEditorType(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? _CEditInterface::editNameOf(p->m_nEditorType) : QString();
}

// Undefined means no editor here; a view that merely has no extent still gives an object, with
// zeros in it.
QJSValue _CPluginScriptable::getContentViewSize(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? sizeValue(qjsEngine(this), p->viewSize()) : QJSValue();
}

bool _CPluginScriptable::isContentEditable(int iDbPos) const
{
    QDbView* pView = viewAt(iDbPos);
    _CEditInterface* p = editorAt(iDbPos);
    // Both levels must allow editing: a read-only database blocks an editor that is itself
    // writable. A missing view does not block, because an installed lookup can supply an editor
    // without one.
    return p && !(pView && pView->isReadonly()) && !p->isReadonly();
}

// ---- changing content ----

bool _CPluginScriptable::replaceSelectedText(int iDbPos, const QString& sNewTxt, bool bRich,
                                             const QJSValue& xOpt) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    if (!p)
        return false;
    // The editor's own type flag is asked first and the cast then confirms the class. If either
    // fails, the general interface is used and xOpt is not read.
    auto* pHtml = p->isHtmlEdit() ? dynamic_cast<QHtmlEditQwk*>(p) : nullptr;
    if (!pHtml)
        return bRich ? p->insertHtmlText(sNewTxt) : p->insertPlainText(sNewTxt);

    // A missing, undefined or null option counts as false. Anything else follows JavaScript's
    // rules for truth: 0 and "" are false, but the string "false" is true because it is not empty.
    const auto flag = [&xOpt](const char* pszName) {
        const QJSValue v = _CJSValue(xOpt).property(QLatin1String(pszName));
        return !(v.isUndefined() || v.isNull()) && v.toBool();
    };
    // The text lists two accepted names for one option. The value is trimmed so that a script made
    // only of blanks counts as none.
    const QJSValue vPost = _CJSValue(xOpt).property(QStringLiteral("sJsPost, sPostJs"));
    const QString sPost = (vPost.isUndefined() || vPost.isNull()) ? QString() : vPost.toString().trimmed();
    // The text reaches the page as a string argument of the insertion, never as code.
    if (bRich)
        pHtml->_insertHtmlText(sNewTxt, flag("bTweaks"), flag("bDownloadImages"));
    else
        pHtml->insertPlainText(sNewTxt);
    // This runs after the insertion so that the script can work on the content just inserted.
    if (!sPost.isEmpty())
        pHtml->jsEval(sPost, QPair<QString, QString>(), true);
    // For an HTML editor the answer is true once the calls were made; the result of the follow-up
    // script is not passed on.
    return true;
}

QJSValue _CPluginScriptable::runDomScript(int iDbPos, const QString& sScript, const QJSValue&) const
{
    if (sScript.isEmpty())
        return QJSValue();
    _CEditInterface* p = editorAt(iDbPos);
    auto* pHtml = (p && p->isHtmlEdit()) ? dynamic_cast<QHtmlEditQwk*>(p) : nullptr;
    if (!pHtml)
        return QJSValue();
    // The value comes back as text, so a number such as 3 reaches the calling script as "3" and
    // has to be converted there. No HTML editor and an empty script both give undefined.
    return QJSValue(pHtml->jsEval(sScript, QPair<QString, QString>(), true).toString());
}

bool _CPluginScriptable::selectAllText(int iDbPos) const
{
    if (_CEditInterface* p = editorAt(iDbPos))
        p->selectAll();
    return true;
}

// ---- formatting ----

bool _CPluginScriptable::removeFormatting(int iDbPos) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    return p && p->removeFormatting();
}

QString _CPluginScriptable::getDocumentMargin(int iDbPos, const QString& sTag) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->getDocumentMargin(sTag) : QString();
}

bool _CPluginScriptable::setDocumentMargin(int iDbPos, const QString& sTop, const QString& sRight,
                                           const QString& sBottom, const QString& sLeft) const
{
    // Like the other setters, this returns false without a call when there is no editor or it is
    // read-only; otherwise the editor's own answer is returned.
    _CEditInterface* p = writableEditorAt(iDbPos);
    return p && p->setDocumentMargin(sTop, sRight, sBottom, sLeft);
}

QString _CPluginScriptable::getIndent(int iDbPos, const QString& sTag) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->getIndent(sTag) : QString();
}

bool _CPluginScriptable::setIndent(int iDbPos, const QString& sIndent, const QString& sLeft,
                                   const QString& sRight) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    return p && p->setIndent(sIndent, sLeft, sRight);
}

QString _CPluginScriptable::getLineHeight(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->getLineHeight() : QString();
}

bool _CPluginScriptable::setLineHeight(int iDbPos, const QString& sLineHeight) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    return p && p->setLineHeight(sLineHeight);
}

QString _CPluginScriptable::getParagraphSpacing(int iDbPos, const QString& sTag) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->getParagraphSpacing(sTag) : QString();
}

bool _CPluginScriptable::setParagraphSpacing(int iDbPos, const QString& sBefore, const QString& sAfter) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    return p && p->setParagraphSpacing(sBefore, sAfter);
}

QString _CPluginScriptable::getFontFamilay(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->fontFamily() : QString();
}

// -1.0 means that there is no editor. A real size is not negative, so a script can tell the cases
// apart.
double _CPluginScriptable::getFontPointSize(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->fontSize() : -1.0;
}

// ---- tables and images ----

#define PLUGINS_TABLE_OPERATION(NAME)                                                                        \
    bool _CPluginScriptable::NAME(int iDbPos) const                                                          \
    {                                                                                                        \
        _CEditInterface* p = writableEditorAt(iDbPos);                                                       \
        if (!p)                                                                                              \
            return false;                                                                                    \
        p->NAME();                                                                                           \
        return true;                                                                                         \
    }
// The macro uses one name twice, for the plugin method and for the editor operation it calls, so
// renaming one side means renaming the other. The generated methods return true when a writable
// editor was found and the operation was called; they do not tell whether the cursor was in a
// table.
PLUGINS_TABLE_OPERATION(insertColumnBefore)
PLUGINS_TABLE_OPERATION(insertColumnAfter)
PLUGINS_TABLE_OPERATION(insertRowBefore)
PLUGINS_TABLE_OPERATION(insertRowAfter)
PLUGINS_TABLE_OPERATION(deleteColumn)
PLUGINS_TABLE_OPERATION(deleteRow)
PLUGINS_TABLE_OPERATION(deleteTable)
#undef PLUGINS_TABLE_OPERATION

QString _CPluginScriptable::getColumnWidth(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return p ? p->getColumnWidth() : QString();
}

bool _CPluginScriptable::setColumnWidth(int iDbPos, const QString& sWidths) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    if (!p)
        return false;
    p->setColumnWidth(sWidths);
    return true;
}

QString _CPluginScriptable::getCellBackColor(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    const QColor c = p ? p->getCellBackColor() : QColor();
    // An invalid or fully transparent colour is reported as empty text. Otherwise name() gives the
    // form "#rrggbb", which has no alpha: a half-transparent pure red is reported as "#ff0000".
    return (c.isValid() && c.alpha() > 0) ? c.name() : QString();
}

bool _CPluginScriptable::setCellBackColor(int iDbPos, const QString& sColor) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    if (!p)
        return false;
    // Lower case makes the comparison below accept "Transparent" in any spelling of its letters.
    QString s = sColor.toLower();
    if (s == QLatin1String("transparent"))
        s.clear();
    QColor c;
    // For an empty text or "transparent" the colour stays default-constructed, which is invalid in
    // Qt. That is how "no colour" is handed to the editor, and getCellBackColor reports an invalid
    // colour as empty text in turn.
    if (!s.isEmpty())
        c.setNamedColor(s);
    p->setCellBackColor(c);
    return true;
}

QString _CPluginScriptable::getImageUrl(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    // The context is checked first, so the editor is not asked for the address of an image when
    // none is in context.
    return (p && p->isImageInContext()) ? p->getImageUrl() : QString();
}

QString _CPluginScriptable::getDataUrlOfImageInContext(int iDbPos) const
{
    _CEditInterface* p = editorAt(iDbPos);
    return (p && p->isImageInContext()) ? p->getDataUrlOfImageInContext() : QString();
}

QJSValue _CPluginScriptable::getImageDimension(int iDbPos, bool bNatural) const
{
    _CEditInterface* p = editorAt(iDbPos);
    if (!p)
        return QJSValue();
    const QSize sz = p->getImageDimension(bNatural);
    // A negative width or height is taken as "no size known" and gives undefined. A size of 0 by 0
    // passes the test and is returned as an object.
    return (sz.width() >= 0 && sz.height() >= 0) ? sizeValue(qjsEngine(this), sz) : QJSValue();
}

bool _CPluginScriptable::setImageDimension(int iDbPos, const QJSValue& w, const QJSValue& h) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    if (!p)
        return false;
    // Each side is converted by itself. Passing 200 and undefined hands over "200" and "", so a
    // script can give just one side.
    p->setImageDimension(dimensionText(w), dimensionText(h));
    return true;
}

bool _CPluginScriptable::rotateImage(int iDbPos, double a) const
{
    _CEditInterface* p = writableEditorAt(iDbPos);
    return p && p->rotateImage(a);
}
