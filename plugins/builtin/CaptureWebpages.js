//sValidation=kvxjs
//sID=p.CaptureWebpages
//sCaption=Capture web pages
//sHint=Stores the web pages the browser extension dropped into the capture folder

// The argument: the capture folder. The ready marker "__kestrow_clipnest.ready" names the
// message files ("Fn[0]=...", "Fn.Count=n"); each message is the JSON text the browser
// extension sent: the page's "title", "url" and "html" (the "s" forms sTitle, sUrl, sHtml
// are taken too). Each page becomes one new info item of the current database, below the
// current item (else at the top level), titled by the page title or else its URL, with
// the page HTML as its note. A message is removed once its item is made; a damaged one is
// logged and left in place, and an item that could not be completed is removed again. The
// marker is removed when every message it named was taken. Returns the number of items
// made.
(function (sDir) {
    sDir = String(sDir || '');
    var sMarkerName = '__kestrow_clipnest.ready';
    var xMarker = new CLocalFile(sDir, sMarkerName);
    if (!sDir || !xMarker.exists())
        return 0;
    var vNames = [];
    xMarker.loadText('UTF-8').split(/\r?\n/).forEach(function (sLine) {
        var m = /^Fn\[(\d+)\]=(.*)$/.exec(sLine.trim());
        if (m)
            vNames.push(m[2].trim());
    });

    var db = new CDbItem(-1);
    if (!db.isOpen() || db.isReadonly()) {
        logw('Web capture: no writable database is open; the capture stays in ' + sDir);
        return 0;
    }
    var sParent = plugin.getCurInfoItem(-1);
    if (!sParent || !db.folderExists(sParent))
        sParent = '/Viduruvid/data/';
    if (sParent.charAt(sParent.length - 1) !== '/')
        sParent += '/';

    function textOf(x, vKeys) {
        for (var i = 0; i < vKeys.length; ++i) {
            var v = x[vKeys[i]];
            if (typeof v === 'string' && v.trim() !== '')
                return v;
        }
        return '';
    }

    var nMade = 0, nLeft = 0;
    vNames.forEach(function (sName) {
        // Only a plain file name of the capture folder is taken.
        if (!sName || /[\/\\]/.test(sName) || sName === '.' || sName === '..') {
            logw('Web capture: bad message name in the marker: ' + sName);
            ++nLeft;
            return;
        }
        var xMsg = new CLocalFile(sDir, sName);
        if (!xMsg.exists()) {
            logw('Web capture: message file missing: ' + xMsg.toStr());
            return;
        }
        var xPage;
        try {
            xPage = JSON.parse(xMsg.loadText('UTF-8'));
        } catch (e) {
            xPage = undefined;
        }
        if (!xPage || typeof xPage !== 'object') {
            logw('Web capture: damaged message left in place: ' + xMsg.toStr());
            ++nLeft;
            return;
        }
        var sUrl = textOf(xPage, ['url', 'sUrl', 'href']);
        var sTitle = textOf(xPage, ['title', 'sTitle']).trim() || sUrl.trim();
        var sHtml = textOf(xPage, ['html', 'sHtml', 'content']);
        if (!sTitle && !sHtml) {
            logw('Web capture: the message holds no page: ' + xMsg.toStr());
            ++nLeft;
            return;
        }
        var sChild = db.getUniqueChildName(sParent);
        var sItem = sChild ? sParent + sChild + '/' : '';
        var bOk = !!sItem && db.createFolder(sItem, true);
        bOk = bOk && db.setFolderHint(sItem, sTitle || 'Untitled');
        bOk = bOk && db.saveUtf8(sItem + '_~_~_notes.html', sHtml, false, false) >= 0;
        if (!bOk) {
            if (sItem && db.folderExists(sItem))
                db.deleteEntry(sItem, true);
            logw('Web capture: failed to store the page; the message stays: ' + xMsg.toStr());
            ++nLeft;
            return;
        }
        ++nMade;
        xMsg.remove();
    });
    if (nLeft === 0)
        xMarker.remove();
    if (nMade > 0)
        plugin.refreshOutline(-1, sParent);
    return nMade;
})(plugin.argument());
