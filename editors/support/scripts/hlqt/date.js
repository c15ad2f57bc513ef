/* Dates: year-month-day with "-", "/" or ".", and day.month.year. */
var vTags = [
    { classname: 'date', pattern: '\\b\\d{4}[-/.](?:0?[1-9]|1[0-2])[-/.](?:0?[1-9]|[12]\\d|3[01])\\b' },
    { classname: 'date', pattern: '\\b(?:0?[1-9]|[12]\\d|3[01])[./](?:0?[1-9]|1[0-2])[./]\\d{4}\\b' }
];
