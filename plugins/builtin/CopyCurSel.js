//sValidation=kvxjs
//sID=p.CopyCurSel
//sCaption=Copy
//sHint=Copies the selection of the focused editor or pane to the clipboard

// In a document editor: the selected text, and from the HTML and rich-text editors also its
// HTML. Anywhere else: the selected attachments (in the relation pane) or the selected info
// items, as database hyperlinks: one "title<TAB>link" line each as text, a list of links
// as HTML, and the links as a URL list. The paste plug-in takes these formats back (HTML
// into editors, the URL list's links). Returns whether anything was copied.
(function () {
    var sPane = plugin.getFocusPane(-1);
    if (/^(Html|Rich|Plain)(Edit|View)$/.test(sPane)) {
        var sText = plugin.getSelectedText(-1, false);
        var sHtml = /^Plain/.test(sPane) ? '' : plugin.getSelectedText(-1, true);
        if (!sText && !sHtml)
            return false;
        var vData = [{type: 'text', val: sText}];
        if (sHtml)
            vData.push({type: 'html', val: sHtml});
        return platform.setClipboardData(vData) !== undefined;
    }

    var db = new CDbItem(-1);
    if (!db.isOpen())
        return false;
    var vEntries = []; // [item path, file name]
    if (sPane === 'Relation') {
        var vFiles = plugin.getSelectedAttachments(-1, true) || [];
        vFiles.forEach(function (s) {
            var i = s.lastIndexOf('/');
            if (i > 0)
                vEntries.push([s.substring(0, i + 1), s.substring(i + 1)]);
        });
    } else {
        var vItems = plugin.getSelectedInfoItems(-1) || [];
        if (!vItems.length && plugin.getCurInfoItem(-1))
            vItems = [plugin.getCurInfoItem(-1)];
        vItems.forEach(function (s) { vEntries.push([s, '']); });
    }
    var vLines = [], vHtml = [], vUrls = [];
    vEntries.forEach(function (e) {
        var sTitle = db.getFolderHint(e[0]) || '....';
        var sLink = db.makeHyperlinkOfQsfEntry('', e[0], e[1], sTitle, true);
        if (!sLink)
            return;
        var sText = e[1] ? e[1] + ' @ ' + sTitle : sTitle;
        vLines.push(sText + '\t' + sLink);
        vHtml.push('<a href="' + platform.htmlEncode(sLink) + '">' + platform.htmlEncode(sText) + '</a>');
        vUrls.push(sLink);
    });
    if (!vUrls.length)
        return false;
    return platform.setClipboardData([
        {type: 'text', val: vLines.join('\n')},
        {type: 'html', val: vHtml.join('<br>\n')},
        {type: 'urls', val: vUrls}
    ]) !== undefined;
})();
