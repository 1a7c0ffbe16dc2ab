// The items of a combo that carries caller data and an image per item (the
// movie resolutions). The combo's own item data is the key of a record here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace studio::shell::ribbon {

class ComboItemMap {
 public:
  struct Record {
    intptr_t callerData = 0;
    int image = -1;  // -1: no image
  };

  // Stores the record under the next key and answers that key.
  uint32_t Add(intptr_t callerData, int image = -1);
  const Record* Find(uint32_t key) const;
  void Clear() { records_.clear(); }

 private:
  std::map<uint32_t, Record> records_;
  uint32_t nextKey_ = 0;
};

}  // namespace studio::shell::ribbon
