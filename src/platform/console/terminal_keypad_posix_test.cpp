#include "platform/console/terminal_keypad.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console/console.h"

// After the program's headers: the description's capabilities come as
// macros with plain names (columns, lines).
#include <unistd.h>
#include <curses.h>
#include <term.h>

namespace platform {
namespace {

namespace vk = virtual_key;

constexpr std::uint16_t keypad(int digit) { return static_cast<std::uint16_t>(vk::keypad_0 + digit); }

// The installed description of |term|, read as the console reads it.
class Description {
 public:
  explicit Description(const char* term) {
    // setupterm wants a descriptor to ask for the window's size; a pipe's
    // has none to give.
    int ends[2];
    if (pipe(ends) != 0) return;
    int error = 0;
    loaded_ = setupterm(term, ends[1], &error) == OK;
    close(ends[0]);
    close(ends[1]);
  }
  ~Description() {
    if (loaded_) del_curterm(cur_term);
  }
  bool loaded() const { return loaded_; }
  std::string capability(const char* name) const {
    const char* value = tigetstr(name);
    return value && value != reinterpret_cast<char*>(-1) ? value : "";
  }

 private:
  bool loaded_ = false;
};

// Each terminal type the tests run the form under, with every keypad key
// its description names and the key that one is: on a vt100 the block of
// places holds 1, 3, 2, 0 and ".".
struct TerminalKeypad {
  const char* term;
  std::vector<std::pair<const char*, std::uint16_t>> keys;
};
const std::vector<std::pair<const char*, std::uint16_t>> vt100_keys = {
    {"ka1", keypad(1)}, {"ka3", keypad(3)}, {"kb2", keypad(2)},
    {"kc1", keypad(0)}, {"kc3", vk::keypad_decimal}, {"kent", vk::enter},
};
const std::vector<std::pair<const char*, std::uint16_t>> xterm_keys = {
    {"ka1", keypad(7)},          {"ka3", keypad(9)},           {"kb2", keypad(5)},
    {"kc1", keypad(1)},          {"kc3", keypad(3)},           {"kpZRO", keypad(0)},
    {"kpDOT", vk::keypad_decimal}, {"kpCMA", vk::keypad_decimal}, {"kpSUB", vk::keypad_subtract},
    {"kpADD", vk::keypad_add},   {"kpMUL", vk::keypad_multiply}, {"kpDIV", vk::keypad_divide},
    {"kent", vk::enter},
};
const TerminalKeypad terminal_keypads[] = {
    {"vt100", vt100_keys},
    {"vt102", vt100_keys},
    {"xterm", xterm_keys},
    {"xterm-256color", xterm_keys},
    // The Linux console's keypad, out of application mode, sends ESC [ G
    // for its 5.
    {"linux", {{"kb2", keypad(5)}}},
    // The multiplexers' descriptions name no keypad key.
    {"screen", {}},
    {"tmux-256color", {}},
};

// What the DEC keypad sends in application mode, whatever the
// description says of it.
const std::pair<const char*, std::uint16_t> dec_keypad[] = {
    {"\033Op", keypad(0)}, {"\033Oq", keypad(1)}, {"\033Or", keypad(2)},
    {"\033Os", keypad(3)}, {"\033Ot", keypad(4)}, {"\033Ou", keypad(5)},
    {"\033Ov", keypad(6)}, {"\033Ow", keypad(7)}, {"\033Ox", keypad(8)},
    {"\033Oy", keypad(9)}, {"\033Om", vk::keypad_subtract}, {"\033On", vk::keypad_decimal},
    {"\033Ol", vk::keypad_decimal}, {"\033Ok", vk::keypad_add}, {"\033Oj", vk::keypad_multiply},
    {"\033Oo", vk::keypad_divide}, {"\033OM", vk::enter},
};

const char* const keypad_capabilities[] = {"ka1",   "ka3",   "kb2",   "kc1",   "kc3",
                                           "kpZRO", "kpSUB", "kpDOT", "kpCMA", "kpADD",
                                           "kpMUL", "kpDIV", "kent"};

// The key |sequence| gives, and how many bindings it has (one, for ncurses
// keeps the first).
std::pair<std::uint16_t, int> key_for(const std::vector<KeypadBinding>& bindings,
                                      const std::string& sequence) {
  std::uint16_t key = vk::unmapped;
  int found = 0;
  for (const KeypadBinding& binding : bindings) {
    if (binding.sequence != sequence) continue;
    if (found++ == 0) key = binding.virtual_key;
  }
  return {key, found};
}

std::string shown(const std::string& sequence) {
  std::string out;
  for (char c : sequence) out += c == '\033' ? std::string("\\E") : std::string(1, c);
  return out;
}

TEST(TerminalKeypad, EveryKeyTypesWhatItsStringSaysItIs) {
  std::vector<std::string> missing;
  for (const TerminalKeypad& terminal : terminal_keypads) {
    SCOPED_TRACE(terminal.term);
    Description description(terminal.term);
    if (!description.loaded()) {
      missing.push_back(terminal.term);
      continue;
    }
    std::vector<KeypadBinding> bindings = keypad_bindings(
        [&](const char* name) { return description.capability(name); });

    for (const auto& [name, expected] : terminal.keys) {
      std::string sequence = description.capability(name);
      ASSERT_FALSE(sequence.empty()) << name << " is not in the description";
      auto [key, count] = key_for(bindings, sequence);
      EXPECT_EQ(key, expected) << name << "=" << shown(sequence);
      EXPECT_EQ(count, 1) << name << "=" << shown(sequence);
    }
    // The table names every keypad key the description has.
    for (const char* name : keypad_capabilities) {
      bool listed = false;
      for (const auto& key : terminal.keys) listed = listed || std::string(key.first) == name;
      EXPECT_TRUE(listed || description.capability(name).empty()) << name;
    }
    for (const auto& [sequence, expected] : dec_keypad) {
      auto [key, count] = key_for(bindings, sequence);
      EXPECT_EQ(key, expected) << shown(sequence);
      EXPECT_EQ(count, 1) << shown(sequence);
    }
  }
  if (!missing.empty())
    GTEST_SKIP() << "no installed description of " << testing::PrintToString(missing);
}

}  // namespace
}  // namespace platform
