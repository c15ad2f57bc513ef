//sValidation=kvxjs
//sID=p.PasteMimeData
//sCaption=Paste
//sHint=Pastes the clipboard into the focused editor or the current info item

// The argument: the paste flags and settings and xMimeData, the clipboard by format
// ("text/html", "text/plain", "text/uri-list", "application/x-qt-image"). In a writable
// document editor: HTML (unless bPasteUnformatted, or in the plain-text editor), else the
// text, replaces the selection; an image goes into the HTML editor as an embedded picture.
// Anywhere else the clipboard becomes attachments of the current info item: local files of
// the URL list are imported, an image is stored as a PNG file, HTML or text as a new file;
// the name is asked for when the matching prompt setting is on. Nothing is pasted into a
// read-only database. Returns whether anything was pasted.
(function (arg) {
    arg = arg || {};
    var x = arg.xMimeData || {};
    var sHtml = typeof x['text/html'] === 'string' ? x['text/html'] : '';
    var sText = typeof x['text/plain'] === 'string' ? x['text/plain'] : '';
    var xUrls = x['text/uri-list'];
    var vUrls = (xUrls && typeof xUrls === 'object' && typeof xUrls.length === 'number')
        ? Array.prototype.slice.call(xUrls).map(String) : [];
    var xImage = x['application/x-qt-image'];

    var db = new CDbItem(-1);
    if (!db.isOpen() || db.isReadonly())
        return false;

    var sPane = plugin.getFocusPane(-1);
    if (/^(Html|Rich|Plain)Edit$/.test(sPane)) {
        var bPlain = sPane === 'PlainEdit' || !!arg.bPasteUnformatted;
        if (!bPlain && sHtml)
            return plugin.replaceSelectedText(-1, sHtml, true);
        if (sText)
            return plugin.replaceSelectedText(-1, sText, false);
        if (sPane === 'HtmlEdit' && xImage)
            return plugin.replaceSelectedText(-1, '<img src="data:image/png;base64,' + xImage.toBase64() + '">', true);
        return false;
    }

    var sItem = plugin.getCurInfoItem(-1);
    if (!sItem || !db.folderExists(sItem))
        return false;
    if (sItem.charAt(sItem.length - 1) !== '/')
        sItem += '/';

    // A file name of the item that is not taken yet; only a plain name is accepted.
    function nameFor(sDefault, bPrompt) {
        var sName = sDefault;
        if (bPrompt) {
            var v = prompt('File name of the new attachment:', sDefault);
            if (v === undefined || v === null)
                return '';
            sName = String(v).trim();
        }
        sName = sName.replace(/[\/\\]/g, '_');
        if (!sName || sName === '.' || sName === '..')
            return '';
        return db.getUniqueQsfFileName(sItem, sName);
    }

    var nDone = 0;
    var vLocal = vUrls.filter(function (s) { return /^file:\/\//i.test(s); });
    if (vLocal.length) {
        vLocal.forEach(function (sUrl) {
            var sPath = decodeURIComponent(sUrl.replace(/^file:\/\/(localhost)?/i, ''));
            var xFile = new CLocalFile(sPath);
            if (!xFile.isFile())
                return;
            var sName = db.getUniqueQsfFileName(sItem, xFile.getFileName());
            if (sName && db.createFile(sItem + sName, sPath, false) >= 0)
                ++nDone;
        });
    } else if (xImage) {
        var sName = nameFor('image.png', arg.bPromptOnPasteToNewImgFile !== false);
        if (sName && db.saveBytes(sItem + sName, xImage, false) >= 0)
            ++nDone;
    } else if (sHtml || sText) {
        var bHtml = !!sHtml && !arg.bPasteUnformatted;
        var sName = nameFor(bHtml ? 'clip.html' : 'clip.txt', arg.bPromptOnPasteToNewAttachment !== false);
        if (sName && db.saveUtf8(sItem + sName, bHtml ? sHtml : sText, false, false) >= 0)
            ++nDone;
    }
    if (nDone > 0) {
        plugin.refreshRelationPane(-1, sItem);
        plugin.refreshOutline(-1, sItem);
    }
    return nDone > 0;
})(plugin.argument());
