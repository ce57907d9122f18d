// A map that keeps what was used last: Find moves an entry to the front, and
// Insert drops entries from the back until both the count and the summed cost
// fit the limits again (the newest entry always stays, however costly).
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    LruCache(size_t maxCount, size_t maxCost) : maxCount_(maxCount), maxCost_(maxCost) {}

    // The entry, now the most recently used; null when absent.
    Value* Find(const Key& key) {
        auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return &found->second->value;
    }

    // Adds or replaces the entry, then evicts the least recently used others.
    Value& Insert(const Key& key, Value value, size_t cost) {
        if (auto found = index_.find(key); found != index_.end()) {
            cost_ -= found->second->cost;
            entries_.erase(found->second);
            index_.erase(found);
        }
        entries_.push_front({key, std::move(value), cost});
        index_.emplace(key, entries_.begin());
        cost_ += cost;
        while (entries_.size() > 1 && (entries_.size() > maxCount_ || cost_ > maxCost_)) {
            cost_ -= entries_.back().cost;
            index_.erase(entries_.back().key);
            entries_.pop_back();
        }
        return entries_.front().value;
    }

    void Clear() {
        index_.clear();
        entries_.clear();
        cost_ = 0;
    }
    size_t Size() const { return entries_.size(); }
    size_t Cost() const { return cost_; }

private:
    struct Entry {
        Key key;
        Value value;
        size_t cost;
    };
    size_t maxCount_, maxCost_;
    size_t cost_ = 0;
    std::list<Entry> entries_;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
};
