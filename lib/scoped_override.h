#pragma once
// The one shape of the process-wide pieces a test may swap: the file system,
// the clock source, the processor backend and the wide-text heap. Each piece
// has a slot record beside it:
//
//   struct FileSystemSlot {
//     using Value = FileSystem*;       // Value{} stands for the real piece
//     static Value current();
//     static Value exchange(Value replacement);  // installs, returns the previous one
//   };
//
// and a ScopedOverride<Slot> installs a replacement for the lifetime of a scope:
//
//   MemoryFileSystem disk;
//   ScopedFileSystem installed{disk};  // ScopedOverride<FileSystemSlot>

#include <type_traits>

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
