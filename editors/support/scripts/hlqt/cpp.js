/* C and C++. Remark classes in order: comments starting a line, block comments, strings,
   character literals, comments after code (the first class that matches in a line starts
   its remarks, so a comment line keeps its quotes and a string keeps its slashes). */
var sCaption = 'C/C++';
var vTags = [
    { classname: 'keyword', tags: 'alignas, alignof, asm, auto, break, case, catch, class, co_await, co_return, co_yield, concept, const, consteval, constexpr, constinit, const_cast, continue, decltype, default, delete, do, dynamic_cast, else, enum, explicit, export, extern, final, for, friend, goto, if, inline, mutable, namespace, new, noexcept, operator, override, private, protected, public, register, reinterpret_cast, requires, return, sizeof, static, static_assert, static_cast, struct, switch, template, this, thread_local, throw, try, typedef, typeid, typename, union, using, virtual, volatile, while, bool, char, char8_t, char16_t, char32_t, double, float, int, long, short, signed, unsigned, void, wchar_t' },
    { classname: 'type', tags: 'size_t, ssize_t, ptrdiff_t, intptr_t, uintptr_t, int8_t, int16_t, int32_t, int64_t, uint8_t, uint16_t, uint32_t, uint64_t' },
    { classname: 'literal', tags: 'true, false, nullptr, NULL' },
    { classname: 'preproc', pattern: '^\\s*#\\s*[A-Za-z_]+' },
    { classname: 'number', pattern: '\\b(?:0[xX][0-9a-fA-F\']+|0[bB][01\']+|\\d[\\d\']*(?:\\.\\d*)?(?:[eE][-+]?\\d+)?)[uUlLfF]*\\b' }
];
var vComments = [
    { classname: 'comment', start: '^\\s*//', end: '$', regexp: true },
    { classname: 'comment', start: '/*', end: '*/' },
    { classname: 'string', start: '"', end: '(?<!\\\\)(?:\\\\\\\\)*"|$', regexp: true },
    { classname: 'string', start: '\'(?=\\\\?.\')', end: '\'', regexp: true },
    { classname: 'comment', start: '//', end: '$', regexp: true }
];
