#pragma once

namespace slantfors {

// Builds the window, the web view, the bridge and the menu, and runs the event loop
// until the application quits. Answers the process's exit status.
int run(int argc, char** argv);

}  // namespace slantfors
