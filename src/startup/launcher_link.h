// The editor side of the launcher: pings are answered as soon as they come,
// a request to read the message file waits for the command loop, which
// serves it between two commands.
#pragma once
#include <string>

namespace quern {

// Opens the socket in the private directory (replacing the socket of an
// editor that crashed). False when the launcher cannot reach this editor:
// `message` then says why, or is empty when another editor serves it.
bool launcher_listen(std::string& message);
// Front ends call this when a watched descriptor is readable. It never
// evaluates anything.
void launcher_descriptor_ready(int fd);
bool launcher_request_pending();
// Evaluates the message file of the waiting request and answers it; false
// when none was waiting.
bool launcher_serve_pending();

}  // namespace quern
