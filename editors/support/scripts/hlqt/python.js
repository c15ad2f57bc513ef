/* Python. Triple-quoted strings run over lines. */
var sCaption = 'Python';
var vTags = [
    { classname: 'keyword', tags: 'and, as, assert, async, await, break, class, continue, def, del, elif, else, except, finally, for, from, global, if, import, in, is, lambda, nonlocal, not, or, pass, raise, return, try, while, with, yield, match, case' },
    { classname: 'literal', tags: 'True, False, None' },
    { classname: 'builtin', tags: 'abs, all, any, bool, bytes, dict, enumerate, filter, float, format, getattr, hasattr, int, isinstance, len, list, map, max, min, object, open, print, range, repr, reversed, round, self, set, setattr, sorted, str, sum, super, tuple, type, zip' },
    { classname: 'preproc', pattern: '^\\s*@[\\w.]+' },
    { classname: 'number', pattern: '\\b(?:0[xX][0-9a-fA-F_]+|0[oO][0-7_]+|0[bB][01_]+|\\d[\\d_]*(?:\\.\\d*)?(?:[eE][-+]?\\d+)?)[jJ]?\\b' }
];
var vComments = [
    { classname: 'comment', start: '^\\s*#', end: '$', regexp: true },
    { classname: 'string', start: '"""', end: '"""' },
    { classname: 'string', start: '\'\'\'', end: '\'\'\'' },
    { classname: 'string', start: '"', end: '(?<!\\\\)(?:\\\\\\\\)*"|$', regexp: true },
    { classname: 'string', start: '\'', end: '(?<!\\\\)(?:\\\\\\\\)*\'|$', regexp: true },
    { classname: 'comment', start: '#', end: '$', regexp: true }
];
