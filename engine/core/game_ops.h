#pragma once
// The one way the engine reaches the game: a table of the game's operations that the program
// registers before it runs the shell. The shell calls the menu's and the game's passes through
// it, and the menu's start-up and the input's start and stop. Without a table (the engine on
// its own, as in its tests) every operation does nothing.
#include <cstdint>

struct GameOps {
  void (*initMenu)();        // once, after the console and the input manager exist
  void (*initMessageBox)();  // once, after the menu
  void (*startInput)();      // once, before the first pass
  void (*stopInput)();       // once, at shutdown
  // A menu pass: run, draw, then (after the shell's console) end with the pass's time.
  void (*runMenuFrame)();
  void (*drawMenu)();
  void (*endMenuFrame)(uint32_t passTime);
  // A game pass: begin, render, then (after the shell's console) end with the pass's time.
  void (*beginFrame)();
  void (*renderWorld)();
  void (*endFrame)(uint32_t passTime);
};

// Takes a copy of ops; an operation left null does nothing (an empty table: no game at all).
void RegisterGameOps(const GameOps& ops);
// The table in use, every entry callable.
const GameOps& GetGameOps();
