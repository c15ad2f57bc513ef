/* Settings files: sections, keys and comment lines. */
var sCaption = 'INI';
var vTags = [
    { classname: 'section', pattern: '^\\s*\\[[^\\]\\r\\n]*\\]' },
    { classname: 'key', pattern: '^\\s*[^=;#\\[\\s][^=\\r\\n]*?(?=\\s*[=:])' },
    { classname: 'literal', pattern: '(?<==)\\s*(?:true|false|yes|no|on|off)\\s*$', nocase: true },
    { classname: 'number', pattern: '(?<==)\\s*-?\\d+(?:\\.\\d+)?\\s*$' }
];
var vComments = [
    { classname: 'comment', start: '^\\s*[;#]', end: '$', regexp: true }
];
