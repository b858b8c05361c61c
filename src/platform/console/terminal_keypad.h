#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The keypad of a terminal in application mode. Terminal descriptions name
// the keypad's keys by their place on a three-by-three block (ka1 upper
// left, kc3 lower right), but a vt100 puts its 1, 3, 2, 0 and "." there:
// what a key sends says which key it is, and only a string of some other
// form is taken by its place.
namespace platform {

struct KeypadBinding {
  std::string sequence;
  std::uint16_t virtual_key;
};

// The value of a terminal description's string capability, empty when the
// description has none.
using CapabilityLookup = std::function<std::string(const char* name)>;

// Every keypad sequence the terminal may send, each once, with its key:
// the DEC keypad's (which descriptions of multiplexers leave out), then the
// other strings that the description gives its keypad keys.
std::vector<KeypadBinding> keypad_bindings(const CapabilityLookup& capability);

}  // namespace platform
