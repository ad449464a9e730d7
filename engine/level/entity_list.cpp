#include "engine/level/entity_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int gEntityCount = 0;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Walks the copy of the text. Every string token is cut out in place: its closing quote
// becomes the terminator, so keys and values point straight into the copy.
class EntityTokenizer {
public:
  enum Kind { kEnd, kOpen, kClose, kString, kBad };

  EntityTokenizer(char* text, size_t length) : text_(text), length_(length) {}

  Kind Next(const char** string) {
    while (pos_ < length_ && IsBlank(text_[pos_])) ++pos_;
    if (pos_ >= length_ || text_[pos_] == '\0') return kEnd;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      return kOpen;
    }
    if (c == '}') {
      ++pos_;
      return kClose;
    }
    if (c != '"') return kBad;
    const size_t start = pos_ + 1;
    const void* quote = memchr(text_ + start, '"', length_ - start);
    if (!quote) return kBad;  // unterminated: the text ends inside a string
    const size_t end = static_cast<const char*>(quote) - text_;
    text_[end] = '\0';
    pos_ = end + 1;
    *string = text_ + start;
    return kString;
  }

private:
  char* text_;
  size_t length_;
  size_t pos_ = 0;
};

}  // namespace

bool EntityList::ParseEntities(int length, const char* text) {
  FreeEntityList();
  if (length < 0 || (length > 0 && !text)) length = 0;
  // One byte more than the text, so that every string ends inside the copy even when the
  // text itself has no terminator.
  text_.assign(static_cast<size_t>(length) + 1, '\0');
  if (length > 0) memcpy(text_.data(), text, static_cast<size_t>(length));

  EntityTokenizer tokens(text_.data(), static_cast<size_t>(length));
  bool complete = true;
  for (;;) {
    const char* string = nullptr;
    EntityTokenizer::Kind kind = tokens.Next(&string);
    if (kind == EntityTokenizer::kEnd) break;
    if (kind != EntityTokenizer::kOpen) {
      complete = false;
      break;
    }

    Entity entity{static_cast<int>(pairs_.size()), 0};
    bool closed = false;
    for (;;) {
      const char* key = nullptr;
      kind = tokens.Next(&key);
      if (kind == EntityTokenizer::kClose) {
        closed = true;
        break;
      }
      if (kind != EntityTokenizer::kString) break;
      const char* value = nullptr;
      if (tokens.Next(&value) != EntityTokenizer::kString) break;
      pairs_.push_back({key, value});
      ++entity.pairCount;
    }
    // An entity cut short keeps the pairs it had; reading stops with it.
    entities_.push_back(entity);
    if (!closed) {
      complete = false;
      break;
    }
  }
  gEntityCount = static_cast<int>(entities_.size());
  return complete;
}

const char* EntityList::GetEntityValue(int e, const char* key) const {
  if (e < 0 || e >= static_cast<int>(entities_.size()) || !key) return "";
  const Entity& entity = entities_[e];
  for (int i = 0; i < entity.pairCount; ++i) {
    const Pair& pair = pairs_[entity.firstPair + i];
    if (strcmp(pair.key, key) == 0) return pair.value;
  }
  return "";
}

float EntityList::GetEntityFloat(int e, const char* key) const {
  return static_cast<float>(atof(GetEntityValue(e, key)));
}

Vec3 EntityList::GetEntityVector(int e, const char* key) const {
  const char* value = GetEntityValue(e, key);
  if (value[0] == '\0') return kMissingEntityVector;
  Vec3 v(0.0f, 0.0f, 0.0f);
  sscanf(value, "%f %f %f", &v.x, &v.y, &v.z);
  return v;
}

void EntityList::FreeEntityList() {
  std::vector<Entity>().swap(entities_);
  std::vector<Pair>().swap(pairs_);
  std::vector<char>().swap(text_);
}
