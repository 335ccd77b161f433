// The character set of buffer text, decided once at start, and the bytes a
// typed character puts into the text.
#pragma once
#include <string>
#include <string_view>

namespace quern {

enum class Charset { Latin1, Utf8 };

// QNCHARSET ("utf-8" or "latin-1") when it names one of them, else the
// locale's character set after setlocale(LC_CTYPE, ""): UTF-8 when it is
// UTF-8, Latin-1 otherwise.
Charset charset_from_environment();
// The same decision from given values (for tests): `qncharset` may be null.
Charset charset_decide(const char* qncharset, std::string_view locale_codeset);
// Makes the current editor show and step over text in `c`.
void charset_use(Charset c);

// The bytes that key `key` inserts into text: a byte code is that byte; a
// typed character (KEY_CHAR) its UTF-8 form, or in Latin-1 its byte. False
// when the character has no form in the text's character set (a character
// beyond U+00FF in Latin-1).
bool typed_char_bytes(int key, std::string& out);
// "U+20AC".
std::string code_point_name(char32_t cp);

// Text that came from outside in UTF-8 (a UTF-8 terminal's paste) in the
// text's character set: unchanged in UTF-8; in Latin-1 each character as its
// byte, bytes that are no UTF-8 as they are. False, with the first character
// that has no Latin-1 form in `bad`, when there is one.
bool text_from_utf8(std::string_view in, std::string& out, char32_t& bad);
// Text of the buffer for the outside world in UTF-8: unchanged in UTF-8; in
// Latin-1 each byte as its character.
std::string text_to_utf8(std::string_view in);

}  // namespace quern
