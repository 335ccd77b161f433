// Helpers for the tests of outside programs: an editor at home in a fresh
// directory, with the programs it runs set as a user's environment would.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "external/job.h"
#include "files/file_support.h"
#include "files/filename.h"
#include "files/visit.h"
#include "startup/environment.h"
#include "support/paths.h"

namespace quern::test {

struct JobEditor {
  TestEditor t;
  ScratchDir d;
  JobEditor() {
    t.editor().startup.homeDir = d.dir();
    t.editor().startup.programDir = build_dir();
    set_current_directory(d.dir());
    EditorVariables& v = editor_variables();
    v.shell = "/bin/sh";
    v.exec = "%s -c %s > %s";
    v.log.clear();
    v.make = "make ";
  }
  ~JobEditor() {
    // A test that failed half-way leaves no process behind.
    jobs_end_of_run();
  }
  // Runs the command of `keys` with `typed` as the whole answer of its prompt.
  void run(std::string_view keys, std::string_view typed) {
    t.queue(std::string(keys) + " C-a C-k");
    t.queue_typed(typed);
    t.keys("RET");
  }
  // M-x `name` with `typed` as the answer of its prompt.
  void run_command(std::string_view name, std::string_view typed) {
    t.queue("M-x");
    t.queue_typed(name);
    run("RET", typed);
  }
  // Waits for the running job and serves its end as the command loop does.
  void finish() {
    ASSERT_TRUE(job_wait(20000)) << "the job did not end";
    ASSERT_TRUE(job_serve_end());
  }
  Buffer* log_buffer() { return find_file_buffer(log_file_name()); }
  std::string log_text() {
    Buffer* bp = log_buffer();
    return bp ? joined_lines(bp) : std::string("<no log buffer>");
  }
};

}  // namespace quern::test
