#pragma once
// Measures a sine tone in recorded sound: where it is heard (10 ms blocks louder than a
// threshold) and its frequency from the zero crossings within the loud stretches, so that a
// gap in the sound (a device that ran dry for a moment) does not change the measure.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

struct ToneSpan {
  size_t first = 0;        // first sample of the first loud block
  size_t end = 0;          // one past the last sample of the last loud block
  size_t loudSamples = 0;  // samples in loud blocks (gaps in the tone leave this short of end - first)
  double frequency = 0.0;  // from the zero crossings
  double rms = 0.0;        // over the loud blocks

  bool Heard() const { return loudSamples > 0; }
  double Seconds(int rate) const { return static_cast<double>(end - first) / rate; }
  double LoudSeconds(int rate) const { return static_cast<double>(loudSamples) / rate; }
};

namespace tone_meter_detail {

// Half periods and their length in samples, from the zero crossings of one loud stretch.
struct Crossings {
  double halfPeriods = 0.0;
  double samples = 0.0;

  void AddStretch(const std::vector<int16_t>& s, size_t from, size_t to, double band) {
    int sign = 0, count = 0;
    size_t first = 0, last = 0;
    for (size_t i = from; i < to; ++i) {
      const int now = s[i] > band ? 1 : s[i] < -band ? -1 : 0;
      if (now == 0) continue;
      if (sign != 0 && now != sign) {
        if (count == 0) first = i;
        last = i;
        ++count;
      }
      sign = now;
    }
    if (count > 1) {
      halfPeriods += count - 1;
      samples += static_cast<double>(last - first);
    }
  }
};

}  // namespace tone_meter_detail

inline ToneSpan FindTone(const std::vector<int16_t>& samples, int rate, double threshold = 1500.0) {
  ToneSpan span;
  tone_meter_detail::Crossings crossings;
  const size_t block = static_cast<size_t>(rate / 100);
  const double band = threshold / 4;  // keeps the quiet edges from adding crossings
  double energy = 0.0;
  size_t stretch = 0;  // start of the current run of loud blocks
  bool inStretch = false;
  for (size_t start = 0; block > 0 && start + block <= samples.size(); start += block) {
    double sum = 0.0;
    for (size_t i = start; i < start + block; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    const bool loud = std::sqrt(sum / block) >= threshold;
    if (!loud) {
      if (inStretch) crossings.AddStretch(samples, stretch, start, band);
      inStretch = false;
      continue;
    }
    if (!inStretch) stretch = start;
    inStretch = true;
    if (span.loudSamples == 0) span.first = start;
    span.end = start + block;
    span.loudSamples += block;
    energy += sum;
  }
  if (inStretch) crossings.AddStretch(samples, stretch, span.end, band);
  if (span.loudSamples == 0) return span;
  span.rms = std::sqrt(energy / span.loudSamples);
  if (crossings.samples > 0) span.frequency = crossings.halfPeriods / 2.0 / (crossings.samples / rate);
  return span;
}
