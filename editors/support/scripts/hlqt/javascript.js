/* JavaScript (also TypeScript and QML, near enough). Remark order as for C/C++, with
   template strings that may run over lines. */
var sCaption = 'JavaScript';
var vTags = [
    { classname: 'keyword', tags: 'async, await, break, case, catch, class, const, continue, debugger, default, delete, do, else, export, extends, finally, for, from, function, get, if, import, in, instanceof, let, new, of, return, set, static, super, switch, this, throw, try, typeof, var, void, while, with, yield' },
    { classname: 'literal', tags: 'true, false, null, undefined, NaN, Infinity' },
    { classname: 'builtin', tags: 'Array, Boolean, Date, Error, JSON, Map, Math, Number, Object, Promise, RegExp, Set, String, Symbol, console, document, window' },
    { classname: 'number', pattern: '\\b(?:0[xX][0-9a-fA-F_]+|0[bB][01_]+|\\d[\\d_]*(?:\\.\\d*)?(?:[eE][-+]?\\d+)?)n?\\b' }
];
var vComments = [
    { classname: 'comment', start: '^\\s*//', end: '$', regexp: true },
    { classname: 'comment', start: '/*', end: '*/' },
    { classname: 'string', start: '"', end: '(?<!\\\\)(?:\\\\\\\\)*"|$', regexp: true },
    { classname: 'string', start: '\'', end: '(?<!\\\\)(?:\\\\\\\\)*\'|$', regexp: true },
    { classname: 'string', start: '`', end: '(?<!\\\\)(?:\\\\\\\\)*`', regexp: true },
    { classname: 'comment', start: '//', end: '$', regexp: true }
];
