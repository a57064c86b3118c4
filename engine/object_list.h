// Engine object lists and the handle convention.
//
// Every engine object is a record in the list of its kind; its handle is the
// record's address. Every operation looks a handle up in its list before
// using it, so a handle that is not there (0, a stale value, a handle of
// another kind) makes the operation return 0 and change nothing. Records
// never move while they live, and none is freed before the engine's end.
//
// The list order is the drawing order where it matters (sprites, meshes);
// an index beside it makes a lookup cost the same however long the list
// is. `records` may be walked freely, but records enter, leave and move
// only through the operations below, which keep the index.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

using Handle = uintptr_t;

template <typename Record>
struct ObjectList {
  std::list<Record> records;

  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;  // the index points into `records`
  ObjectList& operator=(const ObjectList&) = delete;

  // Appends a zero-initialised record and returns it.
  Record& Append() {
    records.emplace_back();
    const auto last = std::prev(records.end());
    index_.emplace(reinterpret_cast<Handle>(&*last), last);
    return *last;
  }

  // The record whose address is `handle`, or null. The same handle is
  // often looked up many times in a row (a sprite drawn for each of
  // thousands of bobs, its texture for each draw), so the last record found
  // is remembered: a list is looked up from one thread at a time.
  Record* Find(Handle handle) {
    if (handle == 0) return nullptr;
    if (handle == last_found_) return &*last_;
    const auto at = index_.find(handle);
    if (at == index_.end()) return nullptr;
    last_found_ = handle;
    last_ = at->second;
    return &*last_;
  }

  // Find without remembering, for a list that threads read side by side.
  const Record* FindShared(Handle handle) const {
    if (handle == 0) return nullptr;
    const auto at = index_.find(handle);
    return at == index_.end() ? nullptr : &*at->second;
  }

  // Removes a record (a creation that failed half-way).
  void Remove(const Record* record) {
    const auto at = index_.find(reinterpret_cast<Handle>(record));
    if (at == index_.end()) return;
    if (last_found_ == at->first) last_found_ = 0;
    records.erase(at->second);
    index_.erase(at);
  }

  // Removes every record (the engine's end).
  void Clear() {
    records.clear();
    index_.clear();
    last_found_ = 0;
  }

  // Moves a record to the end (drawn after all others of its kind) or to the
  // start. Its address, and so its handle, stays the same.
  void MoveToEnd(Record* record) { MoveTo(records.end(), record); }
  void MoveToStart(Record* record) { MoveTo(records.begin(), record); }

 private:
  void MoveTo(typename std::list<Record>::iterator place, Record* record) {
    const auto at = index_.find(reinterpret_cast<Handle>(record));
    if (at != index_.end()) records.splice(place, records, at->second);
  }

  std::unordered_map<Handle, typename std::list<Record>::iterator> index_;
  Handle last_found_ = 0;  // the last handle found, 0 for none
  typename std::list<Record>::iterator last_;
};

template <typename Record>
Handle HandleOf(const Record& record) {
  return reinterpret_cast<Handle>(&record);
}
