#include "platform/console/console.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <memory>
#include <new>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include "platform/console/console_base.h"
#include "platform/display_text.h"
#include "platform/console/escape_sequence_reader.h"
#include "platform/stop_signals.h"
#include "platform/console/terminal_keypad.h"
#include "platform/console/terminal_rescue_posix.h"

namespace platform {

namespace {

// Wake-ups that claim input but yield no key, in a row, before the terminal
// counts as gone (a closed terminal can keep reporting itself readable).
constexpr int empty_wakeups_before_loss = 64;

bool capability_present(const char* value) {
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

std::uint16_t code_for_character(wint_t c) {
  if (c >= L'0' && c <= L'9') return static_cast<std::uint16_t>(virtual_key::digit_0 + (c - L'0'));
  if (c >= L'a' && c <= L'z') return static_cast<std::uint16_t>(virtual_key::letter_a + (c - L'a'));
  if (c >= L'A' && c <= L'Z') return static_cast<std::uint16_t>(virtual_key::letter_a + (c - L'A'));
  switch (c) {
    case L'-': return virtual_key::minus;
    case L'+': return virtual_key::plus;
    case L'.': return virtual_key::period;
    case L',': return virtual_key::comma;
    case L'\r':
    case L'\n': return virtual_key::enter;
    case 8:
    case 127: return virtual_key::back;
    case 3: return virtual_key::cancel;
    case 27: return virtual_key::escape;
    case L' ': return virtual_key::space;
  }
  return virtual_key::unmapped;
}

bool shows_as_one_column(wchar_t w) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, w, &state) != static_cast<std::size_t>(-1) &&
         wcwidth(w) == 1;
}

class TerminalConsole final : public ConsoleBase {
 public:
  TerminalConsole(ScreenModel& screen, const ScreenRoom& room, SCREEN* terminal,
                  std::FILE* output, std::FILE* own_tty, int input_fd)
      : ConsoleBase(room),
        model_(screen), terminal_(terminal), output_(output), own_tty_(own_tty),
        input_fd_(input_fd),
        units_(MB_CUR_MAX == 1 ? InputUnits::bytes : InputUnits::characters),
        sequences_(units_) {
    set_up_modes();
    set_up_display_table();
    set_up_keypad();
    arm_terminal_rescue();
  }

  ~TerminalConsole() override { close(); }

  void set_title(std::string_view latin1) override {
    if (closed_) return;
    // Terminals with a status line take the title as one.
    const char* to_status = tigetstr("tsl");
    const char* from_status = tigetstr("fsl");
    if (!capability_present(to_status) || !capability_present(from_status)) return;
    std::string title;
    for (unsigned char byte : latin1)
      title += byte < 0x80 && byte >= 0x20 ? static_cast<char>(byte)
                                           : ascii_for_latin1(byte);
    // Straight to the terminal's stream (putp would write to standard
    // output, which need not be the terminal); these strings carry no
    // padding to interpret.
    std::fputs(tiparm(to_status, 0), output_);
    std::fputs(title.c_str(), output_);
    std::fputs(from_status, output_);
    std::fflush(output_);
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    disarm_terminal_rescue();
    // A blank screen first: some terminals let rows of the alternate
    // screen leak into the shell's after a resize, and terminals without
    // one keep what is left.
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
    curs_set(1);
    endwin();
    delscreen(terminal_);
    if (own_tty_) std::fclose(own_tty_);
  }

 private:
  void set_up_modes() {
    // cbreak, not raw: Ctrl-C stays a signal, as everywhere else.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    leaveok(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    if (has_colors()) {
      start_color();
      colours_ = true;
    }
    cchar_t blank;
    setcchar(&blank, L" ", A_NORMAL, pair_for(cell_attribute::light_grey), nullptr);
    wbkgrndset(stdscr, &blank);
  }

  void set_up_display_table() {
    for (int byte = 0; byte < 256; ++byte) {
      wchar_t shown;
      if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0))
        shown = L'?';
      else if (shows_as_one_column(static_cast<wchar_t>(byte)))
        shown = static_cast<wchar_t>(byte);  // Latin-1 is the first 256 code points
      else
        shown = static_cast<wchar_t>(ascii_for_latin1(static_cast<unsigned char>(byte)));
      display_[byte] = shown;
    }
  }

  void set_up_keypad() {
    int spare_code = KEY_MAX + 1;
    auto free_code = [&spare_code] {
      for (;; ++spare_code) {
        char* bound = keybound(spare_code, 0);
        if (!bound) return spare_code++;
        std::free(bound);
      }
    };
    auto capability = [](const char* name) -> std::string {
      const char* value = tigetstr(name);
      return capability_present(value) ? value : "";
    };
    for (const KeypadBinding& key : keypad_bindings(capability)) {
      int code = key_defined(key.sequence.c_str());
      if (code == 0) {
        code = free_code();
        if (define_key(key.sequence.c_str(), code) != OK) continue;
      }
      if (code > 0) key_codes_.try_emplace(code, key.virtual_key);
    }
    // Mouse reports go to the escape reader whole: ncurses would decode
    // their start alone and hand over the rest, digits and all, as typed.
    keyok(KEY_MOUSE, FALSE);
  }

  std::uint16_t code_for_function_key(wint_t key) const {
    auto found = key_codes_.find(static_cast<int>(key));
    if (found != key_codes_.end()) return found->second;
    switch (key) {
      case KEY_BACKSPACE: return virtual_key::back;
      case KEY_DC: return virtual_key::delete_key;
      case KEY_ENTER: return virtual_key::enter;
      case KEY_CLEAR: return virtual_key::clear;
    }
    return virtual_key::unmapped;
  }

  void drop_unread_input() override { flushinp(); }

  // Every key ncurses has, and the resizes among them.
  void take_available_keys() override {
    if (closed_ || lost()) return;
    // A hung-up terminal reads as always ready and empty: once the keys it
    // kept are taken, a print that goes on without it neither reads nor
    // paints it again.
    pollfd input{input_fd_, POLLIN, 0};
    const bool hung_up =
        poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    bool got_any = false;
    wint_t key;
    for (int kind; (kind = next_key(key)) != ERR;) {
      got_any = true;
      if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
        resized_ = true;
        continue;
      }
      if (kind == KEY_CODE_YES) {
        queue_read_keys(sequences_.key_decoded());
        queue_press(code_for_function_key(key));
      } else {
        queue_read_keys(sequences_.take(static_cast<char32_t>(key)));
      }
    }
    queue_read_keys(sequences_.input_paused());
    if (hung_up && !got_any) note_lost();
    if (got_any) {
      empty_wakeups_ = 0;
    } else if (input_was_ready_ && ++empty_wakeups_ >= empty_wakeups_before_loss) {
      note_lost();
    }
    input_was_ready_ = false;
  }

  // KEY_CODE_YES for a key ncurses decoded, OK for a character, ERR for
  // none. Under a single-byte locale the C library may take no byte past
  // 127 as a character, and wget_wch would then hold back every key after
  // one: the bytes come as they are, for the escape reader to put together.
  int next_key(wint_t& key) {
    if (units_ == InputUnits::characters) return wget_wch(stdscr, &key);
    int got = wgetch(stdscr);
    if (got == ERR) return ERR;
    key = static_cast<wint_t>(got);
    return got >= KEY_MIN ? KEY_CODE_YES : OK;
  }

  void queue_read_keys(const ReadKeys& keys) {
    for (const ReadKey& key : keys)
      queue_press(key.unknown_sequence ? virtual_key::unmapped
                                       : code_for_character(static_cast<wint_t>(key.character)));
  }

  void queue_press(std::uint16_t code) {
    queue_typed_key({code, true}, fits());
    queue_typed_key({code, false}, fits());
  }

  // A signal ends the wait too.
  bool wait_for_input(std::optional<std::chrono::milliseconds> timeout) override {
    const int timeout_ms = timeout ? static_cast<int>(timeout->count()) : -1;
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
    // With the stop signals held back between the check and the wait, a
    // request that comes in between still ends the wait.
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    if (stop_signal() != 0) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      return false;
    }
    pollfd input{input_fd_, POLLIN, 0};
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    int ready = ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (ready > 0) {
      if (input.revents & (POLLERR | POLLNVAL)) note_lost();
      // A hang-up may still leave keys to read; once they are taken,
      // the next wait finds nothing and the terminal counts as gone.
      if ((input.revents & POLLHUP) && !(input.revents & POLLIN)) note_lost();
      input_was_ready_ = true;
    }
    return !lost() && stop_signal() == 0;
  }

  bool fits() const { return ConsoleBase::fits({COLS, LINES}); }
  bool screen_fits_window() override { return fits(); }

  void paint_if_needed() override {
    if (resized_ || model_.revision() != painted_revision_) paint();
  }

  void paint() override {
    if (closed_ || lost()) return;
    if (resized_) {
      clearok(curscr, TRUE);
      resized_ = false;
    }
    werase(stdscr);
    if (fits()) {
      int rows = std::min(LINES, model_.rows());
      int columns = std::min(COLS, model_.columns());
      for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) put_cell(column, row);
    } else {
      paint_too_small();
    }
    wnoutrefresh(stdscr);
    doupdate();
    painted_revision_ = model_.revision();
    note_painted();
  }

  void paint_too_small() {
    std::vector<std::string> lines = too_small_lines({COLS, LINES});
    for (std::size_t row = 0; row < lines.size(); ++row)
      put_line(static_cast<int>(row), lines[row]);
  }

  void put_line(int row, std::string_view latin1) {
    if (row >= LINES) return;
    std::wstring shown;
    for (unsigned char byte : latin1) shown += display_[byte];
    mvwaddnwstr(stdscr, row, 0, shown.c_str(), std::min<int>(COLS, static_cast<int>(shown.size())));
  }

  void put_cell(int column, int row) {
    const ScreenCell& cell = model_.cell(column, row);
    wchar_t text[CCHARW_MAX] = {display_[cell.byte], 0};
    attr_t attributes = (cell.attribute & cell_attribute::bright) ? A_BOLD : A_NORMAL;
    short pair = pair_for(cell.attribute);
    if (cell.byte == ' ' && (cell.attribute & cell_attribute::grid_lines)) {
      // Terminals draw no grid lines: a line-drawing glyph stands in.
      const cchar_t* glyph = line_glyph(grid_line_joins(model_, column, row), cell.attribute);
      attr_t glyph_attributes;
      short glyph_pair;
      getcchar(glyph, text, &glyph_attributes, &glyph_pair, nullptr);
      attributes |= glyph_attributes & A_ALTCHARSET;
    }
    cchar_t shown;
    setcchar(&shown, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &shown);
  }

  static const cchar_t* line_glyph(unsigned joins, std::uint16_t attribute) {
    const bool up = joins & grid_join::up, down = joins & grid_join::down;
    const bool left = joins & grid_join::left, right = joins & grid_join::right;
    if ((up || down) && (left || right)) {
      if (up && down && left && right) return WACS_PLUS;
      if (up && down) return left ? WACS_RTEE : WACS_LTEE;
      if (left && right) return down ? WACS_TTEE : WACS_BTEE;
      if (down) return right ? WACS_ULCORNER : WACS_URCORNER;
      return right ? WACS_LLCORNER : WACS_LRCORNER;
    }
    if (up || down) return WACS_VLINE;
    if (left || right) return WACS_HLINE;
    return (attribute & cell_attribute::grid_top) ? WACS_HLINE : WACS_VLINE;
  }

  short pair_for(std::uint16_t attribute) {
    if (!colours_) return 0;
    // Console colour bits: 1 blue, 2 green, 4 red; curses numbers them
    // red 1, green 2, blue 4.
    auto curses_colour = [](int console_colour) -> short {
      return static_cast<short>(((console_colour & 1) ? COLOR_BLUE : 0) |
                                ((console_colour & 2) ? COLOR_GREEN : 0) |
                                ((console_colour & 4) ? COLOR_RED : 0));
    };
    int foreground = attribute & 7, background = (attribute >> 4) & 7;
    int key = foreground * 8 + background;
    if (pairs_[key] == 0 && next_pair_ < COLOR_PAIRS) {
      init_pair(static_cast<short>(next_pair_), curses_colour(foreground),
                curses_colour(background));
      pairs_[key] = static_cast<short>(next_pair_++);
    }
    return pairs_[key];
  }

  ScreenModel& model_;
  SCREEN* terminal_;
  std::FILE* output_;
  std::FILE* own_tty_;
  int input_fd_;
  bool closed_ = false;
  bool resized_ = true;
  bool colours_ = false;
  bool input_was_ready_ = false;
  int empty_wakeups_ = 0;
  std::unordered_map<int, std::uint16_t> key_codes_;
  InputUnits units_;
  EscapeSequenceReader sequences_;
  wchar_t display_[256] = {};
  short pairs_[64] = {};
  int next_pair_ = 1;
  std::uint64_t painted_revision_ = ~std::uint64_t{0};
};

}  // namespace

ConsoleOpening open_terminal_console(ScreenModel& screen, const ScreenRoom& room) {
  // Only the character type: the terminal's character set for ncurses;
  // numbers never follow the locale.
  std::setlocale(LC_CTYPE, "");

  std::FILE* input = stdin;
  std::FILE* output = stdout;
  std::FILE* own_tty = nullptr;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return {nullptr, ConsoleProblem::no_terminal, {}};
    own_tty = fdopen(fd, "r+");
    if (!own_tty) {
      ::close(fd);
      return {nullptr, ConsoleProblem::no_terminal, {}};
    }
    input = output = own_tty;
  }

  const char* name = std::getenv("TERM");
  auto refusal = [own_tty, name](ConsoleProblem problem) {
    if (own_tty) std::fclose(own_tty);
    return ConsoleOpening{nullptr, problem, name ? name : ""};
  };
  switch (terminal_fitness(fileno(output))) {
    case TerminalFitness::unknown:
      return refusal(ConsoleProblem::unknown_terminal_type);
    case TerminalFitness::cannot_place_cursor:
      return refusal(ConsoleProblem::cannot_place_cursor);
    case TerminalFitness::usable:
      break;
  }

  save_terminal_modes(fileno(output));
  SCREEN* terminal = newterm(nullptr, output, input);
  if (!terminal) return refusal(ConsoleProblem::unknown_terminal_type);
  try {
    ConsoleOpening opening;
    opening.console = std::make_unique<TerminalConsole>(screen, room, terminal, output, own_tty,
                                                        fileno(input));
    return opening;
  } catch (const std::bad_alloc&) {
    // The terminal goes back as it was before memory is said to be short.
    disarm_terminal_rescue();
    endwin();
    delscreen(terminal);
    if (own_tty) std::fclose(own_tty);
    throw;
  }
}

}  // namespace platform
