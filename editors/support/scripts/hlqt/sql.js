/* SQL, keywords in any letter case. */
var sCaption = 'SQL';
var vTags = [
    { classname: 'keyword', nocase: true, tags: 'add, all, alter, and, as, asc, autoincrement, begin, between, by, cascade, case, check, commit, constraint, create, cross, default, delete, desc, distinct, drop, else, end, exists, foreign, from, full, group, having, if, in, index, inner, insert, into, is, join, key, left, like, limit, not, null, offset, on, or, order, outer, primary, references, replace, right, rollback, select, set, table, then, transaction, trigger, union, unique, update, using, values, view, when, where, with' },
    { classname: 'type', nocase: true, tags: 'bigint, blob, boolean, char, date, datetime, decimal, double, float, integer, int, numeric, real, smallint, text, time, timestamp, varchar' },
    { classname: 'builtin', nocase: true, tags: 'avg, count, max, min, sum, coalesce, ifnull, length, lower, upper, substr, trim, round, abs' },
    { classname: 'number', pattern: '(?<![\\w.])\\d+(?:\\.\\d+)?(?![\\w.])' }
];
var vComments = [
    { classname: 'comment', start: '^\\s*--', end: '$', regexp: true },
    { classname: 'comment', start: '/*', end: '*/' },
    { classname: 'string', start: '\'', end: '\'' },
    { classname: 'string', start: '"', end: '"' },
    { classname: 'comment', start: '--', end: '$', regexp: true }
];
