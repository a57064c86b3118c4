// Engine object lists and the handle convention.
//
// Every engine object is a record in the list of its kind; its handle is the
// record's address. Every operation looks a handle up in its list before
// using it, so a handle that is not there (0, a stale value, a handle of
// another kind) makes the operation return 0 and change nothing. Records
// never move while they live, and the program frees none of them.
#pragma once

#include <cstdint>
#include <list>

using Handle = uintptr_t;

template <typename Record>
struct ObjectList {
  std::list<Record> records;

  // Appends a zero-initialised record and returns it.
  Record& Append() { return records.emplace_back(); }

  // The record whose address is `handle`, or null.
  Record* Find(Handle handle) {
    if (handle == 0) return nullptr;
    for (Record& record : records)
      if (reinterpret_cast<Handle>(&record) == handle) return &record;
    return nullptr;
  }

  // Removes a record (a creation that failed half-way).
  void Remove(const Record* record) {
    records.remove_if([record](const Record& r) { return &r == record; });
  }

  // Moves a record to the end (drawn after all others of its kind) or to the
  // start. Its address, and so its handle, stays the same.
  void MoveToEnd(Record* record) { records.splice(records.end(), records, IteratorOf(record)); }
  void MoveToStart(Record* record) { records.splice(records.begin(), records, IteratorOf(record)); }

 private:
  typename std::list<Record>::iterator IteratorOf(const Record* record) {
    for (auto it = records.begin(); it != records.end(); ++it)
      if (&*it == record) return it;
    return records.end();
  }
};

template <typename Record>
Handle HandleOf(const Record& record) {
  return reinterpret_cast<Handle>(&record);
}
