// Where the programs under test are: beside the test program, in the build
// directory. Found at run time, so that no build path is compiled into the
// tests (clones of the project then share compiled objects).
#pragma once
#include <string>

namespace quern::test {

// The directory of the running test program, with a trailing slash.
const std::string& build_dir();
// The editor program built with the tests.
const std::string& wqrn_path();

}  // namespace quern::test

#define QUERN_WQRN (::quern::test::wqrn_path().c_str())
