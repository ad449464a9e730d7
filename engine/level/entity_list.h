#pragma once
// The level's entities (the entity text of a level file) as key/value pairs, looked up by
// entity index and key as text, as a float or as a vector.
//
// The text is read with a bounded tokenizer: "{", "}" and double-quoted strings separated by
// any white space (CR LF as well as LF). It never reads past the length it is given, an entity
// without pairs has no pairs, and parsing stops at the first token that does not fit (an
// unterminated quote, a stray character, a key without a value); the entities completed before
// that point are kept.
#include <cstdint>
#include <vector>

#include "engine/math/vec3.h"

// The number of entities of the last parsed list; the spawners loop over it.
extern int gEntityCount;

// What GetEntityVector gives for a key the entity does not have. The fire and smoke spawners
// turn a colour with a negative red component into black, so a missing "_color" reads as black.
constexpr Vec3 kMissingEntityVector(-1.0f, -1.0f, -1.0f);

class EntityList {
public:
  struct Pair {
    const char* key;  // both point into the list's own copy of the text
    const char* value;
  };
  struct Entity {
    int firstPair;
    int pairCount;
  };

  EntityList() = default;
  ~EntityList() { FreeEntityList(); }
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;

  // Builds the list from the first length bytes of text (which need not be terminated).
  // Returns false when the text stopped being readable before its end (the entities complete
  // up to that point are kept). Sets gEntityCount.
  bool ParseEntities(int length, const char* text);

  // The value of key in entity e (case-sensitive; the first of a repeated key), or "" when the
  // entity has no such key or e is not an entity of the list.
  const char* GetEntityValue(int e, const char* key) const;
  // atof of the value; 0 for a missing key.
  float GetEntityFloat(int e, const char* key) const;
  // The value read as "%f %f %f": kMissingEntityVector for a missing key, 0 for each component
  // that the text does not supply.
  Vec3 GetEntityVector(int e, const char* key) const;

  void FreeEntityList();

  int GetEntityCount() const { return static_cast<int>(entities_.size()); }
  int GetPairCount() const { return static_cast<int>(pairs_.size()); }

private:
  std::vector<char> text_;  // the copy, cut into NUL-terminated keys and values in place
  std::vector<Pair> pairs_;
  std::vector<Entity> entities_;
};
