/*
 * Turns entered values into a file by running the generator on a second thread and receiving its
 * lines on the calling one. The steps depend on each other: output file, channel, thread, receive
 * loop, closing of the server end, join, then commit, so that an incomplete program is not put in
 * place. Failures come back as outcomes, while figures, device and digest are filled in only after
 * a successful commit. A second path sends the generated lines straight into a summary on the
 * calling thread.
 */
#include "front/jobs/run_generation.h"

#include <exception>
#include <new>

#include "channel/line_channel.h"
#include "front/jobs/generator_thread.h"
#include "front/jobs/output_file_messages.h"
#include "front/jobs/output_target_rules.h"
#include "front/jobs/receive_loop.h"
#include "platform/files/output_file.h"
#include "platform/stop_signals.h"
#include "placement/paired_thread.h"
#include "toolpath/generator.h"
#include "toolpath/line_sink.h"
#include "upload/sha256.h"

namespace front {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// ReceiveOutcome grows. The last return covers a value outside the enumerators.
GenerationOutcome outcome_of(ReceiveOutcome received) {
  switch (received) {
    case ReceiveOutcome::end_marker: return GenerationOutcome::written;
    case ReceiveOutcome::channel_gone: return GenerationOutcome::channel_failed;
    case ReceiveOutcome::write_failed: return GenerationOutcome::write_failed;
    case ReceiveOutcome::stopped: return GenerationOutcome::stopped;
  }
  return GenerationOutcome::channel_failed;
}

// Leaves the file undiscarded on its early returns and when an allocation throws: the caller
// discards it in each case.
GenerationResult generate_into(platform::OutputFile& file, const toolpath::EnteredValues& values,
                               const OutputTarget& target, GenerationView& view,
                               const GenerationOptions& options) {
  auto failure_text = [&file] { return output_file_messages::failure_text(file.failure()); };
  if (!(target.standard_output ? file.open_standard_output()
                               : file.open(target.path, output_target_accepted))) {
    // A stop request also ends the wait for a pipe's reader.
    if (platform::stop_signal() != 0) return {GenerationOutcome::stopped, 0, {}};
    return {GenerationOutcome::cannot_create_file, 0, failure_text()};
  }
  const std::string device = file.device();

  channel::ServerEnd server = options.make_transport
                                  ? channel::create_server_end(options.make_transport())
                                  : channel::create_server_end();
  if (!server.valid()) return {GenerationOutcome::cannot_create_channel, 0, {}};

  // The values are complete before the thread starts and never change
  // afterwards; the thread's creation orders them before its reads. The
  // flag is read only after the join.
  channel::ChannelAddress address = server.address();
  // The thread writes this flag and reads |values| through references, so both must outlive it: no
  // return may come between a successful start and the join.
  bool generator_out_of_memory = false;
  placement::PairedThread generator;
  try {
    // The placement watches the pair by the channel's replies, and tells
    // the channel while its two threads have processors of their own.
    generator = placement::start_paired_thread(
        [&values, address, &generator_out_of_memory] {
          // Unwinding closes the client end, which ends the receive loop.
          try {
            generator_main(values, address);
          } catch (const std::bad_alloc&) {
            generator_out_of_memory = true;
          }
        },
        server.replies(), server.own_processors());
  } catch (const std::bad_alloc&) {
    return {GenerationOutcome::out_of_memory, 0, {}};
  } catch (const std::exception& e) {
    return {GenerationOutcome::cannot_create_thread, 0, e.what()};
  }

  std::optional<summary::PrintSummary> summary;
  std::optional<upload::Sha256> digest;
  // This outcome stands when wait_for_client fails, unless memory ran out on the generator's side.
  GenerationResult result{GenerationOutcome::channel_failed, 0, {}};
  // Running out of memory is caught here and not left to the caller, because the generator thread
  // is already running and the close and join below must still happen.
  try {
    if (options.summarize) summary.emplace();
    if (options.digest) digest.emplace();
    if (channel::wait_for_client(server)) {
      ReceiveResult received = receive_lines(server, file, view, summary ? &*summary : nullptr,
                                             digest ? &*digest : nullptr);
      result.outcome = outcome_of(received.outcome);
      result.line_count = received.line_count;
      if (received.outcome == ReceiveOutcome::write_failed) result.detail = failure_text();
    }
  } catch (const std::bad_alloc&) {
    result = {GenerationOutcome::out_of_memory, 0, {}};
  }
  // Closing our end wakes a generator still waiting for a reply, so the
  // join below never hangs.
  channel::close_server_end(server);
  generator.join();
  // To the receive loop, a generator that unwound looks like a client that left, which gives
  // channel_failed. The flag puts the real cause in its place.
  if (generator_out_of_memory) result = {GenerationOutcome::out_of_memory, 0, {}};

  // A commit that fails because it was cancelled counts as a stop, any other as a write failure.
  // The blocks below test the outcome again, so after a failed commit they add nothing.
  if (result.outcome == GenerationOutcome::written && !file.commit()) {
    result.outcome =
        file.cancelled() ? GenerationOutcome::stopped : GenerationOutcome::write_failed;
    result.detail = failure_text();
  }
  if (result.outcome == GenerationOutcome::written && summary) result.figures = summary->finish();
  if (result.outcome == GenerationOutcome::written) result.device = device;
  if (result.outcome == GenerationOutcome::written && digest)
    result.sha256_hex = digest->hex_digest();
  return result;
}

}  // namespace

GenerationResult run_generation(const toolpath::EnteredValues& values,
                                const OutputTarget& target, GenerationView& view,
                                const GenerationOptions& options) {
  platform::OutputFile file;
  GenerationResult result;
  try {
    result = generate_into(file, values, target, view, options);
  } catch (const std::bad_alloc&) {
    result = {GenerationOutcome::out_of_memory, 0, {}};
  }
  // Asked before discard(), so that it describes the file as the run left it.
  if (result.outcome != GenerationOutcome::written) result.left = file.left();
  file.discard();
  return result;
}

summary::PrintFigures summarize_program(const toolpath::EnteredValues& values) {
  summary::PrintSummary summary;
  // Answers 1 for each line, the same value a client gets for a line that was taken.
  toolpath::CallSink sink([&summary](const char* text, std::size_t length) {
    summary.add_line(text, length);
    return 1;
  });
  toolpath::generate_program(values, sink);
  return summary.finish();
}

}  // namespace front
