// How an entry's words are stored in the FTS5 table, and the two FTS5 extensions that read
// them: a tokenizer taking the stored words exactly as they are, and an auxiliary function
// answering a query with every matching row and the word's number of occurrences there.
#pragma once

#include <string>

struct sqlite3;

namespace tarnel_index {

// Stored text: items separated by "|". Each distinct word of an entry is stored once, after
// as many fillers as it occurs: the tokenizer gives the k-th filler position k - 1 and puts
// the words that follow it at the same position, so a word's one position in a row is its
// count less one, read without walking a list of occurrences.
constexpr char kWordSep = '|';
constexpr char kFiller = '\x01';
// Longer words are cut, at a UTF-8 character boundary, when indexed and when queried alike.
constexpr int kMaxWordBytes = 1024;

// The stored text of the words of pszTokens (each followed by sSep; empty words skipped;
// a "|" or control character inside a word becomes a blank). The number of words.
int encodeWords(const char* pszTokens, const std::string& sSep, std::string& sOut);
// The length of a word cut to kMaxWordBytes without splitting a UTF-8 sequence.
int cutWord(const char* p, int n);

// Registers the tokenizer "idx_words" and the function "idx_answer" on the connection;
// false when FTS5 is not available.
bool registerWordExtensions(sqlite3* pDb);

} // namespace tarnel_index
