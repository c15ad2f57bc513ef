/* HTML documents. */
var sCaption = 'HTML';
var vTags = [
    { classname: 'tag', pattern: '</?[A-Za-z][\\w:.-]*|/?>' },
    { classname: 'attr', pattern: '(?<=\\s)[A-Za-z_:][\\w:.-]*(?=\\s*=)' },
    { classname: 'entity', pattern: '&(?:#\\d+|#x[0-9a-fA-F]+|[A-Za-z]\\w*);' },
    { classname: 'preproc', pattern: '<!DOCTYPE[^>]*>', nocase: true }
];
var vComments = [
    { classname: 'comment', start: '<!--', end: '-->' },
    { classname: 'string', start: '(?<==)\\s*"', end: '"', regexp: true },
    { classname: 'string', start: '(?<==)\\s*\'', end: '\'', regexp: true }
];
