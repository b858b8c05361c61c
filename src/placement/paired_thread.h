#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace placement {

// Set to "off" to leave both threads where the system puts them (kept to
// compare), or "report" to have the choice written on standard error.
inline constexpr char placement_variable[] = "VISOR_PLACEMENT";

// A thread started to run beside the caller. While it runs, both stay on the
// chosen pair; if one of them then keeps waiting for its processor (it is
// busy with other work), or the run's pace falls far behind, the pair is
// chosen anew, a few times at most, and then both are let go where the
// system likes (see PairWatch).
class PairedThread {
 public:
  PairedThread();
  PairedThread(PairedThread&&) noexcept;
  PairedThread& operator=(PairedThread&&) noexcept;
  ~PairedThread();  // joins, like join()

  bool joinable() const;
  // Waits for the thread, then lets the caller run wherever it could before.
  void join();

 private:
  struct State;
  friend PairedThread start_paired_thread(
      std::function<void()> body, std::shared_ptr<const std::atomic<std::uint64_t>> pace,
      std::shared_ptr<std::atomic<bool>> own_processors);
  std::unique_ptr<State> state_;
};

// Chooses the pair (unless placement_variable says "off"), keeps the caller
// on one processor of it, and runs |body| on a new thread kept on the other.
// |pace| grows by one for each unit of the pair's work (a line): the watcher
// reads the run's pace from it; null, nothing is watched. |own_processors|
// is set while both threads have processors of their own, and cleared when
// that ends; null, nobody is told. Throws what std::thread throws when the
// thread cannot start; the caller is then where it was.
PairedThread start_paired_thread(std::function<void()> body,
                                 std::shared_ptr<const std::atomic<std::uint64_t>> pace,
                                 std::shared_ptr<std::atomic<bool>> own_processors);

}  // namespace placement
