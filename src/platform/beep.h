#pragma once

namespace platform {

// The system beep of refused keys and similar small complaints. The count
// lets tests see a beep without a speaker.
void beep();
int beepCount();

} // namespace platform
