/* Numbers anywhere in the text. */
var vTags = [
    { classname: 'number', pattern: '(?<![\\w.])[-+]?(?:0x[0-9a-f]+|\\d+(?:[.,]\\d+)*(?:e[-+]?\\d+)?)(?![\\w])', nocase: true }
];
