// The registered table of game operations, with a do-nothing stand-in for every entry the
// program left out, so that the shell calls each one without asking.
#include "engine/core/game_ops.h"

namespace {

void DoNothing() {}
void DoNothingFor(uint32_t) {}

// In the order of GameOps: four start and stop entries, the menu pass, the game pass.
constexpr GameOps kNoGame = {DoNothing, DoNothing,    DoNothing, DoNothing, DoNothing,
                             DoNothing, DoNothingFor, DoNothing, DoNothing, DoNothingFor};

GameOps gGameOps = kNoGame;

template <typename Op>
void FillGap(Op& op, Op standIn) {
  if (!op) op = standIn;
}

GameOps WithStandIns(GameOps ops) {
  FillGap(ops.initMenu, kNoGame.initMenu);
  FillGap(ops.initMessageBox, kNoGame.initMessageBox);
  FillGap(ops.startInput, kNoGame.startInput);
  FillGap(ops.stopInput, kNoGame.stopInput);
  FillGap(ops.runMenuFrame, kNoGame.runMenuFrame);
  FillGap(ops.drawMenu, kNoGame.drawMenu);
  FillGap(ops.endMenuFrame, kNoGame.endMenuFrame);
  FillGap(ops.beginFrame, kNoGame.beginFrame);
  FillGap(ops.renderWorld, kNoGame.renderWorld);
  FillGap(ops.endFrame, kNoGame.endFrame);
  return ops;
}

}  // namespace

void RegisterGameOps(const GameOps& ops) { gGameOps = WithStandIns(ops); }

const GameOps& GetGameOps() { return gGameOps; }
