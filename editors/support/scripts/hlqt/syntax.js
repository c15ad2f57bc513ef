/* The syntax chooser: maps a file type (a lower-case extension, a syntax name picked from
   the language list, or "kvxlog") to the definitions that colour it, followed by the
   overlays the options ask for (thread tags, URLs, numbers, dates, times). */

var g_mSyntaxByType = {
    c: 'cpp', h: 'cpp', cc: 'cpp', cpp: 'cpp', cxx: 'cpp', 'c++': 'cpp', hh: 'cpp', hpp: 'cpp', hxx: 'cpp',
    ino: 'cpp', m: 'cpp', mm: 'cpp',
    js: 'javascript', mjs: 'javascript', cjs: 'javascript', jsx: 'javascript', ts: 'javascript', tsx: 'javascript',
    javascript: 'javascript', qml: 'javascript',
    py: 'python', pyw: 'python', python: 'python',
    sh: 'shell', bash: 'shell', zsh: 'shell', ksh: 'shell', shell: 'shell', command: 'shell',
    html: 'html', htm: 'html', xhtml: 'html', qrich: 'html',
    xml: 'xml', xsd: 'xml', xsl: 'xml', xslt: 'xml', svg: 'xml', plist: 'xml', ui: 'xml', qrc: 'xml', rss: 'xml',
    css: 'css', qss: 'css',
    sql: 'sql',
    json: 'json',
    ini: 'ini', cfg: 'ini', conf: 'ini', desktop: 'ini', properties: 'ini', toml: 'ini',
    md: 'markdown', markdown: 'markdown', mkd: 'markdown',
    kvxlog: 'kvxlog', log: 'kvxlog'
};

function syntaxFor(sFileType, xOpts) {
    var vNames = [];
    var sType = String(sFileType || '').toLowerCase();
    var sSyntax = g_mSyntaxByType.hasOwnProperty(sType) ? g_mSyntaxByType[sType] : '';
    if (!sSyntax && xOpts && xOpts.sCode) {
        /* A script without a known extension names its interpreter on its first line. */
        var m = /^#!\s*(?:\S*\/)?([A-Za-z]+)[\d.]*(?:\s+([A-Za-z]+)[\d.]*)?/.exec(String(xOpts.sCode));
        if (m) {
            var sTool = (m[1] === 'env' && m[2]) ? m[2] : m[1];
            if (sTool === 'python')
                sSyntax = 'python';
            else if (/^(sh|bash|zsh|ksh|dash)$/.test(sTool))
                sSyntax = 'shell';
            else if (sTool === 'node')
                sSyntax = 'javascript';
        }
    }
    if (sSyntax)
        vNames.push(sSyntax);
    if (xOpts) {
        if (xOpts.thread) vNames.push('thread');
        if (xOpts.url) vNames.push('url');
        if (xOpts.num) vNames.push('num');
        if (xOpts.date) vNames.push('date');
        if (xOpts.time) vNames.push('time');
    }
    return vNames;
}
