#pragma once
// Which of the script engine's compilers the web process may use.

namespace slantfors {

// Keeps the engine's last, optimising compiler tier out of the web process.
// Must run before any other thread starts: it sets the environment that the
// web process inherits. A value the user set in the environment wins.
void limit_script_compilers();

}  // namespace slantfors
