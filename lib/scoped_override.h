#pragma once
// The one shape of the process-wide pieces a test may swap: the file system,
// the file-name spelling, the clock source, the processor backend and the
// wide-text heap. Each piece has a slot beside it, an OverrideSlot<Value> or
// a record of the same shape:
//
//   using FileSystemSlot = OverrideSlot<FileSystem*>;  // Value{} stands for the real piece
//
// and a ScopedOverride<Slot> installs a replacement for the lifetime of a scope:
//
//   MemoryFileSystem disk;
//   ScopedFileSystem installed{disk};  // ScopedOverride<FileSystemSlot>

#include <type_traits>

// What is installed in place of a piece; Value{} (the start) stands for the
// real one. One slot per Value type: each piece has a type of its own.
template <typename Value_>
struct OverrideSlot {
  using Value = Value_;
  static inline Value installed{};

  static Value current() { return installed; }
  // Installs `replacement` and returns what was installed before.
  static Value exchange(Value replacement) {
    const Value previous = installed;
    installed = replacement;
    return previous;
  }
};

template <typename Slot>
class ScopedOverride {
 public:
  using Value = typename Slot::Value;

  explicit ScopedOverride(Value replacement) : previous_(Slot::exchange(replacement)) {}
  // For a slot that holds a pointer to an object: the object itself.
  explicit ScopedOverride(std::remove_pointer_t<Value>& replacement)
    requires std::is_pointer_v<Value> && std::is_object_v<std::remove_pointer_t<Value>>
      : ScopedOverride(&replacement) {}
  ~ScopedOverride() { Slot::exchange(previous_); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

  // Whether something other than the real piece is in place.
  static bool overridden() { return !(Slot::current() == Value{}); }

 private:
  Value previous_;
};
