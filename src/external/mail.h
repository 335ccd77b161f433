// Sending the current buffer by mail: the mail program of the desktop gets
// it as an attachment and asks for the recipients and the text.
#pragma once

namespace quern {

int mail(int flags, int n);

}  // namespace quern
