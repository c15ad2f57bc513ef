//sValidation=kvxjs
//sID=p.OpenExternally
//sCaption=Open attachment externally
//sHint=Opens a stored file with the program the system associates with it

// The argument: sQsfFn, the storage path of the file in the current database. A shortcut
// opens its target; any other file is opened from the program's own local copy, the one
// its "open with" command makes: in a folder of the user's alone, keeping the file's name
// (so the program shows it), with changes made outside written back and the copy deleted
// when the database view goes away. Returns whether the file was handed to a program.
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
    var sCopy = plugin.prepareLocalCopy(-1, sQsfFn);
    if (!sCopy) {
        logw('Cannot make a local copy of the stored file: ' + sQsfFn);
        return false;
    }
    return new CLocalFile(sCopy).launch();
})(plugin.argument());
