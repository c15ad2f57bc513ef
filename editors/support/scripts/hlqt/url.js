/* URLs in text: addresses with a scheme, then "www." addresses. The whole URL is the
   match; a closing punctuation mark is left outside. */
var vTags = [
    { classname: 'url',
      pattern: '\\b(?:(?:https?|ftp|file|kvx|qsf):/{1,3}|mailto:)[^\\s<>"\'\\[\\]{}|\\\\^`]*[^\\s<>"\'\\[\\]{}|\\\\^`.,;:!?)]' },
    { classname: 'url', pattern: '\\bwww\\.[^\\s<>"\'\\[\\]{}|\\\\^`]*[^\\s<>"\'\\[\\]{}|\\\\^`.,;:!?)]' }
];
