/* Times of day: hours and minutes, optionally seconds, fractions and am/pm. */
var vTags = [
    { classname: 'time', pattern: '\\b(?:[01]?\\d|2[0-3]):[0-5]\\d(?::[0-5]\\d(?:[.,]\\d+)?)?(?:\\s?[ap]\\.?m\\.?)?(?![\\w:])', nocase: true }
];
