/* The HTML editor's page library, part three: what the page shows around the document.
   The context data of a context menu, the table of contents and the thread highlights of a
   read-only page, and copying a code block on double click. Everything added here is
   marked data-kvx-temp (or data-kvx-unwrap) and never saved. */
(function () {
    'use strict';
    var S = dom._s;
    var RE_THREAD = /\[\[([^\[\]\r\n]+)\]\]|\u3010\u3010([^\u3010\u3011\r\n]+)\u3011\u3011/g;

    function threadAt(x, y, el) {
        var span = dom.closest(el, /^SPAN$/);
        if (span && span.getAttribute('data-kvx-thread')) return span.getAttribute('data-kvx-thread');
        var r = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
        if (!r || r.startContainer.nodeType !== 3) return '';
        var s = r.startContainer.data, n = r.startOffset, m;
        RE_THREAD.lastIndex = 0;
        while ((m = RE_THREAD.exec(s)))
            if (m.index <= n && n <= m.index + m[0].length) return m[1] || m[2];
        return '';
    }

    dom.cacheContextMenuData = function (x, y) {
        var k = window.kvx;
        var el = document.elementFromPoint(x, y);
        S.ctx = el;
        var img = el && el.tagName === 'IMG' ? el : null;
        if (!k) return;
        k.setProperty('bImageInContext', !!img);
        k.setProperty('sSrcAttrOfImgInContext', img ? img.getAttribute('src') || '' : '');
        k.setProperty('sDataUrlOfImgInContext', img ? dom.dataUrlOfImage(img) : '');
        k.setProperty('bTableInContext', !!dom.closest(el, /^(TD|TH)$/));
        k.setProperty('sThreadInContext', el ? threadAt(x, y, el) : '');
    };

    // --- table of contents ---
    function removeTemp() {
        var v = document.querySelectorAll('body [data-kvx-temp]');
        for (var i = v.length - 1; i >= 0; --i) v[i].parentNode.removeChild(v[i]);
        var w = document.querySelectorAll('[data-kvx-unwrap]');
        for (var j = w.length - 1; j >= 0; --j) {
            var n = w[j], p = n.parentNode;
            while (n.firstChild) p.insertBefore(n.firstChild, n);
            p.removeChild(n);
            p.normalize();
        }
    }
    dom.removeViewAdditions = removeTemp;
    dom.buildToc = function () {
        var vH = Array.prototype.slice.call(document.body.querySelectorAll('h1,h2,h3,h4,h5,h6'))
            .filter(function (h) { return !h.hasAttribute('data-kvx-temp'); });
        if (vH.length < 2) return null;
        var box = document.createElement('div');
        box.id = 'kvx-toc';
        box.setAttribute('data-kvx-temp', '1');
        box.setAttribute('style', 'position:fixed;top:8px;right:8px;max-width:40%;max-height:80%;overflow:auto;'
            + 'background:rgba(250,250,250,0.95);border:1px solid #bbb;padding:4px 8px;font-size:90%;z-index:99999;');
        var cap = document.createElement('div');
        cap.textContent = S.args.sTocCaption || 'Table of Contents';
        cap.setAttribute('style', 'font-weight:bold;cursor:pointer;');
        var list = document.createElement('div');
        var bVisible = window.kvx ? window.kvx.isTocVisible() : true;
        list.style.display = bVisible ? '' : 'none';
        cap.addEventListener('click', function () {
            var b = list.style.display === 'none';
            list.style.display = b ? '' : 'none';
            if (window.kvx) window.kvx.setTocVisible(b);
        });
        vH.forEach(function (h) {
            var e = document.createElement('div');
            e.textContent = h.textContent;
            e.setAttribute('style', 'cursor:pointer;padding-left:' + (parseInt(h.tagName.substring(1), 10) - 1) + 'em;');
            e.addEventListener('click', function () { h.scrollIntoView(true); });
            list.appendChild(e);
        });
        box.appendChild(cap);
        box.appendChild(list);
        document.body.appendChild(box);
        return box;
    };

    // --- thread highlights ---
    dom.highlightThreads = function () {
        var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null, false), t, v = [];
        while ((t = w.nextNode())) {
            RE_THREAD.lastIndex = 0;
            if (RE_THREAD.test(t.data) && !dom.closest(t.parentNode, /^(SCRIPT|STYLE|TEXTAREA)$/)) v.push(t);
        }
        v.forEach(function (node) {
            var s = node.data, last = 0, m, frag = document.createDocumentFragment();
            RE_THREAD.lastIndex = 0;
            while ((m = RE_THREAD.exec(s))) {
                frag.appendChild(document.createTextNode(s.substring(last, m.index)));
                var span = document.createElement('span');
                span.setAttribute('data-kvx-unwrap', '1');
                span.setAttribute('data-kvx-thread', m[1] || m[2]);
                span.setAttribute('style', 'background-color:rgba(255,200,0,0.35);border-radius:3px;');
                span.textContent = m[0];
                frag.appendChild(span);
                last = m.index + m[0].length;
            }
            frag.appendChild(document.createTextNode(s.substring(last)));
            node.parentNode.replaceChild(frag, node);
        });
        return v.length;
    };

    // --- copying code on double click ---
    function onDblClick(ev) {
        if (S.editable || S.args.bDblClickCodeToCopy !== 'true') return;
        var code = dom.closest(ev.target, /^(PRE|CODE)$/);
        if (!code) return;
        var r = document.createRange();
        r.selectNodeContents(code);
        var s = window.getSelection();
        s.removeAllRanges();
        s.addRange(r);
        var bOk = false;
        try { bOk = document.execCommand('copy', false, null); } catch (e) { bOk = false; }
        if (window.kvx && bOk) window.kvx.showTemporaryStatus('Code copied to the clipboard', 3000);
        ev.preventDefault();
    }

    dom.onModeChanged = function (bEditable) {
        removeTemp();
        S.viewDone = !bEditable;
        if (bEditable) return;
        if (S.args.bHighlightThreads === 'true') dom.highlightThreads();
        if (S.args.bUseTocJs === 'true') dom.buildToc();
    };
    dom.initView = function () {
        document.addEventListener('dblclick', onDblClick, true);
        // After the program has applied its read-only wish: an editable page needs none of it.
        setTimeout(function () { if (!S.editable && !S.viewDone) dom.onModeChanged(false); }, 0);
    };
})();
