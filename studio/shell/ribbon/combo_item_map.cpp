#include "studio/shell/ribbon/combo_item_map.h"

namespace studio::shell::ribbon {

uint32_t ComboItemMap::Add(intptr_t callerData, int image) {
  const uint32_t key = nextKey_++;
  records_[key] = Record{callerData, image};
  return key;
}

const ComboItemMap::Record* ComboItemMap::Find(uint32_t key) const {
  const auto found = records_.find(key);
  return found == records_.end() ? nullptr : &found->second;
}

}  // namespace studio::shell::ribbon
