/* POSIX shell and bash. */
var sCaption = 'Shell';
var vTags = [
    { classname: 'keyword', tags: 'if, then, else, elif, fi, case, esac, for, while, until, do, done, in, function, select, time, return, break, continue, exit, local, export, readonly, declare, typeset, shift, set, unset, trap, source, eval, exec' },
    { classname: 'builtin', tags: 'echo, printf, read, cd, pwd, test, true, false, alias, command, getopts, kill, wait, umask' },
    { classname: 'variable', pattern: '\\$(?:\\{[^}\\s]+\\}|[A-Za-z_]\\w*|[0-9@#?*!$-])' },
    { classname: 'number', pattern: '(?<![\\w.-])\\d+(?![\\w.])' }
];
var vComments = [
    { classname: 'comment', start: '^\\s*#', end: '$', regexp: true },
    { classname: 'string', start: '"', end: '(?<!\\\\)(?:\\\\\\\\)*"', regexp: true },
    { classname: 'string', start: '\'', end: '\'' },
    { classname: 'comment', start: '(?<=\\s)#', end: '$', regexp: true }
];
