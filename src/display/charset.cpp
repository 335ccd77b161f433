// The character set decision and what typed characters insert.
#include "display/charset.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "core/editor.h"
#include "dispatch/keys.h"
#include "display/utf8.h"

namespace quern {
namespace {

// "UTF-8", "utf8", "Utf_8" all name the same set.
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// A QNCHARSET that names neither set counts as unset: "ISO_8859-1" folds to "iso88591" and picks
// Latin-1, but "koi8-r" falls through to the locale.
Charset charset_decide(const char* qncharset, std::string_view locale_codeset) {
  if (qncharset && *qncharset) {
    std::string wanted = folded(qncharset);
    if (wanted == "utf8") return Charset::Utf8;
    if (wanted == "latin1" || wanted == "iso88591") return Charset::Latin1;
  }
  return folded(locale_codeset) == "utf8" ? Charset::Utf8 : Charset::Latin1;
}

Charset charset_from_environment() {
  // Must come before nl_langinfo, which answers for the locale in force; until this call that is
  // the "C" locale, not the user's.
  std::setlocale(LC_CTYPE, "");
  return charset_decide(std::getenv("QNCHARSET"), nl_langinfo(CODESET));
}

void charset_use(Charset c) { ed().display.utf8 = c == Charset::Utf8; }

bool typed_char_bytes(int key, std::string& out) {
  out.clear();
  if (!is_char_key(key)) {
    // Bits above the low eight are dropped, so a byte code gives exactly one byte and cannot fail.
    out += static_cast<char>(key & 0xFF);
    return true;
  }
  const char32_t cp = key_code_point(key);
  if (ed().display.utf8) {
    // Surrogates have no UTF-8 form. On refusal `out` is already cleared, so no stale bytes stay
    // in it.
    if (cp > UTF8_MAX_CODE_POINT || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    utf8_append(out, cp);
    return true;
  }
  if (cp > 0xFF) return false;
  out += static_cast<char>(cp);
  return true;
}

std::string code_point_name(char32_t cp) {
  char buf[16];
  // Four digits are a minimum, not a limit: 0x41 gives "U+0041", 0x1F600 gives "U+1F600".
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

bool text_from_utf8(std::string_view in, std::string& out, char32_t& bad) {
  if (ed().display.utf8) {
    out.assign(in);
    return true;
  }
  out.clear();
  for (size_t i = 0; i < in.size();) {
    char32_t cp;
    int len = utf8_decode(in, i, cp);
    // Decoding resumes at the very next byte, so the loop moves on even through broken input.
    if (len == 0) {
      out += in[i++];
      continue;
    }
    if (cp > 0xFF) {
      // `bad` is set only here, and `out` keeps what was converted before it: "é€" leaves the byte
      // E9 and reports U+20AC.
      bad = cp;
      return false;
    }
    out += static_cast<char>(cp);
    i += static_cast<size_t>(len);
  }
  return true;
}

std::string text_to_utf8(std::string_view in) {
  if (ed().display.utf8) return std::string(in);
  std::string out;
  out.reserve(in.size() + in.size() / 8);
  // The loop variable is unsigned so that E9 stays code point 0xE9 and becomes C3 A9; a negative
  // char would turn into a huge code point.
  for (unsigned char c : in) utf8_append(out, c);
  return out;
}

}  // namespace quern
