// The help library file: a library in a compact binary form that the compiler writes and the help
// manager reads back, refusing anything damaged.
#pragma once

#include "helpmgr/document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pm::help {

// "PMHELP", a byte that stops a text viewer, and the format's version.
inline constexpr char kLibraryMagic[8] = {'P', 'M', 'H', 'E', 'L', 'P', '\x1a', '\x01'};

std::string WriteLibrary(const Library& library);
// Null when the bytes are not a whole, well-formed library.
std::optional<Library> ReadLibrary(std::string_view bytes);

// A library larger than this is refused unread: the largest help text is a small part of it.
inline constexpr uint64_t kMaxLibraryBytes = 32u << 20;

enum class LoadError { None, Open, Read, Invalid };
// Reads a library file; on failure `error` says at which stage.
std::optional<Library> LoadLibraryFile(const std::string& path, LoadError* error);

}  // namespace pm::help
