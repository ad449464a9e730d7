#pragma once
// The demo content builder is a list of steps, one per subject, each in its own file:
//
//   static ContentStep step("textures", 30, [](const std::string& base) { ...; return true; });
//
// Steps run in order of their rank; each writes below the base/ folder it is given.
#include <functional>
#include <string>

struct ContentStep {
  using Builder = std::function<bool(const std::string& baseFolder)>;
  ContentStep(const char* name, int rank, Builder builder);
};
