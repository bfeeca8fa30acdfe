// The owner of the system's handles: files, find handles, registry keys, modules, mutexes,
// processes, fonts and icons. One owner per handle, closed in the destructor by the function that
// the handle's traits name; moved, never copied.
#pragma once

#include <utility>

#include "platform/win32/WindowsSupport.h"

namespace selko {

// Traits tell the owner a handle's type, its value when there is none, and how it is closed.
template <typename Traits>
class ScopedHandle {
 public:
  using Handle = typename Traits::Handle;

  ScopedHandle() = default;
  explicit ScopedHandle(Handle handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Take()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Take());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  explicit operator bool() const { return Traits::IsValid(handle_); }
  Handle Get() const { return handle_; }

  // Gives up the handle without closing it.
  Handle Take() { return std::exchange(handle_, Traits::None()); }
  // Closes the handle held and takes `handle` instead.
  void Reset(Handle handle = Traits::None()) {
    Close();
    handle_ = handle;
  }
  // For calls that hand a new handle back through a pointer: closes the handle held first.
  Handle* Receive() {
    Reset();
    return &handle_;
  }

 private:
  void Close() {
    if (Traits::IsValid(handle_)) Traits::Close(handle_);
    handle_ = Traits::None();
  }

  Handle handle_ = Traits::None();
};

// Kernel objects: files, mutexes, events, processes, threads. The calls that make them report a
// failure as either nullptr or INVALID_HANDLE_VALUE; neither is closed.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle None() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { ::CloseHandle(handle); }
};

// Search handles of FindFirstFile.
struct FindHandleTraits : KernelHandleTraits {
  static void Close(Handle handle) { ::FindClose(handle); }
};

// Registry keys, modules, GDI objects and icons: nullptr when there is none, closed by `close`.
template <typename HandleType, auto close>
struct NullableHandleTraits {
  using Handle = HandleType;
  static Handle None() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  static void Close(Handle handle) { close(handle); }
};

using ScopedKernelHandle = ScopedHandle<KernelHandleTraits>;
using ScopedFindHandle = ScopedHandle<FindHandleTraits>;
using ScopedRegistryKey = ScopedHandle<NullableHandleTraits<HKEY, &::RegCloseKey>>;
// Libraries loaded with LoadLibrary.
using ScopedModule = ScopedHandle<NullableHandleTraits<HMODULE, &::FreeLibrary>>;
// Fonts that the program made itself.
using ScopedFont = ScopedHandle<NullableHandleTraits<HFONT, &::DeleteObject>>;
// Icons loaded with LoadImage at a size of the program's choice.
using ScopedIcon = ScopedHandle<NullableHandleTraits<HICON, &::DestroyIcon>>;

}  // namespace selko
