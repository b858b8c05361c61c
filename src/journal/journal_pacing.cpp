/*
 * Picks the journal's next write by comparing the time and layer with those of the last write; a
 * step of none leaves both unchanged.
 */
#include "journal/journal_pacing.h"

namespace journal {

JournalStep JournalPacing::step(Clock::time_point now, unsigned long long layer) {
  JournalStep step = JournalStep::none;
  if (!started_ || layer != layer_)
    step = JournalStep::rewrite_and_sync;
  else if (now - written_at_ >= interval_)
    step = JournalStep::rewrite;
  if (step == JournalStep::none) return step;
  started_ = true;
  written_at_ = now;
  layer_ = layer;
  return step;
}

}  // namespace journal
