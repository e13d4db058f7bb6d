// Small helpers used across the application: broken-down time, a fast random
// generator, string helpers, whole files in the writable path, Base64 and
// SEED-CBC with PKCS#5 padding. Main thread only unless said otherwise.
#pragma once

#include "app/TimeData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// Time: milliseconds since 1970-01-01 00:00:00 in the proleptic Gregorian calendar.

// Breaks ms down into out. Negative ms gives 1970-01-01 00:00:00.000.
void gettime(_timeData* out, int64_t ms);
void _gmtime_r(const int64_t* ms, _timeData* out);
// Normalises t in place and returns its time in whole seconds as ms (t->ms is
// not added). -1 for a year below 0 or one too large for the result.
int64_t _gettimems(_timeData* t);

// Random: a few shifts and adds, not for security.
void srand(unsigned seed);
// Seeds with the current time in seconds, or with the launch seed once one is set.
void srand();
// Makes every later srand() use `seed`, so that a scripted run repeats exactly.
void setLaunchSeed(unsigned seed);
unsigned rand();

// Replaces every `from` by `to`, searching again at the start of each replacement.
// An empty `from` does nothing.
void ReplaceString(std::string& s, const char* from, const char* to);
// Equal length and equal letters, ignoring ASCII case.
bool iequals(const std::string& a, const std::string& b);
// `text` begins with `prefix`, ignoring ASCII case.
bool istartsWith(const std::string& text, const char* prefix);
// Lower-cases 'A'-'Z' in place; returns the length of s.
int xstrlor(char* s);
// Tokens of s between any of the delimiter characters, empty tokens skipped; s is modified.
std::vector<std::string> split(char* s, const char* delimiters);
// Appends the pieces of s between delimiters, empty ones included; a delimiter
// at the very end adds no empty piece.
void parse(std::vector<std::string>& out, const std::string& s, char delimiter);
// Writes value in radix 2-36 (lower-case digits, leading '-') into out, which
// must hold 34 chars; any other radix gives "". Returns out.
char* itoa(int value, char* out, int radix);

// a + b, held at INT_MAX or INT_MIN instead of overflowing: counters read
// from files and settings may already stand at a limit.
inline int saturatingAdd(int a, int b)
{
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT32_MAX : INT32_MIN;
    return sum;
}

// Files. Names are relative to the engine's writable path; a name that is
// empty, absolute or climbs out with ".." is refused.

// Replaces the file with len bytes: written to a temporary file beside it,
// flushed and renamed over it, so the old contents stay on any failure. False
// when nothing was written.
bool saveFile(const char* name, const void* data, int len);
// The whole file in a buffer allocated with new[] and owned by the caller
// (one zero byte follows the len bytes); null for a missing or empty file.
// mode is accepted for compatibility; files are always read as bytes.
unsigned char* loadFile(const char* name, const char* mode, unsigned long* len);
// The file at this full path is a regular file that can be opened for reading.
bool bExistFile(const char* path);

// SEED-CBC with PKCS#5 padding. Keys and IVs are 16 bytes.

// Largest input SEED_CBC_PKCS5_ENCRYPT takes, in bytes.
inline constexpr int SEED_ENCRYPT_MAX_INPUT = 10239;
// Largest input SEED_CBC_PKCS5_DECRYPT takes, in bytes.
inline constexpr int SEED_DECRYPT_MAX_INPUT = 102400;

// Pads and enciphers len bytes of in into out, which must hold (len / 16 + 1) * 16
// bytes. Returns that length, or -1 for a negative or too long len or a null pointer.
int SEED_CBC_PKCS5_ENCRYPT(const char* key16, const char* iv16, const char* in, int len, char* out);
// Deciphers len bytes of in into out (len bytes, padding included) and returns
// the plaintext length. -1 when len is not a positive multiple of 16, is too
// long, or the padding is malformed; out then holds no plaintext.
int SEED_CBC_PKCS5_DECRYPT(const char* key16, const char* iv16, const char* in, int len, char* out);

} // namespace utils

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string base64_encode(const unsigned char* data, unsigned len);
// Decodes up to the first '=' or character outside the alphabet; a trailing
// group of two or three characters yields one or two bytes.
std::string base64_decode(const std::string& text);
