/* Our additions to the marked library: the render entry point the program calls
   (_renderMarkdownSafely) and mathematics kept as written, so that the page's math
   renderer gets the TeX untouched by Markdown emphasis and escapes. */

/* The script engine knows trimStart and trimEnd but not their older names, which the
   library calls. */
if (typeof String.prototype.trimRight !== 'function')
    String.prototype.trimRight = String.prototype.trimEnd || function () { return String(this).replace(/\s+$/, ''); };
if (typeof String.prototype.trimLeft !== 'function')
    String.prototype.trimLeft = String.prototype.trimStart || function () { return String(this).replace(/^\s+/, ''); };

function _escapeMathText(s) {
    return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

marked.use({
    extensions: [
        {
            /* No start function: marked would call it with a copy of the rest of the
               document before every paragraph, which makes long documents quadratic.
               Display formulas that open a block are taken here; one inside a
               paragraph is taken by the inline rule below. */
            name: 'mathBlock',
            level: 'block',
            tokenizer: function (sSrc) {
                /* The cheap test first: the pattern would otherwise be tried across the
                   whole rest of the document at every block. */
                if (sSrc.charAt(0) !== '$' || sSrc.charAt(1) !== '$')
                    return undefined;
                var m = /^\$\$([\s\S]+?)\$\$[ \t]*(?:\n|$)/.exec(sSrc);
                if (m)
                    return { type: 'mathBlock', raw: m[0], text: m[1] };
                return undefined;
            },
            renderer: function (xToken) {
                return '<div class="math">$$' + _escapeMathText(xToken.text) + '$$</div>\n';
            }
        },
        {
            name: 'mathInline',
            level: 'inline',
            start: function (sSrc) {
                var i = sSrc.indexOf('$');
                return i < 0 ? undefined : i;
            },
            tokenizer: function (sSrc) {
                /* $$...$$, or $...$ on one line whose text neither starts nor ends with a
                   blank (so that "$5 and $6" stays text). */
                if (sSrc.charAt(0) !== '$')
                    return undefined;
                var m = /^\$\$([\s\S]+?)\$\$/.exec(sSrc);
                if (m)
                    return { type: 'mathInline', raw: m[0], text: m[1], display: true };
                m = /^\$([^\s$](?:[^\n$]*[^\s$\\])?)\$/.exec(sSrc);
                if (m)
                    return { type: 'mathInline', raw: m[0], text: m[1], display: false };
                return undefined;
            },
            renderer: function (xToken) {
                var sFence = xToken.display ? '$$' : '$';
                return '<span class="math">' + sFence + _escapeMathText(xToken.text) + sFence + '</span>';
            }
        }
    ]
});

/* The script engine's regular expressions try every position of the rest of the text for
   several of the library's patterns although they are anchored at its start, so lexing
   one long text is quadratic in its length. The text is therefore lexed in top-level
   pieces: a piece ends before an unindented line that follows a blank line and cannot
   continue what came before (not a list item, outside fenced code and raw HTML blocks).
   Such a line starts a new block in any case, and reference definitions are shared by
   all pieces, so the tokens are those of the whole text. */
function _topLevelPieces(sText) {
    var vLines = sText.split('\n');
    var vPieces = [];
    var nStart = 0;
    var xFence = null;  /* the open fence: its character and length */
    var reRawEnd = null; /* the end of an open raw HTML block */
    var bAfterBlank = false;
    var reFence = /^ {0,3}(`{3,}|~{3,})/;
    var reListItem = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
    var vRawBlocks = [
        [/^ {0,3}<(script|pre|style|textarea)(?:\s|>|$)/i, /<\/(?:script|pre|style|textarea)>/i],
        [/^ {0,3}<!--/, /-->/],
        [/^ {0,3}<\?/, /\?>/],
        [/^ {0,3}<![A-Z]/, />/],
        [/^ {0,3}<!\[CDATA\[/, /\]\]>/]
    ];
    for (var i = 0; i < vLines.length; ++i) {
        var sLine = vLines[i];
        if (xFence) {
            var mClose = reFence.exec(sLine);
            if (mClose && mClose[1].charAt(0) === xFence.c && mClose[1].length >= xFence.n &&
                /^\s*$/.test(sLine.substring(mClose[0].length)))
                xFence = null;
            continue;
        }
        if (reRawEnd) {
            if (reRawEnd.test(sLine))
                reRawEnd = null;
            continue;
        }
        var bBlank = /^[ \t]*$/.test(sLine);
        if (!bBlank && bAfterBlank && i > nStart && /^[^ \t]/.test(sLine) && !reListItem.test(sLine)) {
            vPieces.push(vLines.slice(nStart, i).join('\n') + '\n');
            nStart = i;
        }
        bAfterBlank = bBlank;
        var mOpen = reFence.exec(sLine);
        if (mOpen) {
            xFence = { c: mOpen[1].charAt(0), n: mOpen[1].length };
            continue;
        }
        for (var k = 0; k < vRawBlocks.length; ++k) {
            var m = vRawBlocks[k][0].exec(sLine);
            if (m) {
                if (!vRawBlocks[k][1].test(sLine.substring(m[0].length)))
                    reRawEnd = vRawBlocks[k][1];
                break;
            }
        }
    }
    vPieces.push(vLines.slice(nStart).join('\n'));
    return vPieces;
}

function _renderMarkdownSafely(sMarkdown) {
    var s = (sMarkdown === undefined || sMarkdown === null) ? '' : String(sMarkdown);
    var xOpts = Object.assign({}, marked.defaults, {
        gfm: true,
        breaks: false,
        headerIds: true,
        headerPrefix: '',
        mangle: false
    });
    var xLexer = new marked.Lexer(xOpts);
    var vPieces = _topLevelPieces(s.replace(/\r\n|\r/g, '\n'));
    for (var i = 0; i < vPieces.length; ++i)
        xLexer.blockTokens(vPieces[i], xLexer.tokens);
    var xNext;
    while ((xNext = xLexer.inlineQueue.shift()))
        xLexer.inlineTokens(xNext.src, xNext.tokens);
    if (xOpts.walkTokens)
        marked.walkTokens(xLexer.tokens, xOpts.walkTokens);
    return marked.Parser.parse(xLexer.tokens, xOpts);
}
