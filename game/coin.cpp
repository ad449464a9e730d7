// Coins standing on the floor below their entities, collected when the player comes close.
#include "game/coin.h"

#include <GL/gl.h>

#include <cstdint>

#include "engine/gl/gl_state.h"
#include "engine/level/box_registry.h"
#include "game/camera.h"
#include "game/floor_trace.h"
#include "game/game_world.h"
#include "game/mission.h"

int32_t gScore = 0;
const Vec3 gCoinBoxMin(-16.0f, -16.0f, -16.0f);
const Vec3 gCoinBoxMax(16.0f, 16.0f, 16.0f);

void CoinPickup::SetupCoin(float x, float y, float z, int value) {
  amount = value;
  origin = Vec3(x, y, z);
  boxIndex = gBoxRegistry.AddBox(x, y, z, gCoinBoxMin.x, gCoinBoxMin.y, gCoinBoxMin.z, gCoinBoxMax.x, gCoinBoxMax.y,
                                 gCoinBoxMax.z);
  gBoxRegistry.CommitBox();
}

void CoinPickup::DrawCoin() {
  if (collected) {
    gBoxRegistry.SetBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, boxIndex);
    return;
  }
  // The box goes where the previous draw found the floor.
  const Vec3 previous = floorTrace.end;
  gBoxRegistry.SetBox(previous.x, previous.y, previous.z, gCoinBoxMin.x, gCoinBoxMin.y, gCoinBoxMin.z, gCoinBoxMax.x,
                      gCoinBoxMax.y, gCoinBoxMax.z, boxIndex);

  glPushMatrix();
  SetGlCap(GlCap::Light0, false);
  SetGlCap(GlCap::Lighting, false);
  // Fog only in a fogged mission: GL's default fog would draw the coin black in a clear one.
  if (MissionFogOn()) SetGlCap(GlCap::Fog, true);
  floorTrace = TraceToFloor(origin);
  glTranslatef(floorTrace.end.x, floorTrace.end.y, floorTrace.end.z);
  SetGlTexturing(true);
  gCoinsModel.DrawSingleMd3Model();
  SetGlCap(GlCap::Lighting, true);
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Fog, false);
  glPopMatrix();
}

void CoinPickup::CheckCoinPickup() {
  if (GetDistance3D(floorTrace.end, gCamera.GetCameraPosition()) < 35.0f && collected == 0) {
    gGoldSound.RestartSoundEffect();
    SetChannelVolume(gGoldSound.channel, 85);
    // Added as the 32-bit sum wraps, without overflowing a signed int.
    gScore = static_cast<int32_t>(static_cast<uint32_t>(gScore) + static_cast<uint32_t>(amount));
    collected = 1;
  }
}
