#pragma once

#include <optional>
#include <string>

#include "front/jobs/generation_view.h"
#include "channel/line_channel.h"
#include "platform/files/target_facts.h"
#include "summary/print_summary.h"
#include "toolpath/entered_values.h"

namespace front {

// The file the printer expects, in the current directory unless the command
// line names another.
inline constexpr char default_output_name[] = "rodeza0.g";

enum class GenerationOutcome {
  written,             // the file is complete and in place
  cannot_create_file,  // reported before anything was generated
  cannot_create_channel,
  cannot_create_thread,
  channel_failed,      // the generator stopped before its end marker
  write_failed,
  out_of_memory,       // on either thread
  stopped,             // interrupted; the previous file is untouched
};

struct GenerationResult {
  GenerationOutcome outcome = GenerationOutcome::channel_failed;
  std::uint64_t line_count = 0;
  std::string detail;  // the system's reason, when there is one
  // What the target holds, for a run that did not write the file.
  platform::TargetLeft left = platform::TargetLeft::unchanged;
  // What the print will take: only for a file written, and asked for.
  std::optional<summary::PrintFigures> figures = {};
  // The device the file went to, for a file written to one ("NUL").
  std::string device = {};
  // Its SHA-256 in hexadecimal: only for a file written, and asked for.
  std::string sha256_hex = {};
};

// How to run it. Without the summary, or over another transport than the
// mailbox, is for the benchmark's comparisons.
struct GenerationOptions {
  bool summarize = true;
  channel::TransportMaker make_transport = nullptr;  // null: the mailbox
  // The file's SHA-256, computed from the lines as they are written, for a
  // host that checks it: the file is then read only once, to be sent.
  bool digest = false;
};

// Where the file goes: a path, or the program's standard output.
struct OutputTarget {
  std::string path;
  bool standard_output = false;
};

// Creates the output file, the channel and the generator thread, receives
// every line into the file and puts the file in place. Whatever the outcome,
// the generator thread has ended and no temporary file remains.
GenerationResult run_generation(const toolpath::EnteredValues& values,
                                const OutputTarget& target, GenerationView& view,
                                const GenerationOptions& options = {});

// The figures of the lines the generator sends for |values|, without a file
// or a channel: the same lines, so the same figures.
summary::PrintFigures summarize_program(const toolpath::EnteredValues& values);

}  // namespace front
