//sValidation=kvxjs
//sID=p.ImportFilesAsAttachments
//sCaption=Import files as attachments
//sHint=Adds local files as attachments of the current info item
//sCategory=MainMenu.Capture; Context.Attachments
//sCondition=CURINFOITEM DBRW

// Asks for local files and stores a copy of each in the current info item, under a name the
// item does not use yet (an existing attachment is never replaced). Returns the number of
// files imported.
(function () {
    var db = new CDbItem(-1);
    var sItem = plugin.getCurInfoItem(-1);
    if (!db.isOpen() || !sItem) {
        alert('No info item is selected.');
        return 0;
    }
    if (db.isReadonly()) {
        alert('The database is read-only.');
        return 0;
    }
    if (sItem.charAt(sItem.length - 1) !== '/')
        sItem += '/';
    var vFiles = platform.getOpenFileNames({sTitle: 'Import files as attachments', sFilter: 'All files (*)'});
    // A stored file takes its contents and a 28-byte prefix; the database holds at most
    // 2,147,483,647 stored bytes of one file.
    var nMaxFileSize = 2147483647 - 28;
    var nDone = 0, vFailed = [];
    for (var i = 0; i < vFiles.length; ++i) {
        var xFile = new CLocalFile(vFiles[i]);
        if (!xFile.isFile()) {
            vFailed.push(vFiles[i]);
            continue;
        }
        var sName = db.getUniqueQsfFileName(sItem, xFile.getFileName());
        if (sName && db.createFile(sItem + sName, vFiles[i], false) >= 0)
            ++nDone;
        else if (xFile.getFileSize() > nMaxFileSize)
            vFailed.push(vFiles[i] + ' (too large: one stored file may take at most 2,147,483,647 bytes)');
        else
            vFailed.push(vFiles[i]);
    }
    if (nDone > 0) {
        plugin.refreshRelationPane(-1, sItem);
        plugin.refreshOutline(-1, sItem);
    }
    if (vFailed.length > 0)
        alert('Failed to import:\n' + vFailed.join('\n'));
    return nDone;
})(plugin.argument());
