#pragma once

namespace front {

// The full-screen French form in the user's terminal: asks for the three
// values, generates the file with progress and echo, waits for a key.
// Returns the process exit code.
int run_form_program();

}  // namespace front
