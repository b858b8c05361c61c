#include "platform/console/terminal_keypad.h"

#include <algorithm>

#include "platform/console/console.h"

namespace platform {

namespace {

struct NamedKey {
  const char* text;
  std::uint16_t virtual_key;
};

// What DEC terminals send for each keypad key in application mode.
constexpr NamedKey dec_keypad[] = {
    {"\033Op", virtual_key::keypad_0 + 0},
    {"\033Oq", virtual_key::keypad_0 + 1},
    {"\033Or", virtual_key::keypad_0 + 2},
    {"\033Os", virtual_key::keypad_0 + 3},
    {"\033Ot", virtual_key::keypad_0 + 4},
    {"\033Ou", virtual_key::keypad_0 + 5},
    {"\033Ov", virtual_key::keypad_0 + 6},
    {"\033Ow", virtual_key::keypad_0 + 7},
    {"\033Ox", virtual_key::keypad_0 + 8},
    {"\033Oy", virtual_key::keypad_0 + 9},
    {"\033Om", virtual_key::keypad_subtract},
    {"\033On", virtual_key::keypad_decimal},
    // The keypad's decimal key reports itself as a comma under some
    // layouts; a console gives the decimal key's code all the same.
    {"\033Ol", virtual_key::keypad_decimal},
    {"\033Ok", virtual_key::keypad_add},
    {"\033Oj", virtual_key::keypad_multiply},
    {"\033Oo", virtual_key::keypad_divide},
    {"\033OM", virtual_key::enter},
};

// The keypad's capabilities, with the key at each one's place on a PC
// keypad.
constexpr NamedKey keypad_capabilities[] = {
    {"ka1", virtual_key::keypad_0 + 7},
    {"ka3", virtual_key::keypad_0 + 9},
    {"kb2", virtual_key::keypad_0 + 5},
    {"kc1", virtual_key::keypad_0 + 1},
    {"kc3", virtual_key::keypad_0 + 3},
    {"kpZRO", virtual_key::keypad_0 + 0},
    {"kpSUB", virtual_key::keypad_subtract},
    {"kpDOT", virtual_key::keypad_decimal},
    {"kpCMA", virtual_key::keypad_decimal},
    {"kpADD", virtual_key::keypad_add},
    {"kpMUL", virtual_key::keypad_multiply},
    {"kpDIV", virtual_key::keypad_divide},
    {"kent", virtual_key::enter},
};

}  // namespace

std::vector<KeypadBinding> keypad_bindings(const CapabilityLookup& capability) {
  std::vector<KeypadBinding> bindings;
  for (const NamedKey& key : dec_keypad) bindings.push_back({key.text, key.virtual_key});
  for (const NamedKey& key : keypad_capabilities) {
    std::string sequence = capability(key.text);
    if (sequence.empty()) continue;
    bool known = std::any_of(bindings.begin(), bindings.end(), [&](const KeypadBinding& b) {
      return b.sequence == sequence;
    });
    if (!known) bindings.push_back({std::move(sequence), key.virtual_key});
  }
  return bindings;
}

}  // namespace platform
