#pragma once
// Insertion-ordered map and set: iteration follows the order in which keys first went in;
// putting under a present key keeps its place; removal keeps the order of the rest.
// Equality ignores order, as map and set equality does. Lookups are hashed, so stored or
// downloaded data of any size stays linear to read.

#include <cstddef>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velkor::shared {

namespace ordered_detail {
// Removes the element of `key` and shifts the positions of those after it.
template <typename Items, typename Index, typename Key, typename KeyOf>
bool eraseKey(Items& items, Index& index, const Key& key, KeyOf keyOf) {
  const auto it = index.find(key);
  if (it == index.end()) return false;
  const std::size_t at = it->second;
  index.erase(it);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
  for (std::size_t i = at; i < items.size(); ++i) index[keyOf(items[i])] = i;
  return true;
}
}  // namespace ordered_detail

template <typename K, typename V>
class OrderedMap {
 public:
  using Entry = std::pair<K, V>;

  const V* find(const K& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }

  // A new key goes last; a present key keeps its place and takes the value.
  void put(const K& key, V value) {
    const auto [it, inserted] = index_.emplace(key, entries_.size());
    if (inserted) {
      entries_.emplace_back(key, std::move(value));
    } else {
      entries_[it->second].second = std::move(value);
    }
  }

  bool erase(const K& key) {
    return ordered_detail::eraseKey(entries_, index_, key, [](const Entry& e) -> const K& { return e.first; });
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  bool operator==(const OrderedMap& other) const {
    if (size() != other.size()) return false;
    for (const auto& [key, value] : entries_) {
      const V* v = other.find(key);
      if (v == nullptr || !(*v == value)) return false;
    }
    return true;
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<K, std::size_t> index_;
};

template <typename T>
class OrderedSet {
 public:
  OrderedSet() = default;
  OrderedSet(std::initializer_list<T> items) {
    for (const T& item : items) insert(item);
  }

  bool contains(const T& item) const { return index_.count(item) != 0; }
  // False when already present (its place is kept).
  bool insert(const T& item) {
    const auto [it, inserted] = index_.emplace(item, items_.size());
    if (inserted) items_.push_back(item);
    return inserted;
  }
  bool erase(const T& item) {
    return ordered_detail::eraseKey(items_, index_, item, [](const T& t) -> const T& { return t; });
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T>::const_iterator end() const { return items_.end(); }
  const std::vector<T>& items() const { return items_; }

  bool operator==(const OrderedSet& other) const {
    if (size() != other.size()) return false;
    for (const T& item : items_) {
      if (!other.contains(item)) return false;
    }
    return true;
  }

 private:
  std::vector<T> items_;
  std::unordered_map<T, std::size_t> index_;
};

}  // namespace velkor::shared
