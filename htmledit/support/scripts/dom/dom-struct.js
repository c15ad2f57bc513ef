/* The HTML editor's page library, part two: hyperlinks, tables, images, bookmark anchors
   and thread tags. Every change goes through dom.edit, so it is one undo step and does
   nothing on a page that is not editable. */
(function () {
    'use strict';
    var S = dom._s;

    function esc(s) { return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;'); }

    // --- hyperlinks ---
    dom.createLink = function (sUrl) {
        if (!sUrl) return false;
        return dom.edit(function () {
            dom.ensureCaret();
            if (dom.hasSelection())
                return document.execCommand('createLink', false, sUrl);
            return document.execCommand('insertHTML', false, '<a href="' + esc(sUrl) + '">' + esc(sUrl) + '</a>');
        });
    };
    dom.removeLink = function () {
        return dom.edit(function () {
            var a = dom.closest(dom.caretElement(), /^A$/);
            if (a && !dom.hasSelection()) {
                while (a.firstChild) a.parentNode.insertBefore(a.firstChild, a);
                a.parentNode.removeChild(a);
                return true;
            }
            return document.execCommand('unlink', false, null);
        });
    };

    // --- tables ---
    function cell() {
        var n = S.ctx && document.body.contains(S.ctx) ? S.ctx : dom.caretElement();
        return dom.closest(n, /^(TD|TH)$/);
    }
    dom.currentCell = cell;
    function tableOf(c) { return dom.closest(c, /^TABLE$/); }
    function rowsOf(t) {
        return Array.prototype.filter.call(t.rows, function (r) { return tableOf(r) === t; });
    }
    function newCellLike(c) {
        var n = document.createElement(c ? c.tagName.toLowerCase() : 'td');
        n.innerHTML = '<br>';
        return n;
    }
    function insertColumn(bAfter) {
        return dom.edit(function () {
            var c = cell();
            if (!c) return false;
            var i = c.cellIndex + (bAfter ? 1 : 0);
            rowsOf(tableOf(c)).forEach(function (r) {
                var ref = r.cells[Math.min(i, r.cells.length)] || null;
                r.insertBefore(newCellLike(r.cells[Math.max(0, Math.min(i, r.cells.length - 1))]), ref);
            });
            return true;
        });
    }
    function insertRow(bAfter) {
        return dom.edit(function () {
            var c = cell();
            if (!c) return false;
            var r = c.parentNode, n = document.createElement('tr');
            for (var i = 0; i < r.cells.length; ++i) n.appendChild(newCellLike(r.cells[i]));
            r.parentNode.insertBefore(n, bAfter ? r.nextSibling : r);
            return true;
        });
    }
    function dropIfEmpty(t) {
        if (t && !t.querySelector('td,th')) t.parentNode.removeChild(t);
    }
    dom.insertColumnBefore = function () { return insertColumn(false); };
    dom.insertColumnAfter = function () { return insertColumn(true); };
    dom.insertRowBefore = function () { return insertRow(false); };
    dom.insertRowAfter = function () { return insertRow(true); };
    dom.deleteColumn = function () {
        return dom.edit(function () {
            var c = cell();
            if (!c) return false;
            var t = tableOf(c), i = c.cellIndex;
            rowsOf(t).forEach(function (r) { if (r.cells[i]) r.removeChild(r.cells[i]); });
            S.ctx = null;
            dropIfEmpty(t);
            return true;
        });
    };
    dom.deleteRow = function () {
        return dom.edit(function () {
            var c = cell();
            if (!c) return false;
            var t = tableOf(c);
            c.parentNode.parentNode.removeChild(c.parentNode);
            S.ctx = null;
            dropIfEmpty(t);
            return true;
        });
    };
    dom.deleteTable = function () {
        return dom.edit(function () {
            var c = cell();
            if (!c) return false;
            var t = tableOf(c);
            t.parentNode.removeChild(t);
            S.ctx = null;
            return true;
        });
    };
    // Reads a CSS property (name alone) or sets it on the elements (name and value).
    function cssOn(vEls, sKey, sVal) {
        if (vEls.length === 0) return '';
        if (sVal === undefined) {
            var el = vEls[0], s = el.style.getPropertyValue(sKey);
            if (!s && sKey === 'background-color' && el.getAttribute('bgcolor')) s = el.getAttribute('bgcolor');
            if (!s && sKey === 'width' && el.getAttribute('width')) s = el.getAttribute('width');
            return /color$/.test(sKey) ? dom.hexOf(s) : s || '';
        }
        return dom.edit(function () {
            vEls.forEach(function (e) {
                if (sVal === '') e.style.removeProperty(sKey);
                else e.style.setProperty(sKey, sVal);
                if (sKey === 'background-color') e.removeAttribute('bgcolor');
                if (sKey === 'width') e.removeAttribute('width');
            });
            return true;
        });
    }
    dom.cellCssUtil = function (sKey, sVal) {
        var c = cell();
        return cssOn(c ? [c] : [], sKey, sVal);
    };
    dom.tableCssUtil = function (sKey, sVal) {
        var c = cell(), t = c && tableOf(c);
        return cssOn(t ? [t] : [], sKey, sVal);
    };
    dom.columnCssUtil = function (sKey, sVal) {
        var c = cell();
        if (!c) return '';
        var i = c.cellIndex;
        var v = rowsOf(tableOf(c)).map(function (r) { return r.cells[i]; }).filter(function (x) { return !!x; });
        if (sVal === undefined) return cssOn([c], sKey);
        return cssOn(v, sKey, sVal);
    };

    // --- images ---
    function imageOf(el) {
        if (el && el.tagName === 'IMG') return el;
        if (S.ctx && S.ctx.tagName === 'IMG' && document.body.contains(S.ctx)) return S.ctx;
        var s = window.getSelection();
        if (s && s.rangeCount > 0) {
            var r = s.getRangeAt(0), n = r.startContainer;
            if (n.nodeType === 1) {
                var c = n.childNodes[r.startOffset];
                if (c && c.tagName === 'IMG') return c;
            }
            var d = document.createElement('div');
            d.appendChild(r.cloneContents());
            if (d.childNodes.length === 1 && d.firstChild.tagName === 'IMG') {
                var v = document.body.querySelectorAll('img');
                for (var i = 0; i < v.length; ++i)
                    if (r.intersectsNode(v[i])) return v[i];
            }
        }
        return null;
    }
    dom.imageOf = imageOf;
    dom.dimOfImage = function (el, bNatural) {
        var img = imageOf(el);
        if (!img) return '';
        return bNatural ? img.naturalWidth + 'x' + img.naturalHeight : img.width + 'x' + img.height;
    };
    dom.resizeImage = function (el, w, h) {
        var img = imageOf(el);
        if (!img) return false;
        return dom.edit(function () {
            function one(sName, v) {
                // A text that is a bare number ("80", as plug-ins pass sizes) is a count of
                // pixels: as a style it would have no unit and the engine would drop it.
                if (typeof v === 'string' && /^\s*\d+(\.\d+)?\s*$/.test(v)) v = Math.round(Number(v));
                if (typeof v === 'number') {
                    img.style.removeProperty(sName);
                    if (v > 0) img.setAttribute(sName, String(v | 0));
                    else img.removeAttribute(sName);
                } else {
                    img.removeAttribute(sName);
                    if (v) img.style.setProperty(sName, String(v));
                    else img.style.removeProperty(sName);
                }
            }
            one('width', w);
            one('height', h);
            return true;
        });
    };
    // Rotation is a CSS transform, added to the one the image has.
    dom.rotationOf = function (img) {
        var m = /rotate\((-?[\d.e+-]+)deg\)/.exec(img.style.transform || img.style.webkitTransform || '');
        return m ? parseFloat(m[1]) : 0;
    };
    dom.rotateImage = function (el, nDeg) {
        var img = imageOf(el);
        if (!img) return false;
        return dom.edit(function () {
            var d = (dom.rotationOf(img) + Number(nDeg)) % 360;
            if (d < 0) d += 360;
            var s = d === 0 ? '' : 'rotate(' + d + 'deg)';
            img.style.webkitTransform = s;
            img.style.transform = s;
            if (!img.getAttribute('style')) img.removeAttribute('style');
            return true;
        });
    };
    dom.replaceImageSrc = function (sOld, sUnused, bUnused) {
        var sNew = dom.arg('sNewSrc');
        if (!sOld || !sNew) return false;
        var v = Array.prototype.filter.call(document.body.querySelectorAll('img'), function (img) {
            return img.getAttribute('src') === sOld || img.src === sOld;
        });
        if (v.length === 0) return false;
        return !!dom.edit(function () {
            v.forEach(function (img) { img.setAttribute('src', sNew); });
            return true;
        });
    };
    // The image as a data URL; empty when the engine refuses to read its pixels.
    dom.dataUrlOfImage = function (img) {
        if (!img) return '';
        var s = img.getAttribute('src') || '';
        if (/^data:/i.test(s)) return s;
        try {
            var c = document.createElement('canvas');
            c.width = img.naturalWidth;
            c.height = img.naturalHeight;
            if (!c.width || !c.height) return '';
            c.getContext('2d').drawImage(img, 0, 0);
            return c.toDataURL('image/png');
        } catch (e) {
            return '';
        }
    };

    // --- bookmarks ---
    dom.makeBookmarkAnchor = function () {
        return dom.edit(function () {
            dom.ensureCaret();
            var sName = 'kvx_' + Date.now().toString(16);
            while (document.getElementsByName(sName).length > 0 || document.getElementById(sName))
                sName += 'x';
            var a = document.createElement('a');
            a.setAttribute('name', sName);
            var r = window.getSelection().getRangeAt(0);
            r.collapse(true);
            r.insertNode(a);
            return sName;
        }) || '';
    };
    dom.triggerBookmarkAnchor = function (sName) {
        /* A Markdown page gives the document's own ids and names the prefix "user-content-". */
        var el = document.getElementById(sName) || document.getElementsByName(sName)[0] ||
            document.getElementById('user-content-' + sName) || document.getElementsByName('user-content-' + sName)[0];
        if (!el) return false;
        el.scrollIntoView(true);
        return true;
    };

    // --- thread tags "[[name]]" ---
    dom.textBeforeCaret = function () {
        var s = window.getSelection();
        if (!s || s.rangeCount === 0) return '';
        var r = s.getRangeAt(0), n = r.startContainer;
        return n.nodeType === 3 ? n.data.substring(0, r.startOffset) : '';
    };
    dom.threadWith = function (sThread) {
        if (!sThread) return false;
        return dom.edit(function () {
            dom.ensureCaret();
            var sText = /\[\[$/.test(dom.textBeforeCaret()) ? sThread + ']]' : '[[' + sThread + ']]';
            return document.execCommand('insertText', false, sText);
        });
    };
    dom.onTyped = function () {
        if (!/\[\[$/.test(dom.textBeforeCaret()) || !window.kvx) return;
        // A collapsed range has no box in this engine: measure the "[" before the caret,
        // whose right edge is where the caret stands.
        var q = window.getSelection().getRangeAt(0).cloneRange();
        if (q.collapsed && q.startContainer.nodeType === 3 && q.startOffset > 0)
            q.setStart(q.startContainer, q.startOffset - 1);
        var r = q.getBoundingClientRect();
        setTimeout(function () {
            window.kvx.notifyThreadInput(Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height));
        }, 0);
    };
})();
