/* Style sheets (also the program's Qt style sheets). */
var sCaption = 'CSS';
var vTags = [
    { classname: 'selector', pattern: '^\\s*[^{};/\\s][^{};]*(?=\\{)' },
    { classname: 'property', pattern: '(?<=[{;\\s])-?[A-Za-z][\\w-]*(?=\\s*:)' },
    { classname: 'number', pattern: '(?<![\\w#-])-?\\d*\\.?\\d+(?:px|pt|em|rem|ex|ch|vw|vh|%|s|ms|deg|dpi)?\\b' },
    { classname: 'literal', pattern: '#[0-9a-fA-F]{3,8}\\b' },
    { classname: 'keyword', pattern: '!important|@[\\w-]+', nocase: true }
];
var vComments = [
    { classname: 'comment', start: '/*', end: '*/' },
    { classname: 'string', start: '"', end: '(?<!\\\\)(?:\\\\\\\\)*"|$', regexp: true },
    { classname: 'string', start: '\'', end: '(?<!\\\\)(?:\\\\\\\\)*\'|$', regexp: true }
];
