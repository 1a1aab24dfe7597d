/*
 * Masks the key's hash to the power-of-two slot count and reads one slot, then compares bytes so
 * that another key landing there is refused.
 */
#include "assets/asset_table.h"

#include "assets/perfect_hash.h"

namespace qs::assets {

const AssetRecord* AssetTable::find(std::string_view key) const noexcept {
  if (slots.empty()) return nullptr;
  const std::int16_t index = slots[key_hash(seed, key) & (slots.size() - 1)];
  if (index < 0) return nullptr;
  const AssetRecord& record = records[static_cast<std::size_t>(index)];
  return record.key == key ? &record : nullptr;
}

}  // namespace qs::assets
