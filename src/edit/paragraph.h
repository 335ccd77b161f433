// Paragraphs: moving over them, killing them, and the boundary rule that
// filling shares.
#pragma once

namespace quern {

struct Line;
struct Buffer;

// Whether `lp` ends the paragraph before it: empty, starting with a blank,
// equal to the fill prefix, or (during a modified-fill fill) starting with '.'.
bool paragraph_boundary(const Buffer* bp, const Line* lp);

int forward_paragraph(int flags, int n);
int backward_paragraph(int flags, int n);
int kill_paragraph(int flags, int n);

}  // namespace quern
