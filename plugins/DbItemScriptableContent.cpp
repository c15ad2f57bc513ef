// The script database object: the outline walk with a script function, the outline
// browser, and whole storage files read and written as text or bytes.
#include "plugins/DbItemScriptable.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "model/DbItem.h"
#include "plugins/ByteArrayScriptable.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/TempValueChange.h"

#include <QDebug>

#include <vector>

namespace {

// Calls the walk's function for one item; false when the walk is to stop.
bool visitItem(QJSValue fn, const QString& sPath, int nLevel)
{
    const QJSValue r = fn.call({QJSValue(sPath), QJSValue(nLevel)});
    // An exception thrown by the function arrives here as the call's return value, so nothing
    // propagates further. An Error object that the function merely returns is treated the same way
    // and also stops the walk.
    if (r.isError()) {
        qCritical().noquote()
            << _CNamedVar<QString>("sName", QLatin1Char('[') + r.property(QStringLiteral("name")).toString() +
                                                QLatin1Char(']'))
            << _CNamedVar<QString>("sMsg", QLatin1Char('[') +
                                               r.property(QStringLiteral("message")).toString() +
                                               QLatin1Char(']'))
            << _CNamedVar<QString>("sFn", QLatin1Char('[') +
                                              r.property(QStringLiteral("fileName")).toString() +
                                              QLatin1Char(']'))
            << _CNamedVar<int>("iLine", r.property(QStringLiteral("lineNumber")).toInt());
        qWarning().noquote() << "Script exception thrown during CDbItem::traverseOutline();";
        return false;
    }
    // Only a real boolean false stops the walk. A function without a return statement yields
    // undefined and carries on, and so do 0, null and an empty string.
    if (r.isBool() && !r.toBool()) {
        qWarning().noquote() << "User abort by Esc during CDbItem::traverseOutline();";
        return false;
    }
    return true;
}

// One folder of the walk: its sub-folders as listed when it was reached.
struct _CWalkFrame
{
    QString sPath;
    // The level reported for the folders in vChildren, not for sPath itself.
    int nLevel = 0;
    QStringList vChildren;
    // Index of the next child to visit; it equals the size of vChildren once the folder is
    // finished.
    int iNext = 0;
};

} // namespace

// Keeps one frame per folder on the current branch and always works on the last one. For a start
// folder A holding B and D, with C inside B, and bStartFromItem set, the calls are A at 0, B at 1,
// C at 2, D at 1; without bStartFromItem, B and D are at 0 and C is at 1.
bool _CDbItemScriptable::traverseOutline(const QString& sQsfPath, bool bStartFromItem,
                                         const QJSValue& xActOnItem, bool bTrash)
{
    if (!_boundDb() || !xActOnItem.isCallable())
        return false;
    const QJSValue fn = xActOnItem;
    int nLevel = 0;
    if (bStartFromItem) {
        if (!visitItem(fn, sQsfPath, 0))
            return false;
        nLevel = 1;
    }
    // An explicit stack keeps very deep outlines off the call stack; the database is
    // looked up again before each listing, since the function may close it.
    std::vector<_CWalkFrame> vStack;
    // The listing is a snapshot: folders the function later adds to or removes from sPath do not
    // change which children are visited.
    auto enter = [&](const QString& sPath, int n) {
        if (!_boundDb()) {
            qWarning().noquote() << "Database closed during CDbItem::traverseOutline();" << m_sDbFile;
            return false;
        }
        _CWalkFrame x;
        x.sPath = sPath;
        x.nLevel = n;
        x.vChildren = listFolders(sPath, bTrash);
        vStack.push_back(std::move(x));
        return true;
    };
    if (!enter(sQsfPath, nLevel))
        return false;
    while (!vStack.empty()) {
        // This reference is valid only until enter() pushes a frame, which may reallocate the
        // vector; the path and level are therefore copied out before that call.
        _CWalkFrame& x = vStack.back();
        if (x.iNext >= x.vChildren.size()) {
            vStack.pop_back();
            continue;
        }
        const QString sChild =
            _CLocalFile::ensureTrailingSlash(_CLocalFile::concatenate(x.sPath, x.vChildren.at(x.iNext++)));
        const int n = x.nLevel;
        // Visiting before entering means sub-folders the function creates in this item are still
        // listed. A failure of either call ends the whole walk, not just this branch.
        if (!visitItem(fn, sChild, n) || !enter(sChild, n + 1))
            return false;
    }
    return true;
}

QJSValue _CDbItemScriptable::browseOutline(const QString& sDescr, const QString& sQsfPath)
{
    _CDbItem* p = _boundDb();
    if (!p)
        return QJSValue();
    // The browser's tree shows the plain look, not the user's outline attributes.
    const _CTempValueChange<_CTreeViewDispAttr> xPlainLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
    // The outline of this one database, read-only, any item confirmable.
    QDlgBrowseOutline xDlg(QMainWndBase::s_pMainWnd, p, QString(), QString(), sDescr);
    xDlg.setAllowSelf(true);
    xDlg.setAllowChildren(true);
    xDlg.setMultiSelect(false);
    xDlg.setReadonly(true);
    if (!sQsfPath.isEmpty())
        xDlg.setInitPath(p, sQsfPath);
    // Blocks in the dialog until the user closes it.
    if (xDlg.exec() != QDialog::Accepted)
        return QJSValue();
    return QJSValue(xDlg.chosenInfoItem());
}

QString _CDbItemScriptable::loadText(const QString& sQsfFn, const QString& sDefEncoding) const
{
    const _CDbItem* p = _boundDb();
    return (p && !sQsfFn.isEmpty()) ? p->loadText(sQsfFn, sDefEncoding) : QString();
}

double _CDbItemScriptable::saveAnsi(const QString& sQsfFn, const QString& sTxt, bool bRecycle)
{
    _CDbItem* p = _boundDb();
    return (p && !sQsfFn.isEmpty()) ? double(p->saveAnsi(sQsfFn, sTxt, bRecycle)) : -1;
}

double _CDbItemScriptable::saveUtf8(const QString& sQsfFn, const QString& sTxt, bool bRecycle, bool bBOM)
{
    _CDbItem* p = _boundDb();
    return (p && !sQsfFn.isEmpty()) ? double(p->saveUtf8(sQsfFn, sTxt, bRecycle, bBOM)) : -1;
}

QJSValue _CDbItemScriptable::loadBytes(const QString& sQsfFn) const
{
    const _CDbItem* p = _boundDb();
    if (!p || sQsfFn.isEmpty())
        return QJSValue();
    // The size is taken first as the yardstick for the read below; zero and negative results both
    // end here.
    const qint64 nSize = p->getFileSize(sQsfFn);
    if (nSize <= 0)
        return QJSValue();
    QByteArray x;
    // Both the reported count and the buffer must match the size, so a partial read, say 60 of 100
    // bytes, gives undefined rather than truncated data.
    if (p->catchFileToMem(sQsfFn, x, true) != nSize || x.size() != nSize)
        return QJSValue();
    // Null when this object does not belong to a script engine, in which case no script value can
    // be built.
    QJSEngine* pEngine = qjsEngine(this);
    return pEngine ? _CByteArrayScriptable::_makeJSValue(*pEngine, x) : QJSValue();
}

double _CDbItemScriptable::saveBytes(const QString& sQsfFn, const QJSValue& xBA, bool bRecycle)
{
    _CDbItem* p = _boundDb();
    const _CByteArrayScriptable* pBytes = _CByteArrayScriptable::fromJSValue(xBA);
    if (!p || sQsfFn.isEmpty() || !pBytes)
        return -1;
    // Refers to the script object's own buffer without copying it. An empty byte array is not
    // refused here and reaches the import with size 0.
    const QByteArray& x = pBytes->bytes();
    return double(p->importFileFromMem(sQsfFn, x.constData(), x.size(), bRecycle));
}
