/* The HTML editor's page library, part one: state, the edit bracket and the page's own
   undo stack, caret properties, inserting text and HTML (with fragment cleaning and image
   download), selection queries and the saved form of the document. The program drives
   it through "dom." calls and listens on the window object "kvx". */
/* Made afresh: an element of the page's document named "dom" stands in for window.dom. */
var dom = {};
window.dom = dom;

(function () {
    'use strict';

    var S = dom._s = {
        depth: 0,          // open edit brackets
        before: null,      // the snapshot taken when the outermost bracket opened
        undo: [],
        redo: [],
        typing: null,      // snapshot before the current run of typing, or null
        typed: false,      // the user's input changed the page since the undo stack was cleared
        typingTimer: 0,
        caretTimer: 0,
        editable: false,
        args: {},
        ctx: null          // the element of the pending context menu
    };
    var UNDO_MAX = 100;
    var BLOCKS = /^(ADDRESS|ARTICLE|ASIDE|BLOCKQUOTE|BODY|CAPTION|DD|DETAILS|DIV|DL|DT|FIELDSET|FIGCAPTION|FIGURE|FOOTER|FORM|H[1-6]|HEAD|HEADER|HR|HTML|LI|LINK|MAIN|META|NAV|OL|P|PRE|SECTION|STYLE|SCRIPT|TABLE|TBODY|TD|TFOOT|TH|THEAD|TITLE|TR|UL)$/;
    var VOIDS = /^(AREA|BASE|BR|COL|EMBED|HR|IMG|INPUT|LINK|META|PARAM|SOURCE|TRACK|WBR)$/;

    // The root element of a document and node properties, read through the prototypes: an
    // element of the document stands in for a property of the document of its id or name,
    // and a form's control for a property of the form, and the saved form would lose what
    // they hold.
    function rootOf(doc) {
        var p = Object.getPrototypeOf(doc);
        while (p && !Object.prototype.hasOwnProperty.call(p, 'querySelector')) p = Object.getPrototypeOf(p);
        return p ? p.querySelector.call(doc, ':root') : null;
    }
    function readerOf(o, sName) {
        for (var p = o && Object.getPrototypeOf(o); p; p = Object.getPrototypeOf(p)) {
            var d = Object.getOwnPropertyDescriptor(p, sName);
            if (d && d.get) return function (x) { return d.get.call(x); };
            if (d && typeof d.value === 'function') return function (x) { return d.value.bind(x); };
        }
        return function (x) { return x[sName]; };
    }
    var xRootEl = rootOf(document);
    var N = {
        type: readerOf(document, 'nodeType'), first: readerOf(document, 'firstChild'),
        next: readerOf(document, 'nextSibling'), parent: readerOf(document, 'parentNode'),
        tag: readerOf(xRootEl, 'tagName'), attrs: readerOf(xRootEl, 'attributes'),
        insertBefore: readerOf(document, 'insertBefore'), removeChild: readerOf(document, 'removeChild')
    };

    function K() { return window.kvx || null; }
    function arg(name) {
        var k = K();
        try { return k ? String(k.arg(name)) : ''; } catch (e) { return ''; }
    }
    dom.arg = arg;
    dom.isBlock = function (n) { return !!n && N.type(n) === 1 && BLOCKS.test(N.tag(n)); };
    dom.closest = function (n, re) {
        for (; n && n !== document; n = n.parentNode)
            if (n.nodeType === 1 && re.test(n.tagName))
                return n;
        return null;
    };

    // --- snapshots and undo ---
    function pathOf(node) {
        var v = [];
        for (var n = node; n && n !== document.body; n = n.parentNode) {
            var i = 0;
            for (var s = n.previousSibling; s; s = s.previousSibling) ++i;
            v.unshift(i);
            if (!n.parentNode) return null;
        }
        return n === document.body ? v : null;
    }
    function nodeOf(path) {
        var n = document.body;
        for (var i = 0; path && i < path.length && n; ++i)
            n = n.childNodes[path[i]];
        return n || null;
    }
    function snap() {
        var sel = window.getSelection(), s = null;
        if (sel && sel.rangeCount > 0) {
            var r = sel.getRangeAt(0);
            s = { a: pathOf(r.startContainer), ao: r.startOffset, f: pathOf(r.endContainer), fo: r.endOffset };
        }
        return { html: document.body.innerHTML, sel: s };
    }
    function restore(x) {
        document.body.innerHTML = x.html;
        var a = x.sel && nodeOf(x.sel.a), f = x.sel && nodeOf(x.sel.f);
        var sel = window.getSelection();
        try {
            if (a && f) {
                var r = document.createRange();
                r.setStart(a, Math.min(x.sel.ao, a.nodeType === 3 ? a.length : a.childNodes.length));
                r.setEnd(f, Math.min(x.sel.fo, f.nodeType === 3 ? f.length : f.childNodes.length));
                sel.removeAllRanges();
                sel.addRange(r);
            }
        } catch (e) { /* the caret stays where it is */ }
    }
    function notifyState(bChanged) {
        var k = K();
        if (!k) return;
        k.notifyCanUndo(S.undo.length > 0);
        k.notifyCanRedo(S.redo.length > 0);
        if (bChanged) {
            k.notifyDomDirty(true);
            k.notifyDomEmpty(dom.checkIfEmpty());
        }
    }
    function pushUndo(x) {
        S.undo.push(x);
        if (S.undo.length > UNDO_MAX) S.undo.shift();
        S.redo = [];
    }
    function closeTyping() {
        if (S.typingTimer) { clearTimeout(S.typingTimer); S.typingTimer = 0; }
        if (S.typing) {
            var x = S.typing;
            S.typing = null;
            if (x.html !== document.body.innerHTML) {
                pushUndo(x);
                notifyState(true);
            }
        }
    }
    dom._closeTyping = closeTyping;

    dom.beginEdit = function () {
        if (S.depth++ === 0) {
            closeTyping();
            S.before = snap();
        }
    };
    dom.endEdit = function (nDelay) {
        if (S.depth <= 0) return;
        if (--S.depth > 0) return;
        var x = S.before;
        S.before = null;
        var bChanged = !!x && x.html !== document.body.innerHTML;
        if (bChanged) pushUndo(x);
        notifyState(bChanged);
        dom.scheduleCaretProps(typeof nDelay === 'number' ? nDelay : 300);
    };
    // A changing function: nothing on a page that is not editable; its own undo step
    // unless a bracket is already open.
    dom.edit = function (fn) {
        if (!S.editable) return undefined;
        dom.beginEdit();
        try { return fn(); } finally { dom.endEdit(0); }
    };
    dom.undo = function () {
        closeTyping();
        if (!S.editable || S.undo.length === 0) return false;
        S.redo.push(snap());
        restore(S.undo.pop());
        notifyState(true);
        dom.scheduleCaretProps(0);
        return true;
    };
    dom.redo = function () {
        closeTyping();
        if (!S.editable || S.redo.length === 0) return false;
        S.undo.push(snap());
        restore(S.redo.pop());
        notifyState(true);
        dom.scheduleCaretProps(0);
        return true;
    };
    // The engine keeps an undo record of its own beside this one, which nothing undoes by:
    // its run of typing takes in every key pressed until the selection is set, and holds
    // what each key changed. Setting the selection again where it is ends that run. Doing
    // so also drops the format chosen at a caret for the letters typed next, so that is
    // chosen again as it was.
    var CARET_STATES = ['bold', 'italic', 'underline', 'strikeThrough', 'subscript', 'superscript'];
    var CARET_VALUES = ['fontName', 'fontSize', 'foreColor', 'hiliteColor'];
    function caretFormat() {
        var x = {};
        CARET_STATES.forEach(function (c) { x[c] = document.queryCommandState(c); });
        CARET_VALUES.forEach(function (c) { x[c] = document.queryCommandValue(c); });
        return x;
    }
    function endEngineTyping() {
        var sel = window.getSelection();
        if (!sel || sel.rangeCount === 0 || !sel.anchorNode || !sel.focusNode) return;
        var xBefore = sel.isCollapsed ? caretFormat() : null;
        sel.setBaseAndExtent(sel.anchorNode, sel.anchorOffset, sel.focusNode, sel.focusOffset);
        if (!xBefore) return;
        var xAfter = caretFormat();
        CARET_STATES.forEach(function (c) {
            if (xAfter[c] !== xBefore[c]) document.execCommand(c, false, null);
        });
        CARET_VALUES.forEach(function (c) {
            if (xAfter[c] !== xBefore[c] && xBefore[c]) document.execCommand(c, false, xBefore[c]);
        });
    }
    dom.clearUndoStack = function () {
        // A word still being typed goes with the rest: closed as a step, it would count
        // as a change made after the save that clears the stack.
        if (S.typingTimer) { clearTimeout(S.typingTimer); S.typingTimer = 0; }
        S.typing = null;
        S.undo = [];
        S.redo = [];
        if (S.editable && S.typed) endEngineTyping();
        S.typed = false;
        notifyState(false);
    };
    dom.canUndo = function () { return S.undo.length > 0 || !!S.typing; };

    // --- state queries ---
    dom.checkIfEmpty = function () {
        var b = document.body;
        if (!b) return true;
        if (b.querySelector('img,table,hr,iframe,video,audio,object,embed,canvas,svg,input')) return false;
        // The first text that is not blank decides; a long note is not read to its end.
        var w = document.createTreeWalker(b, NodeFilter.SHOW_TEXT, null, false), t;
        while ((t = w.nextNode()))
            if (/[^\s\u00a0\u200b]/.test(t.data)) return false;
        return true;
    };
    dom.hasSelection = function () {
        var s = window.getSelection();
        return !!s && s.rangeCount > 0 && !s.isCollapsed;
    };
    dom.isEditable = function () { return S.editable; };
    dom.setContentEditable = function (b) {
        closeTyping();
        S.editable = !!b;
        if (dom.onModeChanged) dom.onModeChanged(S.editable);
    };
    dom.getSelHtml = function () {
        var s = window.getSelection();
        if (!s || s.rangeCount === 0 || s.isCollapsed) return '';
        var d = document.createElement('div');
        d.appendChild(s.getRangeAt(0).cloneContents());
        return d.innerHTML;
    };
    function ensureCaret() {
        var s = window.getSelection();
        if (s.rangeCount > 0 && document.body.contains(s.getRangeAt(0).startContainer)) return;
        var r = document.createRange();
        r.selectNodeContents(document.body);
        r.collapse(true);
        s.removeAllRanges();
        s.addRange(r);
    }
    dom.ensureCaret = ensureCaret;

    // --- caret properties ---
    function hexOf(sColor) {
        var m = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/.exec(String(sColor || ''));
        if (!m) return String(sColor || '');
        var a = m[4] === undefined ? 1 : parseFloat(m[4]);
        if (a <= 0) return '';
        function h(n) { n = Math.max(0, Math.min(255, n | 0)); return (n < 16 ? '0' : '') + n.toString(16); }
        var s = h(+m[1]) + h(+m[2]) + h(+m[3]);
        return a >= 1 ? '#' + s : '#' + h(Math.round(a * 255)) + s;
    }
    dom.hexOf = hexOf;
    function qs(c) { try { return document.queryCommandState(c); } catch (e) { return false; } }
    function qv(c) { try { return document.queryCommandValue(c); } catch (e) { return ''; } }
    dom.caretElement = function () {
        var s = window.getSelection();
        if (!s || s.rangeCount === 0) return null;
        var n = s.getRangeAt(0).startContainer;
        return n.nodeType === 1 ? n : n.parentNode;
    };
    dom.refreshCaretProps = function () {
        var k = K();
        if (!k || !document.body) return;
        var el = dom.caretElement();
        var vPar = [];
        if (qs('superscript')) vPar.push('super');
        if (qs('subscript')) vPar.push('sub');
        var blk = el;
        while (blk && !dom.isBlock(blk)) blk = blk.parentNode;
        var sAlign = blk ? window.getComputedStyle(blk).textAlign : '';
        if (qs('justifyCenter') || sAlign === 'center') vPar.push('center');
        else if (qs('justifyRight') || sAlign === 'right' || sAlign === 'end') vPar.push('right');
        else if (qs('justifyFull') || sAlign === 'justify') vPar.push('justify');
        else vPar.push('left');
        var li = dom.closest(el, /^(OL|UL)$/);
        if (li) vPar.push(li.tagName === 'OL' ? 'number' : 'bullet');
        if (blk && blk !== document.body) vPar.push(blk.tagName.toLowerCase());
        var sSize = String(qv('fontSize') || '');
        if (!/^[1-7]$/.test(sSize) && el) {
            var px = parseFloat(window.getComputedStyle(el).fontSize) || 0;
            var v = [10, 13, 16, 18, 24, 32, 48], n = 0;
            while (n < 6 && px > (v[n] + v[n + 1]) / 2) ++n;
            sSize = px > 0 ? String(n + 1) : '';
        }
        k.setProperty('fontname', String(qv('fontName') || '').replace(/^['"]|['"]$/g, ''));
        k.setProperty('fontsize', sSize);
        k.setProperty('forecolor', hexOf(qv('foreColor')));
        k.setProperty('backcolor', hexOf(qv('backColor')));
        k.setProperty('bold', qs('bold'));
        k.setProperty('italic', qs('italic'));
        k.setProperty('underline', qs('underline'));
        k.setProperty('strikethrough', qs('strikeThrough'));
        k.setProperty('paragraph', vPar);
        var a = dom.closest(el, /^A$/);
        if (!a && dom.hasSelection()) {
            var d = document.createElement('div');
            d.appendChild(window.getSelection().getRangeAt(0).cloneContents());
            a = d.querySelector('a[href]');
        }
        k.setProperty('sLinkInSelection', a && a.getAttribute('href') ? a.getAttribute('href') : '');
        k.setProperty('bTableInContext', !!dom.closest(el, /^(TD|TH)$/));
        var cs = window.getComputedStyle(document.body);
        var sides = ['top', 'right', 'bottom', 'left'];
        for (var i = 0; i < sides.length; ++i) {
            var sName = 'margin-' + sides[i];
            k.setProperty('doc/' + sides[i], document.body.style.getPropertyValue(sName) || cs.getPropertyValue(sName));
        }
        k.notifyCaretMoved();
    };
    dom.scheduleCaretProps = function (nDelay) {
        if (S.caretTimer) clearTimeout(S.caretTimer);
        S.caretTimer = setTimeout(function () { S.caretTimer = 0; dom.refreshCaretProps(); }, nDelay || 0);
    };

    // --- inserting ---
    dom.insertText = function (sText) {
        if (sText === null || sText === undefined) sText = arg('sText');
        return dom.edit(function () {
            ensureCaret();
            document.execCommand('insertText', false, String(sText));
            return true;
        });
    };
    // An HTML fragment from outside made safe and plain: no scripts, styles, frames, forms
    // or event handlers, no script addresses, no comments; the clipboard's fragment only.
    dom.cleanFragment = function (sHtml) {
        var s = String(sHtml || '');
        var i = s.indexOf('<!--StartFragment-->'), j = s.indexOf('<!--EndFragment-->');
        if (i >= 0 && j > i) s = s.substring(i + 20, j);
        var doc = document.implementation.createHTMLDocument('');
        doc.body.innerHTML = s;
        var bad = doc.body.querySelectorAll('script,style,link,meta,title,base,iframe,frame,frameset,object,embed,applet,form,input,button,select,textarea,noscript,template');
        for (var k = bad.length - 1; k >= 0; --k)
            if (bad[k].parentNode) bad[k].parentNode.removeChild(bad[k]);
        var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_ALL, null, false);
        var vDrop = [], n;
        while ((n = walker.nextNode())) {
            if (n.nodeType === 8) { vDrop.push(n); continue; }
            if (n.nodeType !== 1) continue;
            for (var a = n.attributes.length - 1; a >= 0; --a) {
                var sName = n.attributes[a].name.toLowerCase(), sVal = n.attributes[a].value;
                if (/^on/.test(sName) || /^(class|id|contenteditable|data-kvx-temp)$/.test(sName)
                    || (/^(href|src|action|formaction|xlink:href)$/.test(sName) && /^\s*(javascript|vbscript):/i.test(sVal)))
                    n.removeAttribute(n.attributes[a].name);
            }
        }
        for (var d = 0; d < vDrop.length; ++d) vDrop[d].parentNode.removeChild(vDrop[d]);
        return doc.body.innerHTML;
    };
    function imagesOf(root) { return root ? Array.prototype.slice.call(root.querySelectorAll('img')) : []; }
    dom.insertHtml = function (sHtml, bFix, bDownload) {
        if (sHtml === null || sHtml === undefined) sHtml = arg('sHtml');
        sHtml = String(sHtml);
        if (bFix) sHtml = dom.cleanFragment(sHtml);
        return dom.edit(function () {
            ensureCaret();
            var vOld = imagesOf(document.body);
            document.execCommand('insertHTML', false, sHtml);
            if (bDownload) {
                var vNew = imagesOf(document.body).filter(function (x) {
                    return vOld.indexOf(x) < 0 && /^https?:/i.test(x.getAttribute('src') || '');
                });
                S.remoteImgs = (S.remoteImgs || []).filter(function (x) { return !!x.parentNode; }).concat(vNew);
            }
            return true;
        });
    };
    dom.deleteSelection = function () {
        return dom.edit(function () {
            if (dom.hasSelection()) document.execCommand('delete', false, null);
            return true;
        });
    };
    // The remote images of the fragments inserted with bDownload, by their sources. The
    // program fetches them (a page reads nothing over the network itself) and hands each back
    // to embedImage, so that the note keeps them.
    dom.remoteImagesInserted = function () {
        var v = [];
        (S.remoteImgs || []).forEach(function (x) {
            var s = x.getAttribute('src');
            if (x.parentNode && s && v.indexOf(s) < 0) v.push(s);
        });
        return v;
    };
    // A fetched image: the inserted images of that source take it as a data URL. Each
    // arrival is one undo step.
    dom.embedImage = function (sUrl, sDataUrl) {
        if (sUrl === null || sUrl === undefined) sUrl = arg('sUrl');
        if (sDataUrl === null || sDataUrl === undefined) sDataUrl = arg('sDataUrl');
        var v = (S.remoteImgs || []).filter(function (x) { return x.parentNode && x.getAttribute('src') === sUrl; });
        if (v.length === 0) return false;
        S.remoteImgs = S.remoteImgs.filter(function (x) { return v.indexOf(x) < 0; });
        dom.edit(function () {
            v.forEach(function (x) { x.setAttribute('src', sDataUrl); });
            return true;
        });
        return true;
    };

    // --- the saved form ---
    function escText(s) { return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/\u00a0/g, '&nbsp;'); }
    function escAttr(s) { return s.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/\u00a0/g, '&nbsp;'); }
    function hasBlockChild(el) {
        for (var c = N.first(el); c; c = N.next(c))
            if (dom.isBlock(c)) return true;
        return false;
    }
    function ser(n, nDepth, bRaw, vOut) {
        var sPad = nDepth >= 0 ? new Array(nDepth + 1).join('  ') : '';
        var nType = N.type(n);
        if (nType === 3) {
            var p = N.parent(n);
            if (!bRaw && p && /^\s*$/.test(n.data) && hasBlockChild(p)) return;
            vOut.push(p && /^(SCRIPT|STYLE)$/.test(N.tag(p)) ? n.data : escText(n.data));
            return;
        }
        if (nType === 8) { vOut.push('<!--' + n.data + '-->'); return; }
        if (nType !== 1) return;
        var sTagName = N.tag(n), vAttrs = N.attrs(n);
        var sTag = sTagName.toLowerCase();
        var bBlock = !bRaw && dom.isBlock(n);
        var s = '<' + sTag;
        for (var i = 0; i < vAttrs.length; ++i)
            s += ' ' + vAttrs[i].name + '="' + escAttr(vAttrs[i].value) + '"';
        s += '>';
        if (bBlock && vOut.length > 0) vOut.push('\n' + sPad);
        vOut.push(s);
        if (VOIDS.test(sTagName)) return;
        var bPre = bRaw || /^(PRE|TEXTAREA|SCRIPT|STYLE)$/.test(sTagName);
        var bInner = !bPre && hasBlockChild(n);
        for (var c = N.first(n); c; c = N.next(c))
            ser(c, nDepth + 1, bPre, vOut);
        if (bInner) vOut.push('\n' + sPad);
        vOut.push('</' + sTag + '>');
    }
    // The document as it is saved: the program's own additions (style-sheet links, table of
    // contents, highlights) and the served hiding removed, block elements on their own lines.
    // The document type, not read as the document's property (an element named "doctype").
    function doctypeBefore(el) {
        for (var n = el.previousSibling; n; n = n.previousSibling)
            if (n.nodeType === 10) return n;
        return null;
    }
    dom.htmlTextOf = function (doc, nIndent, bRaw) {
        doc = doc || document;
        var live = rootOf(doc);
        if (!live) return '';
        var doctype = doctypeBefore(live);
        // The copy lives in a document without a view: a copy in the page's own document
        // would fetch and decode every picture of the note again at each save.
        var root = document.implementation.createHTMLDocument('').importNode(live, true);
        var vTemp = root.querySelectorAll('[data-kvx-temp]');
        for (var i = vTemp.length - 1; i >= 0; --i)
            if (vTemp[i].parentNode) vTemp[i].parentNode.removeChild(vTemp[i]);
        var vWrap = root.querySelectorAll('[data-kvx-unwrap]');
        for (var j = vWrap.length - 1; j >= 0; --j) {
            var w = vWrap[j], wp = N.parent(w);
            while (N.first(w)) N.insertBefore(wp)(N.first(w), w);
            N.removeChild(wp)(w);
        }
        var body = root.querySelector('body');
        if (body) {
            body.removeAttribute('contenteditable');
            if (body.style.display === 'none') body.style.removeProperty('display');
            if (body.getAttribute('style') === '') body.removeAttribute('style');
        }
        var vOut = [];
        ser(root, typeof nIndent === 'number' && nIndent >= 0 ? nIndent : 0, !!bRaw, vOut);
        return (doctype ? '<!DOCTYPE ' + doctype.name + '>\n' : '') + vOut.join('') + '\n';
    };

    // --- formatting ---
    dom.setTextFormat = function (sCmd, sVal) {
        return dom.edit(function () {
            ensureCaret();
            return document.execCommand(sCmd, false, sVal === undefined ? null : sVal);
        });
    };
    dom.setTextFont = function (sFamily, nSize, bBold, bItalic, bUnderline, bStrike) {
        return dom.edit(function () {
            ensureCaret();
            if (sFamily) document.execCommand('fontName', false, sFamily);
            if (nSize > 0) document.execCommand('fontSize', false, String(nSize));
            var v = [['bold', bBold], ['italic', bItalic], ['underline', bUnderline], ['strikeThrough', bStrike]];
            for (var i = 0; i < v.length; ++i)
                if (qs(v[i][0]) !== !!v[i][1]) document.execCommand(v[i][0], false, null);
            return true;
        });
    };
    dom.removeFormat = function () {
        return dom.edit(function () { return document.execCommand('removeFormat', false, null); });
    };
    dom.cssUtil = function (el, vItems) {
        el = el || document.body;
        return dom.edit(function () {
            for (var i = 0; i < vItems.length; ++i)
                el.style.setProperty(vItems[i].key, vItems[i].val);
            return true;
        });
    };
    // The block elements the selection touches (the caret's one when collapsed).
    dom.blocksInSelection = function () {
        var s = window.getSelection(), v = [];
        if (!s || s.rangeCount === 0) return v;
        var r = s.getRangeAt(0);
        function add(n) {
            while (n && n !== document.body && !(dom.isBlock(n) && !/^(TABLE|TBODY|TR|UL|OL|DL)$/.test(n.tagName)))
                n = n.parentNode;
            if (n && n !== document.body && v.indexOf(n) < 0) v.push(n);
        }
        add(r.startContainer);
        var w = document.createTreeWalker(r.commonAncestorContainer, NodeFilter.SHOW_TEXT, null, false), t;
        while ((t = w.nextNode()))
            if (r.intersectsNode(t)) add(t);
        add(r.endContainer);
        return v;
    };
    dom.parCssUtil = function (vItems) {
        return dom.edit(function () {
            var v = dom.blocksInSelection();
            if (v.length === 0) {
                ensureCaret();
                document.execCommand('formatBlock', false, 'p');
                v = dom.blocksInSelection();
            }
            for (var b = 0; b < v.length; ++b)
                for (var i = 0; i < vItems.length; ++i)
                    v[b].style.setProperty(vItems[i].key, vItems[i].val);
            return v.length > 0;
        });
    };

    // --- start ---
    function onKeyDown(ev) {
        if (!S.editable || S.depth > 0) return;
        var bEdits = ev.key === undefined
            ? (ev.keyCode === 8 || ev.keyCode === 13 || ev.keyCode === 46 || (ev.keyCode >= 32 && !ev.ctrlKey && !ev.metaKey))
            : (ev.key.length === 1 && !ev.ctrlKey && !ev.metaKey) || /^(Backspace|Delete|Enter)$/.test(ev.key);
        if (bEdits && !S.typing) S.typing = snap();
    }
    function onInput() {
        if (S.depth > 0) return;
        S.typed = true;
        if (!S.typing) return;
        if (S.typingTimer) clearTimeout(S.typingTimer);
        S.typingTimer = setTimeout(closeTyping, 1000);
        var k = K();
        if (k) { k.notifyCanUndo(true); k.notifyDomDirty(true); }
        if (dom.onTyped) dom.onTyped();
    }
    dom.init = function () {
        if (window.g_bDoneInitScripts === true) return; // not an element named so
        var v = ['vCssLinks', 'bUseTocJs', 'sTocCaption', 'bHighlightThreads', 'bDblClickCodeToCopy'];
        for (var i = 0; i < v.length; ++i) S.args[v[i]] = arg(v[i]);
        if (!document.body) document.documentElement.appendChild(document.createElement('body'));
        var vCss = S.args.vCssLinks ? S.args.vCssLinks.split(';') : [];
        var head = document.head || document.documentElement;
        vCss.forEach(function (sUrl) {
            if (!sUrl) return;
            var l = document.createElement('link');
            l.rel = 'stylesheet';
            l.href = sUrl;
            l.setAttribute('data-kvx-temp', '1');
            head.appendChild(l);
        });
        var k = K();
        S.editable = !!k && !k.isDomReadonly();
        document.addEventListener('keydown', onKeyDown, true);
        document.addEventListener('input', onInput, true);
        document.addEventListener('mousedown', closeTyping, true);
        document.addEventListener('selectionchange', function () { dom.scheduleCaretProps(50); }, false);
        if (dom.initView) dom.initView(S.args);
        dom.showBody();
        window.g_bDoneInitScripts = true;
        dom.refreshCaretProps();
    };
    dom.showBody = function () {
        var b = document.body;
        if (b && b.style.display === 'none') {
            b.style.removeProperty('display');
            if (b.getAttribute('style') === '') b.removeAttribute('style');
        }
    };
})();
