/* Thread tags: a thread name between double square brackets, ASCII or full-width. The
   name is group 1. */
var vTags = [
    { classname: 'thread', pattern: '\\[\\[([^\\[\\]\\r\\n]+)\\]\\]' },
    { classname: 'thread', pattern: '\u3010\u3010([^\u3010\u3011\\r\\n]+)\u3011\u3011' }
];
