//sValidation=kvxjs
//sID=p.CaptureWebpages
//sCaption=Capture web pages
//sHint=Stores the web pages the browser extension dropped into the capture folder

// The argument: the capture folder. The ready marker "__kestrow_clipnest.ready" names the
// message files ("Fn[0]=...", "Fn.Count=n"); each message is the JSON text the browser
// extension sent: the page's "title", "url" and "html" (the "s" forms sTitle, sUrl, sHtml
// are taken too). Every message waiting in the folder is taken, oldest first by the time in
// its name: those the marker names and any message file it does not (one whose marker
// entry was lost, e.g. replaced while an earlier run took the list), so that captures made
// while no database was open all arrive once one is. Each page becomes one new info item
// of the current database, below the current item (else at the top level), titled by the
// page title or else its URL, with the page HTML as its note. A message is removed once its
// item is made, so it is never taken twice; a damaged one is logged and left in place, and
// an item that could not be completed is removed again. The marker is removed when every
// message was taken. Returns the number of items made.
(function (sDir) {
    sDir = String(sDir || '');
    var sMarkerName = '__kestrow_clipnest.ready';
    if (!sDir || !new CLocalDir(sDir).exists())
        return 0;
    var xMarker = new CLocalFile(sDir, sMarkerName);
    var vNames = [];
    function addName(sName) {
        if (vNames.indexOf(sName) < 0)
            vNames.push(sName);
    }
    if (xMarker.exists()) {
        xMarker.loadText('UTF-8').split(/\r?\n/).forEach(function (sLine) {
            var m = /^Fn\[(\d+)\]=(.*)$/.exec(sLine.trim());
            if (m)
                addName(m[2].trim());
        });
    }
    new CLocalDir(sDir).listFiles('__kestrow_clipnest_chrome_*.json', 'Files;CaseSensitive').forEach(addName);
    if (vNames.length === 0)
        return 0;
    // Oldest first: the host names each message by the capture's time in seconds (eight
    // hexadecimal digits, the next number for a second already taken); other names keep
    // the marker's order, after those.
    var vOrdered = vNames.map(function (sName, i) {
        var m = /_([0-9a-f]{8})\.json$/.exec(sName);
        return {sName: sName, nKey: m ? parseInt(m[1], 16) : Infinity, i: i};
    });
    vOrdered.sort(function (a, b) {
        return a.nKey !== b.nKey ? (a.nKey < b.nKey ? -1 : 1) : a.i - b.i;
    });
    vNames = vOrdered.map(function (x) { return x.sName; });

    var db = new CDbItem(-1);
    if (!db.isOpen() || db.isReadonly()) {
        logw('Web capture: no writable database is open; the capture stays in ' + sDir);
        return 0;
    }
    var sParent = plugin.getCurInfoItem(-1);
    if (!sParent || !db.folderExists(sParent))
        sParent = plugin.getDefRootContainer();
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

    // The page's HTML becomes the item's default note of that format.
    var sNoteName = plugin.getDefNoteFn('html');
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
        bOk = bOk && db.saveUtf8(sItem + sNoteName, sHtml, false, false) >= 0;
        if (!bOk) {
            if (sItem && db.folderExists(sItem))
                db.deleteEntry(sItem, true);
            logw('Web capture: failed to store the page; the message stays: ' + xMsg.toStr());
            ++nLeft;
            return;
        }
        ++nMade;
        if (!xMsg.remove())
            logw('Web capture: the stored message could not be removed and may be taken again: ' + xMsg.toStr());
    });
    if (nLeft === 0)
        xMarker.remove();
    if (nMade > 0)
        plugin.refreshOutline(-1, sParent);
    return nMade;
})(plugin.argument());
