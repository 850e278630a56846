// CHandle: the one owner of a C library's handle, freed by the library's
// own function when the owner goes (or is reset), never by hand:
//
//   using SndFileHandle = CHandle<SNDFILE, sf_close>;
//   SndFileHandle file(sf_open(path, SFM_READ, &info));
//   if (!file) ...;  sf_readf_short(file.get(), ...);
//
// It is a std::unique_ptr, so a null handle is never freed and ownership
// only moves. The free function's result, if any, is ignored.
#pragma once

#include <memory>

namespace bw {

template <auto Free>
struct CFree {
  template <typename T>
  void operator()(T* handle) const {
    Free(handle);
  }
};

template <typename T, auto Free>
using CHandle = std::unique_ptr<T, CFree<Free>>;

}  // namespace bw
