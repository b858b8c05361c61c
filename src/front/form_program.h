#pragma once

namespace front {

class FormAfterWritten;

// The full-screen French form in the user's terminal: asks for the three
// values, generates the file with progress and echo, waits for a key.
// With |after|, its last screen also sends the file. Returns the process
// exit code.
int run_form_program(FormAfterWritten* after = nullptr);

}  // namespace front
