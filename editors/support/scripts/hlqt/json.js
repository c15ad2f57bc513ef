/* JSON. Object keys and string values share the string syntax; keys are told apart by
   the colon that follows them. */
var sCaption = 'JSON';
var vTags = [
    { classname: 'key', pattern: '"(?:\\\\.|[^"\\\\])*"(?=\\s*:)' },
    { classname: 'string', pattern: '"(?:\\\\.|[^"\\\\])*"' },
    { classname: 'literal', tags: 'true, false, null' },
    { classname: 'number', pattern: '-?\\b\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?\\b' }
];
