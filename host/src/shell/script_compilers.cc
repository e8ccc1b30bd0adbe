#include "shell/script_compilers.hh"

#include <glib.h>

namespace slantfors {

// The page's script runs in short turns: a keystroke, a commit, a month
// drawn. The engine's top tier (FTL) pays off only for code that runs hot
// for long; for this page it bought no speed that the bench could see
// (commit, redraw and month change alike), while compiling with it left the
// web process some 2 MiB larger after the first few hundred edits, its
// compiler's code and working memory included. The tiers below it stay.
// The option is one of the engine's documented ones (useFTLJIT); the engine
// reads it from the environment when the web process starts.
void limit_script_compilers() { g_setenv("JSC_useFTLJIT", "0", FALSE); }

}  // namespace slantfors
