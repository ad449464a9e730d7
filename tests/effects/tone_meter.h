#pragma once
// Measures a sine tone in recorded sound: where it is heard (10 ms blocks louder than a
// threshold) and its frequency from the zero crossings over that stretch.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

struct ToneSpan {
  size_t first = 0;         // first sample of the first loud block
  size_t end = 0;           // one past the last sample of the last loud block
  size_t loudSamples = 0;   // samples in loud blocks (gaps in the tone leave this short of end - first)
  double frequency = 0.0;   // from the zero crossings between first and end
  double rms = 0.0;         // over the loud blocks

  bool Heard() const { return loudSamples > 0; }
  double Seconds(int rate) const { return static_cast<double>(end - first) / rate; }
  double LoudSeconds(int rate) const { return static_cast<double>(loudSamples) / rate; }
};

inline ToneSpan FindTone(const std::vector<int16_t>& samples, int rate, double threshold = 1500.0) {
  ToneSpan span;
  const size_t block = static_cast<size_t>(rate / 100);
  double energy = 0.0;
  bool found = false;
  for (size_t start = 0; block > 0 && start + block <= samples.size(); start += block) {
    double sum = 0.0;
    for (size_t i = start; i < start + block; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    if (std::sqrt(sum / block) < threshold) continue;
    if (!found) span.first = start;
    found = true;
    span.end = start + block;
    span.loudSamples += block;
    energy += sum;
  }
  if (!found) return span;
  span.rms = std::sqrt(energy / span.loudSamples);
  // A small dead band keeps the quiet edges from adding crossings.
  const double band = threshold / 4;
  int sign = 0, crossings = 0;
  size_t firstCrossing = 0, lastCrossing = 0;
  for (size_t i = span.first; i < span.end; ++i) {
    const int now = samples[i] > band ? 1 : samples[i] < -band ? -1 : 0;
    if (now == 0) continue;
    if (sign != 0 && now != sign) {
      if (crossings == 0) firstCrossing = i;
      lastCrossing = i;
      ++crossings;
    }
    sign = now;
  }
  if (crossings > 1) {
    span.frequency = (crossings - 1) / 2.0 / (static_cast<double>(lastCrossing - firstCrossing) / rate);
  }
  return span;
}
