#pragma once

// The terminal side of the form that is not drawing: whether the terminal
// can show the form at all, and giving it back when the process dies of a
// signal it cannot turn into a stop request.
namespace platform {

enum class TerminalFitness { unknown, cannot_place_cursor, usable };

// Looks TERM up for the terminal on |fd|, sending and setting nothing.
TerminalFitness terminal_fitness(int fd);

// Keeps the modes of the terminal on |fd|; before the program changes them.
void save_terminal_modes(int fd);
// From the terminal description in use, makes what gives the terminal back,
// and catches the deadly signals that nobody else handles or ignores.
void arm_terminal_rescue();
// Puts those signals back as they were; before the terminal is given back.
void disarm_terminal_rescue();

}  // namespace platform
