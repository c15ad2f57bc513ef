/* The program's event log: time stamps, result tags, levels and name=value pairs. */
var sCaption = 'Event log';
var vTags = [
    { classname: 'timestamp', pattern: '^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)?' },
    { classname: 'ok', pattern: '\\[OK\\]' },
    { classname: 'failed', pattern: '\\[Failed\\]|\\b(?:Failed|Error|Critical)\\b[^\\s]*' },
    { classname: 'warning', pattern: '\\b(?:Warning|Warn|Invalid|Missing)\\b[^\\s]*' },
    { classname: 'key', pattern: '\\b[A-Za-z_][\\w.]*(?==)' },
    { classname: 'string', pattern: '"(?:\\\\.|[^"\\\\])*"' }
];
