// Particle emitters: start states from a scripted generator (the draws in their exact order),
// spawning up to the capacity, motion, ageing and removal, released systems and handles.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "engine/model/emitter_handle.h"
#include "engine/model/particles.h"
#include "platform/clock.h"

namespace {

// Nanosecond value that FakeClock hands to the platform clock; each test's SetUp sets it, and the
// emitters read it once, when they are built, as their seed.
uint64_t gFakeNanos = 0;
uint64_t FakeClock() { return gFakeNanos; }

// The engine's generator, replayed independently: the emitters seed it with the millisecond
// clock when they are built.
class ScriptedRandom {
public:
  explicit ScriptedRandom(uint32_t seed) : state_(seed) {}
  // One linear congruential step: the multiply and add wrap modulo 2^32 in uint32_t, and bits 16
  // to 30 are returned, so every result lies in 0..32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  // Takes two draws, the first minus the second, scaled into -1..1; a first draw of 32767 and a
  // second of 0 give exactly 1.0, and swapping the order flips the sign.
  float Signed() {
    const int a = Next();
    const int b = Next();
    return static_cast<float>((a - b) / 32767.0);
  }

private:
  uint32_t state_;
};

class ParticlesTest : public ::testing::Test {
protected:
  void SetUp() override {
    gFakeNanos = 123456789ull * 1000000ull;  // 123456789 ms
    platform::SetClockSource(FakeClock);
  }
  void TearDown() override { platform::SetClockSource(nullptr); }
  // Rebuilds the seed the emitters take: the fake time in whole milliseconds, 123456789, which
  // fits in 32 bits.
  uint32_t Seed() const { return static_cast<uint32_t>(gFakeNanos / 1000000ull); }
};

}  // namespace

TEST_F(ParticlesTest, SmokeStartStateFollowsTheDraws) {
  // Capacity 4, origin (10, 20, 30), 8 scaling each position draw, texture 7 and an all-zero
  // colour key, so the colour comes from the smoke's defaults.
  FireSmokeEmitter smoke(4, 10.0f, 20.0f, 30.0f, 8.0f, 7u, 0.0f, 0.0f, 0.0f);
  // SpawnParticles returns how many of the requested particles found no room, so 0 means the one
  // particle was placed.
  ASSERT_EQ(smoke.SpawnParticles(1), 0);
  ASSERT_EQ(smoke.alive, 1);
  const Particle& p = smoke.particles[0];

  ScriptedRandom r(Seed());
  // The replay must draw in the emitter's order: three position offsets, size, an integer spin, x
  // velocity, y velocity, another spin, z velocity and life; one skipped or swapped draw shifts
  // every later value.
  const float px = 10.0f + r.Signed() * 8.0f;
  const float py = 20.0f + r.Signed() * 8.0f;
  const float pz = 30.0f + r.Signed() * 8.0f;
  // Signed lies in -1..1, so size lies in 8.75..15.75.
  const float size = static_cast<float>(r.Signed() * 3.5 + 12.25);
  // Next() % 10 gives a whole number 0..9 that shifts the x velocity, apart from its signed part.
  const int spinX = r.Next() % 10;
  const float vx = spinX + 5.0f + r.Signed() * 4.0f;
  // 25 minus up to 28, so the y velocity can start as low as -3.
  const float vy = 25.0f - r.Signed() * 28.0f;
  const int spinZ = r.Next() % 10;
  const float vz = spinZ + 5.0f + r.Signed() * 4.0f;
  const float life = static_cast<float>(r.Signed() / 2.0 + 0.525);

  EXPECT_FLOAT_EQ(p.position.x, px);
  EXPECT_FLOAT_EQ(p.position.y, py);
  EXPECT_FLOAT_EQ(p.position.z, pz);
  EXPECT_FLOAT_EQ(p.size, size);
  EXPECT_FLOAT_EQ(p.velocity.x, vx);
  EXPECT_FLOAT_EQ(p.velocity.y, vy);
  EXPECT_FLOAT_EQ(p.velocity.z, vz);
  EXPECT_EQ(p.acceleration.x, 5.0f);
  EXPECT_EQ(p.acceleration.y, 25.0f);
  EXPECT_EQ(p.acceleration.z, 5.0f);
  EXPECT_FLOAT_EQ(p.color[0], 0.1f);
  EXPECT_FLOAT_EQ(p.color[1], 0.1f);
  EXPECT_FLOAT_EQ(p.color[2], 0.1f);
  EXPECT_FLOAT_EQ(p.color[3], 0.75f);
  EXPECT_FLOAT_EQ(p.life, life);
  // Deltas are per unit of time, so over the whole life the particle loses a third of its 0.1
  // green, and size + life × (−size / life) = 0 leaves the size at exactly 0.
  EXPECT_FLOAT_EQ(p.colorDelta[1], -(0.1f / 3.0f) / life);
  // Alpha starts at 0.75 and falls by 1 per life, so it reaches 0 three quarters of the way
  // through.
  EXPECT_FLOAT_EQ(p.colorDelta[3], -1.0f / life);
  EXPECT_FLOAT_EQ(p.sizeDelta, -size / life);

  // The second particle continues the same sequence.
  ASSERT_EQ(smoke.SpawnParticles(1), 0);
  // The replay goes on with r rather than a fresh seed, because the emitter keeps one generator
  // across spawns.
  EXPECT_FLOAT_EQ(smoke.particles[1].position.x, 10.0f + r.Signed() * 8.0f);
}

TEST_F(ParticlesTest, FireStartStateWithAndWithoutColourKey) {
  {
    // Same argument layout as the smoke case, with 6.5 scaling the position draws and texture 3.
    EffectParticleEmitter fire(2, 1.0f, 2.0f, 3.0f, 6.5f, 3u, 0.0f, 0.0f, 0.0f);
    fire.SpawnParticles(1);
    ScriptedRandom r(Seed());
    const Particle& p = fire.particles[0];
    EXPECT_FLOAT_EQ(p.position.x, 1.0f + r.Signed() * 6.5f);
    EXPECT_FLOAT_EQ(p.position.y, 2.0f + r.Signed() * 6.5f);
    EXPECT_FLOAT_EQ(p.position.z, 3.0f + r.Signed() * 6.5f);
    EXPECT_FLOAT_EQ(p.size, static_cast<float>(r.Signed() * 2.0 + 6.25));
    // Unlike smoke, fire velocity has no spin draws, so seven signed draws come before the colour.
    EXPECT_FLOAT_EQ(p.velocity.x, 0.0f + r.Signed() * 2.0f);
    EXPECT_FLOAT_EQ(p.velocity.y, 25.0f + r.Signed() * 2.0f);
    EXPECT_FLOAT_EQ(p.velocity.z, 0.0f + r.Signed() * 2.0f);
    EXPECT_EQ(p.acceleration.y, 10.0f);
    // A zero key makes green one more draw, mapped from -1..1 onto 0..1, which the range checks
    // below confirm.
    const float green = static_cast<float>(r.Signed() * 0.5 + 0.5);
    EXPECT_EQ(p.color[0], 1.0f);
    EXPECT_FLOAT_EQ(p.color[1], green);
    EXPECT_FLOAT_EQ(p.color[2], 0.01f);
    EXPECT_EQ(p.color[3], 1.0f);
    EXPECT_GE(p.color[1], 0.0f);
    EXPECT_LE(p.color[1], 1.0f);
    // Life lies in 0.225..1.225.
    const float life = static_cast<float>(r.Signed() / 2.0 + 0.725);
    EXPECT_FLOAT_EQ(p.life, life);
    EXPECT_EQ(p.colorDelta[0], 0.0f);
    // Over its life green fades to half of its start, while red and blue keep their values.
    EXPECT_FLOAT_EQ(p.colorDelta[1], -(green / 2.0f) / life);
    EXPECT_EQ(p.colorDelta[2], 0.0f);
    EXPECT_FLOAT_EQ(p.colorDelta[3], -1.0f / life);
  }
  {
    // A key with any non-zero component is used as it is, zeros included, and draws nothing.
    EffectParticleEmitter fire(2, 0.0f, 0.0f, 0.0f, 1.0f, 3u, 0.0f, 0.5f, 0.0f);
    fire.SpawnParticles(1);
    ScriptedRandom r(Seed());
    // Skips the seven draws for position, size and velocity; the key takes no colour draw, so the
    // eighth draw is life.
    for (int i = 0; i < 7; ++i) r.Signed();
    const Particle& p = fire.particles[0];
    EXPECT_EQ(p.color[0], 0.0f);
    EXPECT_EQ(p.color[1], 0.5f);
    EXPECT_EQ(p.color[2], 0.0f);
    EXPECT_FLOAT_EQ(p.life, static_cast<float>(r.Signed() / 2.0 + 0.725));
  }
  {
    // Smoke with key (0.2, 0, 0): the key replaces the grey start colour, but alpha stays at the
    // smoke's 0.75.
    FireSmokeEmitter smoke(1, 0.0f, 0.0f, 0.0f, 1.0f, 3u, 0.2f, 0.0f, 0.0f);
    smoke.SpawnParticles(1);
    EXPECT_EQ(smoke.particles[0].color[0], 0.2f);
    EXPECT_EQ(smoke.particles[0].color[1], 0.0f);
    // With a green of 0 the green delta comes out 0 too.
    EXPECT_EQ(smoke.particles[0].colorDelta[1], 0.0f);
    EXPECT_EQ(smoke.particles[0].color[3], 0.75f);
  }
}

TEST_F(ParticlesTest, SpawnStopsAtCapacity) {
  EffectParticleEmitter fire(5, 0, 0, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(fire.alive, 0);
  EXPECT_EQ(fire.SpawnParticles(3), 0);
  // After 3 only two slots remain, so 2 of the 4 are refused and returned.
  EXPECT_EQ(fire.SpawnParticles(4), 2);
  EXPECT_EQ(fire.alive, 5);
  // A full emitter returns the whole request.
  EXPECT_EQ(fire.SpawnParticles(2), 2);
  EXPECT_EQ(fire.SpawnParticles(0), 0);
  EXPECT_EQ(fire.alive, 5);
  // ResetParticles drops only the count; the buffer stays allocated.
  fire.ResetParticles();
  EXPECT_EQ(fire.alive, 0);
  EXPECT_NE(fire.particles, nullptr);
}

TEST_F(ParticlesTest, UpdateMovesAgesAndRemoves) {
  FireSmokeEmitter smoke(3, 0, 0, 0, 1, 0, 0, 0, 0);
  // The spawned particles are then overwritten by hand so the update's arithmetic works on round
  // numbers.
  smoke.SpawnParticles(3);
  Particle* ps = smoke.particles;
  for (int i = 0; i < 3; ++i) {
    ps[i].position = Vec3(1, 2, 3);
    ps[i].velocity = Vec3(10, 20, 30);
    ps[i].acceleration = Vec3(1, 1, 1);
    ps[i].size = 4.0f;
    ps[i].sizeDelta = -2.0f;
    ps[i].color[0] = ps[i].color[1] = ps[i].color[2] = ps[i].color[3] = 1.0f;
    for (float& d : ps[i].colorDelta) d = -1.0f;
  }
  ps[0].life = 0.5f;  // dies exactly at 0 in this update
  ps[1].life = 2.0f;
  ps[2].life = 0.25f;  // dies too, after being moved into slot 0
  ps[1].position.x = 100.0f;
  // With dt 0.5, slot 0 reaches life 0 and goes; the last particle (slot 2) is moved into slot 0
  // and dies too; then particle 1, now the last, moves into slot 0 and is aged once there.
  smoke.Update(0.5f);
  ASSERT_EQ(smoke.alive, 1);
  const Particle& p = ps[0];  // particle 1 moved into the hole at 0, updated once
  // Position uses the velocity from before this step's acceleration: 100 + 10 × 0.5 = 105 and 2 +
  // 20 × 0.5 = 12; velocity then gains 1 × 0.5, giving 30.5 in z.
  EXPECT_FLOAT_EQ(p.position.x, 105.0f);
  EXPECT_FLOAT_EQ(p.position.y, 12.0f);
  EXPECT_FLOAT_EQ(p.velocity.z, 30.5f);
  // Life is 2 − 0.5 and size is 4 − 2 × 0.5.
  EXPECT_FLOAT_EQ(p.life, 1.5f);
  EXPECT_FLOAT_EQ(p.size, 3.0f);
  EXPECT_FLOAT_EQ(p.color[0], 1.0f);  // red and blue deltas are not applied
  EXPECT_FLOAT_EQ(p.color[1], 0.5f);
  EXPECT_FLOAT_EQ(p.color[2], 1.0f);
  EXPECT_FLOAT_EQ(p.color[3], 0.5f);

  // Life 1.5 minus 2 drops the last particle.
  smoke.Update(2.0f);
  EXPECT_EQ(smoke.alive, 0);
  smoke.Update(1.0f);
  EXPECT_EQ(smoke.alive, 0);
}

TEST_F(ParticlesTest, EmptyAndReleasedSystemsDoNothing) {
  // Zero and negative capacities both leave the buffer null.
  for (int capacity : {0, -5}) {
    FireSmokeEmitter smoke(capacity, 0, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(smoke.particles, nullptr);
    // With no buffer every requested particle is refused and returned.
    EXPECT_EQ(smoke.SpawnParticles(3), 3);
    EXPECT_EQ(smoke.alive, 0);
    // Update and Render must cope with the null buffer.
    smoke.Update(1.0f);
    smoke.Render();
  }
  EffectParticleEmitter fire(8, 0, 0, 0, 1, 0, 0, 0, 0);
  fire.SpawnParticles(4);
  // After ReleaseParticles frees the buffer and zeroes the count, the emitter acts like one built
  // with capacity 0.
  fire.ReleaseParticles();
  EXPECT_EQ(fire.particles, nullptr);
  EXPECT_EQ(fire.alive, 0);
  EXPECT_EQ(fire.SpawnParticles(2), 2);
  fire.Update(0.1f);
  fire.Render();
  EXPECT_EQ(fire.alive, 0);

  // Without a virtual destructor, the unique_ptr below would delete the fire emitter through the
  // base type with undefined behaviour.
  static_assert(std::has_virtual_destructor<ParticleSystem>::value, "emitters are deleted through the base");
  std::unique_ptr<ParticleSystem> owned(new EffectParticleEmitter(16, 0, 0, 0, 1, 0, 0, 0, 0));
  owned->SpawnParticles(16);
  owned.reset();
}

TEST_F(ParticlesTest, HandlesForwardAndIgnoreEmptyCalls) {
  EmitterHandle smoke;
  EffectHandle fire;
  // Never created: every call is ignored.
  smoke.EmitParticles(5);
  smoke.UpdateEmitter(0.1f);
  smoke.RenderEmitter();
  fire.EmitEffectParticles(5);
  fire.UpdateEffect(0.1f);
  fire.RenderEffect();
  // The accessors return nullptr until a Create call is made.
  EXPECT_EQ(smoke.emitter(), nullptr);
  EXPECT_EQ(fire.effect(), nullptr);

  // The arguments pass through to the emitter: capacity 10, origin (1, 2, 3), 4, texture 5 and a
  // colour key.
  smoke.CreateEmitter(10, 1, 2, 3, 4, 5u, 0, 0, 0);
  fire.CreateEffect(6, 1, 2, 3, 4, 5u, 0.5f, 0.5f, 0.5f);
  ASSERT_NE(smoke.emitter(), nullptr);
  ASSERT_NE(fire.effect(), nullptr);
  EXPECT_EQ(smoke.emitter()->max, 10);
  EXPECT_EQ(smoke.emitter()->textureId, 5u);
  EXPECT_EQ(smoke.emitter()->origin.y, 2.0f);
  // 12 requested with capacity 10 leaves the emitter full.
  smoke.EmitParticles(12);
  fire.EmitEffectParticles(2);
  EXPECT_EQ(smoke.emitter()->alive, 10);
  EXPECT_EQ(fire.effect()->alive, 2);
  // Fire life is at most 1.225, so one update of 10 ends every particle.
  fire.UpdateEffect(10.0f);  // every fire particle lives under 1.3
  EXPECT_EQ(fire.effect()->alive, 0);

  smoke.CreateEmitter(3, 0, 0, 0, 1, 0, 0, 0, 0);  // replaces the first
  EXPECT_EQ(smoke.emitter()->max, 3);
  // The new emitter starts empty and has the new capacity, so the handle no longer points at the
  // first one.
  EXPECT_EQ(smoke.emitter()->alive, 0);
}
