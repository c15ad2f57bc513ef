//sValidation=kvxjs
//sID=p.Bench.Soak
//sCaption=Soak loop
//sHint=A long session's changes, a few commits a run (bench/soak-program.sh)
//sCategory=MainMenu.Tools

// Each run takes five notes of the current database (one of bench_startup's note databases:
// groups "g0" to "g9" of 100 notes "n0" to "n99" below the data root) and makes six commits
// with each: its note edited, its title renamed, the item moved into a holding item and back,
// trashed and undeleted. The database ends each run with what it had, but for the note texts,
// the titles and the old versions in the recycle bin, as a user's long session leaves it.
(function () {
    var db = new CDbItem(-1);
    if (!db.isOpen() || db.isReadonly())
        throw 'no database to change';
    var sRoot = '/Viduruvid/data/';
    var sHold = sRoot + 'soakhold/';
    var nCommits = 0;
    function commit(sWhat, sPath) {
        if (!db.save())
            throw 'commit failed after ' + sWhat + ': ' + sPath;
        ++nCommits;
    }
    if (!db.folderExists(sHold)) {
        db.createFolder(sHold);
        db.setFolderHint(sHold, 'Holding');
        commit('hold', sHold);
    }
    for (var i = 0; i < 5; ++i) {
        var sParent = sRoot + 'g' + Math.floor(Math.random() * 10) + '/';
        var sName = 'n' + Math.floor(Math.random() * 100);
        var sItem = sParent + sName + '/';
        if (!db.folderExists(sItem))
            continue;
        var sNote = sItem + '_~_~_notes.html';
        var sHtml = db.loadText(sNote);
        var sMark = ' soak' + Math.floor(Math.random() * 1000000);
        sHtml = / soak\d+/.test(sHtml) ? sHtml.replace(/ soak\d+/, sMark) : sHtml.replace('</p>', sMark + '</p>');
        if (db.saveUtf8(sNote, sHtml) < 0)
            throw 'edit failed: ' + sNote;
        commit('edit', sNote);

        var sTitle = db.getFolderHint(sItem).replace(/ \(\d+\)$/, '');
        db.setFolderHint(sItem, sTitle + ' (' + Math.floor(Math.random() * 1000) + ')');
        commit('rename', sItem);

        var nPos = db.getEntryPos(sItem);
        if (!db.moveEntry(sItem, sHold, -1))
            throw 'move failed: ' + sItem;
        commit('move', sItem);
        if (!db.moveEntry(sHold + sName + '/', sParent, nPos))
            throw 'move back failed: ' + sItem;
        commit('move back', sItem);

        var vBefore = db.listFolders(sParent, true);
        if (!db.trashEntry(sItem))
            throw 'trash failed: ' + sItem;
        commit('trash', sItem);
        var sTrashed = '';
        db.listFolders(sParent, true).forEach(function (s) {
            if (vBefore.indexOf(s) < 0 && s.indexOf(sName + '.~.') === 0)
                sTrashed = s;
        });
        if (!sTrashed || !db.undeleteEntry(sParent, sTrashed))
            throw 'undelete failed: ' + sItem + ' ' + sTrashed;
        commit('undelete', sItem);
    }
    return nCommits;
})();
