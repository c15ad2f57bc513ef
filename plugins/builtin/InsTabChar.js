//sValidation=kvxjs
//sID=p.Ins.TabChar
//sCaption=Insert a tab character
//sHint=Inserts a visible tab character at the cursor of the HTML editor
//sCategory=MainMenu.Edit.TxtUtils; Context.HtmlEdit
//sCondition=HTMLEDIT

// The argument: nTabWidth, the tab's width in characters (0: the page's own width). The
// tab goes in as a node of the page (one undo step): the page's HTML insertion would turn
// it into a span of its own and drop the width.
(function (arg) {
    var n = Math.floor(Number(arg && arg.nTabWidth) || 0);
    if (n < 0 || !plugin.isContentEditable(-1))
        return;
    var css = 'white-space:pre;' + (n > 0 ? 'tab-size:' + n + ';' : '');
    plugin.runDomScript(-1,
        "dom.edit(function () {" +
        " var s = getSelection(); if (!s.rangeCount) return false;" +
        " var r = s.getRangeAt(0); r.deleteContents();" +
        " var e = document.createElement('span'); e.style.cssText = '" + css + "';" +
        " e.appendChild(document.createTextNode('\\t')); r.insertNode(e);" +
        " r.setStartAfter(e); r.collapse(true); s.removeAllRanges(); s.addRange(r); return true; });");
})(plugin.argument());
