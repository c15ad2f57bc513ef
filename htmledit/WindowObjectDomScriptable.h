// The page bridge of the HTML editor: the window object "kvx" through which the editor's
// page reads the arguments of the running script, writes the editor's page properties,
// reports its state, logs and reaches the status bar. The clipboard is not among it: the
// user's own keys and menus run the view's clipboard commands, never a page.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QHtmlEditQwk;

class _CWindowObjectDomScriptable : public QObject
{
    Q_OBJECT

public:
    // The editor is the Qt parent; the bridge lives as long as it.
    explicit _CWindowObjectDomScriptable(QHtmlEditQwk* pHtmlEdit);

    // Arguments of the running evaluation, keys upper-cased (the editor's jsEval fills it).
    QMap<QString, QString>& args() { return m_mArgs; }
    // A text for one log line: line breaks written as "\n".
    static QString logText(const QString& s);
    // Whether the page may write that property (setProperty): the keys the page scripts
    // report, in any letter case.
    static bool isPageProperty(const QString& k);

public slots:
    QString arg(const QString& k) const;
    void log(const QString& s) { logi(s); }
    void logd(const QString& s);
    void logw(const QString& s);
    void logc(const QString& s);
    void logi(const QString& s);
    void showTemporaryStatus(const QString& sHint, int tMsec);
    void setFocus();
    void notifyDomDirty(bool b);
    void notifyDomEmpty(bool b);
    void notifyCanRedo(bool b);
    void notifyCanUndo(bool b);
    void notifyCaretMoved();
    void notifyKeyDown(int nKey, bool bCtrl, bool bShift, bool bAlt, bool bMeta);
    void notifyContentsChanged() {}
    void notifyThreadInput(int x, int y, int w, int h);
    void setProperty(const QString& k, const QVariant& v);
    bool isFormatBrushActive() const { return false; }
    void applyFormatBrush() {}
    void insertTabChar();
    void resizeImage();
    bool isTocVisible() const { return m_bTocVisible; }
    void setTocVisible(bool b) { m_bTocVisible = b; }
    bool isDomReadonly() const;
    bool isAppResLink(const QString& sHref) const;
    bool isQsfEntryLink(const QString& sHref) const;

private:
    QHtmlEditQwk* m_pHtmlEdit = nullptr;
    bool m_bTocVisible = true;
    QMap<QString, QString> m_mArgs;
};
