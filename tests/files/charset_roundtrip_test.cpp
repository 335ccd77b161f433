// Files come back byte for byte whatever they hold, in either character set,
// after being shown, walked over character by character and edited.
#include <gtest/gtest.h>

#include <string>

#include "display/charset.h"
#include "display/display.h"
#include "files/file_support.h"

namespace quern {
namespace {

std::string every_byte() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s + "\n";
}

TEST(CharsetRoundTrip, SavedBytesAreTheBytesRead) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"every byte value", every_byte()},
      {"characters of one to four bytes", "a \xc3\xa9 \xe2\x82\xac \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80\ne\xcc\x81\n"},
      {"bytes that are no UTF-8",
       "\xff\xfe stray \x80\xbf cut \xe2\x82\nover \xc0\xaf \xe0\x80\xaf sur \xed\xa0\x80 big \xf4\x90\x80\x80\n\xe2"},
      {"a byte-order mark and hidden characters", "\xef\xbb\xbfx\xe2\x80\x8by\xe2\x80\xaez\n"},
  };
  for (Charset charset : {Charset::Utf8, Charset::Latin1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (charset == Charset::Utf8 ? " in UTF-8" : " in Latin-1"));
      test::FileEditor f;
      charset_use(charset);
      // A change at each end, taken out again, and every character walked over.
      f.visit_and_change("f.txt", c.bytes, "\xc3\xa9");
      f.t.keys("DEL M-> C-u 9 9 9 C-b C-u 9 9 9 C-f C-e x DEL");
      update();
      f.t.keys("C-x C-s");
      EXPECT_EQ(f.t.last_message(), "Wrote " + f.d / "f.txt");
      EXPECT_EQ(test::get_file(f.d / "f.txt"), c.bytes);
    }
  }
}

}  // namespace
}  // namespace quern
