/*
 * Makes the random part of temporary names from one generator, seeded at the first call and shared
 * by the process's threads under a mutex.
 */
#include "platform/files/temporary_name.h"

#include <chrono>
#include <mutex>
#include <random>

namespace platform::temporary_name {

namespace {
constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
}

bool is_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string random_part() {
  static std::mutex guard;
  static std::mt19937_64 generator{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  std::lock_guard<std::mutex> lock(guard);
  std::string part;
  // sizeof letters counts the closing null, so the index runs from 0 to 61.
  for (std::size_t i = 0; i < random_length; ++i)
    part += letters[generator() % (sizeof letters - 1)];
  return part;
}

}  // namespace platform::temporary_name
