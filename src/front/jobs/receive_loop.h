#pragma once

#include <cstdint>

#include "channel/line_channel.h"
#include "front/jobs/generation_view.h"
#include "platform/files/output_file.h"
#include "summary/print_summary.h"
#include "upload/sha256.h"

namespace front {

enum class ReceiveOutcome {
  end_marker,     // every line written, the end marker answered
  channel_gone,   // the generator's end closed before the end marker
  write_failed,   // the file refused a write; see OutputFile::error()
  stopped,        // the view asked to stop
};

struct ReceiveResult {
  ReceiveOutcome outcome;
  std::uint64_t line_count;
};

// Receives messages until the end marker: counts each line, advances the
// progress, writes it unchanged to |file|, replies, then hands it to
// |summary| and |digest| (those there are) and echoes it.
ReceiveResult receive_lines(channel::ServerEnd& server, platform::OutputFile& file,
                            GenerationView& view, summary::PrintSummary* summary,
                            upload::Sha256* digest = nullptr);

}  // namespace front
