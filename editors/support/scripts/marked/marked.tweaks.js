/* Our additions to the marked library: the render entry point the program calls
   (_renderMarkdownSafely) and mathematics kept as written, so that the page's math
   renderer gets the TeX untouched by Markdown emphasis and escapes. */

function _escapeMathText(s) {
    return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

marked.use({
    extensions: [
        {
            name: 'mathBlock',
            level: 'block',
            start: function (sSrc) {
                var i = sSrc.indexOf('$$');
                return i < 0 ? undefined : i;
            },
            tokenizer: function (sSrc) {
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
                /* $$...$$ on one line, or $...$ whose text neither starts nor ends with a
                   blank (so that "$5 and $6" stays text). */
                var m = /^\$\$([^\n]+?)\$\$/.exec(sSrc);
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

function _renderMarkdownSafely(sMarkdown) {
    var s = (sMarkdown === undefined || sMarkdown === null) ? '' : String(sMarkdown);
    return marked.parse(s, {
        gfm: true,
        breaks: false,
        headerIds: true,
        headerPrefix: '',
        mangle: false
    });
}
