#pragma once

// A console program whose reader went away (a closed pipe or terminal on standard error) gets
// a write error instead of being killed, so it can finish its files.
namespace BrokenPipe {
void ignore();
}
