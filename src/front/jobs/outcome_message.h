#pragma once

#include <string>

#include "front/jobs/run_generation.h"

namespace front {

// Why a run failed when an allocation did.
extern const char* const out_of_memory_text;

// The one French line (ISO-8859-1, no line feed) that tells why the file was
// not written; |path| is the target as shown (platform::shown_name). Empty
// for a run that wrote it.
std::string describe_failure(const GenerationResult& result, const std::string& path);

// What a run that ended before it opened |path| adds, as the target stands:
// "; |path| n'a pas été modifié", or that it was not created.
std::string untouched_note(const std::string& path);

// |text| as one line on standard error, after the program's name.
void write_error_line(const std::string& text);

// "mémoire insuffisante" as one line on standard error, without allocating:
// it is said when memory has run out.
void write_out_of_memory_line() noexcept;

// The exit status of a run whose whole product is text on standard output
// (the help, the figures of a dry run): 0 when it was |written|, else 1,
// after a line on standard error where it still takes one.
int output_status(bool written);

}  // namespace front
