/* Markdown source. Fenced code blocks run over lines. */
var sCaption = 'Markdown';
var vTags = [
    { classname: 'heading', pattern: '^#{1,6}\\s.*$' },
    { classname: 'heading', pattern: '^(?:=+|-{2,})\\s*$' },
    { classname: 'list', pattern: '^\\s*(?:[-*+]|\\d+[.)])(?=\\s)' },
    { classname: 'quote', pattern: '^\\s*>.*$' },
    { classname: 'strong', pattern: '(\\*\\*|__)(?=\\S)[^\\r\\n]*?\\S\\1' },
    { classname: 'emphasis', pattern: '(?<![*_\\w])([*_])(?=[^\\s*_])[^\\r\\n*_]*[^\\s*_]\\1(?![*_\\w])' },
    { classname: 'code', pattern: '`[^`\\r\\n]+`' },
    { classname: 'link', pattern: '!?\\[[^\\]\\r\\n]*\\]\\([^)\\r\\n]*\\)' },
    { classname: 'literal', pattern: '^\\s*(?:-{3,}|\\*{3,}|_{3,})\\s*$' }
];
var vComments = [
    { classname: 'code', start: '^\\s*```', end: '^\\s*```\\s*$', regexp: true },
    { classname: 'code', start: '^\\s*~~~', end: '^\\s*~~~\\s*$', regexp: true },
    { classname: 'comment', start: '<!--', end: '-->' }
];
