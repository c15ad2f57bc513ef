//sValidation=kvxjs
//sID=p.Ins.TabChar
//sCaption=Insert a tab character
//sHint=Inserts a visible tab character at the cursor of the HTML editor

// The argument: nTabWidth, the tab's width in characters (0: the page's own width).
(function (arg) {
    var n = Math.floor(Number(arg && arg.nTabWidth) || 0);
    var size = n > 0 ? 'tab-size:' + n + ';-moz-tab-size:' + n + ';' : '';
    plugin.replaceSelectedText(-1, '<span style="white-space:pre;' + size + '">\t</span>', true);
})(plugin.argument());
