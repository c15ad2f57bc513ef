//sValidation=kvxjs
//sID=p.DefineRelativePath
//sCaption=Define relative path variable
//sHint=Defines a relative path variable of the current database for local file links
//sCategory=MainMenu.File.RelativePath; MainMenu.File.Maintenance
//sCondition=CURDB DBRW

// Asks for a variable name and its folder and stores them in the current database, so that
// file links below that folder can be written as "${NAME}/...". The name is kept to the
// characters a variable may have (letters, digits, "_"; upper case). Returns whether a
// variable was defined.
(function () {
    var db = new CDbItem(-1);
    if (!db.isOpen()) {
        alert('No database is open.');
        return false;
    }
    if (db.isReadonly()) {
        alert('The database is read-only; no variable can be defined.');
        return false;
    }
    var vName = prompt('Name of the relative path variable (letters, digits and _):', '');
    if (vName === undefined || vName === null)
        return false;
    var sName = String(vName).trim().toUpperCase().replace(/[^A-Z0-9_]/g, '');
    if (!sName) {
        alert('Invalid variable name: ' + String(vName));
        return false;
    }
    var sOld = db.getRelativePathByName(sName);
    var sDir = platform.browseForFolder('Folder for ${' + sName + '}', sOld || platform.getHomePath());
    if (!sDir)
        return false;
    if (sOld && sOld !== sDir && !confirm('${' + sName + '} stands for:\n' + sOld + '\nReplace it with:\n' + sDir + ' ?'))
        return false;
    if (!db.setRelativePath(sName, sDir, '')) {
        alert('Failed to define the variable ${' + sName + '}.');
        return false;
    }
    return true;
})(plugin.argument());
