//sValidation=kvxjs
//sID=p.DocParser
//sCaption=Document text for the full-text index
//sHint=Extracts the plain text of a note or attachment for indexing

// The argument: data (bytes of the document; empty: read the local file src), src, ext,
// info, limit (bytes at most read). The text, or nothing, is left in returnValue.
var returnValue = undefined;

(function (arg) {
    var ext = String(arg.ext || '').toLowerCase().replace(/^\.+/, '');
    var limit = Number(arg.limit) || 0;
    var htmlTypes = ['html', 'htm', 'xhtml', 'shtml', 'qrich'];
    var textTypes = ['txt', 'md', 'markdown', 'text'];
    var asText = platform.getFileTypesParsingAsText();
    var isIn = function (list, s) {
        for (var i = 0; i < list.length; ++i)
            if (String(list[i]).toLowerCase() === s)
                return true;
        return false;
    };
    var kind = isIn(htmlTypes, ext) ? 'html' : (ext === 'rtf' ? 'rtf' : ((isIn(textTypes, ext) || isIn(asText, ext)) ? 'text' : ''));
    if (!kind)
        return;

    var bytes = arg.data;
    if (!bytes || bytes.size() === 0) {
        var src = String(arg.src || '');
        if (!src)
            return;
        var file = new CLocalFile(src);
        if (!file.isFile() || (limit > 0 && file.getFileSize() > limit))
            return;
        bytes = new CByteArray();
        if (bytes.loadFromFile(src) < 0)
            return;
    } else if (limit > 0 && bytes.size() > limit) {
        return;
    }
    if (bytes.size() === 0)
        return;

    if (kind === 'html') {
        // A declared charset is honoured; otherwise the encoding is detected.
        var html = bytes.toStr(bytes.codecName(true));
        returnValue = platform.extractTextFromHtml(html);
    } else if (kind === 'rtf') {
        returnValue = platform.extractTextFromRtf(bytes.toStr('Latin1'));
    } else {
        returnValue = bytes.toStr(bytes.codecName(false));
    }
})(plugin.argument());
