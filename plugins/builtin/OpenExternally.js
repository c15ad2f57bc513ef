//sValidation=kvxjs
//sID=p.OpenExternally
//sCaption=Open attachment externally
//sHint=Opens a stored file with the program the system associates with it

// The argument: sQsfFn, the storage path of the file in the current database. A shortcut
// opens its target; any other file is copied to a folder of its own under the temporary
// folder (keeping its name, so the program shows it) and opened from there. Returns
// whether the file was handed to a program.
(function (arg) {
    var sQsfFn = String((arg && arg.sQsfFn) || '');
    var db = new CDbItem(-1);
    if (!sQsfFn || !db.isOpen() || !db.fileExists(sQsfFn)) {
        logw('Cannot open externally, no such stored file: ' + sQsfFn);
        return false;
    }
    if (db.isShortcut(sQsfFn)) {
        var sLocal = db.getShortcutFile(sQsfFn, true);
        if (sLocal)
            return new CLocalFile(sLocal).launch();
        var sLink = db.getShortcutLink(sQsfFn, false);
        return !!sLink && platform.openUrl(sLink);
    }
    // Only the leaf name is used: the name may not lead the copy out of its folder.
    var sName = sQsfFn.replace(/\/+$/, '').split('/').pop().replace(/[\\\/]/g, '_');
    if (!sName || sName === '.' || sName === '..')
        sName = 'attachment';
    var sStub = platform.getTempFile('', '~kvxopen', 'dir');
    if (!sStub)
        return false;
    var xStub = new CLocalFile(sStub);
    xStub.remove();
    var xDir = new CLocalDir(sStub);
    if (!xDir.mkdir()) {
        logw('Cannot make a temporary folder: ' + sStub);
        return false;
    }
    var xCopy = new CLocalFile(sStub, sName);
    if (db.exportFile(sQsfFn, xCopy.toStr()) < 0) {
        logw('Failed to export the file: ' + sQsfFn);
        return false;
    }
    return xCopy.launch();
})(plugin.argument());
